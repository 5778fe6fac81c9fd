/*
 * Shared helpers for the exchange tests: the shipped entity-number table loaded once, whole files
 * read and written in binary, the QSO table's raw records, demo and open stations, and the
 * talvo-exchange binary run through the shell. records() selects the QSO area and copies every
 * record as its bytes, liveRecords() drops those flagged '*', and importedAlike() compares a fresh
 * station's records with the source's after an import. Failures inside the helpers are reported
 * with EXPECT, so the caller still gets a value back.
 */
#include "exchange/exchange_fixtures.h"

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "data/layouts.h"
#include "demo_station.h"
#include "store/dbf_table.h"
#include "support/station.h"

namespace talvo::exchange::fixtures {

namespace fs = std::filesystem;

const EntityNumbers& entities() {
  // A function-local static: the table is read on first use and shared by every later call.
  static const EntityNumbers n = EntityNumbers::read(fs::path(TALVO_SHIPPED_DIR) / "DXCCNUM.DBF");
  return n;
}

std::string readFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

void writeFile(const fs::path& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

std::vector<std::string> records(App& app) {
  app.ws.select(kAreaQso);
  const store::DbfTable& t = app.ws.table();
  std::vector<std::string> out;
  // Record numbers are 1-based, and each record is copied as recordLength bytes from the table.
  for (std::uint32_t r = 1; r <= t.recordCount(); ++r) out.emplace_back(t.record(r), t.recordLength());
  return out;
}

std::vector<std::string> liveRecords(App& app) {
  std::vector<std::string> out;
  for (const std::string& r : records(app))
    if (r[0] != '*') out.push_back(r);
  return out;
}

std::string exportedText(App& source, const fs::path& file) {
  exportLog(source, entities(), file, std::nullopt, "W3HAM");
  return readFile(file);
}

ImportSummary importedAlike(App& source, const fs::path& file) {
  talvo::testing::Station target;
  const ImportSummary sum = importFile(target.app, entities(), file);
  EXPECT_EQ(records(target.app), records(source));
  return sum;
}

fs::path makeDemo(const fs::path& folder, int contacts) {
  std::string error;
  EXPECT_EQ(demo::makeDemoStation(folder, "W3DEMO", TALVO_SHIPPED_DIR, "/opt/talvo/bin/talvo", contacts,
                                  demo::kDefaultSeed, &error),
            0)
      << error;
  return folder;
}

std::unique_ptr<OpenStation> openStation(const fs::path& folder) {
  OpenStation::Status status;
  std::string error;
  auto s = OpenStation::open(folder, "", &status, &error);
  EXPECT_TRUE(s) << error;
  return s;
}

std::string quoted(const fs::path& path) { return "'" + path.string() + "'"; }

CommandRun exchangeCommand(const std::string& args, const fs::path& scratch) {
  const fs::path out = scratch / "out.txt";
  const fs::path err = scratch / "err.txt";
  // env -u removes TALVO_CALL from the command's environment, and both output streams go to files
  // in `scratch` that are read back below.
  const std::string command = "env -u TALVO_CALL TALVO_SHIPPED='" TALVO_SHIPPED_DIR "' '" TALVO_EXCHANGE_BINARY "' " +
                              args + " >" + quoted(out) + " 2>" + quoted(err);
  const int raw = std::system(command.c_str());
  CommandRun r;
  // std::system returns a wait status; the exit code is taken only from a normal exit, and the
  // status is -1 otherwise.
  r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  r.standardOutput = readFile(out);
  r.output = r.standardOutput + readFile(err);
  return r;
}

}  // namespace talvo::exchange::fixtures
