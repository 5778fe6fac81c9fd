// Whole installations, headless: a new station from the shipped tables, the conversion of
// older stations' files, the refusals that change nothing, and the launcher they leave.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "data/layouts.h"
#include "data/settings_catalog.h"
#include "data/station_files.h"
#include "install/install.h"
#include "install/launcher.h"
#include "platform/headless.h"
#include "store/memory_variables.h"
#include "support/headless_app.h"
#include "support/screen_spy.h"
#include "support/time_zone.h"

namespace talvo {
namespace {

namespace fs = std::filesystem;
using store::Value;
using testing::HeadlessApp;
using testing::HeadlessAppOptions;
using testing::RowContains;
using testing::TempDir;
using testing::dumpRow;

// Esc through the eight screens of the station setup.
const std::string kLeaveSetup = "{Esc}{Esc}{Esc}{Esc}{Esc}{Esc}{Esc}{Esc}";
// The program path handed to the installer; the launcher tests build their expected script from
// this same path, so the two must stay equal.
const fs::path kProgram = "/opt/talvo/bin/talvo";

// Reads the file in binary mode, so the bytes compare exactly, line endings included.
std::string readFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// Every file of a folder with its bytes: what "nothing changed" compares.
std::map<std::string, std::string> snapshot(const fs::path& dir) {
  std::map<std::string, std::string> files;
  // Keyed by file name in a sorted map, so two snapshots compare equal whatever order the
  // directory lists its entries in; only the folder's top level is read.
  for (const auto& entry : fs::directory_iterator(dir)) files[entry.path().filename().string()] = readFile(entry.path());
  return files;
}

// An installation run for W1HAM (suffix HAM) on a drive.
struct Installer {
  // `keys` are the keystrokes the headless screen replays, in order; the station and the drive are
  // set on the app before `run`, which reads them.
  explicit Installer(const std::string& keys, const std::string& drive = "C:", HeadlessAppOptions options = {})
      : t(keys, std::move(options)), app(t.app) {
    app.USERCALL = "W1HAM";
    app.USERSUFFIX = "HAM";
    app.INSTALL = true;
    app.DRIVE = drive;
  }
  // Returns the installer's status: 0 when the installation completes, `kInstallFailedStatus`
  // after a refusal, as the tests below expect.
  int run() { return INSTALLDX(app, kProgram); }
  // The host folder that stands for drive C:, where the tests look for the files the installation
  // wrote.
  fs::path c() const { return t.dir(); }

