// The program on a disk at fault, headless and in-process over the store's fault-injected
// disk: a full disk, a read-only folder, a refused permission. What the operator reads first,
// the run's status, a station that still opens to be read, and nothing saved lost. Also the
// flush that ends each save, and the scratch files a killed run leaves behind.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>

#include "data/settings_catalog.h"
#include "data/station_files.h"
#include "platform/backend.h"
#include "platform/headless.h"
#include "rules/prefix_lookup.h"
#include "rules/rule_functions.h"
#include "shell/errors.h"
#include "store/dbf_table.h"
#include "store/file_io.h"
#include "support/headless_app.h"
#include "support/screen_spy.h"
#include "support/station.h"
#include "support/temp_dir.h"
#include "top/talvo.h"

namespace talvo {
namespace {

namespace fs = std::filesystem;
using testing::HeadlessApp;
using testing::HeadlessAppOptions;
using testing::RowContains;

std::string readFile(const fs::path& path) { return testing::fileBytes(path); }
std::map<std::string, std::string> snapshot(const fs::path& dir) { return testing::folderSnapshot(dir); }

// The keys that log KH6ABC on the QSO form and leave the form with Ctrl-W.
const std::string kLogOneContact = "EAKH6ABC{Enter}{Enter}{Enter}{Enter}{Enter}{Enter}{Enter}{CtrlW}";

class DiskFaultsTest : public ::testing::Test {
 public:
  // The station's files as they rest, with their times (the index files vouch for a table by
  // its time too), to be put back exactly.
  struct Resting {
    std::map<std::string, std::pair<std::string, fs::file_time_type>> files;
  };
  Resting keep() const {
    Resting r;
    for (const auto& entry : fs::directory_iterator(dir_))
      if (entry.is_regular_file())
        r.files[entry.path().filename().string()] = {readFile(entry.path()), fs::last_write_time(entry.path())};
    return r;
  }
  void restore(const Resting& r) const {
    for (const auto& entry : fs::directory_iterator(dir_))
      if (entry.is_regular_file() && !r.files.count(entry.path().filename().string())) fs::remove(entry.path());
    for (const auto& [name, file] : r.files) {
      std::ofstream(dir_ / name, std::ios::binary | std::ios::trunc) << file.first;
      fs::last_write_time(dir_ / name, file.second);
    }
  }

 protected:
  struct Run {
    int status = -1;
    std::vector<std::string> dumps;
    std::string screen;  // the last screen
  };

  void SetUp() override { dir_ = folder_.path(); }

  HeadlessAppOptions options() const {
    HeadlessAppOptions o;
    o.drives['C'] = dir_;
    o.environment["TALVO_CALL"] = "W3HAM";
    o.clock = "1991-02-28 21:15:30";
    return o;
  }

  // A station HAM in the folder with `contacts` contacts, its prefix table built, then one
  // run of the program so that its index files are there and clean: the station at rest.
  void plantStation(std::size_t contacts) {
    {
      HeadlessApp t("", options());
      App& app = t.app;
      app.USERSUFFIX = "HAM";
      app.files = FileNames::derive("", "HAM");
      const std::pair<const char*, std::string> tables[] = {{"A:DXC.DBF", app.files.XCTY},
                                                            {"A:DXO.DBF", app.files.XOBL},
                                                            {"A:DXQ.DBF", app.files.XQSO},
                                                            {"A:DXPX.DBF", app.files.XDXPX}};
      for (const auto& [shipped, own] : tables) app.ws.copyFile(shipped, own);
      setInstallationDefaults(app.settings, app.awards);
      saveSettings(app);
      registerRuleFunctions(app);
      openStationFiles(app);
      BUILDPFX(app);
      testing::logContacts(app, {{"W1AW", "K"}, {"JA1XX", "JA"}});
      if (contacts > 2) testing::fillSyntheticLog(app, contacts - 2);
    }
    ASSERT_EQ(run("X").status, 0);
  }

