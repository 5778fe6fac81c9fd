// The real program, run headless as an operator's script would run it.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "data/settings_catalog.h"
#include "data/station_files.h"
#include "support/headless_app.h"

namespace {

namespace fs = std::filesystem;

// Only a normal exit gives a status; a program killed by a signal, or a shell that could not run,
// leaves -1, which no test expects, so a crash fails every status check.
struct RunResult {
  int status = -1;
  std::string screens;  // every dump, "----" separated
};

// Each test gets its own temporary folder, and every run of the program in that test shares it, so
// a station planted or installed there is still there for the next run.
class BinaryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = temp_.path();
  }

  // Writes the keys to keys.txt and runs the binary from the test's folder, with the clock fixed
  // at 21:15:30 on 28 February 1991 so that dated screens are the same on every run. env and args
  // go into the shell line as they are, so callers quote their own values, as kStation does.
  // Everything printed goes to out.txt, which is never read.
  RunResult run(const std::string& keys, const std::string& env = "", const std::string& args = "") {
    std::ofstream(dir_ / "keys.txt") << keys;
    std::string command = "cd '" + dir_.string() + "' && env TALVO_KEYS=keys.txt TALVO_SCREEN=screen.txt " +
                          "TALVO_CLOCK='1991-02-28 21:15:30' " + env + " '" + TALVO_BINARY + "' " + args +
                          " >out.txt 2>&1";
    // std::system returns a wait status, not the exit code; the WIFEXITED and WEXITSTATUS macros
    // below take the code out of it.
    int raw = std::system(command.c_str());
    RunResult r;
    r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    // If the program wrote no screen file, the stream fails and screens stays empty, so the find
    // checks fail instead of the test crashing.
    std::ifstream in(dir_ / "screen.txt");
    std::stringstream text;
    text << in.rdbuf();
    r.screens = text.str();
    return r;
  }

  talvo::testing::TempDir temp_;
  fs::path dir_;
};

// A station installed in the test's folder through the program's own services.
void plantStation(const fs::path& dir) {
  // Mapping drive C to the test folder makes the station's files land there, where the binary
  // later looks for them with TALVO_DRIVE_A pointing at the shipped tables.
  talvo::testing::HeadlessAppOptions options;
  options.drives['C'] = dir;
  talvo::testing::HeadlessApp t("", options);
  talvo::App& app = t.app;
  app.USERSUFFIX = "HAM";
  // The names are derived only after the suffix is set, so the tables are copied under the HAM
  // names; the damaged-table test relies on this when it truncates HAMOBL.DBF.
  app.files = talvo::FileNames::derive("", "HAM");
  app.ws.copyFile("A:DXC.DBF", app.files.XCTY);
  app.ws.copyFile("A:DXO.DBF", app.files.XOBL);
  app.ws.copyFile("A:DXQ.DBF", app.files.XQSO);
  app.ws.copyFile("A:DXPX.DBF", app.files.XDXPX);
  talvo::setInstallationDefaults(app.settings, app.awards);
  talvo::saveSettings(app);
}

// The macro string joins the literals at compile time, and the single quotes keep a shipped-table
// path with spaces as a single word in the shell line.
const std::string kStation = "TALVO_CALL=W3HAM TALVO_DRIVE_A='" TALVO_SHIPPED_DIR "'";

TEST_F(BinaryTest, AStationRunsToTheMainMenuAndLeavesWithX) {
  plantStation(dir_);
  RunResult r = run("{dump}X", kStation);
  EXPECT_EQ(r.status, 0);
  EXPECT_NE(r.screens.find("TALVO Main Menu"), std::string::npos);
  EXPECT_NE(r.screens.find("Thank you for using TALVO!"), std::string::npos);
}

