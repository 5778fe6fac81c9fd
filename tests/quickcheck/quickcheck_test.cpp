// QuickCheck driven headless on a station installed from the shipped tables, with a few
// contacts of our own in its log.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "data/layouts.h"
#include "data/station_files.h"
#include "platform/headless.h"
#include "quickcheck/quickcheck.h"
#include "support/screen_spy.h"
#include "support/station.h"

namespace talvo {
namespace {

using testing::Station;

using Contact = testing::LoggedContact;
using testing::logContacts;

// Contacts of one callsign, one for each of `count` frequencies so they stay apart.
std::vector<Contact> manyOf(const std::string& call, const std::string& precall, const std::string& special,
                            int count) {
  // Positional initialisation fills the first three fields; the frequency then climbs by 0.010 per
  // contact, so with 15 contacts the last is on 14.141.
  std::vector<Contact> contacts;
  for (int i = 0; i < count; ++i) {
    Contact c{call, precall, special};
    c.band = 14.001 + i * 0.010;
    contacts.push_back(c);
  }
  return contacts;
}

// Runs the look-up; false when it was still waiting for the operator as the keys ran out.
bool quickCheck(Station& s, const std::string& lookup) {
  try {
    QUICKCHECK(s.app, lookup);
    return true;
  } catch (const platform::KeysExhausted&) {
    return false;
  }
}

// Splits a screen dump at line ends into at most 25 rows and pads to exactly 25, so tests may
// index rows 0 to 24 on any dump; a final line end adds no row, and a missing row reads as an
// empty string.
std::vector<std::string> rowsOf(const std::string& dump) {
  std::vector<std::string> rows;
  std::size_t start = 0;
  while (start < dump.size() && rows.size() < 25) {
    std::size_t end = dump.find('\n', start);
    if (end == std::string::npos) end = dump.size();
    rows.push_back(dump.substr(start, end - start));
    start = end + 1;
  }
  rows.resize(25);
  return rows;
}

// One 25-row screen per dump, in the order the dumps were taken.
std::vector<std::vector<std::string>> screens(Station& s) {
  std::vector<std::vector<std::string>> out;
  for (const std::string& dump : s.headless.backend().dumps()) out.push_back(rowsOf(dump));
  return out;
}

std::string centred(const std::string& text) { return std::string(40 - text.size() / 2, ' ') + text; }

std::string bars(int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out += "─";
  return out;
}

const std::string kScrollPrompt = centred("Press <Page Down> & <Page Up> to scroll, or <Esc> to exit.");
const std::string kUsa = centred("Check Country - United States of America   (K)");

// Keys: dump the first page, any key for more, dump the second, Esc. Rows 8 to 21 hold 14
// contacts; renaming the 15th shows that it is the one carried over, alone on row 8. The title,
// bearing and column heading repeat on both pages, and only the last page shows the scroll prompt.
TEST(QuickCheckCountry, FifteenContactsGoFourteenToAPageThenOne) {
  Station s("{dump}x{dump}{Esc}");
  std::vector<Contact> contacts = manyOf("W1AW", "K", "", 15);
  contacts[14].call = "W2XYZ";
  logContacts(s.app, contacts);
  ASSERT_TRUE(quickCheck(s, "W1AW"));

  auto pages = screens(s);
  ASSERT_EQ(pages.size(), 2u);
  for (const auto& page : pages) {
    EXPECT_EQ(page[1], kUsa);
    EXPECT_EQ(page[3], centred("Bearing 272°"));
    EXPECT_EQ(page[6], "  Call         Zone  *      Freq   Mode  Date      Comments");
    EXPECT_EQ(page[7], "  " + bars(76));
  }
  for (int row = 8; row <= 21; ++row) EXPECT_EQ(pages[0][row].substr(0, 8), "  w1aw  ") << row;
  EXPECT_EQ(pages[0][23], centred("Press <Esc> for another country, or any other key for more in this country."));
  EXPECT_EQ(pages[1][8].substr(0, 9), "  w2xyz  ");
  EXPECT_EQ(pages[1][9], "");
  EXPECT_EQ(pages[1][23], kScrollPrompt);
}

TEST(QuickCheckCountry, ContactLinesShowConfirmedCallsInCapitals) {
  Station s("{dump}{Esc}");
  // Fields in order: call, prefix, special, zone, frequency, mode, confirmed, comments, date. The
  // confirmed contact shows its call in capitals, the unconfirmed one in small letters, and
  // special appears after the zone.
  logContacts(s.app, {{"W1AW", "K", "MA", "05", 14.195, "CW", true, "Field day"},
              {"K1ABC", "K", "ME", "05", 3.795, "CW", false, "", store::Date::fromYmd(2024, 12, 31)}});
  ASSERT_TRUE(quickCheck(s, "K1ABC"));
  auto page = screens(s).at(0);
  // Band 3 sorts before band 14 in the country's order.
  EXPECT_EQ(page[8], "  k1abc         05  ME       3.795 CW    31/12/24");
  EXPECT_EQ(page[9], "  W1AW          05  MA      14.195 CW    05/03/91  Field day");
}

// The centred word (Deleted) has 9 characters, so it starts at column 40 - 4 = 36; the test sets
// the menu-border colour and checks that those 9 cells carry its standard attribute.
TEST(QuickCheckCountry, WithoutContactsSaysSoAndADeletedCountryIsMarked) {
  Station s("{dump}{Esc}");
  ASSERT_TRUE(quickCheck(s, "1B9ABC"));  // Blenheim Reef, deleted, found on the second pass
  auto page = screens(s).at(0);
  EXPECT_EQ(page[1], centred("Check Country - Blenheim Reef   (1B9)"));
  EXPECT_EQ(page[3], centred("(Deleted)"));
  s.app.forms.setColour(s.app.colours.CLRMENUBR);
  EXPECT_TRUE(testing::AttrAt(s.headless.screen(), 3, 36, 9, s.app.forms.colours().standard));
  EXPECT_EQ(page[11], centred("No contacts have been made with this country."));
  EXPECT_EQ(page[23], kScrollPrompt);
}

// The trailing spaces of the look-up are dropped, as the list's title shows. Esc on the list takes
// the first candidate, Down and Enter the second; either way two screens are dumped, the list and
// the chosen country.
TEST(QuickCheckCountry, SeveralCandidatesArePickedFromAListWithoutTheLaterEntry) {
  struct Case {
    const char* keys;
    const char* shown;
  } cases[] = {
      {"{dump}{Esc}{dump}{Esc}", "Check Country - Japan   (JA)"},  // Esc: the first candidate
      {"{dump}{Down}{Enter}{dump}{Esc}", "Check Country - United States of America   (K)"},
  };
  for (const Case& c : cases) {
    Station s(c.keys);
    ASSERT_TRUE(quickCheck(s, "KA2AB       "));
    auto shown = screens(s);
    ASSERT_EQ(shown.size(), 2u) << c.keys;
    const auto& list = shown[0];
    EXPECT_EQ(list[3], centred("Multiple countries are possible for KA2AB"));
    EXPECT_EQ(list[7], std::string(24, ' ') + "Which country ?");
    EXPECT_EQ(list[8], std::string(24, ' ') + "JA    Japan");
    EXPECT_EQ(list[9], std::string(24, ' ') + "K     United States of America");
    EXPECT_EQ(list[10], "") << "no 'Determine country later' entry";
    EXPECT_EQ(shown[1][1], centred(c.shown)) << c.keys;
  }
}

// A callsign resolves as a contact logged today would (the form and the spots ask with today's
// date too), while the contacts listed keep the countries they were logged with.
TEST(QuickCheckCountry, ACallsignResolvesAsAContactLoggedToday) {
  const struct {
    const char *call, *shown;
  } cases[] = {
      {"OK1ABC", "Czech Republic   (OKc)"}, {"S51A", "Slovenia   (S5)"},   {"9A1A", "Croatia   (9A)"},
      {"E71A", "Bosnia-Herzegovina   (E7)"}, {"UR5A", "Ukraine   (UB5)"}, {"4O3A", "Montenegro   (4O)"},
      {"2E0ABC", "England   (G)"},           {"R1ANA", "Antarctica   (CE9)"},
  };
  for (const auto& c : cases) {
    Station s("{dump}{Esc}");
    ASSERT_TRUE(quickCheck(s, c.call)) << c.call;
    EXPECT_EQ(screens(s).at(0)[1], centred(std::string("Check Country - ") + c.shown)) << c.call;
  }

  // Two contacts logged under different prefixes: the plain look-up resolves the call as of today
  // to OKc and lists only the contact stored with OKc, while the star look-up shows the country
  // the contact itself was logged with.
  Station s("{dump}{Esc}{dump}{Esc}");
  logContacts(s.app, {{"OK1XYZ", "OK", "", "15", 14.020, "CW", false, "", store::Date::fromYmd(1990, 5, 1)},
                      {"OK1ABC", "OKc", "", "15", 14.021, "CW", false, "", store::Date::fromYmd(2025, 5, 1)}});
  ASSERT_TRUE(quickCheck(s, "OK1XYZ"));
  ASSERT_TRUE(quickCheck(s, "*OK1XYZ"));
  const auto shown = screens(s);
  ASSERT_EQ(shown.size(), 2u);
  EXPECT_EQ(shown[0][1], centred("Check Country - Czech Republic   (OKc)"));
  EXPECT_NE(shown[0][8].find("ok1abc"), std::string::npos) << shown[0][8];  // unconfirmed: small letters
  EXPECT_EQ(shown[0][9], "") << "the contact of 1990 stays Czechoslovakia's";
  EXPECT_EQ(shown[1][1], centred("Check Call - Czechoslovakia   (OK)"));
}

// The first country's name is read at the top of the country area before the call; PgUp there
// leaves the same country on screen. The second call starts from the bottom record, and PgDn past
// it returns, which the empty key queue confirms.
TEST(QuickCheckCountry, PgUpOnTheFirstStaysAndPgDnAfterTheLastEnds) {
  Station s("{PgUp}{dump}{Esc}{PgDn}");
  store::Workspace& ws = s.app.ws;
  ws.select(kAreaCountry);
  ws.goTop();
  const std::string first = std::string(store::trimRight(ws.fieldText("NAME")));
  QCCOUNTRY(s.app);  // Esc
  ASSERT_EQ(screens(s).size(), 1u);
  EXPECT_NE(screens(s)[0][1].find("Check Country - " + first), std::string::npos) << "PgUp on the first";

  ws.select(kAreaCountry);
  ws.goBottom();
  QCCOUNTRY(s.app);  // PgDn past the last returns
  EXPECT_FALSE(s.headless.backend().keysLeft());
}

// Call order is K1AA, W1AW, W9XYZ. Trace: PgUp on K1AA stays (dump 0), PgDn to W1AW with its two
// contacts (dump 1), PgDn to W9XYZ, PgUp back to W1AW (dump 2), PgDn to W9XYZ, and PgDn past the
// last ends the look-up with no keys left.
TEST(QuickCheckCall, ScrollsBetweenCallsignsAndEndsAfterTheLast) {
  Station s("{PgUp}{dump}{PgDn}{dump}{PgDn}{PgUp}{dump}{PgDn}{PgDn}");
  logContacts(s.app, {{"W9XYZ", "K"}, {"W1AW", "K", "", "05", 14.2}, {"K1AA", "K"}, {"W1AW", "K", "", "05", 7.01, "CW"}});
  ASSERT_TRUE(quickCheck(s, "*K1"));  // the first callsign that begins with K1
  auto shown = screens(s);
  ASSERT_EQ(shown.size(), 3u);
  EXPECT_EQ(shown[0][8].substr(0, 8), "  k1aa  ") << "PgUp on the first callsign stays";
  EXPECT_EQ(shown[1][1], centred("Check Call - United States of America   (K)"));
  EXPECT_EQ(shown[1][8].substr(0, 8), "  w1aw  ");
  EXPECT_EQ(shown[1][9].substr(0, 8), "  w1aw  ");
  EXPECT_EQ(shown[1][10], "");
  EXPECT_EQ(shown[2][8].substr(0, 8), "  w1aw  ") << "PgUp from W9XYZ";
  EXPECT_EQ(shown[2][23], kScrollPrompt);
  EXPECT_FALSE(s.headless.backend().keysLeft());
}

// With 15 contacts of one call, rows 8 to 21 take 14, the page waits for any key, and the next
// page shows the remaining one under the same top lines.
TEST(QuickCheckCall, ACallsignWithMoreThanAPageAsksForAKey) {
  Station s("{dump}x{dump}{Esc}");
  logContacts(s.app, manyOf("W1AW", "K", "", 15));
  ASSERT_TRUE(quickCheck(s, "*W1AW"));
  auto pages = screens(s);
  ASSERT_EQ(pages.size(), 2u);
  EXPECT_EQ(pages[0][21].substr(0, 8), "  w1aw  ");
  EXPECT_EQ(pages[0][23], "Press any key to continue...");
  EXPECT_EQ(pages[1][1], pages[0][1]) << "the top lines stay";
  EXPECT_EQ(pages[1][8].substr(0, 8), "  w1aw  ");
  EXPECT_EQ(pages[1][9], "");
  EXPECT_EQ(pages[1][23], kScrollPrompt);
}

// QCCALL is entered directly with the record already on W1AW in call order and true as second
// argument: only W1AW is shown, and Esc, PgDn and x are all taken without leaving; Enter alone
// ends it, so no keys remain.
TEST(QuickCheckCall, OneScreenShowsOneCallsignAndWaitsForEnterAlone) {
  Station s("{dump}{Esc}{PgDn}x{Enter}");
  logContacts(s.app, {{"W1AW", "K"}, {"W2AW", "K"}});
  store::Workspace& ws = s.app.ws;
  ws.setOrder(kOrderCall);
  ASSERT_TRUE(ws.seek(store::Value("W1AW")));
  QCCALL(s.app, true);
  auto page = screens(s).at(0);
  EXPECT_EQ(page[8].substr(0, 8), "  w1aw  ");
  EXPECT_EQ(page[9], "");
  EXPECT_EQ(page[23], " Press <Enter> to continue...");
  EXPECT_FALSE(s.headless.backend().keysLeft());
}

TEST(QuickCheckCall, AContactWithoutACountryNamesNoneAndShowsNoBearing) {
  Station s("{dump}{Esc}");
  logContacts(s.app, {{"XX9XX", "?"}});
  ASSERT_TRUE(quickCheck(s, "*XX9XX"));
  auto page = screens(s).at(0);
  EXPECT_EQ(page[1], centred("Check Call - Country not yet determined   (?)"));
  EXPECT_EQ(page[3], "");
}

// A leading # takes an oblast number, leading zeros and trailing spaces allowed, and a leading -
// takes a callsign. A deleted oblast shows (Deleted) on row 3 where the others show a bearing;
// none has contacts in this log.
TEST(QuickCheckOblast, NumberAndCallsignFindTheOblast) {
  struct Case {
    const char* lookup;
    const char* title;
    bool deleted;
  } cases[] = {
      {"#12", "Check Oblast - Gruzinskaya SSR    UF-F     Oblast # 12", false},
      {"#012        ", "Check Oblast - Gruzinskaya SSR    UF-F     Oblast # 12", false},
      {"-UA3ABC", "Check Oblast - Moskva (gorod)    UA3A     Oblast #170", false},
      {"#171", "Check Oblast - Artic    4K0-     Oblast #171", true},
  };
  for (const Case& c : cases) {
    Station s("{dump}{Esc}");
    ASSERT_TRUE(quickCheck(s, c.lookup));
    auto page = screens(s).at(0);
    EXPECT_EQ(page[1], centred(c.title)) << c.lookup;
    if (c.deleted)
      EXPECT_EQ(page[3], centred("(Deleted)")) << c.lookup;
    else
      EXPECT_NE(page[3].find("Bearing "), std::string::npos) << c.lookup;
    EXPECT_EQ(page[11], centred("No contacts have been made with this oblast.")) << c.lookup;
  }
}

// The oblast page has its heading on row 7 and its rule on row 8, leaving rows 9 to 21 for 13
// contacts, so 14 contacts make a second page with one. Only the first contact is confirmed and
// prints in capitals with its zone and comment.
TEST(QuickCheckOblast, ThirteenContactsToAPageUnderTheOblastHeading) {
  Station s("{dump}x{dump}{Esc}");
  std::vector<Contact> contacts = manyOf("UA3AAA", "UA", "UA3A", 14);
  contacts[0].confirm = true;
  contacts[0].zone = "16";
  contacts[0].comments = "Moscow";
  logContacts(s.app, contacts);
  ASSERT_TRUE(quickCheck(s, "-UA3AAA"));
  auto pages = screens(s);
  ASSERT_EQ(pages.size(), 2u);
  EXPECT_EQ(pages[0][3], centred("Bearing  33°"));
  EXPECT_EQ(pages[0][7], "    Call         Zone  Freq    Mode   Date      Comments");
  EXPECT_EQ(pages[0][8], "    " + bars(72));
  EXPECT_EQ(pages[0][9], "    UA3AAA        16   14.001  SSB    05/03/91  Moscow");
  for (int row = 10; row <= 21; ++row) EXPECT_EQ(pages[0][row].substr(0, 12), "    ua3aaa  ") << row;
  EXPECT_EQ(pages[0][23], centred("Press <Esc> for another oblast, or any other key for more in this oblast."));
  EXPECT_EQ(pages[1][1], pages[0][1]) << "the top lines stay";
  EXPECT_EQ(pages[1][9].substr(0, 12), "    ua3aaa  ");
  EXPECT_EQ(pages[1][10], "");
}

// The first two oblast prefixes are read in the area's order before the look-up; PgUp on the first
// keeps it and PgDn shows the second. A fresh station placed on the last record shows that PgDn
// past it ends with every key used.
TEST(QuickCheckOblast, ScrollsAndPgDnAfterTheLastEnds) {
  Station s("{PgUp}{dump}{PgDn}{dump}{Esc}");
  store::Workspace& ws = s.app.ws;
  ws.select(kAreaOblast);
  ws.goTop();
  const std::string first = ws.fieldText("Oprefix");
  ws.skip();
  const std::string second = ws.fieldText("Oprefix");
  QCOBLAST(s.app, first);
  auto shown = screens(s);
  ASSERT_EQ(shown.size(), 2u);
  EXPECT_NE(shown[0][1].find(first), std::string::npos) << "PgUp on the first oblast stays";
  EXPECT_NE(shown[1][1].find(second), std::string::npos);

  Station last("{PgDn}");
  last.app.ws.select(kAreaOblast);
  last.app.ws.goBottom();
  QCOBLAST(last.app, last.app.ws.fieldText("Oprefix"));
  EXPECT_FALSE(last.headless.backend().keysLeft());
}

// The special index file is deleted before the look-up; the oblast look-up creates it again and
// leaves the QSO area selected with 2 indexes open in the reduced setup or 5 otherwise. Seeking a
// contact logged afterwards in call order proves the callsign index was reopened and is still kept
// up to date.
TEST(QuickCheckOblast, TheSpecialIndexIsBuiltOnDemandAndTheQsoIndexesRestored) {
  struct Case {
    bool reduced;
    int indexesAfter;
  } cases[] = {{true, 2}, {false, 5}};
  for (const Case& c : cases) {
    Station s("{Esc}");
    App& app = s.app;
    logContacts(app, {{"UA3AAA", "UA", "UA3A"}});
    app.MINIFILES = c.reduced;
    reopenQsoIndexes(app);
    app.ws.deleteFile(app.files.XQSOSPCL);
    ASSERT_TRUE(quickCheck(s, "-UA3AAA"));
    EXPECT_TRUE(app.ws.fileExists(app.files.XQSOSPCL));
    EXPECT_EQ(app.ws.selected(), kAreaQso);
    EXPECT_EQ(app.ws.indexCount(), c.indexesAfter) << c.reduced;
    // Contacts added afterwards still reach the callsign index.
    logContacts(app, {{"ZZ1ZZ", "K"}});
    app.ws.setOrder(kOrderCall);
    EXPECT_TRUE(app.ws.seek(store::Value("ZZ1ZZ"))) << c.reduced;
  }
}

// Each unknown look-up leaves one screen with its message on row 24 after a leading space. The
// expected elapsed time is 3/18.2 + 0.5 + 2 + 2, about 4.66 seconds, with 0.1 allowed either way.
TEST(QuickCheck, UnknownLookUpsAreReportedOnRow24ForTwoSecondsAndTwoMore) {
  struct Case {
    const char* lookup;
    const char* message;
  } cases[] = {
      {"*ZZ9", "Callsign not found!"},
      {"-W1AW", "Oblast unknown!"},
      {"#999", "Oblast unknown!"},
      {"#", "Oblast unknown!"},
      {"0ABC", "Country unknown!"},
  };
  for (const Case& c : cases) {
    Station s("{timed}{dump}");
    logContacts(s.app, {{"W1AW", "K"}});
    ASSERT_TRUE(quickCheck(s, c.lookup)) << c.lookup;
    ASSERT_EQ(screens(s).size(), 1u) << c.lookup;
    EXPECT_EQ(screens(s)[0][24], std::string(" ") + c.message) << c.lookup;
    EXPECT_NEAR(s.headless.elapsedSeconds(), 3 / 18.2 + 0.5 + 2 + 2, 0.1) << c.lookup;
  }
}

}  // namespace
}  // namespace talvo