  // The program with these keys (and command line) over the station's folder; `disk`, when
  // given, is the disk every file of the station is written through.
  Run run(const std::string& keys, store::FaultInjector* disk = nullptr, std::vector<std::string> args = {}) {
    HeadlessApp t(keys, options());
    if (disk) t.app.ws.setFaultInjector(disk);
    Run r;
    try {
      r.status = TALVO(t.app, args);
    } catch (const platform::KeysExhausted&) {
      r.status = 3;
    }
    r.dumps = t.backend().dumps();
    r.screen = platform::screenDump(t.screen());
    return r;
  }

  std::uint32_t contactsOnDisk() {
    return store::DbfTable::open(dir_ / "HAMQSO.DBF", "HAMQSO.DBF", {}, /*readOnly=*/true)->recordCount();
  }

  testing::TempDir folder_;
  fs::path dir_;
};

bool shows(const std::string& screen, const std::string& text) { return screen.find(text) != std::string::npos; }

// The disk fills while a contact is saved: the operator reads that the disk is full, not that
// the installation is broken; every contact saved before is there; and while the disk stays
// full the station still opens to be read (its index files rebuilt in memory), ending with
// status 0. Once there is room the contact can be logged.
TEST_F(DiskFaultsTest, AfterASaveFailedOnAFullDiskTheStationStillOpensToBeRead) {
  plantStation(2);
  const std::string before = readFile(dir_ / "HAMQSO.DBF");
  store::FaultInjector disk;
  // The save marks the five contact indexes not clean in place (a full disk takes those
  // writes), then the new record needs room the disk does not have.
  disk.failAtWrite(6);
  Run failed = run(kLogOneContact + "{Enter}", &disk);
  EXPECT_EQ(failed.status, kFatalExitStatus);
  EXPECT_TRUE(shows(failed.screen, "The Disk Is Full!")) << failed.screen;
  EXPECT_TRUE(shows(failed.screen, "no room left")) << failed.screen;
  EXPECT_TRUE(shows(failed.screen, "No space left on device")) << failed.screen;
  EXPECT_EQ(readFile(dir_ / "HAMQSO.DBF"), before);

  // Still full: every write fails. The log is read through a QuickCheck and the main menu.
  const auto files = snapshot(dir_);
  Run reading = run("{dump}{Esc}", &disk, {"*W1AW"});
  EXPECT_EQ(reading.status, 0) << reading.screen;
  ASSERT_EQ(reading.dumps.size(), 1u);
  EXPECT_TRUE(shows(reading.dumps[0], "14.195 SSB   05/03/91")) << reading.dumps[0];
  Run menu = run("X", &disk);
  EXPECT_EQ(menu.status, 0) << menu.screen;
  EXPECT_EQ(snapshot(dir_), files);

  Run room = run(kLogOneContact + "XX");
  EXPECT_EQ(room.status, 0) << room.screen;
  EXPECT_EQ(contactsOnDisk(), 3u);
}

// A disk mounted read-only, a folder the user may not write: the program says so first, in
// words the operator can act on, with the system's own words on the fault line, and touches
// no file.
TEST_F(DiskFaultsTest, AReadOnlyOrForbiddenFolderIsNamedAsSuch) {
  plantStation(2);
  const auto files = snapshot(dir_);
  const struct {
    int error;
    const char* title;
    const char* words;
  } cases[] = {
      {EROFS, "The Station's Disk Is Read-Only!", "Read-only file system"},
      {EACCES, "TALVO May Not Use The Station's Files!", "Permission denied"},
      {EPERM, "TALVO May Not Use The Station's Files!", "Operation not permitted"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.title);
    store::FaultInjector disk;
    disk.refuseWrites(c.error);
    Run r = run("{Enter}", &disk);
    EXPECT_EQ(r.status, kFatalExitStatus);
    EXPECT_TRUE(shows(r.screen, c.title)) << r.screen;
    EXPECT_TRUE(shows(r.screen, c.words)) << r.screen;
    EXPECT_TRUE(shows(r.screen, dir_.filename().string())) << r.screen;  // the folder is named
    EXPECT_FALSE(shows(r.screen, "CONFIG.SYS")) << r.screen;
    EXPECT_EQ(snapshot(dir_), files);
  }
}

// A nearly full disk: the contact is saved, the end-of-run backup has no room. That is a
// warning, never a fatal fault, and the run ends with status 0; no half-written copy stays.
TEST_F(DiskFaultsTest, ABackupWithoutRoomIsAWarningAndTheRunEndsWell) {
  plantStation(3000);  // a log of some 360 KB
  const std::string keys = kLogOneContact + "X" + "X{timed}{dump}";
  // How many writes the run makes when the disk has room: the save, the index pages, the copy.
  const Resting resting = keep();
  store::FaultInjector probe;
  ASSERT_EQ(run(keys, &probe).status, 0);
  ASSERT_EQ(fs::remove_all(dir_ / "backup"), 2u);  // the folder and the copy
  restore(resting);

  store::FaultInjector disk;
  // The copy is the run's last write but its rename: the disk is full from the copy on.
  disk.failAtWrite(probe.writes() - 1);
  Run r = run(keys, &disk);
  EXPECT_EQ(r.status, 0) << r.screen;
  EXPECT_TRUE(disk.tripped());
  ASSERT_FALSE(r.dumps.empty());
  EXPECT_TRUE(shows(r.dumps.back(), "No backup of HAMQSO.DBF was made: the disk is full.")) << r.dumps.back();
  EXPECT_FALSE(shows(r.screen, "Fatal"));
  EXPECT_EQ(contactsOnDisk(), 3001u);
  if (fs::exists(dir_ / "backup"))
    for (const auto& entry : fs::recursive_directory_iterator(dir_ / "backup")) ADD_FAILURE() << entry.path();
}

// A save is over when the program waits for the operator again: by then the new contact and
// the count that includes it are on the disk (flushed), not only in the system's cache.
TEST_F(DiskFaultsTest, TheSavedContactIsOnTheDiskWhenTheFormWaitsAgain) {
  plantStation(2);
  store::FaultInjector disk;
  HeadlessApp t(kLogOneContact, options());
  t.app.ws.setFaultInjector(&disk);
  EXPECT_THROW(TALVO(t.app, {}), platform::KeysExhausted);  // back in the Edit QSO menu
  EXPECT_GE(disk.syncs(), 2);  // the record, then the header that counts it
  const std::string table = readFile(dir_ / "HAMQSO.DBF");
  EXPECT_EQ(static_cast<unsigned char>(table[4]), 3);
  EXPECT_EQ(contactsOnDisk(), 3u);
}

// Scratch files of a killed run (an import's working indexes, whole-file writes and a pack
// cut off before their rename) are removed at the next start, in the station's folder and its
// backup folder; files that are not the program's scratch stay. While another program holds
// the station (a talvo-exchange at work) they are its files and nothing is touched.
TEST_F(DiskFaultsTest, LeftoverScratchFilesAreRemovedWhenNoRunUsesThem) {
  plantStation(2);
  fs::create_directories(dir_ / "backup");
  const std::vector<std::string> scratch = {"~IMPPFX.TMP", "~IMPCALL.TMP", "~impzone.tmp", "HAMQSO.DBF.~tmp",
                                            "HAMPFX.IND.~tmp", "HAMQSO.DBF.~pk", "HAM.MEM.~tmp",
                                            "backup/HAMQSO-19910228-211530Z.DBF.~tmp"};
  const std::vector<std::string> kept = {"HAMNEW.TMP.txt", "notes.~tmp.txt", "~", "IMPPFX.TMP", "my.tmp",
                                         "backup/HAMQSO-19910228-211530Z.DBF"};
  for (const auto& name : scratch) std::ofstream(dir_ / name) << "left behind";
  for (const auto& name : kept) std::ofstream(dir_ / name) << "the operator's";

  int lock = -1;
  ASSERT_EQ(store::lockFile(dir_, 0, &lock), store::FileLock::Taken);
  EXPECT_EQ(run("X").status, 2);
  for (const auto& name : scratch) EXPECT_TRUE(fs::exists(dir_ / name)) << name;
  store::unlockFile(lock);

  EXPECT_EQ(run("X").status, 0);
  for (const auto& name : scratch) EXPECT_FALSE(fs::exists(dir_ / name)) << name;
  for (const auto& name : kept) EXPECT_EQ(readFile(dir_ / name), "the operator's") << name;
}

}  // namespace
}  // namespace talvo
