// Start-up, title, main menu and exit of a whole run, headless.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <vector>

#include "data/settings_catalog.h"
#include "data/station_files.h"
#include "platform/keys.h"
#include "rules/timeset.h"
#include "top/talvo.h"
#include "support/headless_app.h"
#include "support/screen_spy.h"

namespace talvo {
namespace {

namespace fs = std::filesystem;
using testing::HeadlessApp;
using testing::HeadlessAppOptions;
using testing::RowContains;

// Adds the station's callsign to the environment and passes any other options through, so callers
// can set drives or the clock first.
HeadlessAppOptions station(HeadlessAppOptions options = {}) {
  options.environment["TALVO_CALL"] = "w3ham";
  return options;
}

// Lays out an installed station on the drive: the shipped tables copied under the station's
// names and a settings file of installation defaults (with one tweak applied).
void plantStation(App& app, const std::string& drive = "",
                  const std::function<void(Settings&)>& tweak = {}) {
  // The suffix and drive decide every derived file name. For example, drive "" with suffix "HAM"
  // gives HAMQSO.DBF and a settings file HAM.MEM.
  app.USERSUFFIX = "HAM";
  app.DRIVE = drive;
  app.files = FileNames::derive(drive, "HAM");
  app.ws.copyFile("A:DXC.DBF", app.files.XCTY);
  app.ws.copyFile("A:DXO.DBF", app.files.XOBL);
  app.ws.copyFile("A:DXQ.DBF", app.files.XQSO);
  app.ws.copyFile("A:DXPX.DBF", app.files.XDXPX);
  setInstallationDefaults(app.settings, app.awards);
  app.settings.set("ZVERSION", store::Value(std::string("1.86")));
  if (tweak) tweak(app.settings);
  // Writes the settings file HAM.MEM. A station counts as installed only once this file exists.
  saveSettings(app);
}

TEST(StartUp, WithoutASettingsFileTheStationIsNotInstalled) {
  HeadlessApp t("", station());
  // With no settings file the run returns status 2, shows the not-installed message and sounds 220
  // then 440 Hz for 10 ticks each. It lasts at most 4 s plus 20 ticks at 18.2 ticks per second.
  EXPECT_EQ(TALVO(t.app, {}), 2);
  EXPECT_TRUE(RowContains(t.screen(), 11, "TALVO has not yet been installed!"));
  EXPECT_EQ(t.tones(), (std::vector<std::pair<int, int>>{{220, 10}, {440, 10}}));
  EXPECT_LE(t.elapsedSeconds(), 4.0 + 20 / 18.2 + 0.01);
  // A refused start must not leave a settings file behind.
  EXPECT_FALSE(fs::exists(t.dir() / "HAM.MEM"));
}

TEST(StartUp, ASettingsFileOnlyOnBMakesBTheDataDrive) {
  testing::TempDir b;
  HeadlessAppOptions options = station();
  options.drives['B'] = b.path();
  HeadlessApp t("X", options);
  plantStation(t.app, "B:");
  // The default drive is moved to C only after planting, so the run itself must find the settings
  // on B: and switch to B.
  t.app.host.drives.setDefaultDrive('C');
  EXPECT_EQ(TALVO(t.app, {}), 0);
  EXPECT_EQ(t.app.DRIVE, "B:");
  EXPECT_EQ(t.app.DISKNUM, 2);
  EXPECT_EQ(t.app.files.XQSO, "B:HAMQSO.DBF");
  EXPECT_EQ(t.app.host.drives.defaultDrive(), 'B');
  // The index rebuilt at start goes to the data drive B:, not the working folder.
  EXPECT_TRUE(fs::exists(b.path() / "HAMPFX.IND"));
  EXPECT_FALSE(fs::exists(t.dir() / "HAMPFX.IND"));
  EXPECT_TRUE(RowContains(t.screen(), 11, "Thank you for using TALVO!"));
}

// One folder is shared by all three runs. 1000000 free bytes builds the full index set, one byte
// less builds the reduced set, and the third run shows the full set comes back.
TEST(StartUp, MissingIndexFilesAreRebuiltAndTheReducedSetKeepsTwo) {
  const char* all[] = {"HAMPFX.IND", "HAMCALL.IND", "HAMDATE.IND", "HAMZONE.IND", "HAMSPCL.IND"};
  testing::TempDir dir;
  struct Run {
    std::uint64_t freeBytes;
    bool fullSet;
  } runs[] = {{1000000, true}, {999999, false}, {1000000, true}};
  for (const Run& run : runs) {
    HeadlessAppOptions options = station();
    options.drives['C'] = dir.path();
    options.freeBytes = run.freeBytes;
    HeadlessApp t("X", options);
    // Only the first run plants the station; later runs reuse its files.
    if (!fs::exists(dir.path() / "HAM.MEM")) plantStation(t.app);
    // Removing one index each run forces the start-up rebuild.
    fs::remove(dir.path() / "HAMZONE.IND");
    ASSERT_EQ(TALVO(t.app, {}), 0);
    EXPECT_EQ(t.app.MINIFILES, !run.fullSet);
    for (const char* file : all) {
      // The reduced set keeps only the prefix and call indexes.
      bool kept = run.fullSet || std::string(file) == "HAMPFX.IND" || std::string(file) == "HAMCALL.IND";
      EXPECT_EQ(fs::exists(dir.path() / file), kept) << file << " free " << run.freeBytes;
    }
  }
}

// Reports printed to disk in an earlier run are the operator's: the next start keeps them,
// dated, under reports/ beside the data files instead of deleting them.
TEST(StartUp, ReportsPrintedToDiskInAnEarlierRunAreKept) {
  HeadlessApp t("X", station());
  plantStation(t.app);
  // A disk report left over from an earlier run, ending in CR LF and a form feed.
  std::ofstream(t.dir() / "REPORT1.PRN", std::ios::binary) << "a report\r\n\f";
  ASSERT_EQ(TALVO(t.app, {}), 0);
  EXPECT_FALSE(fs::exists(t.dir() / "REPORT1.PRN"));
  std::vector<fs::path> kept;
  for (const auto& entry : fs::directory_iterator(t.dir() / "reports")) kept.push_back(entry.path());
  ASSERT_EQ(kept.size(), 1u);
  // The kept name is eight digits, a dash, six digits and Z ahead of the original name. The bytes
  // must be unchanged.
  EXPECT_TRUE(std::regex_match(kept[0].filename().string(), std::regex(R"(\d{8}-\d{6}Z-REPORT1\.PRN)")))
      << kept[0];
  std::ifstream in(kept[0], std::ios::binary);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "a report\r\n\f");
}

TEST(StartUp, OpensTheFourTablesInTheirAreasWithTheDxprefixFilter) {
  for (const char* recdel : {"N", "Y"}) {
    HeadlessApp t("X", station());
    // ZRECDEL decides the DXPREFIX filter. "N" hides deleted calls with "( .NOT.Deletecall)",
    // while "Y" leaves no filter.
    plantStation(t.app, "", [&](Settings& s) { s.set("ZRECDEL", store::Value(std::string(recdel))); });
    ASSERT_EQ(TALVO(t.app, {}), 0);
    t.app.ws.select("DXPREFIX");
    // Each table has a fixed work area: DXPREFIX is area 4 and COUNTRY is area 2.
    EXPECT_EQ(t.app.ws.selected(), 4);
    EXPECT_EQ(t.app.ws.filter(), std::string(recdel) == "N" ? "( .NOT.Deletecall)" : "");
    t.app.ws.select("COUNTRY");
    EXPECT_EQ(t.app.ws.selected(), 2);
    EXPECT_TRUE(t.app.ws.seek(store::Value(std::string("VE"))));
    EXPECT_EQ(t.app.ws.fieldText("NAME").substr(0, 6), "Canada");
    t.app.ws.select("QSO");
    // The QSO table opens with five indexes.
    EXPECT_EQ(t.app.ws.indexCount(), 5);
  }
}

TEST(Title, TonesAndPausesKeepTheirTimingEvenWhenSilent) {
  for (const char* beep : {"Y", "N"}) {
    HeadlessApp t("X", station());
    plantStation(t.app, "", [&](Settings& s) { s.set("ZBEEP_ON", store::Value(std::string(beep))); });
    double planted = t.elapsedSeconds();
    ASSERT_EQ(TALVO(t.app, {}), 0);
    // With ZBEEP_ON "N" the same seven tones are logged at frequency 0, so their durations still
    // pass.
    int f = std::string(beep) == "Y" ? 750 : 0;
    // The tone lengths are 3+1+1+3+1+1+3 = 13 ticks.
    EXPECT_EQ(t.tones(), (std::vector<std::pair<int, int>>{{f, 3}, {f, 1}, {f, 1}, {f, 3}, {f, 1}, {f, 1}, {f, 3}}));
    // 0.5 + 0.2 + 4 x 0.4 + 13 x 0.05 + 1 + 3 seconds of pauses, and 13/18.2 s of tones.
    EXPECT_NEAR(t.elapsedSeconds() - planted, 6.95 + 13 / 18.2, 0.02) << beep;
  }
}

TEST(Title, AKeyShortensItsPauseAndNeverReachesTheMenu) {
  // "{timed}" delivers Q during a timed pause. The key cuts that pause short and is consumed
  // there.
  HeadlessApp t("{timed}QX", station());
  plantStation(t.app);
  double planted = t.elapsedSeconds();
  ASSERT_EQ(TALVO(t.app, {}), 0);
  // The pause that Q cut short saves 0.5 s of the full title timing.
  EXPECT_NEAR(t.elapsedSeconds() - planted, 6.95 + 13 / 18.2 - 0.5, 0.02);
  // Had "Q" reached the menu it would have chosen the QSL functions, which warn here.
  for (const auto& tone : t.tones()) EXPECT_NE(tone.first, 220);
}

TEST(MainMenu, EscWarnsAndOnlyXLeaves) {
  // Esc at the menu gives the "Invalid choice!" warning, dumped while its wait runs. Then C opens
  // QuickCheck, a blank Enter returns to the menu, and only X ends the run.
  HeadlessApp t("{Esc}{timed}{dump}{Esc}C{Enter}{dump}X", station());
  plantStation(t.app);
  ASSERT_EQ(TALVO(t.app, {}), 0);
  const auto& dumps = t.backend().dumps();
  ASSERT_EQ(dumps.size(), 2u);
  EXPECT_NE(dumps[0].find(" Invalid choice!"), std::string::npos);
  // A blank QuickCheck entry returns to the menu at once.
  EXPECT_NE(dumps[1].find("TALVO Main Menu"), std::string::npos);
  EXPECT_TRUE(RowContains(t.screen(), 11, "Thank you for using TALVO!"));
}

TEST(MainMenu, ShowsItsChoicesAndTheMessageOfTheHighlightedOne) {
  // One Down moves the highlight, and the dump shows that choice's message line under the menu.
  HeadlessApp t("{Down}{dump}X", station());
  plantStation(t.app);
  ASSERT_EQ(TALVO(t.app, {}), 0);
  const std::string& menu = t.backend().dumps()[0];
  EXPECT_NE(menu.find("                                C   QuickCheck\n"), std::string::npos);
  EXPECT_NE(menu.find("                                X   Exit TALVO\n"), std::string::npos);
  EXPECT_NE(menu.find(" Add or modify QSO information in the database.\n"), std::string::npos);
}

TEST(Clock, RunsOnGmtWhileTheProgramRunsAndComesBackAtExit) {
  HeadlessAppOptions options = station();
  options.clock = "1991-02-28 21:15:30";
  HeadlessApp t("{dump}X", options);
  // A GMT offset of 5 hours moves 21:15:30 on 28 Feb to 02:15:30 on 1 Mar. LASTDATE is therefore 1
  // Mar.
  plantStation(t.app, "", [](Settings& s) { s.set("ZSET_GMT", store::Value(5.0)); });
  std::int64_t before = t.app.host.clock.offset();
  ASSERT_EQ(TALVO(t.app, {}), 0);
  EXPECT_EQ(t.app.LASTDATE, store::Date::fromYmd(1991, 3, 1));
  // The clock offset is put back when the run ends.
  EXPECT_EQ(t.app.host.clock.offset(), before);
}

TEST(Clock, TimesetMovesByWholeHoursAcrossDays) {
  HeadlessAppOptions options;
  options.clock = "1991-02-28 21:15:30";
  HeadlessApp t("", options);
  // 5.9 moves by whole hours only: 21:15:30 + 5 h = 02:15:30 on the next day.
  TIMESET(t.app, 5.9);
  platform::ClockReading r = t.app.host.clock.now();
  EXPECT_EQ((std::array<int, 6>{r.year, r.month, r.day, r.hour, r.minute, r.second}),
            (std::array<int, 6>{1991, 3, 1, 2, 15, 30}));
  // Moving back 5 hours returns the offset to exactly zero.
  TIMESET(t.app, -5);
  EXPECT_EQ(t.app.host.clock.offset(), 0);
}

TEST(FatalFaults, ATableThatCannotBeOpenedShowsTheOpenErrorScreen) {
  HeadlessApp t("{Enter}", station());
  plantStation(t.app);
  fs::remove(t.dir() / "HAMQSO.DBF");
  // A folder where the table should be makes the table impossible to open.
  fs::create_directory(t.dir() / "HAMQSO.DBF");  // a folder where the table should be
  // The fatal path returns status 1, and its sound ends on 880 Hz for 10 ticks.
  EXPECT_EQ(TALVO(t.app, {}), 1);
  EXPECT_TRUE(RowContains(t.screen(), 1, "Fatal Open Error!"));
  std::string faultLine = t.screen().rowText(16);
  // Row 16 is the fault line: eight blanks, "Procedure ", and the file name with its error number
  // in parentheses.
  EXPECT_NE(faultLine.find("HAMQSO.DBF ("), std::string::npos) << faultLine;
  EXPECT_EQ(faultLine.substr(0, 18), "        Procedure ");
  EXPECT_EQ(t.tones().back(), std::make_pair(880, 10));
}

TEST(FatalFaults, ADamagedTableShowsTheDatabaseErrorScreen) {
  HeadlessApp t("{Enter}", station());
  plantStation(t.app);
  // Overwriting the country table with plain text raises a database fault rather than an open
  // fault.
  std::ofstream(t.dir() / "HAMCTY.DBF", std::ios::trunc) << "this is no table";
  EXPECT_EQ(TALVO(t.app, {}), 1);
  EXPECT_TRUE(RowContains(t.screen(), 1, "Fatal Database Error!"));
  EXPECT_TRUE(RowContains(t.screen(), 6, "You may have a damaged data file."));
  EXPECT_NE(t.screen().rowText(12).find("HAMCTY.DBF"), std::string::npos);
}

TEST(Settings, RoundTripByteForByteAndKeepWhatTheFileLacks) {
  HeadlessApp t("", station());
  plantStation(t.app);
  std::ifstream first(t.dir() / "HAM.MEM", std::ios::binary);
  std::string original((std::istreambuf_iterator<char>(first)), {});
  t.app.settings.set("ZNAME", store::Value(std::string("changed")));
  t.app.settings.set("ZNOTINFILE", store::Value(std::string("kept")));
  // Restoring overwrites ZNAME from the file but keeps ZNOTINFILE, because the file does not hold
  // it.
  restoreSettings(t.app);
  EXPECT_EQ(t.app.settings.text("ZNAME"), "Pat Operator             ");
  EXPECT_EQ(t.app.settings.text("ZNOTINFILE"), "kept");
  // The extra variable is released before saving, so the rewritten file must equal the planted one
  // byte for byte.
  t.app.settings.release("ZNOTINFILE");
  saveSettings(t.app);
  std::ifstream second(t.dir() / "HAM.MEM", std::ios::binary);
  std::string again((std::istreambuf_iterator<char>(second)), {});
  EXPECT_EQ(again, original);
}

}  // namespace
}  // namespace talvo

