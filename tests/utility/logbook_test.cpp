// The logbook and the QSO list by callsign: whole printouts in normal and compressed print,
// where the logbook resumes (ZLASTLOG in its old and new forms, across a change of the date
// order), the messages for an empty range and an Esc, and what the runs leave behind.
#include "utility/logbook.h"

#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "data/layouts.h"
#include "data/station_files.h"
#include "printer/printed_file.h"
#include "support/screen_spy.h"
#include "support/station.h"

namespace talvo {
namespace {

using store::Date;
using store::DateFormat;
using store::Value;
using testing::LoggedContact;
using testing::Station;

std::string b(int n) { return std::string(static_cast<std::size_t>(n), ' '); }

std::string joined(const std::vector<std::string>& lines) {
  std::string out;
  for (const std::string& line : lines) out += line + "\n";
  out.pop_back();
  return out;
}

const std::string kRule78(78, '-');
const std::string kBoxRule130(130, '\xC4');
const std::string kEpsonNormal = "<27>@<27>W<0><27>x<0><27>t<1><27>l<0><27>2<27>P";
const std::string kEpsonCompressed = "<27>@<27>W<0><27>x<0><27>t<1><27>l<0><27>0<27><15>";

// G3ABC on the last evening of 1990, then JA1ABC before W1AW on 5 March 1991; W1AW and
// G3ABC confirmed.
const std::vector<LoggedContact> kLog = {
    {.call = "W1AW", .precall = "K", .band = 14.195, .mode = "SSB", .confirm = true, .comments = "dipole",
     .date = Date::fromYmd(1991, 3, 5), .time = "1200", .rst = "59", .rstrx = "57", .manager = "W1XYZ",
     .qsldata = "via bureau"},
    {.call = "JA1ABC", .precall = "JA", .band = 7.005, .mode = "CW", .date = Date::fromYmd(1991, 3, 5),
     .time = "0815", .rst = "599", .rstrx = "579", .sentqsl = true, .qsldata = "direct"},
    {.call = "G3ABC", .precall = "G", .band = 3.795, .mode = "SSB", .confirm = true, .comments = "first of the year",
     .date = Date::fromYmd(1990, 12, 31), .time = "2359", .rst = "57", .rstrx = "55"},
};

// `count` contacts one a day from 1 January 1991 at noon: W1000, W1001, ...
std::vector<LoggedContact> daily(int count, int first = 0) {
  std::vector<LoggedContact> contacts;
  for (int i = first; i < first + count; ++i) {
    LoggedContact c;
    c.call = "W" + std::to_string(1000 + i);
    c.precall = "K";
    c.date = Date::fromYmd(1991, 1, 1).plusDays(i);
    contacts.push_back(c);
  }
  return contacts;
}

// The logbook line of daily contact i on the generic printer.
std::string dailyLine(int i) {
  const Date d = Date::fromYmd(1991, 1, 1).plusDays(i);
  return " " + store::formatDate(d, DateFormat{}) + "  1200  14.195 SSB   W" + std::to_string(1000 + i);
}

std::string resumeAt(int dailyIndex) {
  return lastLogText({Date::fromYmd(1991, 1, 1).plusDays(dailyIndex), "1200", "W" + std::to_string(1000 + dailyIndex)});
}

const std::vector<std::string> kGenericHeading = {
    b(34) + "W1HAM Logbook",
    "",
    "",
    " Date      Time   Freq  Mode  Call         RST RST Cfm Other comments",
    " (DMY)     (Z)    (MHz)                    Snt Rcd",
    kRule78,
};

std::vector<std::string> operator+(std::vector<std::string> a, const std::vector<std::string>& more) {
  a.insert(a.end(), more.begin(), more.end());
  return a;
}

// A whole logbook page on the generic printer with daily contacts first..last, ended by its
// form feed. The next page's title follows the form feed on the same line.
std::string dailyPage(int first, int last) {
  std::vector<std::string> lines = kGenericHeading;
  for (int i = first; i <= last; ++i) lines.push_back(dailyLine(i));
  lines.back() += "<FF>";
  return joined(lines);
}

class LogbookTest : public ::testing::Test {
 protected:
  // Printer type 1 (generic) or 3 (Epson, compressed print); reports go to disk unless
  // another port is given.
  void start(int printerType, const std::string& keys = "{CtrlW}", int port = 6) {
    station_ = std::make_unique<Station>(keys);
    app().settings.set("ZPRINT_IO", Value(port));
    app().settings.set("ZPRINTER", Value(printerType));
  }
  App& app() { return station_->app; }
  std::string printed(const char* file = "REPORT1.PRN") {
    return testing::renderPrinted(testing::readBytes(station_->headless.dir() / file));
  }
  bool settingsSaved() { return app().ws.fileExists(app().files.MEMFILE); }
  const std::vector<std::string>& dumps() { return station_->headless.backend().dumps(); }
  // QSO as every menu expects it: no filter, the index set of the station in force.
  void expectQsoPutBack(bool reduced = false) {
    app().ws.select(kAreaQso);
    EXPECT_EQ(app().ws.filter(), "");
    EXPECT_EQ(app().ws.indexCount(), reduced ? 2 : 5);
    if (reduced) {
      EXPECT_FALSE(app().ws.fileExists(app().files.XQSODATE));
    }
  }
  std::unique_ptr<Station> station_;
};

TEST_F(LogbookTest, NormalPrintInDateOrderWithBothIndexSets) {
  for (bool reduced : {false, true}) {
    SCOPED_TRACE(reduced ? "reduced index set" : "full index set");
    start(1);
    app().MINIFILES = reduced;
    reopenQsoIndexes(app());
    testing::logContacts(app(), kLog);
    PRLOGBK(app());
    EXPECT_EQ(printed(), joined(kGenericHeading + std::vector<std::string>{
                                    " 31/12/90  2359   3.795 SSB   G3ABC        57  55   X   first of the year",
                                    " 05/03/91  0815   7.005 CW    JA1ABC       599 579",
                                    " 05/03/91  1200  14.195 SSB   W1AW         59  57   X   dipole<FF>",
                                }));
    // A page not filled to its last line moves nothing; the run ran to its end.
    EXPECT_EQ(app().settings.text("ZLASTLOG"), "15/11/45" + b(15));
    EXPECT_TRUE(settingsSaved());
    expectQsoPutBack(reduced);
  }
}

TEST_F(LogbookTest, CompressedPrint) {
  start(3);
  testing::logContacts(app(), kLog);
  PRLOGBK(app());
  EXPECT_EQ(printed(),
            joined({
                kEpsonNormal + kEpsonCompressed + b(60) + "W1HAM Logbook",
                "",
                "",
                b(15) + "Date        Time     Freq     Mode    Call           RST  RST    Manager    Cfm Other comments",
                b(15) + "(DMY)       (Z)      (MHz)                           Sent Rcd",
                kBoxRule130,
                b(15) + "31/12/90    2359     3.795    SSB     G3ABC          57   55" + b(17) + "X   first of the year",
                b(15) + "05/03/91    0815     7.005    CW      JA1ABC         599  579",
                b(15) + "05/03/91    1200    14.195    SSB     W1AW           59   57     W1XYZ       X   dipole<FF>" +
                    kEpsonNormal,
            }));
  EXPECT_EQ(app().printer.CHARS_WIDE, 78);
}

TEST_F(LogbookTest, MonthFirstDatesAreNamedInTheHeading) {
  start(1);
  app().settings.set("ZINTDATE", Value("N"));
  app().applyDateOrder();
  testing::logContacts(app(), {kLog[2]});
  PRLOGBK(app());
  EXPECT_EQ(printed(), joined({
                           b(34) + "W1HAM Logbook",
                           "",
                           "",
                           " Date      Time   Freq  Mode  Call         RST RST Cfm Other comments",
                           " (MDY)     (Z)    (MHz)                    Snt Rcd",
                           kRule78,
                           " 12/31/90  2359   3.795 SSB   G3ABC        57  55   X   first of the year<FF>",
                       }));
}

// The first logbook after the installation starts at the installed 15/11/45, which is 1945
// in either date order: the whole log is printed.
TEST_F(LogbookTest, FirstLogbookAfterInstallationPrintsTheWholeLog) {
  struct Case {
    const char* order;
    const char* shown;
  } cases[] = {{"Y", "From  15/11/45"}, {"N", "From  11/15/45"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.order);
    start(1, "{dump}{CtrlW}");
    app().settings.set("ZINTDATE", Value(c.order));
    app().applyDateOrder();
    LoggedContact old = kLog[0];
    old.date = Date::fromYmd(1946, 2, 1);
    LoggedContact recent = kLog[1];
    recent.date = Date::fromYmd(2025, 12, 31);
    testing::logContacts(app(), {recent, old});
    PRLOGBK(app());
    ASSERT_EQ(dumps().size(), 1u);
    EXPECT_EQ(testing::dumpRow(dumps()[0], 9), b(15) + "Enter the range of dates desired for your Logbook.");
    EXPECT_EQ(testing::dumpRow(dumps()[0], 12), b(24) + c.shown + "     To  01/01/26");
    const std::string file = printed();
    EXPECT_NE(file.find("W1AW "), std::string::npos) << file;
    EXPECT_NE(file.find("JA1ABC"), std::string::npos) << file;
  }
}

// 52 contacts fill a generic page (rows 6 to 57). Three full pages keep the contact on the
// last line of the third; the settings file has it; the next run starts after it.
TEST_F(LogbookTest, FullPagesMoveTheResumePointAndTheNextRunStartsAfterIt) {
  start(1, "{CtrlW}{CtrlW}{CtrlW}");
  testing::logContacts(app(), daily(156));
  PRLOGBK(app());
  EXPECT_EQ(printed(), dailyPage(0, 51) + dailyPage(52, 103) + dailyPage(104, 155));
  EXPECT_EQ(app().settings.text("ZLASTLOG"), "19910605" "1200" "W1155      ");
  app().settings.set("ZLASTLOG", Value(std::string(23, ' ')));
  restoreSettings(app());
  EXPECT_EQ(app().settings.text("ZLASTLOG"), resumeAt(155));

  // The stored contact is the last one: nothing is printed and nothing is said, and no
  // report file is left to take one of the three names.
  PRLOGBK(app());
  EXPECT_FALSE(app().ws.fileExists("REPORT2.PRN"));
  EXPECT_EQ(dumps().size(), 0u);
  EXPECT_FALSE(testing::RowContains(app().host.screen, 11, "No QSO"));

  // Four more: a part page that moves nothing.
  testing::logContacts(app(), daily(4, 156));
  PRLOGBK(app());
  EXPECT_EQ(printed("REPORT2.PRN"), dailyPage(156, 159));
  EXPECT_FALSE(app().ws.fileExists("REPORT3.PRN"));
  EXPECT_EQ(app().settings.text("ZLASTLOG"), resumeAt(155));
}

// The resume point is kept with its date as YYYYMMDD: after the date order changes, the next
// run still starts right after it (and prints month first).
TEST_F(LogbookTest, ResumePointSurvivesAChangeOfTheDateOrder) {
  start(1, "{CtrlW}{CtrlW}");
  testing::logContacts(app(), daily(53));
  PRLOGBK(app());
  EXPECT_EQ(app().settings.text("ZLASTLOG"), resumeAt(51));
  app().settings.set("ZINTDATE", Value("N"));
  app().applyDateOrder();
  PRLOGBK(app());
  const std::string file = printed("REPORT2.PRN");
  EXPECT_NE(file.find(" (MDY) "), std::string::npos);
  EXPECT_NE(file.find(" 02/22/91  1200  14.195 SSB   W1052<FF>"), std::string::npos) << file;
  EXPECT_EQ(file.find("W1051"), std::string::npos) << file;
}

// Where a run starts, by the ZLASTLOG it finds: the old form (the date as shown), the new
// one, a contact removed since, an earlier start typed over the proposed one.
struct StartCase {
  const char* name;
  std::string ZLASTLOG;
  const char* keys;
  std::vector<std::string> calls;  // the calls printed, in order
};

// Three contacts on 5 March 1991 (0800 K1EARLY, 1200 W1AW, 1300 K1LATE) and one the day after.
const std::vector<LoggedContact> kDay = {
    {.call = "K1EARLY", .precall = "K", .date = Date::fromYmd(1991, 3, 5), .time = "0800"},
    {.call = "W1AW", .precall = "K", .date = Date::fromYmd(1991, 3, 5), .time = "1200"},
    {.call = "K1LATE", .precall = "K", .date = Date::fromYmd(1991, 3, 5), .time = "1300"},
    {.call = "K1NEXT", .precall = "K", .date = Date::fromYmd(1991, 3, 6), .time = "0001"},
};

void PrintTo(const StartCase& c, std::ostream* out) { *out << c.name; }

class LogbookStart : public LogbookTest, public ::testing::WithParamInterface<StartCase> {};

TEST_P(LogbookStart, PrintsFromTheRightContact) {
  start(1, GetParam().keys);
  testing::logContacts(app(), kDay);
  app().settings.set("ZLASTLOG", Value(GetParam().ZLASTLOG));
  PRLOGBK(app());
  const std::string file = printed();
  std::vector<std::string> calls;
  std::istringstream lines(file);
  for (std::string line; std::getline(lines, line);) {
    // A contact's line: its call from column 30 to the first blank or the form feed.
    if (line.size() <= 30 || line.compare(0, 2, " 0") != 0) continue;
    calls.push_back(line.substr(30, line.find_first_of(" <", 30) - 30));
  }
  EXPECT_EQ(calls, GetParam().calls) << file;
}

INSTANTIATE_TEST_SUITE_P(
    Resume, LogbookStart,
    ::testing::Values(
        StartCase{"OldFormDateAsShown", "05/03/91" "1200" "W1AW       ", "{CtrlW}", {"K1LATE", "K1NEXT"}},
        StartCase{"NewForm", "19910305" "1200" "W1AW       ", "{CtrlW}", {"K1LATE", "K1NEXT"}},
        // The stored contact was removed: from the first contact of its day.
        StartCase{"StoredContactRemoved", "19910305" "1230" "W1GONE     ", "{CtrlW}",
                  {"K1EARLY", "W1AW", "K1LATE", "K1NEXT"}},
        // W1AW must not be taken for W1AWX.
        StartCase{"LongerCallIsAnotherContact", "19910305" "1200" "W1A        ", "{CtrlW}",
                  {"K1EARLY", "W1AW", "K1LATE", "K1NEXT"}},
        StartCase{"EarlierStartTyped", "19910305" "1200" "W1AW       ", "010190{CtrlW}",
                  {"K1EARLY", "W1AW", "K1LATE", "K1NEXT"}},
        // Typed over, the start date starts at its first contact: the stored time and call
        // belong to the stored date only.
        StartCase{"LaterStartTyped", "19910305" "1200" "W1AW       ", "060391{CtrlW}", {"K1NEXT"}},
        StartCase{"EndDateTyped", "19450101" + b(15), "{Enter}050391{CtrlW}", {"K1EARLY", "W1AW", "K1LATE"}}),
    [](const ::testing::TestParamInfo<StartCase>& info) { return std::string(info.param.name); });

// A run over an earlier stretch of the log fills pages, yet never moves the resume point back.
TEST_F(LogbookTest, ResumePointNeverMovesBack) {
  start(1, "010190{CtrlW}");
  testing::logContacts(app(), daily(120));
  app().settings.set("ZLASTLOG", Value(resumeAt(110)));
  PRLOGBK(app());
  EXPECT_NE(printed().find(dailyLine(103) + "<FF>"), std::string::npos);  // two full pages
  EXPECT_EQ(app().settings.text("ZLASTLOG"), resumeAt(110));
}

TEST_F(LogbookTest, EndDateBeforeStartFindsNothing) {
  start(1, "{Enter}010190{Enter}{timed}{dump}");
  testing::logContacts(app(), kLog);
  app().settings.set("ZLASTLOG", Value("19910101" + b(15)));
  PRLOGBK(app());
  ASSERT_EQ(dumps().size(), 1u);
  EXPECT_EQ(testing::dumpRow(dumps()[0], 11), b(22) + "No QSO during that period was found!");
  EXPECT_EQ(printed(), "");
  EXPECT_FALSE(settingsSaved());
  expectQsoPutBack();
}

TEST_F(LogbookTest, EscOnTheFormAbortsWithoutSaving) {
  start(1, "{Esc}{timed}{dump}");
  testing::logContacts(app(), kLog);
  PRLOGBK(app());
  ASSERT_EQ(dumps().size(), 1u);
  EXPECT_EQ(testing::dumpRow(dumps()[0], 11), b(36) + "Aborted!");
  EXPECT_EQ(printed(), "");
  EXPECT_FALSE(settingsSaved());
  EXPECT_EQ(app().printer.CHARS_WIDE, 78);
  expectQsoPutBack();
}

// Esc on the first line of the second page: the part page is finished; the full first page
// has moved the resume point, but nothing is saved.
TEST_F(LogbookTest, EscWhilePrintingFinishesThePageAndSavesNothing) {
  std::string keys = "{CtrlW}";
  for (int i = 0; i < 52; ++i) keys += "{timed}a";
  start(1, keys + "{timed}{Esc}");
  testing::logContacts(app(), daily(60));
  PRLOGBK(app());
  EXPECT_TRUE(testing::TextAt(app().host.screen, 11, 36, "Aborted!"));
  EXPECT_EQ(printed(), dailyPage(0, 51) + joined(kGenericHeading) + "\n<FF>");
  EXPECT_EQ(app().settings.text("ZLASTLOG"), resumeAt(51));
  EXPECT_FALSE(settingsSaved());
  expectQsoPutBack();
}

// A full page the printer never took (Abort at the printer-error screen) is printed again
// by the next run: the resume point moves only once a page has gone to the printer.
TEST_F(LogbookTest, APageThePrinterRefusedDoesNotMoveTheResumePoint) {
  start(1, "{CtrlW}a", 3);
  testing::FlakyPrinter printer;
  printer.attach(app());
  printer.refusals = 1;  // the first page, handed over at its form feed
  testing::logContacts(app(), daily(53));
  PRLOGBK(app());
  EXPECT_EQ(printer.printed, "");
  EXPECT_EQ(app().settings.text("ZLASTLOG"), "15/11/45" + b(15));
  EXPECT_FALSE(settingsSaved());
}

// ZLASTLOG read back: the new form in any order, the old form in the order in force (the
// other one when that is no date), and text that is no date at all as the start of the log.
TEST(LastLog, ReadsBothFormsInEitherOrder) {
  const DateFormat dayFirst{true, false};
  const DateFormat monthFirst{false, false};
  const Date start = Date::fromYmd(1945, 11, 15);
  struct Case {
    const char* text;
    DateFormat format;
    Date date;
    const char* time;
    const char* call;
  } cases[] = {
      {"19910305" "1200" "W1AW       ", dayFirst, Date::fromYmd(1991, 3, 5), "1200", "W1AW"},
      {"19910305" "1200" "W1AW       ", monthFirst, Date::fromYmd(1991, 3, 5), "1200", "W1AW"},
      {"05/03/91" "1200" "W1AW       ", dayFirst, Date::fromYmd(1991, 3, 5), "1200", "W1AW"},
      {"05/03/91" "1200" "W1AW       ", monthFirst, Date::fromYmd(1991, 5, 3), "1200", "W1AW"},
      {"15/11/45               ", dayFirst, start, "    ", ""},
      {"15/11/45               ", monthFirst, start, "    ", ""},  // no month 15: the other order
      {"01/01/44" "0000" "VK0ABCDEFGH", dayFirst, Date::fromYmd(2044, 1, 1), "0000", "VK0ABCDEFGH"},
      {"20261301" "1200" "W1AW       ", dayFirst, start, "1200", "W1AW"},  // month 13
      {"garbage!", dayFirst, start, "    ", ""},                           // short: padded
      {"", monthFirst, start, "    ", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const LogbookResume r = readLastLog(c.text, c.format, start);
    EXPECT_EQ(r.date, c.date);
    EXPECT_EQ(r.time, c.time);
    EXPECT_EQ(r.call, c.call);
  }
}

TEST(LastLog, WritesTheDateAsYearMonthDayInTwentyThreeCharacters) {
  const LogbookResume r{Date::fromYmd(2044, 12, 31), "2359", "VK0ABCDEFGHIJ"};
  EXPECT_EQ(lastLogText(r), "20441231" "2359" "VK0ABCDEFGH");
  const LogbookResume back = readLastLog(lastLogText(r), DateFormat{false, false}, Date());
  EXPECT_EQ(back.date, r.date);
  EXPECT_EQ(back.call, "VK0ABCDEFGH");
  EXPECT_EQ(lastLogText({Date::fromYmd(1945, 11, 15), "    ", ""}), "19451115" + b(15));
}

class CallListTest : public LogbookTest {};

TEST_F(CallListTest, NormalPrintLowerCasesUnconfirmedCalls) {
  start(1);
  testing::logContacts(app(), kLog);
  PRCALLS(app());
  EXPECT_EQ(printed(), joined({
                           b(29) + "W1HAM QSO List by Call" + b(17) + "01/01/26",
                           "",
                           "Call         Frq Mode Date     Time  Rst Sent via",
                           kRule78,
                           "G3ABC        3.8 SSB  31/12/90 2359Z 57",
                           "ja1abc       7.0 CW   05/03/91 0815Z 599" + b(12) + "direct",
                           "W1AW" + b(10) + "14 SSB  05/03/91 1200Z 59  W1XYZ      via bureau<FF>",
                       }));
  EXPECT_FALSE(settingsSaved());
}

TEST_F(CallListTest, CompressedPrint) {
  start(3);
  testing::logContacts(app(), kLog);
  PRCALLS(app());
  EXPECT_EQ(printed(),
            joined({
                kEpsonNormal + kEpsonCompressed + b(55) + "W1HAM QSO List by Call" + b(43) + "01/01/26",
                "",
                b(10) + "Call           Freq      Mode    Date        Time     Rst  Rxd    Sent?  via",
                kBoxRule130,
                b(10) + "G3ABC" + b(11) + "3.795    SSB     31/12/90    2359Z    57   55",
                b(10) + "ja1abc" + b(10) + "7.005    CW      05/03/91    0815Z    599  579    Q" + b(19) + "direct",
                b(10) + "W1AW" + b(11) + "14.195    SSB     05/03/91    1200Z    59   57" + b(13) + "W1XYZ" + b(7) +
                    "via bureau<FF>" + kEpsonNormal,
            }));
}

// 55 contacts a generic page (rows 4 to 58, one more than the logbook); the title only on the
// first page, the heading on every one.
TEST_F(CallListTest, PagesRepeatTheHeadingNotTheTitle) {
  start(1);
  testing::logContacts(app(), std::vector<LoggedContact>(56, kLog[2]));
  PRCALLS(app());
  const std::string line = "G3ABC        3.8 SSB  31/12/90 2359Z 57";
  std::vector<std::string> lines = {b(29) + "W1HAM QSO List by Call" + b(17) + "01/01/26", "",
                                    "Call         Frq Mode Date     Time  Rst Sent via", kRule78};
  for (int i = 0; i < 55; ++i) lines.push_back(line);
  lines.back() += "<FF>";
  lines = lines + std::vector<std::string>{"", "Call         Frq Mode Date     Time  Rst Sent via", kRule78, line + "<FF>"};
  EXPECT_EQ(printed(), joined(lines));
  app().ws.select(kAreaQso);
  EXPECT_EQ(app().ws.order(), kOrderPrefix);  // the order it found
}

}  // namespace
}  // namespace talvo
