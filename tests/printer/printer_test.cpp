/*
 * Checks printing through the App. Printer types set up rule characters, page sizes and mode
 * sequences; moving the head produces line feeds, carriage returns and form feeds. Reports to disk
 * go to the first free name of REPORT1.PRN to REPORT3.PRN, are refused when three exist or free
 * space is short, and are moved into reports/ by keepEarlierReports. Each test follows the same
 * order: setUp picks a port and type, CHKPRN connects and must succeed before anything prints,
 * output comes through runReport or the print calls, and endPrintRun ends the run and closes its
 * file, which renderPrinted makes comparable.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>

#include "data/abandon.h"
#include "data/file_names.h"
#include "platform/headless.h"
#include "printer/printed_file.h"
#include "shell/printer.h"
#include "shell/report.h"
#include "support/headless_app.h"
#include "support/screen_spy.h"

namespace talvo {
namespace {

using testing::HeadlessApp;
using testing::HeadlessAppOptions;
using testing::readBytes;
using testing::renderPrinted;
using Tones = std::vector<std::pair<int, int>>;

// An App printing to disk (or to a port) with a printer type, file names of station HAM.
void setUp(App& app, int port, int type) {
  // ZPRINT_IO chooses the port; in these tests 6 sends output to report files in the app folder,
  // while the other numbers go to ports.
  app.files = FileNames::derive("", "HAM");
  app.settings.set("ZPRINT_IO", store::Value(port));
  app.settings.set("ZPRINTER", store::Value(type));
}

std::string printedFile(HeadlessApp& t, const char* name) { return renderPrinted(readBytes(t.dir() / name)); }

void touch(const std::filesystem::path& file) { std::ofstream(file) << "old report"; }

TEST(PrinterTypes, RulesPageLengthsAndModeSequencesAreSentUnchanged) {
  // The rule characters of the box-drawing types, in the same order as the rules are joined below.
  const std::string box = "\xB3\xC4\xC5\xC2\xC1\xB4\xC3\xBF\xD9\xDA\xC0";
  struct Case {
    int type;
    bool boxDrawing;
    int linesLo, linesHi;
    const char* normal;      // as rendered: <27> is ESC (IBM's "ESC A 12" shows as <27>A<FF>)
    const char* compressed;
    const char* expanded;
  } cases[] = {
      {1, false, 57, 57, "", "", ""},
      {2, true, 62, 84, "<27>W<0><27>I<0><27>7<27>X<1><0><27>A<FF><27>2<18>",
       "<27>W<0><27>I<0><27>7<27>X<1><0><27>0<27><15>", "<27>W<0><27>I<0><27>7<27>X<1><0><27>A<FF><27>2<18><27>W<1>"},
      {3, true, 62, 84, "<27>@<27>W<0><27>x<0><27>t<1><27>l<0><27>2<27>P",
       "<27>@<27>W<0><27>x<0><27>t<1><27>l<0><27>0<27><15>", "<27>@<27>W<0><27>x<0><27>t<1><27>l<0><27>2<27>P<27>W<1>"},
      {4, false, 62, 84, "<27>@<27>W<0><27>x<0><27>t<1><27>l<0><27>2<27>P",
       "<27>@<27>W<0><27>x<0><27>t<1><27>l<0><27>0<27><15>", "<27>@<27>W<0><27>x<0><27>t<1><27>l<0><27>2<27>P<27>W<1>"},
      {5, true, 57, 77, "<27>E<27>(10U<27>9<27>&l6D<27>(s10H", "<27>E<27>(10U<27>9<27>&l8D<27>(s16.6H",
       "<27>E<27>(10U<27>9<27>&l6D<27>(s10H<27>(s3B"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("printer type " + std::to_string(c.type));
    HeadlessApp t;
    setUp(t.app, 6, c.type);
    ASSERT_TRUE(CHKPRN(t.app));
    const PrinterGrid& g = t.app.printer.grid;
    // Two rules come from the App itself and nine from the printer grid; types without box drawing
    // give the ASCII "|----||----".
    const std::string rules = t.app.VL + t.app.HL + g.XL + g.NL + g.SL + g.EL + g.WL + g.NEL + g.SEL + g.NWL + g.SWL;
    EXPECT_EQ(rules, c.boxDrawing ? box : std::string("|----||----"));
    // Normal print is 78 wide, compressed 130 and expanded 39; a type's page length is linesLo in
    // normal and expanded print and linesHi in compressed print.
    EXPECT_EQ(t.app.printer.CHARS_WIDE, 78);
    EXPECT_EQ(t.app.LINES_LONG, c.linesLo);
    SETPRN(t.app, "COMPRESSED");
    EXPECT_EQ(t.app.printer.CHARS_WIDE, 130);
    EXPECT_EQ(t.app.LINES_LONG, c.linesHi);
    SETPRN(t.app, "EXPANDED");
    EXPECT_EQ(t.app.printer.CHARS_WIDE, 39);
    EXPECT_EQ(t.app.LINES_LONG, c.linesLo);
    EXPECT_TRUE(t.app.printer.atTopLeft());
    EJECT(t.app);               // a page, so the file is a report (mode sequences alone are none)
    endPrintRun(t.app, false);  // ends in normal print
    // The file starts with the normal sequence sent on connection, then each mode's sequence in
    // the order set, the page's form feed, and normal again sent by endPrintRun.
    EXPECT_EQ(printedFile(t, "REPORT1.PRN"), std::string(c.normal) + c.compressed + c.expanded + "<FF>" + c.normal);
  }
}

TEST(PrinterTypes, AnUnknownTypeOrModeChangesNothing) {
  HeadlessApp t;
  setUp(t.app, 6, 3);
  ASSERT_TRUE(CHKPRN(t.app));
  // Type 9 and the mode "WIDE" are unknown, so type 3's sizes, rules and sequences stay in force.
  loadPrinterType(t.app, 9);
  SETPRN(t.app, "WIDE");
  EXPECT_EQ(t.app.printer.CHARS_WIDE, 78);
  EXPECT_EQ(t.app.LINES_LONG, 62);
  EXPECT_EQ(t.app.HL, "\xC4");
  EJECT(t.app);
  endPrintRun(t.app, false);
  const std::string normal = "<27>@<27>W<0><27>x<0><27>t<1><27>l<0><27>2<27>P";
  EXPECT_EQ(printedFile(t, "REPORT1.PRN"), normal + "<FF>" + normal);
}

TEST(PrinterOutput, ModeSequencesDoNotMoveTheHeadAndPagesEndWithAFormFeed) {
  HeadlessApp t;
  setUp(t.app, 6, 5);
  ASSERT_TRUE(CHKPRN(t.app));
  // Reaching row 2, column 5 from the top left writes two line ends and five blanks before "AB",
  // which leaves the head at column 7.
  printAt(t.app, 2, 5, "AB");
  SETPRN(t.app, "COMPRESSED");
  EXPECT_EQ(t.app.printer.row, 2);
  EXPECT_EQ(t.app.printer.col, 7);
  printAt(t.app, 2, 10, "CD");
  // Column 3 is left of the head at column 12, so a lone CR (shown as <13>) returns the carriage
  // and three blanks follow.
  printAt(t.app, 2, 3, "E");  // left of the head: the carriage returns on the same line
  printLine(t.app, "line");
  // Row 1 is above the head on row 3, so the page is ended with a form feed and one line end
  // reaches row 1 of the new page.
  printAt(t.app, 1, 0, "next page");  // above the head: a new page first
  EJECT(t.app);
  EXPECT_TRUE(t.app.printer.atTopLeft());
  endPrintRun(t.app, false);
  const std::string normal = "<27>E<27>(10U<27>9<27>&l6D<27>(s10H";
  EXPECT_EQ(printedFile(t, "REPORT1.PRN"),
            normal + "\n\n     AB<27>E<27>(10U<27>9<27>&l8D<27>(s16.6H   CD<13>   E\nline<FF>\nnext page<FF>" + normal);
}

// Names are tried in order REPORT1 to REPORT3; the first that does not exist is used, even when
// later ones exist.
TEST(PrinterToDisk, TheFirstReportFileThatDoesNotExistIsUsed) {
  struct Case {
    std::vector<const char*> existing;
    const char* chosen;
  } cases[] = {
      {{}, "REPORT1.PRN"},
      {{"REPORT1.PRN"}, "REPORT2.PRN"},
      {{"REPORT1.PRN", "REPORT2.PRN"}, "REPORT3.PRN"},
      {{"REPORT2.PRN", "REPORT3.PRN"}, "REPORT1.PRN"},  // the first was deleted meanwhile
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.chosen);
    HeadlessApp t;
    setUp(t.app, 6, 1);
    for (const char* name : c.existing) touch(t.dir() / name);
    ASSERT_TRUE(CHKPRN(t.app));
    runReport(t.app, [](ReportPage& page) {
      page.say(0, 0, "report");
      page.eject();
    });
    EXPECT_EQ(printedFile(t, c.chosen), "report<FF>");
    // Existing files are only skipped over, never written to.
    for (const char* name : c.existing) EXPECT_EQ(readBytes(t.dir() / name), "old report");
  }
}

TEST(PrinterToDisk, ThreeReportsOnDiskAreRefused) {
  HeadlessApp t("{dump}{Enter}");
  setUp(t.app, 6, 1);
  for (const char* name : {"REPORT1.PRN", "REPORT2.PRN", "REPORT3.PRN"}) touch(t.dir() / name);
  EXPECT_FALSE(CHKPRN(t.app));
  // The one dump is the refusal screen, taken at the {Enter} that dismisses it.
  EXPECT_EQ(t.backend().dumps().size(), 1u);
  EXPECT_TRUE(testing::TextAt(t.screen(), 9, 17, "You have already printed three reports to disk!"));
  EXPECT_TRUE(testing::RowContains(t.screen(), 12, "To print more, you must exit TALVO, print the three files, then restart TALVO."));
  EXPECT_TRUE(testing::TextAt(t.screen(), 23, 0, "Press any key to continue..."));
  EXPECT_EQ(t.tones(), (Tones{{220, 3}}));
  EXPECT_FALSE(t.app.printer.attached());
}

TEST(PrinterToDisk, LessThanSixtyThousandFreeBytesIsRefusedAndLeavesNoFile) {
  // 59999 and 60000 sit on either side of the minimum, so only the lower value is refused.
  for (std::uint64_t free : {59999ull, 60000ull}) {
    SCOPED_TRACE(free);
    HeadlessAppOptions options;
    options.freeBytes = free;
    HeadlessApp t("{Enter}", options);
    setUp(t.app, 6, 1);
    const bool refused = free < kReportFileMinFreeBytes;
    EXPECT_EQ(CHKPRN(t.app), !refused);
    if (refused) {
      EXPECT_TRUE(testing::TextAt(t.screen(), 11, 10, "You are nearly out of disk space and cannot print to a file."));
      EXPECT_TRUE(testing::TextAt(t.screen(), 23, 0, "Press any key to continue..."));
      EXPECT_EQ(t.tones(), (Tones{{220, 10}, {440, 10}}));
      // The free space is checked before any report file is created.
      EXPECT_FALSE(std::filesystem::exists(t.dir() / "REPORT1.PRN"));
    } else {
      EXPECT_TRUE(t.tones().empty());
      EXPECT_TRUE(std::filesystem::exists(t.dir() / "REPORT1.PRN"));
    }
  }
}

// Declared here so that the tests above its definition can print one page.
bool printOnePage(App& app);

// A run that prints nothing -- stopped by a check before its first line, nothing to print,
// Esc or Abort before the first line -- leaves no report file and takes none of the three
// names: four of them in a row, and the next report is still REPORT1.PRN.
TEST(PrinterToDisk, ARunThatPrintsNothingLeavesNoFileAndTakesNoName) {
  struct Case {
    const char* name;
    int type;
    std::function<void(App&)> run;
    // Such a run's file may still exist when the check after the loop runs, so its absence is
    // checked only for runs that ended.
    bool leftOpen = false;  // the run never ended: its file is open until the next connection
  } cases[] = {
      {"ended with nothing printed", 1, [](App& a) { endPrintRun(a, false); }},
      {"mode sequences only", 3, [](App& a) {
         SETPRN(a, "COMPRESSED");
         endPrintRun(a, false);
       }},
      {"abandoned before its first line", 5, [](App& a) { runReport(a, [](ReportPage&) { throw Abandon(); }); }},
      {"stopped by a check and never ended", 3, [](App&) {}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    HeadlessApp t;
    setUp(t.app, 6, c.type);
    // Four runs, one more than the three names, none of which prints, so no name may be used up.
    for (int run = 0; run < 4; ++run) {
      ASSERT_TRUE(CHKPRN(t.app)) << "run " << run;
      c.run(t.app);
    }
    if (!c.leftOpen) {
      EXPECT_FALSE(std::filesystem::exists(t.dir() / "REPORT1.PRN"));
    }
    ASSERT_TRUE(CHKPRN(t.app));
    EXPECT_TRUE(printOnePage(t.app));
    EXPECT_NE(printedFile(t, "REPORT1.PRN").find("page one<FF>"), std::string::npos);
    for (const char* name : {"REPORT2.PRN", "REPORT3.PRN"}) EXPECT_FALSE(std::filesystem::exists(t.dir() / name));
  }
}

// Without a printer a report is only found where the operator is told it is: on row 24,
// without a sound, and gone again after its pause.
TEST(PrinterToDisk, TheMessageLineNamesTheFileTheReportWentTo) {
  struct Case {
    const char* drive;
    const char* shown;
  } cases[] = {{"", " The report was written to REPORT1.PRN."}, {"B:", " The report was written to B:REPORT1.PRN."}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.shown);
    testing::TempDir b;
    HeadlessAppOptions options;
    // Maps drive B: to a temporary folder so that a report derived for B: has somewhere to go.
    options.drives['B'] = b.path();
    HeadlessApp t("{timed}{dump}", options);
    setUp(t.app, 6, 1);
    t.app.files = FileNames::derive(c.drive, "HAM");
    ASSERT_TRUE(CHKPRN(t.app));
    EXPECT_TRUE(printOnePage(t.app));
    ASSERT_EQ(t.backend().dumps().size(), 1u);
    // The {timed}{dump} script captures the message during its timed pause, before it is cleared
    // again.
    EXPECT_EQ(testing::dumpRow(t.backend().dumps()[0], 24), c.shown);
    EXPECT_TRUE(t.tones().empty());
    EXPECT_TRUE(testing::RowIsBlank(t.screen(), 24));
  }
}

// A report printed on a port is on paper: nothing is said of a file.
TEST(PrinterPorts, NoFileIsNamedForAReportPrintedOnAPort) {
  HeadlessApp t("{timed}{dump}");
  setUp(t.app, 2, 1);
  testing::FlakyPrinter printer;
  printer.attach(t.app);
  ASSERT_TRUE(CHKPRN(t.app));
  EXPECT_TRUE(printOnePage(t.app));
  EXPECT_EQ(printer.printed, "page one\f");
  EXPECT_TRUE(t.backend().dumps().empty());
}

void writeReport(const std::filesystem::path& file, const std::string& text, std::chrono::sys_seconds printedAt) {
  std::ofstream(file, std::ios::binary) << text;
  // The file's modification time is set to printedAt, which is the time keepEarlierReports names a
  // kept report by.
  std::filesystem::last_write_time(file, std::chrono::file_clock::from_sys(printedAt));
}

std::map<std::string, std::string> folderContents(const std::filesystem::path& folder) {
  std::map<std::string, std::string> files;
  for (const auto& entry : std::filesystem::directory_iterator(folder))
    files[entry.path().filename().string()] = readBytes(entry.path());
  return files;
}

// Reports printed to disk in an earlier run are kept under reports/, named after the time
// they were printed (UTC), never over a report kept before; empty ones are removed. The three
// names are free again for this run.
TEST(PrinterToDisk, EarlierReportsAreKeptDatedUnderReports) {
  using namespace std::chrono;
  // Five minutes after 12:34:56 is 12:39:56, which is why REPORT3 is kept as 123956Z while REPORT1
  // is kept as 123456Z.
  const sys_seconds first = sys_days{2024y / 1 / 3} + 12h + 34min + 56s;
  HeadlessApp t;
  setUp(t.app, 6, 1);
  writeReport(t.dir() / "REPORT1.PRN", "first\f", first);
  writeReport(t.dir() / "REPORT2.PRN", "", first);
  writeReport(t.dir() / "REPORT3.PRN", "third\f", first + 5min);
  std::filesystem::create_directory(t.dir() / "reports");
  // Takes the name REPORT1 would get, so REPORT1 is kept with a "-2" suffix and the earlier file
  // stays untouched.
  writeReport(t.dir() / "reports" / "20240103-123456Z-REPORT1.PRN", "kept before", first);

  // REPORT2 is empty, so it is removed and not kept; all three names are left free for this run.
  keepEarlierReports(t.app);
  for (const char* name : {"REPORT1.PRN", "REPORT2.PRN", "REPORT3.PRN"})
    EXPECT_FALSE(std::filesystem::exists(t.dir() / name)) << name;
  EXPECT_EQ(folderContents(t.dir() / "reports"), (std::map<std::string, std::string>{
                                                     {"20240103-123456Z-REPORT1.PRN", "kept before"},
                                                     {"20240103-123456Z-REPORT1-2.PRN", "first\f"},
                                                     {"20240103-123956Z-REPORT3.PRN", "third\f"},
                                                 }));
  EXPECT_TRUE(t.tones().empty());
  ASSERT_TRUE(CHKPRN(t.app));
  EXPECT_TRUE(printOnePage(t.app));
  EXPECT_EQ(printedFile(t, "REPORT1.PRN"), "page one<FF>");
}

// Where reports/ cannot be made, an earlier report is not lost: it stays, keeps its name for
// this run, and the operator is told why.
TEST(PrinterToDisk, AnEarlierReportThatCannotBeKeptStaysWhereItIs) {
  HeadlessApp t("{timed}{dump}");
  setUp(t.app, 6, 1);
  // The time is floored to whole seconds, matching the seconds used in kept names.
  writeReport(t.dir() / "REPORT1.PRN", "first\f", std::chrono::floor<std::chrono::seconds>(std::chrono::system_clock::now()));
  // A plain file named reports stops the folder from being created, so REPORT1 cannot be moved.
  std::ofstream(t.dir() / "reports") << "a file in the way";
  keepEarlierReports(t.app);
  EXPECT_EQ(readBytes(t.dir() / "REPORT1.PRN"), "first\f");
  ASSERT_EQ(t.backend().dumps().size(), 1u);
  EXPECT_EQ(testing::dumpRow(t.backend().dumps()[0], 24).rfind(" REPORT1.PRN stays: reports/ cannot take it (", 0), 0u)
      << testing::dumpRow(t.backend().dumps()[0], 24);
  ASSERT_TRUE(CHKPRN(t.app));
  EXPECT_TRUE(printOnePage(t.app));
  // REPORT1 still holds the earlier report, so this run's page goes to the next free name.
  EXPECT_EQ(printedFile(t, "REPORT2.PRN"), "page one<FF>");
}

TEST(PrinterPorts, OnlyTheFirstPortIsTestedForReadiness) {
  // Port 0 is no port at all: refused like a printer that is not ready.
  const std::string missing = "/nonexistent-talvo-folder/printer";
  struct Case {
    int port;
    bool lpt1Writable;
    bool allowed;
  } cases[] = {{1, true, true}, {1, false, false}, {0, true, false}, {2, false, true}, {3, false, true}, {4, false, true}, {5, false, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE("port " + std::to_string(c.port) + (c.lpt1Writable ? " writable" : " unwritable"));
    testing::TempDir spool;
    HeadlessAppOptions options;
    const std::string lpt1 = c.lpt1Writable ? (spool.path() / "lpt1").string() : missing;
    options.environment = {{"TALVO_LPT1", lpt1}, {"TALVO_LPT2", missing}, {"TALVO_COM1", missing}, {"TALVO_COM2", missing}};
    HeadlessApp t("{timed}{dump}", options);
    setUp(t.app, c.port, 1);
    EXPECT_EQ(CHKPRN(t.app), c.allowed);
    if (!c.allowed) {
      ASSERT_EQ(t.backend().dumps().size(), 1u);
      EXPECT_NE(t.backend().dumps()[0].find("The printer is not ready.  Please correct."), std::string::npos);
      EXPECT_TRUE(testing::RowIsBlank(t.screen(), 24));
    } else {
      EXPECT_TRUE(t.backend().dumps().empty());
    }
    // Ends the run so that no connection or file is left over between cases.
    endPrintRun(t.app, false);
  }
}

bool printOnePage(App& app) {
  return runReport(app, [](ReportPage& page) {
    page.say(0, 0, "page one");
    page.eject();
  });
}

TEST(PrinterError, OtherKeysAreIgnoredAndContinueSendsTheOutputAgain) {
  // 'x' and 'X' are ignored on the error screen, {dump} captures it, and 'c' continues printing.
  HeadlessApp t("xX{dump}c");
  setUp(t.app, 2, 1);
  testing::FlakyPrinter printer;
  printer.attach(t.app);
  printer.refusals = 1;
  t.app.forms.say(3, 0, "the menu");
  t.app.forms.say(24, 0, "old message");
  ASSERT_TRUE(CHKPRN(t.app));
  EXPECT_TRUE(printOnePage(t.app));
  EXPECT_EQ(printer.printed, "page one\f");
  // The second connection comes from continuing, and the whole page is sent again on it, so
  // nothing is printed twice.
  EXPECT_EQ(printer.connections, 2);  // connected again after the operator put it right
  ASSERT_EQ(t.backend().dumps().size(), 1u);
  const std::string& errorScreen = t.backend().dumps()[0];
  EXPECT_NE(errorScreen.find(std::string(33, ' ') + "Printer Error!"), std::string::npos);
  EXPECT_NE(errorScreen.find(std::string(17, ' ') + "The printer is not ready.  Correct the problem"), std::string::npos);
  EXPECT_NE(errorScreen.find(std::string(16, ' ') + "and press C to Continue, or A to Abort printing."), std::string::npos);
  EXPECT_EQ(t.tones(), (Tones{{220, 10}, {440, 10}}));
  EXPECT_TRUE(testing::RowContains(t.screen(), 3, "the menu"));  // the saved screen is back
  EXPECT_TRUE(testing::RowIsBlank(t.screen(), 24));
  // The printer device flag is reset once the run ends.
  EXPECT_FALSE(t.app.printer.DEV_PRINT);
}

TEST(PrinterError, AbortEndsTheRunAndDetachesThePrinter) {
  // A port whose target cannot be opened at all: the first page goes to the handler.
  HeadlessAppOptions options;
  // Port 2's target is a path in a folder that does not exist, so opening the port fails and the
  // first page goes to the error handler.
  options.environment = {{"TALVO_LPT2", "/nonexistent-talvo-folder/printer"}};
  HeadlessApp t("A", options);
  setUp(t.app, 2, 1);
  ASSERT_TRUE(CHKPRN(t.app));
  bool reachedTheEnd = false;
  // 'A' aborts inside eject, so the report body stops there and runReport reports failure.
  EXPECT_FALSE(runReport(t.app, [&](ReportPage& page) {
    page.say(0, 0, "page one");
    page.eject();
    reachedTheEnd = true;
  }));
  EXPECT_FALSE(reachedTheEnd);
  EXPECT_FALSE(t.app.printer.DEV_PRINT);
  EXPECT_FALSE(t.app.printer.attached());
  // The error screen's title stays on row 1 after the abort; no saved screen is put back.
  EXPECT_TRUE(testing::RowContains(t.screen(), 1, "Printer Error!"));
}

}  // namespace
}  // namespace talvo