  HeadlessApp t;
  // Bound to `t.app`; `t` is declared first, so it is built before this reference binds to it, and
  // the two members must keep that order.
  App& app;
};

// ---- an older station's files -------------------------------------------------------------

// The contact layout of an older version: without Tagband, with a field since dropped.
std::vector<store::FieldDef> oldQsoLayout() {
  std::vector<store::FieldDef> fields;
  for (const store::FieldDef& f : qsoLayout())
    if (f.name != "Tagband") fields.push_back(f);
  // A ten-character field the current layout lacks, so a conversion must drop it:
  // `expectContactsKept` checks that it is gone.
  fields.push_back(store::FieldDef::character("OLDNOTE", 10));
  return fields;
}

// For example, 7 gives "W7X0007" and 1234 gives "W4X1234": the digit after W is the number modulo
// 10.
std::string callOf(int i) {
  char call[16];
  std::snprintf(call, sizeof call, "W%dX%04d", i % 10, i);
  return call;
}

// Contacts numbered 1..n: every seventh confirmed, those whose number ends in 99 marked for
// deletion; in an order no index would give them (the calls descend).
void plantContacts(App& app, const std::string& file, int n, std::vector<store::FieldDef> layout = oldQsoLayout()) {
  app.ws.select(9);
  app.ws.createTable(file, std::move(layout));
  app.ws.use(file);
  for (int i = 1; i <= n; ++i) {
    app.ws.appendBlank();
    // Record i gets the call of number n+1-i, so with n = 40 record 1 holds W0X0040 and record 40
    // holds W1X0001.
    app.ws.replace({{"Call", Value(callOf(n + 1 - i))},
                    {"Precall", Value("K")},
                    {"Special", Value("NY")},
                    {"Qzone", Value("05")},
                    {"Date", Value(store::Date::fromYmd(1990, 1, 1).plusDays(i))},
                    {"Time", Value("1200")},
                    {"Band", Value(14.2)},
                    {"Mode", Value("SSB")},
                    {"Confirm", Value(i % 7 == 0)}});
    // Set only when the layout has the field, so the helper also plants contacts in the current
    // layout.
    if (app.ws.fieldIndex("OLDNOTE") >= 0) app.ws.replace("OLDNOTE", Value("note"));
    // Marks records 99, 199, ... as deleted: none of 40 contacts, 2 of 250 and 15 of 1500.
    if (i % 100 == 99) app.ws.deleteRecord();
  }
  // Leaves work area 9 free, so each later helper or installer step can open its own table there.
  app.ws.closeArea();
}

// Writes C:HAM.MEM as an older station left it; `more` adds the variables one version needs before
// the file is saved.
void plantSettings(App& app, const std::string& version, const std::function<void(store::MemoryVariables&)>& more = {}) {
  store::MemoryVariables vars;
  vars.set("ZVERSION", Value(version));
  // "Old Timer" padded to 25 characters, the width the conversion test expects to read back
  // unchanged.
  vars.set("ZNAME", Value(std::string("Old Timer").append(16, ' ')));
  vars.set("ZSET_GMT", Value(7));
  vars.set("ZCOLOR", Value("Y"));  // obsolete
  if (more) more(vars);
  // Only the variables whose names match `Z*` are saved.
  app.ws.saveMemory("C:HAM.MEM", vars, "Z*");
}

// An older station on C:: contacts, the shipped countries with one prefix list of its own
// and one country the shipped table lacks, the prefix and oblast tables, stale index files
// and the settings file of `version`.
void plantOldStation(App& app, const std::string& version, int contacts = 40,
                     const std::function<void(store::MemoryVariables&)>& more = {}) {
  // The contacts are planted in the older layout, which the installer must convert to the current
  // one.
  plantContacts(app, "C:HAMQSO.DBF", contacts);
  app.ws.copyFile("A:DXC.DBF", "C:HAMCTY.DBF");
  app.ws.select(9);
  app.ws.use("C:HAMCTY.DBF");
  // Inside this helper, a failed ASSERT returns from the helper only; the calling test goes on
  // with a partly planted station.
  ASSERT_TRUE(app.ws.locate("Prefix=\"VE\""));
  // A prefix list of the station's own, so a test can tell whether the shipped lists replaced it
  // ("Y") or it was kept ("N").
  app.ws.replace("PRELIST", Value("VE,VA"));
  app.ws.appendBlank();
  // A country missing from the shipped table, which every conversion must keep.
  app.ws.replace({{"Prefix", Value("ZZ9")}, {"PRELIST", Value("ZZ9")}, {"NAME", Value("Home-made Island")},
                  {"CZONES", Value("05")}});
  app.ws.closeArea();
  app.ws.copyFile("A:DXPX.DBF", "C:HAMDXPX.DBF");
  app.ws.copyFile("A:DXO.DBF", "C:HAMOBL.DBF");
  // Stale files holding only the word "stale", so a test can see whether the installation removed
  // or rebuilt them.
  for (const char* stale : {"HAMPFX.IND", "HAMCTY.IND", "DXCT.DBF"}) std::ofstream(app.ws.hostPath(std::string("C:") + stale)) << "stale";
  // An empty version plants no settings file: the case of contacts found without one.
  if (!version.empty()) plantSettings(app, version, more);
}

// The prefix list of the country with this prefix, trimmed on the right, or "(none)" when the
// table has no such country.
std::string prelistOf(App& app, const char* prefix) {
  app.ws.select(9);
  app.ws.use("C:HAMCTY.DBF");
  std::string list = app.ws.locate(std::string("Prefix=\"") + prefix + "\"") ? app.ws.fieldText("PRELIST") : "(none)";
  app.ws.closeArea();
  return std::string(store::trimRight(list));
}

// ---- a new installation ------------------------------------------------------------------

TEST(Installation, ANewStationOnCGetsEveryFileTheSetupAndItsCommand) {
  Installer in(kLeaveSetup);
  ASSERT_EQ(in.run(), 0);
  for (const char* file : {"HAMQSO.DBF", "HAMCTY.DBF", "HAMOBL.DBF", "HAMDXPX.DBF", "HAMPFX.IND", "HAMCALL.IND",
                           "HAMDATE.IND", "HAMZONE.IND", "HAMSPCL.IND", "HAMCTY.IND", "HAMOBL.IND", "HAMDXPX.IND",
                           "HAM.MEM", "HAMLOG", "DXCT6.DBF", "DXCT7.DBF", "DXNA.DBF"})
    EXPECT_TRUE(fs::exists(in.c() / file)) << file;
  // The completion screen is the one left showing once the setup's eight screens have been left.
  EXPECT_TRUE(RowContains(in.t.screen(), 1, "TALVO installation is complete!"));
  EXPECT_TRUE(testing::TextAt(in.t.screen(), 11, 21, "Your command to start TALVO is : HAMLOG"));
  // A new station in the test's time zone starts with a clock offset of 0.
  EXPECT_EQ(in.app.host.clock.offset(), 0);

  // The launcher starts this program in this folder for this station.
  EXPECT_EQ(readFile(in.c() / "HAMLOG"), launcherScript("W1HAM", in.c(), kProgram));
  // The launcher must be executable by its owner, so the station's command can run it directly.
  EXPECT_NE(fs::status(in.c() / "HAMLOG").permissions() & fs::perms::owner_exec, fs::perms::none);

  // The next start finds everything: the settings, the tables, the prefix table and every
  // heading computed from 40 N 75 W.
  HeadlessAppOptions options;
  // A second app on the same folder with no keys stands for the next start; `DEFINENVR` reads the
  // settings the installation saved.
  options.drives['C'] = in.c();
  HeadlessApp next("", options);
  next.app.USERCALL = "W1HAM";
  next.app.USERSUFFIX = "HAM";
  DEFINENVR(next.app);
  EXPECT_EQ(next.app.settings.text("ZVERSION"), "1.86");
  // The saved text is padded with 15 spaces, 23 characters in all.
  EXPECT_EQ(next.app.settings.text("ZLASTLOG"), "15/11/45" + std::string(15, ' '));
  openStationFiles(next.app);
  next.app.ws.select("COUNTRY");
  ASSERT_TRUE(next.app.ws.seek(Value("K")));
  EXPECT_EQ(next.app.ws.field("HEADING").number(), 272);
  next.app.ws.select("DXPREFIX");
  EXPECT_GT(next.app.ws.lastRec(), 500u);
  // The prefix table opens filtered, so records marked in Deletecall stay hidden.
  EXPECT_EQ(next.app.ws.filter(), "( .NOT.Deletecall)");
}

// A new station's clock offset is the machine's own, so its first contact is logged in UTC
// wherever the machine runs; an older station's offset, chosen by its operator, stays.
TEST(Installation, TheGmtOffsetIsTheMachinesForANewStationAndKeptForAnOldOne) {
  // A POSIX zone one hour east of UTC; the new station's saved offset is then -1.
  testing::TimeZone centralEuropeanWinter("CET-1");
  {
    Installer in(kLeaveSetup);
    ASSERT_EQ(in.run(), 0);
    Settings saved;
    in.app.ws.restoreMemory("C:HAM.MEM", saved.variables());
    EXPECT_EQ(saved.number("ZSET_GMT"), -1);
  }
  {
    // The first Enter takes the preset answer to the prefix-list question that a 1.8 conversion
    // asks before the setup.
    Installer in(std::string("{Enter}") + kLeaveSetup);
    plantOldStation(in.app, "1.8");
    ASSERT_EQ(in.run(), 0);
    Settings saved;
    in.app.ws.restoreMemory("C:HAM.MEM", saved.variables());
    EXPECT_EQ(saved.number("ZSET_GMT"), 7);
  }
}

TEST(Installation, TheLauncherRunsTheProgramInTheDataFolderWithTheCallAndArguments) {
  TempDir dir;
  // A folder name with a single quote, double quotes and `$HOME`, all of which the launcher must
  // pass to the shell unchanged.
  const fs::path data = dir.path() / "it's a \"log\" $HOME";
  fs::create_directories(data);
  const fs::path program = dir.path() / "fake talvo";
  std::ofstream(program) << "#!/bin/sh\n{ pwd; echo \"$TALVO_CALL\"; echo \"$#:$1\"; } > out.txt\n";
  fs::permissions(program, fs::perms::owner_all);
  // A call with a quote and a shell command in it: it must arrive as plain text and never run.
  writeLauncher(data / "HAMLOG", launcherScript("W1HAM'; rm -rf x", data, program));
  // One argument containing a space must reach the program as one argument: the expected "1:W1AW
  // X".
  const std::string command = shellQuote((data / "HAMLOG").string()) + " 'W1AW X' >/dev/null 2>&1";
  ASSERT_EQ(std::system(command.c_str()), 0);
  EXPECT_EQ(readFile(data / "out.txt"), data.string() + "\nW1HAM'; rm -rf x\n1:W1AW X\n");
}

TEST(Installation, ShellQuotingKeepsEveryCharacter) {
  struct Case {
    const char* text;
    const char* quoted;
  } cases[] = {{"plain", "'plain'"}, {"", "''"}, {"a b", "'a b'"}, {"it's", "'it'\\''s'"}, {"$X`y`\\", "'$X`y`\\'"}};
  for (const Case& c : cases) EXPECT_EQ(shellQuote(c.text), c.quoted);
}

TEST(Installation, AFloppyInstallationAsksForTheDriveTypeAndPutsTheDataOnB) {
  TempDir a, b;
  // A program disk on A: made of the shipped files; B: starts empty.
  for (const char* file : {"DXQ.DBF", "DXC.DBF", "DXO.DBF", "DXPX.DBF", "DXCT6.DBF", "DXCT7.DBF", "DXNA.DBF", "TALDATA.EXE"})
    fs::copy_file(fs::path(TALVO_SHIPPED_DIR) / file, a.path() / file);
  HeadlessAppOptions options;
  options.drives['A'] = a.path();
  options.drives['B'] = b.path();
  // Esc is no choice: the warning, then the menu again; "1" picks two 5-1/4 inch drives.
  Installer in("{dump}{Esc}{timed}{dump}1" + kLeaveSetup, "b:", options);
  ASSERT_EQ(in.run(), 0);
  // Two screens are captured: the drive-type menu, then the warning after Esc.
  const auto& d = in.t.backend().dumps();
  ASSERT_EQ(d.size(), 2u);
  EXPECT_EQ(dumpRow(d[0], 1), std::string(31, ' ') + "TALVO Installation");
  EXPECT_EQ(dumpRow(d[0], 9), std::string(26, ' ') + "1    Two 5-1/4 inch drives");
  EXPECT_EQ(dumpRow(d[0], 11), std::string(26, ' ') + "3    Two 3-1/2 inch drives");
  EXPECT_NE(dumpRow(d[0], 21).find("Program on A:, data on B:, 1000 QSOs capacity."), std::string::npos);
  EXPECT_NE(dumpRow(d[1], 24).find("Invalid choice!"), std::string::npos);
  EXPECT_EQ(in.app.DRIVE, "B:");
  for (const char* file : {"HAMQSO.DBF", "HAM.MEM", "HAMPFX.IND", "HAMLOG"}) {
    EXPECT_TRUE(fs::exists(b.path() / file)) << file;
    // No file may be written to the default C: folder when the data goes to B:.
    EXPECT_FALSE(fs::exists(in.c() / file)) << file;
  }
  EXPECT_EQ(readFile(b.path() / "HAMLOG"), launcherScript("W1HAM", b.path(), kProgram));
}

// ---- refusals that change nothing -------------------------------------------------------

TEST(Installation, RefusalsShowTheirScreenThenTheFailureScreenAndChangeNothing) {
  const char* kPlaceDisk = "Place your TALVO program disk in Drive A and repeat this installation!";
  TempDir emptyA;
  struct Case {
    const char* name;
    std::string drive;
    bool programDisk;
    std::string oldVersion;  // "" no old files; "1.8!" a settings file without its tables
    const char* line10;
    const char* line13;
  } cases[] = {
      {"letter before C", "1:", true, "", "An invalid drive letter was specified!", kPlaceDisk},
      {"not a letter", "C:\\TALVO", true, "", "An invalid drive letter was specified!", kPlaceDisk},
      {"no such drive", "E:", true, "", "An invalid drive letter was specified!", kPlaceDisk},
      {"floppy without program disk", "A:", false, "", "TALVO must be installed from Drive A!", kPlaceDisk},
      {"hard disk without program disk", "C:", false, "", "TALVO must be installed from Drive A!", kPlaceDisk},
      {"old tables missing", "C:", true, "1.8!", "Some old TALVO data files are missing!",
       "You must find and restore ALL old data files in order to use them."},
  };
  for (const Case& c : cases) {
    HeadlessAppOptions options;
    // Without a program disk, drive A: is an empty folder.
    if (!c.programDisk) options.drives['A'] = emptyA.path();
    // `{dump}` captures the refusal screen; Enter dismisses its "Press any key" before the failure
    // screen.
    Installer in("{dump}{Enter}", c.drive, options);
    // Contacts and a 1.8 settings file without the country and prefix tables, and a stale index
    // that the refusal must also leave in place.
    if (c.oldVersion == "1.8!") {
      plantContacts(in.app, "C:HAMQSO.DBF", 3);
      plantSettings(in.app, "1.8");
      std::ofstream(in.c() / "HAMPFX.IND") << "stale";
    }
    const auto before = snapshot(in.c());
    EXPECT_EQ(in.run(), kInstallFailedStatus) << c.name;
    const auto& d = in.t.backend().dumps();
    ASSERT_EQ(d.size(), 1u) << c.name;
    EXPECT_NE(dumpRow(d[0], 10).find(c.line10), std::string::npos) << c.name;
    EXPECT_NE(dumpRow(d[0], 13).find(c.line13), std::string::npos) << c.name;
    EXPECT_NE(dumpRow(d[0], 23).find("Press any key to continue..."), std::string::npos) << c.name;
    EXPECT_TRUE(RowContains(in.t.screen(), 1, "TALVO installation has failed!")) << c.name;
    EXPECT_TRUE(RowContains(in.t.screen(), 11, "Follow the previous instructions and try again.")) << c.name;
    EXPECT_TRUE(RowContains(in.t.screen(), 12, "Contact VORNE Software if you need assistance.")) << c.name;
    // Every file of C: keeps its bytes, the stale index included.
    EXPECT_EQ(snapshot(in.c()), before) << c.name;
  }
}

TEST(Installation, AnIncompatibleVersionIsRefusedAndLosesOnlyItsIndexFiles) {
  // Versions on either side of the supported ones; each is refused after the stale index files and
  // DXCT.DBF were already removed.
  for (const char* version : {"1.4", "1.9", "2.0"}) {
    Installer in("{dump}{Enter}");
    plantOldStation(in.app, version);
    auto before = snapshot(in.c());
    EXPECT_EQ(in.run(), kInstallFailedStatus) << version;
    const auto& d = in.t.backend().dumps();
    ASSERT_EQ(d.size(), 1u);
    EXPECT_NE(dumpRow(d[0], 10).find("Your old TALVO data files are from an incompatable version!"), std::string::npos);
    EXPECT_NE(dumpRow(d[0], 13).find("Contact VORNE Software if you need assistance."), std::string::npos);
    EXPECT_TRUE(RowContains(in.t.screen(), 1, "TALVO installation has failed!"));
    // Those three are the only files the refusal may change, so they are dropped from the expected
    // snapshot.
    for (const char* gone : {"HAMPFX.IND", "HAMCTY.IND", "DXCT.DBF"}) before.erase(gone);
    EXPECT_EQ(snapshot(in.c()), before) << version;
  }
}

// ---- conversions of older stations --------------------------------------------------------

TEST(Installation, Version18KeepsEveryRecordAndSettingAndAsksForPrefixListsWithYesPreset) {
  struct Case {
    const char* answer;
    const char* veList;
  } cases[] = {{"{Enter}", "VA-VG,VO,VX,VY,CF-CK,CY,CZ,XJ-XO,*3B,*3B6,*3B8,*3B9,*3C,*3C0"}, {"N{Enter}", "VE,VA"}};
  for (const Case& c : cases) {
    Installer in(std::string("{dump}") + c.answer + kLeaveSetup);
    plantOldStation(in.app, "1.8");
    ASSERT_EQ(in.run(), 0) << c.answer;

    const auto& d = in.t.backend().dumps();
    ASSERT_EQ(d.size(), 1u);
    EXPECT_EQ(dumpRow(d[0], 1), std::string(31, ' ') + "TALVO Installation");
    EXPECT_EQ(dumpRow(d[0], 8), std::string(6, ' ') + "Prefix Lists are used by TALVO to determine DXCC Country from callsign.");
    EXPECT_EQ(dumpRow(d[0], 11), std::string(16, ' ') + "Should the latest Prefix Lists be installed?  <Y/N>");
    // The preset answer Y is shown in column 40 of row 13.
    EXPECT_EQ(dumpRow(d[0], 13), std::string(40, ' ') + "Y");

    EXPECT_EQ(prelistOf(in.app, "VE"), c.veList) << c.answer;
    // The station's own country survives either answer.
    EXPECT_EQ(prelistOf(in.app, "ZZ9"), "ZZ9");
    EXPECT_FALSE(fs::exists(in.c() / "DXCT.DBF"));
    // The stale index was rebuilt, not kept.
    EXPECT_NE(readFile(in.c() / "HAMPFX.IND"), "stale");

    Settings saved;
    in.app.ws.restoreMemory("C:HAM.MEM", saved.variables());
    EXPECT_EQ(saved.text("ZNAME"), "Old Timer                ");
    EXPECT_EQ(saved.number("ZSET_GMT"), 7);
    EXPECT_EQ(saved.text("ZVERSION"), "1.86");
    EXPECT_FALSE(saved.has("ZCOLOR"));
    // ZRECDEL was not in the planted file, so the converted file must carry its default.
    EXPECT_EQ(saved.text("ZRECDEL"), "N");  // what the old file lacked takes its default
  }
}

// The converted contact table: the current layout, every record in its old order with its
// values and deletion mark.
void expectContactsKept(App& app, int n) {
  // Closes every table first, so the installer's open areas cannot interfere with the checks.
  app.ws.closeAll();
  app.ws.select(9);
  app.ws.use("C:HAMQSO.DBF");
  // The header and record lengths of the current contact layout.
  EXPECT_EQ(app.ws.table().headerLength(), 642);
  EXPECT_EQ(app.ws.table().recordLength(), 119);
  EXPECT_LT(app.ws.fieldIndex("OLDNOTE"), 0);
  // Deleted records stay in the table with their mark, so the count equals every planted contact.
  ASSERT_EQ(app.ws.lastRec(), static_cast<std::uint32_t>(n));
  for (int i = 1; i <= n; ++i) {
    app.ws.goTo(static_cast<std::uint32_t>(i));
    ASSERT_EQ(store::trimRight(app.ws.fieldText("Call")), callOf(n + 1 - i)) << i;
    ASSERT_EQ(app.ws.deleted(), i % 100 == 99) << i;
    ASSERT_EQ(app.ws.field("Date").date(), store::Date::fromYmd(1990, 1, 1).plusDays(i)) << i;
    ASSERT_EQ(app.ws.field("Confirm").logical(), i % 7 == 0) << i;
    // Tagband, which the old layout lacked, starts false in every converted record.
    ASSERT_FALSE(app.ws.field("Tagband").logical()) << i;
  }
  app.ws.closeArea();
}

TEST(Installation, AReducedIndexSetConverts1500ContactsInTwoPassesInTheirOldOrder) {
  HeadlessAppOptions options;
  // Less free space than the installer wants, so it must take the reduced index set (MINIFILES).
  options.freeBytes = 999999;
  Installer in("{Enter}" + kLeaveSetup, "C:", options);
  plantOldStation(in.app, "1.7", 1500);
  ASSERT_EQ(in.run(), 0);
  EXPECT_TRUE(in.app.MINIFILES);
  expectContactsKept(in.app, 1500);
  for (const char* kept : {"HAMPFX.IND", "HAMCALL.IND"}) EXPECT_TRUE(fs::exists(in.c() / kept)) << kept;
  // With the reduced set, only two contact indexes are made, the shipped tables copied to C: are
  // removed, and no scratch file remains.
  for (const char* gone : {"HAMDATE.IND", "HAMZONE.IND", "HAMSPCL.IND", "DXC.DBF", "DXO.DBF", "~SCRAP.TMP"})
    EXPECT_FALSE(fs::exists(in.c() / gone)) << gone;
}

TEST(Installation, AFullIndexSetConvertsInOnePassKeepingTheSameRecords) {
  Installer in("{Enter}" + kLeaveSetup);
  plantOldStation(in.app, "1.8", 250);
  ASSERT_EQ(in.run(), 0);
  expectContactsKept(in.app, 250);
  // With enough space, the shipped country table copied to C: stays.
  EXPECT_TRUE(fs::exists(in.c() / "DXC.DBF"));
}

TEST(Installation, Version15AnswersYesWithoutAChoiceAndMovesThe160MetreWazNumber) {
  // Exactly the setup's keys: a question asked would take one and leave the setup short.
  Installer in(kLeaveSetup);
  // The older name of the 160-metre WAZ setting; the conversion must move its value to ZWAZ160.
  plantOldStation(in.app, "1.5", 40, [](store::MemoryVariables& v) { v.set("ZWAZ16", Value("  1234")); });
  ASSERT_EQ(in.run(), 0);
  EXPECT_EQ(prelistOf(in.app, "VE"), "VA-VG,VO,VX,VY,CF-CK,CY,CZ,XJ-XO,*3B,*3B6,*3B8,*3B9,*3C,*3C0");
  Settings saved;
  in.app.ws.restoreMemory("C:HAM.MEM", saved.variables());
  EXPECT_EQ(saved.text("ZWAZ160"), "  1234");
  EXPECT_FALSE(saved.has("ZWAZ16"));
}

TEST(Installation, Versions12And13ConvertTheOblastsOfSovietContacts) {
  for (const char* version : {"1.2", "1.3"}) {
    Installer in(kLeaveSetup);
    plantOldStation(in.app, version, 3);
    // A Soviet contact of unknown zone, confirmed but not marked sent; and an old oblast
    // table of the station's own, which the shipped one replaces.
    in.app.ws.select(9);
    in.app.ws.use("C:HAMQSO.DBF");
    // Record 1 becomes a Soviet contact whose zone is unknown ("? ") and whose Special field is
    // empty.
    in.app.ws.goTo(1);
    in.app.ws.replace({{"Call", Value("UA3RAA")}, {"Precall", Value("UA")}, {"Qzone", Value("? ")},
                       {"Special", Value("")}, {"Confirm", Value(true)}, {"Sentqsl", Value(false)}});
    in.app.ws.closeArea();
    // An empty oblast table of the station's own, which the shipped one of 194 records replaces.
    in.app.ws.createTable("C:HAMOBL.DBF", oblastLayout());
    // An old index file: the conversion of 1.3 keeps it, the conversion of 1.2 removes it.
    std::ofstream(in.c() / "HAMPFX.NDX") << "old";
    ASSERT_EQ(in.run(), 0) << version;

    in.app.ws.select(9);
    in.app.ws.use("C:HAMQSO.DBF");
    in.app.ws.goTo(1);
    // The conversion fills the empty Special field with "UA3R ", sets the zone to "16" and marks
    // the QSL as sent.
    EXPECT_EQ(in.app.ws.fieldText("Special"), "UA3R ") << version;
    EXPECT_EQ(in.app.ws.fieldText("Qzone"), "16") << version;
    EXPECT_TRUE(in.app.ws.field("Sentqsl").logical());
    in.app.ws.goTo(2);
    EXPECT_EQ(in.app.ws.fieldText("Special"), "NY   ") << "a contact elsewhere keeps its identifier";
    in.app.ws.use("C:HAMOBL.DBF");
    EXPECT_EQ(in.app.ws.lastRec(), 194u);
    in.app.ws.closeArea();
    EXPECT_EQ(fs::exists(in.c() / "HAMPFX.NDX"), std::string(version) == "1.3") << version;
  }
}

TEST(Installation, ContactsWithoutTheirSettingsFileAreConvertedAsCurrentOnes) {
  Installer in("{dump}{Enter}" + kLeaveSetup);
  // No settings file: the contacts are still converted, and the prefix-list question is asked with
  // Y preset.
  plantOldStation(in.app, "", 20);
  ASSERT_EQ(in.run(), 0);
  ASSERT_EQ(in.t.backend().dumps().size(), 1u);
  EXPECT_EQ(dumpRow(in.t.backend().dumps()[0], 13), std::string(40, ' ') + "Y");
  expectContactsKept(in.app, 20);
}

}  // namespace
}  // namespace talvo
