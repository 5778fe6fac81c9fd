// The real program on a station, headless: one program per station, a damaged value that
// does not lock the station out, odd environment values refused before anything starts, an
// out-of-range clock offset, and the dated backups.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

#include "data/settings_catalog.h"
#include "data/station_files.h"
#include "store/backup.h"
#include "store/dbf_table.h"
#include "store/file_io.h"
#include "support/headless_app.h"
#include "support/temp_dir.h"
#include "top/talvo.h"

namespace talvo {
namespace {

namespace fs = std::filesystem;

struct RunResult {
  int status = -1;
  std::string screens;
  std::string output;  // standard output and error
};

std::string readFile(const fs::path& path) { return testing::fileBytes(path); }
std::map<std::string, std::string> snapshot(const fs::path& dir) { return testing::folderSnapshot(dir); }

const std::string kStation = "TALVO_CALL=W3HAM TALVO_DRIVE_A='" TALVO_SHIPPED_DIR "'";

class StationSafetyTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = temp_.path();
    screenFile_ = scratch_.path() / "screen.txt";
  }

  RunResult run(const std::string& keys, const std::string& env = "", const std::string& args = "") {
    std::ofstream(scratch_.path() / "keys.txt") << keys;
    fs::remove(screenFile_);
    std::string command = "cd '" + dir_.string() + "' && env TALVO_KEYS='" + (scratch_.path() / "keys.txt").string() +
                          "' TALVO_SCREEN='" + screenFile_.string() + "' TALVO_CLOCK='1991-02-28 21:15:30' " +
                          kStation + " " + env + " '" + TALVO_BINARY + "' " + args + " >'" +
                          (scratch_.path() / "out.txt").string() + "' 2>&1";
    int raw = std::system(command.c_str());
    RunResult r;
    r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    r.screens = readFile(screenFile_);
    r.output = readFile(scratch_.path() / "out.txt");
    return r;
  }

  // A station HAM in the folder, made through the program's own services.
  void plantStation(double gmtOffset = 0) {
    testing::HeadlessAppOptions options;
    options.drives['C'] = dir_;
    testing::HeadlessApp t("", options);
    App& app = t.app;
    app.USERSUFFIX = "HAM";
    app.files = FileNames::derive("", "HAM");
    app.ws.copyFile("A:DXC.DBF", app.files.XCTY);
    app.ws.copyFile("A:DXO.DBF", app.files.XOBL);
    app.ws.copyFile("A:DXQ.DBF", app.files.XQSO);
    app.ws.copyFile("A:DXPX.DBF", app.files.XDXPX);
    setInstallationDefaults(app.settings, app.awards);
    app.settings.set("ZSET_GMT", store::Value(gmtOffset));
    saveSettings(app);
  }

  testing::TempDir temp_;
  testing::TempDir scratch_;  // keys, screens and output, apart from the station's folder
  fs::path dir_;
  fs::path screenFile_;
};

// A second program on a station the first holds: a screen naming the reason, status 2, and
// not one file touched; a QuickCheck from the command line says the same. Once the first
// program has ended, both run.
TEST_F(StationSafetyTest, T7_ASecondProgramOnAStationTouchesNothing) {
  plantStation();
  ASSERT_EQ(run("X").status, 0);  // indexes built, scratch files gone: the station as it rests
  int lock = -1;
  ASSERT_EQ(store::lockFile(dir_, 0, &lock), store::FileLock::Taken);
  const auto before = snapshot(dir_);
  for (const std::string args : {"", "'*KH6ABC'"}) {
    SCOPED_TRACE(args.empty() ? "a normal start" : "a QuickCheck");
    RunResult second = run("{Enter}X", "", args);
    EXPECT_EQ(second.status, 2);
    EXPECT_NE(second.screens.find("TALVO is already running for this station!"), std::string::npos)
        << second.screens;
    EXPECT_EQ(snapshot(dir_), before);
  }
  store::unlockFile(lock);
  EXPECT_EQ(run("X").status, 0);
  EXPECT_EQ(run("{Esc}", "", "'*KH6ABC'").status, 0);
}

