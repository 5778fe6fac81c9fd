// A contest-log import killed part-way, as a crash or a power cut would stop it: the log is
// found either exactly as it was before the import or with the import complete, never half
// of it.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "data/layouts.h"
#include "printer/printed_file.h"
#include "reliability/kill_harness.h"
#include "store/dbf_table.h"
#include "support/station.h"
#include "utility/import_files.h"

namespace talvo {
namespace {

namespace fs = std::filesystem;
using testing::LoggedContact;
using testing::Station;

class ImportKillTest : public ::testing::Test {
 protected:
  // A station with one contact logged and a CT 7 file of two contacts, the keys of their
  // import typed ahead.
  void start() {
    std::string keys = "Y{Enter}71CT.RES";
    for (int i = 6; i < 21; ++i) keys += "{Del}";
    keys += "{Enter}{Enter}{Enter}A";
    station_ = std::make_unique<Station>(keys, testing::clockAt("1993-12-01 12:00:00"));
    const fs::path& dir = station_->headless.dir();
    fs::copy_file(fs::path(TALVO_SHIPPED_DIR) / "DXCT7.DBF", dir / "DXCT7.DBF", fs::copy_options::overwrite_existing);
    std::ofstream(dir / "CT.RES", std::ios::binary) << "11/27/93 1405   123  20CW   DL1ABC         599 14   \r\n"
                                                    << "11/27/93 1406   124  20CW   JA1XYZ         599 25   \r\n";
    testing::logContacts(app(), {LoggedContact{.call = "G3XYZ", .precall = "G"}});
    app().ws.flush();
    app().ws.setFaultInjector(&faults_);
  }
  App& app() { return station_->app; }
  void importFile() {
    bool qslOnly = false;
    bool ct = true;
    IMPFILES(app(), qslOnly, ct);
  }
  // The records of the log file as it lies on disk.
  std::uint32_t contactsOnDisk() {
    auto table = store::DbfTable::open(app().ws.hostPath(app().files.XQSO), app().files.XQSO, {}, /*readOnly=*/true);
    return table->recordCount();
  }

  store::FaultInjector faults_;
  std::unique_ptr<Station> station_;
};

TEST_F(ImportKillTest, T4_TheLogIsOldOrCompleteWhereverTheImportStops) {
  start();
  const long total = testing::writesOf(faults_, [&] { importFile(); });
  ASSERT_GT(total, 10);
  int old = 0;
  int complete = 0;
  for (long n : testing::killPoints(total, 16)) {
    SCOPED_TRACE("killed at write " + std::to_string(n) + " of " + std::to_string(total));
    start();
    const std::string before = testing::readBytes(app().ws.hostPath(app().files.XQSO));
    testing::runKilledAt(faults_, n, [&](const testing::KillReport&) { importFile(); });
    if (testing::readBytes(app().ws.hostPath(app().files.XQSO)) == before) {
      ++old;
    } else {
      EXPECT_EQ(contactsOnDisk(), 3u);
      ++complete;
    }
  }
  EXPECT_GT(old, 0);
  EXPECT_GT(complete, 0);
}

}  // namespace
}  // namespace talvo
