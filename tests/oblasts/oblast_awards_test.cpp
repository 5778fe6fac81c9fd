/*
 * Checks the oblast award code: the sticker rule OSTICKER, the level text oblastLevel, the printed
 * reference report PROREF and the scripted submission flow OSUBMIT. Each test builds a Station,
 * loads an oblast table with useOblasts and a log with logContacts, and drives menus through the
 * Station's scripted keys. The printing tests set ZPRINT_IO and ZPRINTER and then read the output
 * back from REPORT1.PRN in the headless directory. After each run the tests check that the
 * workspace was put back: no filters, the prefix order, the permanent index count, no relation and
 * no scratch index file.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "data/layouts.h"
#include "oblasts/oblast_awards.h"
#include "oblasts/oblast_fixture.h"
#include "oblasts/oblast_status.h"
#include "printer/printed_file.h"
#include "support/screen_spy.h"
#include "support/station.h"

namespace talvo {
namespace {

using store::Value;
using testing::LoggedContact;
using testing::oblastContact;
using testing::OblastRow;
using testing::Station;

// One row of the eligibility table: oblasts confirmed, oblasts already submitted, oblasts active,
// and whether a sticker may be applied for.
struct StickerCase {
  long confirmed, submitted, active;
  bool may;
};

TEST(OblastSticker, GradesMayBeSubmitted) {
  // The rows trace the rule. 105 confirmed opens the first level. While fewer than 150 are
  // submitted, 155 confirmed are needed, so 160 passes and 154 fails. From 150 submitted, only
  // confirming every active oblast (187 of 187) qualifies. When submitted equals active, nothing
  // is left to claim.
  const StickerCase cases[] = {
      {104, 0, 187, false},  // below the first level
      {105, 0, 187, true},   // first application
      {160, 120, 187, true},  // fewer than 150 submitted, 155 confirmed
      {154, 120, 187, false},
      {170, 150, 187, false},  // 150 submitted: only all active oblasts go further
      {187, 150, 187, true},
      {187, 187, 187, false},  // everything submitted already
      {105, 104, 105, true},   // all active oblasts of a small table
  };
  // The streamed text names the three counts of a failing row.
  for (const StickerCase& c : cases)
    EXPECT_EQ(OSTICKER(c.confirmed, c.submitted, c.active), c.may)
        << c.confirmed << " confirmed, " << c.submitted << " submitted, " << c.active << " active";
}

// Bands of the level text: "" below 105, "100" for 105 to 154, "150" from 155 up to one short of
// the active count, and "ALL" once the confirmed count reaches it. 120 of 110 shows that exceeding
// the active count still reads ALL.
TEST(OblastSticker, LevelTexts) {
  EXPECT_EQ(oblastLevel(104, 187), "");
  EXPECT_EQ(oblastLevel(105, 187), "100");
  EXPECT_EQ(oblastLevel(154, 187), "100");
  EXPECT_EQ(oblastLevel(155, 187), "150");
  EXPECT_EQ(oblastLevel(186, 187), "150");
  EXPECT_EQ(oblastLevel(187, 187), "ALL");
  EXPECT_EQ(oblastLevel(120, 110), "ALL");
}

// ---- the reference report --------------------------------------------------------------

const std::vector<OblastRow> kOblasts = {
    {"UA3A", "  2", "Moskva", false, false, true},
    {"UA1A", "  1", "Leningrad", false, true, false, true},
    {"4K1-", "  3", "Antarctica"},
    {"UC-A", "  4", "Belorussia", true},
};

// UA3A carries OSUBALL, UA1A carries OSUB40 and OSUB80, and UC-A is deleted. So the grid lists
// 4K1-, UA1A and UA3A in prefix order, and UC-A gets a page of its own. The K-precall CW contact
// with UA1A is not a Soviet station: UA1A shows only its 80 m SSB card (X, P), and the summary
// counts 0 CW confirmed.
TEST(OblastReference, ActiveGridDeletedGridAndSummary) {
  Station s;
  App& app = s.app;
  testing::useOblasts(app, kOblasts);
  testing::logContacts(app, {oblastContact("UA1A", 3.7, "SSB", true), oblastContact("UA3A", 14.2, "CW", false),
                             oblastContact("UC-A", 28.5, "RTTY", true), oblastContact("UA1A", 14.0, "CW", true, "K")});
  // With these two settings the report goes to REPORT1.PRN, which is read back below.
  app.settings.set("ZPRINT_IO", Value(6));
  app.settings.set("ZPRINTER", Value(1));
  app.ws.select(kAreaQso);
  app.ws.setOrder(kOrderPrefix);
  PROREF(app);
  // Separator printed under the heading and under every oblast row.
  const std::string sep = std::string(78, '-') + "|";
  const std::string heading = "Prefix  #   Name                      PCR |160| 80| 40| 30| 20| 17| 15| 12| 10|";
  // Indent of every summary line.
  const std::string b9 = std::string(9, ' ');
  // Three pages, each closed by the rendered <FF> marker. The deleted UC-A still counts in the
  // summary totals (3 worked, 2 confirmed), and each grade count comes from one submitted flag:
  // OSUB80 and OSUB40 of UA1A, OSUBALL of UA3A.
  const std::vector<std::string> lines = {
      "",
      "",
      "                         W1HAM Russian Oblast Reference               01/01/26",
      "",
      "",
      "",
      heading,
      sep,
      "4K1-     3  Antarctica                    |   |   |   |   |   |   |   |   |   |",
      sep,
      "UA1A     1  Leningrad                 P   |   | X |   |   |   |   |   |   |   |",
      sep,
      "UA3A     2  Moskva                     c  |   |   |   |   | / |   |   |   |   |",
      sep,
      "<FF>",
      "",
      "                          W1HAM Deleted Russian Oblasts",
      "",
      "",
      "",
      heading,
      sep,
      "UC-A     4  Belorussia                  R |   |   |   |   |   |   |   |   | X |",
      sep,
      "<FF>",
      "",
      "                     W1HAM Russian Oblast Summary              01/01/26",
      "",
      "",
      "",
      b9 + "  3 active oblasts,      1 deleted oblasts exist.",
      "",
      "",
      b9 + "  3 oblasts worked,      2 oblasts confirmed Total.",
      "",
      b9 + "  1 oblasts worked,      1 oblasts confirmed Phone.",
      "",
      b9 + "  1 oblasts worked,      0 oblasts confirmed CW.",
      "",
      b9 + "  1 oblasts worked,      1 oblasts confirmed RTTY.",
      "",
      "",
      "",
      b9 + "  0 oblasts worked,      0 oblasts confirmed on 160 Meters.",
      "",
      b9 + "  1 oblasts worked,      1 oblasts confirmed on  80 Meters.",
      "",
      b9 + "  0 oblasts worked,      0 oblasts confirmed on  40 Meters.",
      "",
      b9 + "  0 oblasts worked,      0 oblasts confirmed on  30 Meters.",
      "",
      b9 + "  1 oblasts worked,      0 oblasts confirmed on  20 Meters.",
      "",
      b9 + "  0 oblasts worked,      0 oblasts confirmed on  17 Meters.",
      "",
      b9 + "  0 oblasts worked,      0 oblasts confirmed on  15 Meters.",
      "",
      b9 + "  0 oblasts worked,      0 oblasts confirmed on  12 Meters.",
      "",
      b9 + "  1 oblasts worked,      1 oblasts confirmed on  10 Meters.",
      "",
      "",
      "",
      b9 + "  1 oblasts submitted 1st Grade (80 Meters).",
      "",
      b9 + "  1 oblasts submitted 2nd Grade (40 Meters).",
      "",
      b9 + "  1 oblasts submitted 3rd Grade (All bands).",
      "<FF>",
  };
  // Joining with "\n" and dropping the last one matches rendered text that ends right after the
  // final <FF>.
  std::string expected;
  for (const std::string& line : lines) expected += line + "\n";
  expected.pop_back();
  EXPECT_EQ(testing::renderPrinted(testing::readBytes(s.headless.dir() / "REPORT1.PRN")), expected);
  // Filters, order and colours as they were; the print run over.
  app.ws.select(kAreaOblast);
  EXPECT_EQ(app.ws.filter(), "");
  app.ws.select(kAreaQso);
  EXPECT_EQ(app.ws.filter(), "");
  EXPECT_EQ(app.ws.order(), kOrderPrefix);
  EXPECT_FALSE(app.printer.DEV_PRINT);
}

// ---- submissions -----------------------------------------------------------------------

// `active` made-up oblasts and one deleted oblast, UB-A.
void submissionStation(App& app, int active) {
  // manyOblasts names the rows UA0A, UA0B and so on. UB-A, numbered 200, therefore sorts after all
  // of them in prefix order.
  std::vector<OblastRow> rows = testing::manyOblasts(active);
  rows.push_back({"UB-A", "200", "Kiev (deleted)", true});
  testing::useOblasts(app, rows);
}

// Confirmed contacts with the first `count` oblasts on a band.
std::vector<LoggedContact> confirmedOn(int count, double band, const std::string& mode = "CW") {
  // Every contact keeps the default precall "UA", so each one passes the Soviet-station rule.
  std::vector<LoggedContact> log;
  for (const OblastRow& r : testing::manyOblasts(count)) log.push_back(oblastContact(r.prefix, band, mode, true));
  return log;
}

// Clears OBLAST's filter first so that deleted and filtered-out records are counted too. Each
// record adds 1 when the flag is true, and OBLAST is left selected at eof.
int countFlags(App& app, const char* flag) {
  app.ws.select(kAreaOblast);
  app.ws.setFilter("");
  int n = 0;
  for (app.ws.goTop(); !app.ws.eof(); app.ws.skip()) n += app.ws.field(flag).logical();
  return n;
}

// Counts card lines by the "\n UA" that begins each listed row. A line at the very start of the
// text, with no newline before it, would not be counted.
int countListed(const std::string& printed) {
  int n = 0;
  for (std::size_t at = printed.find("\n UA"); at != std::string::npos; at = printed.find("\n UA", at + 1)) ++n;
  return n;
}

// A contact of a deleted oblast and one of an unknown oblast are no cards: they are not
// counted, do not lift the level to "ALL", are not listed, and no flag is written through
// them.
TEST(OblastSubmission, FortyMetresClaimsOnlyExistingActiveOblasts) {
  // The keys pick item 4 (the 40 m grade), answer Y to the printout and leave with X.
  Station s("{Enter}4Y{Enter}X");
  App& app = s.app;
  // 106 confirmed of 107 active reaches the "100" level but not ALL.
  submissionStation(app, 107);
  std::vector<LoggedContact> log = confirmedOn(106, 7.02);
  log.push_back(oblastContact("UB-A", 7.03, "CW", true));
  log.push_back(oblastContact("?", 7.03, "CW", true));
  log.push_back(oblastContact("UA0A", 7.04, "SSB", true));  // a second card of one oblast
  testing::logContacts(app, log);
  app.settings.set("ZPRINT_IO", Value(6));
  app.settings.set("ZPRINTER", Value(1));
  OSUBMIT(app);
  const std::string printed = testing::renderPrinted(testing::readBytes(s.headless.dir() / "REPORT1.PRN"));
  EXPECT_NE(printed.find("2nd Grade (40 Meter) R-100-O Oblast Award Submission"), std::string::npos);
  EXPECT_NE(printed.find("Number of oblasts claimed is 106."), std::string::npos);
  EXPECT_NE(printed.find(std::string(55, ' ') + "106 oblasts claimed"), std::string::npos);
  EXPECT_EQ(printed.find("ALL"), std::string::npos);
  EXPECT_EQ(countListed(printed), 106);
  // The first contact of an oblast in the table is its card.
  EXPECT_NE(printed.find("\n UA0A      1    Oblast 1 "), std::string::npos) << printed.substr(0, 3000);
  EXPECT_EQ(printed.find("SSB"), std::string::npos);
  // One flag is written per claimed oblast; the deleted UB-A and the OSUBALL flags are left
  // untouched.
  EXPECT_EQ(countFlags(app, "OSUB40"), 106);
  app.ws.select(kAreaOblast);
  ASSERT_TRUE(app.ws.seek(Value("UB-A")));
  EXPECT_FALSE(app.ws.field("OSUB40").logical());
  EXPECT_EQ(countFlags(app, "OSUBALL"), 0);
  // Afterwards QSO has no filter, its 5 permanent indexes, no relation, and the scratch index file
  // XSCRAP has been removed.
  app.ws.select(kAreaQso);
  EXPECT_EQ(app.ws.filter(), "");
  EXPECT_EQ(app.ws.indexCount(), 5);
  EXPECT_FALSE(app.ws.hasRelation());
  EXPECT_FALSE(app.ws.fileExists(app.files.XSCRAP));
}

TEST(OblastSubmission, RefusedPrintoutWritesNothingAndTheGradeStays) {
  // N refuses the printout, so the menu is shown again before X leaves.
  Station s("{Enter}4N{Enter}{Enter}X");
  App& app = s.app;
  submissionStation(app, 107);
  testing::logContacts(app, confirmedOn(106, 7.02));
  app.settings.set("ZPRINT_IO", Value(6));
  app.settings.set("ZPRINTER", Value(1));
  OSUBMIT(app);
  EXPECT_EQ(countFlags(app, "OSUB40"), 0);
  // Back in the submission menu with the grade still offered.
  EXPECT_TRUE(testing::RowContains(s.headless.screen(), 11, "4   Submit 40 Meter Oblasts"));
}

// The 1st grade is judged on 80 m alone, but its application lists 160 m cards too.
TEST(OblastSubmission, FirstGradeJudgedOnEightyListsTopBand) {
  // The keys pick the 80 m grade. UA4F is the 110th made-up oblast, outside the 105 with 80 m
  // cards, so it adds one 160 m card: 105 + 1 = 106 listed and flagged.
  Station s("{Enter}8Y{Enter}X");
  App& app = s.app;
  submissionStation(app, 120);
  std::vector<LoggedContact> log = confirmedOn(105, 3.52);
  log.push_back(oblastContact("UA4F", 1.83, "CW", true));  // 160 m only
  testing::logContacts(app, log);
  app.settings.set("ZPRINT_IO", Value(6));
  app.settings.set("ZPRINTER", Value(1));
  OSUBMIT(app);
  const std::string printed = testing::renderPrinted(testing::readBytes(s.headless.dir() / "REPORT1.PRN"));
  EXPECT_NE(printed.find("1st Grade (80 Meter) R-100-O Oblast Award Submission"), std::string::npos);
  EXPECT_EQ(countListed(printed), 106);
  EXPECT_EQ(countFlags(app, "OSUB80"), 106);
}

// 104 confirmed is one short of the first level.
TEST(OblastSubmission, NotEligibleBelowTheFirstLevel) {
  Station s("{Enter}");
  App& app = s.app;
  submissionStation(app, 120);
  testing::logContacts(app, confirmedOn(104, 7.02));
  app.settings.set("ZPRINT_IO", Value(6));
  app.settings.set("ZPRINTER", Value(1));
  // The only key is spent before the not-eligible screen. If OSUBMIT waits there for a key, the
  // script runs dry and KeysExhausted is thrown. Returning instead reaches ADD_FAILURE.
  try {
    OSUBMIT(app);
    ADD_FAILURE() << "the not-eligible screen waits for a key";
  } catch (const platform::KeysExhausted&) {
  }
  EXPECT_TRUE(testing::RowContains(s.headless.screen(), 11,
                                   "You are not eligible for any oblast submissions at this time."));
}

}  // namespace
}  // namespace talvo