// A date of letters and a band of letters, as another dBASE program may leave them: the
// station opens, the records stay as they are, and their numbers are listed beside the
// tables.
TEST_F(StationSafetyTest, UnreadableValuesDoNotLockTheStationOut) {
  plantStation();
  {
    testing::HeadlessAppOptions options;
    options.drives['C'] = dir_;
    testing::HeadlessApp t("", options);
    store::Workspace& ws = t.app.ws;
    ws.use("HAMQSO.DBF", "QSO");
    for (const char* call : {"W1AW", "K1ABC", "N2XYZ"}) {
      ws.appendBlank();
      ws.replace({{"Call", store::Value(call)}, {"Precall", store::Value("K")}, {"Mode", store::Value("SSB")},
                  {"Date", store::Value(store::Date::fromYmd(1990, 5, 1))}, {"Band", store::Value(14.2)}});
    }
  }
  std::string table = readFile(dir_ / "HAMQSO.DBF");
  auto damaged = store::DbfTable::open(dir_ / "HAMQSO.DBF", "HAMQSO.DBF", {}, true);
  const auto header = static_cast<std::size_t>(damaged->headerLength());
  const auto length = static_cast<std::size_t>(damaged->recordLength());
  const auto& fields = damaged->fields();
  const auto date = static_cast<std::size_t>(fields[static_cast<std::size_t>(damaged->fieldIndex("Date"))].offset);
  const auto band = static_cast<std::size_t>(fields[static_cast<std::size_t>(damaged->fieldIndex("Band"))].offset);
  damaged.reset();
  table.replace(header + date, 8, "ABCDEFGH");
  table.replace(header + 2 * length + band, 6, "xx.yyy");
  std::ofstream(dir_ / "HAMQSO.DBF", std::ios::binary | std::ios::trunc) << table;

  RunResult r = run("X");
  EXPECT_EQ(r.status, 0) << r.screens;
  EXPECT_EQ(r.screens.find("Fatal"), std::string::npos);
  EXPECT_EQ(readFile(dir_ / "HAMBAD.TXT"), "HAMQSO.DBF record 1\r\nHAMQSO.DBF record 3\r\n");
  EXPECT_EQ(readFile(dir_ / "HAMQSO.DBF").substr(0, table.size()), table);
}

// Environment values that would make the run wrong are refused before anything starts,
// with a message and status 2.
TEST_F(StationSafetyTest, OddEnvironmentValuesAreRefused) {
  plantStation();
  struct Case {
    const char* what;
    std::string env;
    const char* message;
  } cases[] = {
      {"a year before PC clocks", "TALVO_CLOCK='1900-01-01 10:00:00'", "TALVO_CLOCK must lie in the years"},
      {"a day that does not exist", "TALVO_CLOCK='2100-02-29 10:00:00'", "does not exist"},
      {"a year far ahead", "TALVO_CLOCK='9999-01-01 10:00:00'", "TALVO_CLOCK must lie in the years"},
      {"a folder for keys", "TALVO_KEYS='" + dir_.string() + "'", "is not one"},
      {"a device for keys", "TALVO_KEYS=/dev/zero", "is not one"},
      {"a screen file nobody can write", "TALVO_SCREEN=/nonexistent/folder/screen.txt", "cannot write the screen file"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    RunResult r = run("X", c.env);
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.output.find(c.message), std::string::npos) << r.output;
  }
}

// A clock offset far beyond a day is not applied: the contacts keep sound dates, the
// operator is told, and the run ends with the clock as it found it.
TEST_F(StationSafetyTest, AnOutOfRangeGmtOffsetIsNotApplied) {
  for (double offset : {1e300, -1e9, 25.0}) {
    SCOPED_TRACE(offset);
    plantStation(offset);
    testing::HeadlessAppOptions options;
    options.drives['C'] = dir_;
    options.environment["TALVO_CALL"] = "W3HAM";
    testing::HeadlessApp t("{dump}X", options);
    EXPECT_EQ(TALVO(t.app, {}), 0);
    EXPECT_EQ(t.app.settings.number("ZSET_GMT"), 0);
    EXPECT_EQ(t.app.host.clock.offset(), 0);
  }
}

// A run that changed the log leaves a dated copy of the contact table in backup/, read back
// whole; a run that changed nothing leaves none; a pack makes one first. Ten are kept.
TEST_F(StationSafetyTest, DatedBackupsOfTheLog) {
  plantStation();
  auto backups = [&] {
    std::vector<std::string> names;
    if (fs::exists(dir_ / "backup"))
      for (const auto& e : fs::directory_iterator(dir_ / "backup")) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  };
  ASSERT_EQ(run("X").status, 0);
  EXPECT_TRUE(backups().empty());
  ASSERT_EQ(run("EAKH6ABC{Enter}{Enter}{Enter}{Enter}{Enter}{Enter}{Enter}{CtrlW}XX").status, 0);
  ASSERT_EQ(backups().size(), 1u);
  const std::string first = backups()[0];
  EXPECT_EQ(first.rfind("HAMQSO-", 0), 0u);
  EXPECT_EQ(first.size(), std::string("HAMQSO-19910228-211530Z.DBF").size());
  EXPECT_EQ(readFile(dir_ / "backup" / first), readFile(dir_ / "HAMQSO.DBF"));
  ASSERT_EQ(run("ERXX").status, 0);  // the pack: a copy first, then (the log changed) one at the end
  EXPECT_GE(backups().size(), 2u);

  testing::HeadlessAppOptions options;
  options.drives['C'] = dir_;
  testing::HeadlessApp t("", options);
  for (int i = 0; i < 12; ++i) store::backupTable(t.app.ws, "HAMQSO.DBF");
  EXPECT_EQ(backups().size(), 10u);
  for (const std::string& name : backups()) EXPECT_EQ(readFile(dir_ / "backup" / name), readFile(dir_ / "HAMQSO.DBF"));
}

}  // namespace
}  // namespace talvo