namespace talvo {
namespace {

TEST(StartUp, InstallAndADriveInAnyCaseInstallsThenTheNextStartFindsTheStation) {
  testing::TempDir dir;
  {
    HeadlessAppOptions options;
    options.environment["TALVO_CALL"] = "w1ham";
    options.drives['C'] = dir.path();
    // The install run is fed only Esc keys. The lower-case "install" and "c:" must still be taken
    // as an install on drive C.
    HeadlessApp t("{Esc}{Esc}{Esc}{Esc}{Esc}{Esc}{Esc}{Esc}", options);
    EXPECT_EQ(TALVO(t.app, {"install", "c:"}), 0);
    EXPECT_TRUE(testing::RowContains(t.screen(), 11, "Your command to start TALVO is : HAMLOG"));
  }
  HeadlessAppOptions options;
  options.environment["TALVO_CALL"] = "w1ham";
  options.drives['C'] = dir.path();
  HeadlessApp t("X", options);
  EXPECT_EQ(TALVO(t.app, {}), 0);
  t.app.ws.select("COUNTRY");
  ASSERT_TRUE(t.app.ws.seek(store::Value(std::string("K"))));
  // The next normal start opens the installed country table, and the K entry carries heading 272.
  EXPECT_EQ(t.app.ws.field("HEADING").number(), 272);
}

}  // namespace
}  // namespace talvo