// TZ goes to the install run only. The logging run gets none, yet shows 0215Z on 01/03/91: the
// install kept the five-hour offset, and 21:15 on 28/02/91 plus five hours crosses midnight into 1
// March, because 1991 is not a leap year.
TEST_F(BinaryTest, AContactLoggedThroughTheMenusIsThereForTheNextRun) {
  // Installed on a machine on US Eastern standard time, so the station's clock offset is five
  // hours.
  ASSERT_EQ(run("{Esc}{Esc}{Esc}{Esc}{Esc}{Esc}{Esc}{Esc}", "TZ=EST5 " + kStation, "INSTALL C:").status, 0);
  // Edit QSOs, Add: the callsign and Enter through the fills, Ctrl-W saves; out through both
  // menus. The clock reads 21:15 local, 02:15 the next day in GMT (five hours on).
  RunResult logged = run("EAKH6ABC{Enter}{Enter}{Enter}{Enter}{Enter}{Enter}{Enter}{dump}{CtrlW}XX", kStation);
  // ASSERT, because if the run failed, the screen checks below would only repeat the failure.
  ASSERT_EQ(logged.status, 0) << logged.screens;
  EXPECT_NE(logged.screens.find("Callsign   KH6ABC           KH6     HI      31"), std::string::npos)
      << logged.screens;
  EXPECT_NE(logged.screens.find("Date D/M/Y 01/03/91    Time 0215Z"), std::string::npos) << logged.screens;

  // A new run finds it through QuickCheck by callsign.
  RunResult checked = run("{dump}{Esc}", kStation, "'*KH6ABC'");
  // The argument is single-quoted so that the shell does not treat the leading * as a wildcard.
  EXPECT_NE(checked.screens.find("kh6abc        31  HI      14.200 SSB   01/03/91"), std::string::npos)
      << checked.screens;
}

// With no keys at all the program still draws the main menu before it finds the script empty, and
// then exits with 3.
TEST_F(BinaryTest, KeysRunningOutEndWithStatusThreeAndTheFinalScreen) {
  plantStation(dir_);
  RunResult r = run("", kStation);
  EXPECT_EQ(r.status, 3);
  EXPECT_NE(r.screens.find("TALVO Main Menu"), std::string::npos);
}

// No station is planted here, so the settings the binary looks for are absent and it exits with 2.
TEST_F(BinaryTest, WithoutAStationItSaysSoAndStops) {
  RunResult r = run("", kStation);
  EXPECT_EQ(r.status, 2);
  EXPECT_NE(r.screens.find("TALVO has not yet been installed!"), std::string::npos);
}

// The obligation table is overwritten with bytes that are not a table, and the single Enter is all
// it takes to reach the fatal screen.
TEST_F(BinaryTest, ADamagedTableEndsOnTheFatalScreenWithStatusOne) {
  plantStation(dir_);
  std::ofstream(dir_ / "HAMOBL.DBF", std::ios::trunc) << "garbage";
  RunResult r = run("{Enter}", kStation);
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.screens.find("Fatal Database Error!"), std::string::npos);
}

// The launcher is started from the root folder with absolute paths and without kStation or a fixed
// clock, so it has to find the station on its own, with nothing from the test's folder or
// environment.
TEST_F(BinaryTest, InstallsAStationWithALauncherThatStartsIt) {
  RunResult r = run("{Esc}{Esc}{Esc}{Esc}{Esc}{Esc}{Esc}{Esc}", kStation, "INSTALL C:");
  ASSERT_EQ(r.status, 0) << r.screens;
  EXPECT_NE(r.screens.find("Your command to start TALVO is : HAMLOG"), std::string::npos);
  ASSERT_TRUE(fs::exists(dir_ / "HAMLOG"));
  std::ofstream(dir_ / "keys.txt") << "X";
  std::string command = "cd / && env TALVO_KEYS='" + (dir_ / "keys.txt").string() + "' TALVO_SCREEN='" +
                        (dir_ / "again.txt").string() + "' '" + (dir_ / "HAMLOG").string() + "' >/dev/null 2>&1";
  int raw = std::system(command.c_str());
  EXPECT_TRUE(WIFEXITED(raw) && WEXITSTATUS(raw) == 0);
  std::ifstream in(dir_ / "again.txt");
  // The {} argument is the default istreambuf_iterator, which marks the end of the stream.
  std::string screens((std::istreambuf_iterator<char>(in)), {});
  EXPECT_NE(screens.find("Thank you for using TALVO!"), std::string::npos);
}

// Run without kStation: the bad key name alone stops it with 2, the same status as a missing
// station.
TEST_F(BinaryTest, AnUnknownKeyNameStopsBeforeStarting) {
  RunResult r = run("{Nope}");
  EXPECT_EQ(r.status, 2);
}

}  // namespace
