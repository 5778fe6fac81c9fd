/*
 * Checks CHKOBLAST, the pass that derives each oblast's per-band marks and PCR mode letters from
 * the filtered QSO log. The Walk and Best routes must yield the same statuses and the same
 * OblastTally. Marks read X for confirmed and / for worked; mode letters are uppercase when
 * confirmed and lowercase when only worked. Other tests cover the counters and submitted-flag
 * totals, tagging of still-needed contacts, the OBLSTAT screen and its Esc path, and paging of the
 * printed grid.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "award/recovery.h"
#include "data/layouts.h"
#include "data/station_files.h"
#include "oblasts/oblast_fixture.h"
#include "oblasts/oblast_status.h"
#include "printer/printed_file.h"
#include "shell/printer.h"
#include "shell/report.h"
#include "support/screen_spy.h"
#include "support/station.h"

namespace talvo {
namespace {

using store::Date;
using store::Value;
using testing::LoggedContact;
using testing::oblastContact;
using testing::OblastRow;
using testing::Station;

// In prefix order: 4K1- sorts before the U oblasts; UC-A is no longer valid for the award.
const std::vector<OblastRow> kOblasts = {
    {"UA3A", "  2", "Moskva"},
    {"UA1A", "  1", "Leningrad"},
    {"4K1-", "  3", "Antarctica"},
    {"UC-A", "  4", "Belorussia", true},
};

// One oblast's status as "marks 160..10|PCR".
std::string statusText(const OblastStatus& s) { return std::string(s.marks.begin(), s.marks.end()) + "|" + s.modeText(); }

// Turns the collected statuses into one text per oblast, in the order the pass met them.
std::vector<std::string> statusTexts(const std::vector<OblastStatus>& seen) {
  std::vector<std::string> out;
  for (const OblastStatus& s : seen) out.push_back(statusText(s));
  return out;
}

LoggedContact dated(LoggedContact c, Date d) {
  c.date = d;
  return c;
}

// One log and the expected status text of each oblast, listed in prefix order.
struct StatusCase {
  const char* name;
  std::vector<LoggedContact> log;
  // 4K1-, UA1A, UA3A, UC-A
  std::vector<std::string> expected;
};

// Nine blank band marks and three blank mode letters: neither worked nor confirmed.
const std::string kNone = "         |   ";

// In PhoneWorkedCwConfirmed, 7.05 SSB marks 40 m "/", 14.01 CW marks 20 m "X", 21.1 RTTY marks 15
// m "/" and 28.1 SSTV marks 10 m "X"; SSTV adds no mode letter, giving "pCr". In ContactsOnNoBand,
// the 0, 5.3 and 0.137 MHz cards set neither marks nor modes, so SSB stays a lowercase p.
const StatusCase kStatusCases[] = {
    {"StartDate",
     {dated(oblastContact("UA1A"), Date::fromYmd(1956, 12, 31)), dated(oblastContact("UA3A"), Date::fromYmd(1957, 1, 1))},
     {kNone, kNone, "    /    |p  ", kNone}},
    {"Ce9CountsOnlyWithA4KOblast",
     {oblastContact("4K1-", 14.2, "SSB", false, "CE9"), oblastContact("?", 14.2, "SSB", true, "CE9")},
     {"    /    |p  ", kNone, kNone, kNone}},
    {"ConfirmationWinsAfterAnUnconfirmedContact",
     {oblastContact("UA1A", 14.2, "SSB", false), oblastContact("UA1A", 14.25, "SSB", true)},
     {kNone, "    X    |P  ", kNone, kNone}},
    {"ConfirmationWinsBeforeAnUnconfirmedContact",
     {oblastContact("UA1A", 14.25, "SSB", true), oblastContact("UA1A", 14.2, "SSB", false)},
     {kNone, "    X    |P  ", kNone, kNone}},
    {"PhoneWorkedCwConfirmed",
     {oblastContact("UA3A", 7.05, "SSB", false), oblastContact("UA3A", 14.01, "CW", true),
      oblastContact("UA3A", 21.1, "RTTY", false), oblastContact("UA3A", 28.1, "SSTV", true)},
     {kNone, kNone, "  / X / X|pCr", kNone}},
    {"SixMetresOnlyIsNotWorked", {oblastContact("UA1A", 50.1, "SSB", true)}, {kNone, kNone, kNone, kNone}},
    {"DeletedOblastCounts", {oblastContact("UC-A", 1.83, "CW", true)}, {kNone, kNone, kNone, "X        | C "}},
    // Contacts on no band sort among the oblast's contacts and must hide none of them.
    {"ContactsOnNoBandHideNothing",
     {oblastContact("UA1A", 0, "SSB", true), oblastContact("UA1A", 5.3, "SSB", true),
      oblastContact("UA1A", 0.137, "CW", true), oblastContact("UA1A", 3.7, "SSB", false),
      oblastContact("UA1A", 7.01, "CW", true), oblastContact("UA1A", 28.4, "SSB", false)},
     {kNone, " /X     /|pC ", kNone, kNone}},
    {"UnknownAndForeignSpecialsPassedOver",
     {oblastContact("UZZZ", 14.2), oblastContact("UA2 ", 14.2), oblastContact("U", 14.2)},
     {kNone, kNone, kNone, kNone}},
};

class OblastStatusTest : public ::testing::TestWithParam<StatusCase> {};

// Both routes give each oblast the status the case expects, under the counting rule.
TEST_P(OblastStatusTest, StatusOfEachOblast) {
  // Each route gets a fresh Station, so the second pass cannot see state left by the first.
  for (OblastRoute route : {OblastRoute::Walk, OblastRoute::Best}) {
    Station s;
    App& app = s.app;
    testing::useOblasts(app, kOblasts);
    testing::logContacts(app, GetParam().log);
    AwardRecovery keep(app, {kAreaQso, kAreaOblast});
    app.ws.select(kAreaQso);
    // The counting rule is the QSO filter the pass reads contacts through.
    app.ws.setFilter(kOblastCountingRule);
    OblastTally t;
    std::vector<OblastStatus> seen;
    // nullptr means no page to print on and false means no tagging. &seen collects one status per
    // oblast.
    CHKOBLAST(app, t, nullptr, false, route, &seen);
    EXPECT_EQ(statusTexts(seen), GetParam().expected) << (route == OblastRoute::Walk ? "walk" : "tally");
    // O_TOTAL counts all four records, the deleted UC-A included. The pass ends with OBLAST
    // selected at eof.
    EXPECT_EQ(t.O_TOTAL, 4);
    EXPECT_EQ(app.ws.selected(), kAreaOblast);
    EXPECT_TRUE(app.ws.eof());
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, OblastStatusTest, ::testing::ValuesIn(kStatusCases),
                         [](const auto& info) { return std::string(info.param.name); });

// SUBMITOT counts OSUBALL on UA3A and on the deleted UC-A, giving 2. Phone counts UA1A's SSB and
// UC-A's FM, giving 2 worked and 1 confirmed. On 80 m both UA1A and UA3A are worked, but only UA1A
// is confirmed. On 40 m UA3A (RTTY, confirmed) and UC-A (FM) are worked.
TEST(OblastStatusTotals, CountersRollUpAndSubmittedFlagsAreCounted) {
  Station s;
  App& app = s.app;
  std::vector<OblastRow> rows = kOblasts;
  rows[0].suball = rows[0].sub40 = true;
  rows[1].sub80 = true;
  rows[3].suball = true;
  testing::useOblasts(app, rows);
  testing::logContacts(app, {oblastContact("UA1A", 3.7, "SSB", true), oblastContact("UA3A", 3.7, "CW", false),
                             oblastContact("UA3A", 7.0, "RTTY", true), oblastContact("UC-A", 7.0, "FM", false)});
  app.ws.select(kAreaQso);
  app.ws.setFilter(kOblastCountingRule);
  OblastTally t;
  // The 99 must be replaced by the pass's own count of 4.
  t.O_TOTAL = 99;  // the pass sets the oblast counts itself
  CHKOBLAST(app, t, nullptr, false);
  OblastTally expected;
  expected.WKDTOT = 3, expected.CFMTOT = 2;
  expected.WKDTOTF = 2, expected.CFMTOTF = 1;
  expected.WKDTOTCW = 1, expected.CFMTOTCW = 0;
  expected.WKDTOTRY = 1, expected.CFMTOTRY = 1;
  expected.workedByBand = {0, 2, 2, 0, 0, 0, 0, 0, 0};
  expected.confirmedByBand = {0, 1, 1, 0, 0, 0, 0, 0, 0};
  expected.O_TOTAL = 4, expected.SUBMITOT = 2, expected.SUBMITOT40 = 1, expected.SUBMITOT80 = 1;
  EXPECT_EQ(t, expected);
  // CFMTOT80() and CFMTOT40() must agree with the confirmed counts on 80 m and 40 m.
  EXPECT_EQ(t.CFMTOT80(), 1);
  EXPECT_EQ(t.CFMTOT40(), 1);
}

// Random logs: the tally route and the merged walk agree contact for contact, under both
// contact rules, with OBLAST filtered or not, with the full and the reduced index set.
TEST(OblastRoutes, TallyAndWalkAgreeOnRandomLogs) {
  // The pools mix matching and non-matching specials (lowercase, blank, "4K2-"), foreign precalls,
  // and frequencies on no grid band.
  const char* specials[] = {"UA1A", "UA3A", "4K1-", "UC-A", "UA9M", "?", "", "U", "UZZZ", "ua1a", "4K2-"};
  const char* precalls[] = {"UA", "UA9", "UB", "CE9", "K", "?", "U"};
  const double bands[] = {0, 1.83, 3.6, 5.3, 7.01, 7.25, 10.12, 14.2, 18.1, 21.3, 24.9, 28.5, 29.9, 50.1, 0.137};
  const char* modes[] = {"SSB", "CW", "RTTY", "AM", "FM", "PKT"};
  std::vector<OblastRow> rows = kOblasts;
  rows.push_back({"UA9M", "  5", "Novosibirsk"});
  // A second record with UA1A's prefix tests how both routes treat duplicate prefixes.
  rows.push_back({"UA1A", "  6", "Leningrad again"});  // a second record of one prefix
  // A fixed seed makes every run draw the same logs.
  std::mt19937 rng(20240611);
  // round % 2 picks the contact rule, round % 4 >= 2 filters deleted oblasts out of OBLAST, and
  // rounds 3 and 7 use the reduced index set.
  for (int round = 0; round < 8; ++round) {
    Station s;
    App& app = s.app;
    testing::useOblasts(app, rows);
    std::vector<LoggedContact> log;
    for (int i = 0; i < 250; ++i) {
      LoggedContact c = oblastContact(specials[rng() % std::size(specials)], bands[rng() % std::size(bands)],
                                      modes[rng() % std::size(modes)], rng() % 3 == 0,
                                      precalls[rng() % std::size(precalls)]);
      const int pick = static_cast<int>(rng() % 10);
      // pick 0 gives an empty date and pick 1 the day before 1957. Picks 2 to 9 give 1 January of
      // 1965 to 1993 in steps of four years.
      c.date = pick == 0 ? Date() : pick == 1 ? Date::fromYmd(1956, 12, 31) : Date::fromYmd(1957 + pick * 4, 1, 1);
      log.push_back(c);
    }
    testing::logContacts(app, log);
    if (round % 4 == 3) {
      app.MINIFILES = true;
      reopenQsoIndexes(app);
    }
    const char* rule = round % 2 == 0 ? kOblastCountingRule : kOblastSubmitRule;
    const char* oblastFilter = round % 4 >= 2 ? "( .NOT.Odeleted)" : "";
    // Both passes set the same filters inside their own AwardRecovery scope, so the second pass
    // starts from the same state as the first.
    auto pass = [&](OblastRoute route, std::vector<OblastStatus>& seen) {
      AwardRecovery keep(app, {kAreaQso, kAreaOblast});
      app.ws.select(kAreaOblast);
      app.ws.setFilter(oblastFilter);
      app.ws.select(kAreaQso);
      app.ws.setFilter(rule);
      OblastTally t;
      CHKOBLAST(app, t, nullptr, false, route, &seen);
      return t;
    };
    std::vector<OblastStatus> walked, tallied;
    const OblastTally walk = pass(OblastRoute::Walk, walked);
    const OblastTally tally = pass(OblastRoute::Best, tallied);
    EXPECT_EQ(statusTexts(walked), statusTexts(tallied)) << "round " << round;
    EXPECT_TRUE(walk == tally) << "round " << round;
    // Requires at least one counted oblast, so that two empty results cannot agree trivially.
    EXPECT_GT(walk.WKDTOT, 0) << "round " << round;
    // The reduced set must still show 2 indexes afterwards, with the built XQSOSPCL file gone.
    if (app.MINIFILES) {
      app.ws.select(kAreaQso);
      EXPECT_EQ(app.ws.indexCount(), 2);
      EXPECT_FALSE(app.ws.fileExists(app.files.XQSOSPCL));
    }
  }
}

// Tagging: the caller's ordering puts the confirmed contacts of a band first.
TEST(OblastTagging, NeededContactsAreTagged) {
  // The key Special + band + "1"/"2" puts the confirmed contacts of an oblast and band ahead of
  // its unconfirmed ones. The filter drops MINSK3 by its 1956 date. No confirmed contact is
  // tagged, and LENIN1 is not tagged because LENIN2 confirms UA1A on 20 m SSB. WKDTOT 4 and CFMTOT
  // 3 count only the four table oblasts, not "?" or blank.
  Station s;
  App& app = s.app;
  testing::useOblasts(app, kOblasts);
  auto named = [](LoggedContact c, const char* call) {
    c.call = call;
    return c;
  };
  const std::vector<LoggedContact> log = {
      named(oblastContact("?", 14.2, "SSB", false), "UNKNOWN1"),
      named(oblastContact("?", 14.2, "SSB", true), "UNKNOWN2"),
      named(oblastContact("", 14.2, "CW", false), "BLANK1"),
      // 4K1- sorts before "?": its contacts belong to their oblast, not to the unknown ones.
      named(oblastContact("4K1-", 14.2, "SSB", false, "CE9"), "ANTARC1"),
      named(oblastContact("4K1-", 14.25, "SSB", true, "CE9"), "ANTARC2"),
      named(oblastContact("UA1A", 14.2, "SSB", false), "LENIN1"),
      named(oblastContact("UA1A", 14.25, "SSB", true), "LENIN2"),
      named(oblastContact("UA1A", 50.1, "SSB", false), "LENIN3"),
      named(oblastContact("UA3A", 14.2, "SSB", false), "MOSCOW1"),
      named(oblastContact("UA3A", 14.01, "CW", true), "MOSCOW2"),
      named(oblastContact("UA3A", 7.01, "CW", false), "MOSCOW3"),
      named(oblastContact("UC-A", 14.2, "SSB", false), "MINSK1"),
      named(oblastContact("UC-A", 50.2, "CW", false), "MINSK2"),
      named(dated(oblastContact("UC-A", 21.2, "SSB", false), Date::fromYmd(1956, 1, 1)), "MINSK3"),
  };
  testing::logContacts(app, log);
  store::Workspace& ws = app.ws;
  ws.select(kAreaQso);
  ws.indexOn("(Special+RNDFREQ(Band,-1)+IIF(Confirm,\"1\",\"2\"))", app.files.XSCRAP);
  ws.setFilter(
      "((Date>=stdatobl) .AND.((LEFT(Precall,1)=\"U\") .OR.((LEFT(Precall,3)=\"CE9\") .AND.(LEFT(Special,2)=\"4K\"))))");
  app.printer.row = 500;  // a label run left the head far down: no concern of a pass that prints nothing
  OblastTally t;
  // true asks the pass to set Tagflag on contacts still needed.
  CHKOBLAST(app, t, nullptr, true);
  ws.select(kAreaQso);
  ws.setFilter("");
  std::vector<std::string> tagged;
  // Order 0 walks in record order, so the tagged calls come out in log order.
  for (ws.setOrder(0), ws.goTop(); !ws.eof(); ws.skip())
    if (ws.field("Tagflag").logical()) tagged.push_back(std::string(store::trimRight(ws.fieldText("Call"))));
  EXPECT_EQ(tagged, (std::vector<std::string>{"UNKNOWN1", "BLANK1", "MOSCOW1", "MOSCOW3", "MINSK1", "MINSK2"}));
  EXPECT_EQ(t.WKDTOT, 4);
  EXPECT_EQ(t.CFMTOT, 3);
}

// The statistics screen, and the filters and order it found are there again afterwards.
TEST(OblastStatistics, ScreenShowsTheTotals) {
  // The CE9 contact with 4K1- counts: it gives the 160 m row 1/1 and the second worked CW oblast.
  // 4 worked, 3 confirmed overall includes the deleted UC-A.
  Station s("{Enter}");
  App& app = s.app;
  testing::useOblasts(app, kOblasts);
  testing::logContacts(app, {oblastContact("UA1A", 3.7, "SSB", true), oblastContact("UA3A", 14.2, "CW", false),
                             oblastContact("UC-A", 28.5, "RTTY", true), oblastContact("4K1-", 1.9, "CW", true, "CE9")});
  app.printer.row = 500;
  app.ws.select(kAreaQso);
  app.ws.setOrder(kOrderPrefix);
  OBLSTAT(app);
  const platform::Screen& screen = s.headless.screen();
  EXPECT_TRUE(testing::RowContains(screen, 1, "W1HAM Russian Oblast Statistics"));
  EXPECT_EQ(testing::rowText(screen, 5), "           4 oblasts worked,      3 oblasts confirmed overall.");
  EXPECT_EQ(testing::rowText(screen, 6), "           1 oblasts worked,      1 oblasts confirmed Phone.");
  EXPECT_EQ(testing::rowText(screen, 7), "           2 oblasts worked,      1 oblasts confirmed CW.");
  EXPECT_EQ(testing::rowText(screen, 8), "           1 oblasts worked,      1 oblasts confirmed RTTY.");
  EXPECT_EQ(testing::rowText(screen, 10), "           1 oblasts worked,      1 oblasts confirmed on 160 Meters.");
  EXPECT_EQ(testing::rowText(screen, 11), "           1 oblasts worked,      1 oblasts confirmed on  80 Meters.");
  EXPECT_EQ(testing::rowText(screen, 14), "           1 oblasts worked,      0 oblasts confirmed on  20 Meters.");
  EXPECT_EQ(testing::rowText(screen, 18), "           1 oblasts worked,      1 oblasts confirmed on  10 Meters.");
  // The single scripted Enter answers this prompt.
  EXPECT_TRUE(testing::RowContains(screen, 23, "Press any key to continue..."));
  app.ws.select(kAreaQso);
  EXPECT_EQ(app.ws.filter(), "");
  EXPECT_EQ(app.ws.order(), kOrderPrefix);
}

// Esc during the pass: "Aborted!", no statistics, and QSO's filter and order come back.
TEST(OblastStatistics, EscAbandonsAndRestores) {
  // Esc arrives while the pass is running, after the timed pause.
  Station s("{timed}{Esc}");
  App& app = s.app;
  testing::logContacts(app, {oblastContact("UA1A")});
  app.ws.select(kAreaQso);
  // The call order set here must come back after the Esc, not the prefix order.
  app.ws.setOrder(kOrderCall);
  OBLSTAT(app);
  EXPECT_TRUE(testing::RowContains(s.headless.screen(), 11, "Aborted!"));
  app.ws.select(kAreaQso);
  EXPECT_EQ(app.ws.filter(), "");
  EXPECT_EQ(app.ws.order(), kOrderCall);
}

// The printed grid: a heading on every page, a new page once the head reaches LINES_LONG.
TEST(OblastGrid, EveryPageStartsWithTheHeading) {
  // With LINES_LONG 8, three oblast rows fit per page, so seven oblasts fill pages of 3, 3 and 1,
  // each opened by heading and separator.
  Station s;
  App& app = s.app;
  testing::useOblasts(app, testing::manyOblasts(7));
  testing::logContacts(app, {oblastContact("UA0B", 7.01, "CW", true), oblastContact("UA0C", 14.2, "SSB")});
  app.settings.set("ZPRINT_IO", Value(6));
  app.settings.set("ZPRINTER", Value(1));
  // CHKPRN must open the printer before runReport can print.
  ASSERT_TRUE(CHKPRN(app));
  app.LINES_LONG = 8;
  OblastTally t;
  // runReport hands its page to CHKOBLAST, which prints the grid onto it.
  ASSERT_TRUE(runReport(app, [&](ReportPage& page) { CHKOBLAST(app, t, &page, false); }));
  const std::string heading =
      "Prefix  #   Name                      PCR |160| 80| 40| 30| 20| 17| 15| 12| 10|";
  const std::string separator = std::string(78, '-') + "|";
  // Prefix, three spaces, number, two spaces, name padded to 25, a space, the PCR letters, then "
  // m |" for each of the nine band marks.
  auto row = [](const char* p, const char* n, const char* name, const char* pcr, const char* marks) {
    std::string r = std::string(p) + "   " + n + "  " + name + std::string(25 - std::strlen(name), ' ') + " " + pcr + " |";
    for (const char* m = marks; *m; ++m) r += std::string(" ") + *m + " |";
    return r;
  };
  const std::string printed = testing::renderPrinted(testing::readBytes(s.headless.dir() / "REPORT1.PRN"));
  const std::string expected =
      "\n" + heading + "\n" + separator + "\n" + row("UA0A", "  1", "Oblast 1", "   ", "         ") + "\n" +
      separator + "\n" + row("UA0B", "  2", "Oblast 2", " C ", "  X      ") + "\n" + separator + "\n" +
      row("UA0C", "  3", "Oblast 3", "p  ", "    /    ") + "\n" + separator + "\n<FF>\n" + heading + "\n" +
      separator + "\n" + row("UA0D", "  4", "Oblast 4", "   ", "         ") + "\n" + separator + "\n" +
      row("UA0E", "  5", "Oblast 5", "   ", "         ") + "\n" + separator + "\n" +
      row("UA0F", "  6", "Oblast 6", "   ", "         ") + "\n" + separator + "\n<FF>\n" + heading + "\n" +
      separator + "\n" + row("UA0G", "  7", "Oblast 7", "   ", "         ") + "\n" + separator + "\n<FF>";
  EXPECT_EQ(printed, expected);
  // Only UA0B and UA0C have contacts, so 2 oblasts are worked.
  EXPECT_EQ(t.WKDTOT, 2);
}

}  // namespace
}  // namespace talvo
