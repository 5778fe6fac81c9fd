// The DXCC status pass: each country's flags, band cells and mode letters over small logs,
// both routes (merged walk and log tally) on every case, the two routes against each other on
// random logs, the tagging of needed contacts, and the statistics screen.
#include "dxcc/dxcc_status.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "award/indexes.h"
#include "data/layouts.h"
#include "shell/helpers.h"
#include "support/screen_spy.h"
#include "support/station.h"

namespace talvo {
namespace {

using store::Date;
using store::Value;
using testing::Station;
using Qso = testing::LoggedContact;

const std::vector<testing::CountryRow> kCountries = {
    {"DL", "DL", "Germany"}, {"G", "G", "England"}, {"K", "K", "United States"},
    {"Y2", "Y2", "German Democratic Rep.", true}};

Qso contact(const char* precall, double band, const char* mode, int year, bool confirm) {
  return {.call = std::string(precall) + "1ABC", .precall = precall, .band = band, .mode = mode, .confirm = confirm,
          .date = Date::fromYmd(year, 6, 1)};
}

// Country order DL, G, K, Y2: the status of each, as cells (160 ... 6 m) and mode letters.
struct Expected {
  const char* cells;
  const char* modes;
  bool WKD;
  bool CFM;
};

struct StatusCase {
  const char* name;
  std::vector<Qso> log;
  std::vector<Expected> countries;  // DL, G, K, Y2
};

const Expected kNone = {"          ", "   ", false, false};

const std::vector<StatusCase> kCases = {
    {"Cw1974ConfirmedIsXButNoCw", {contact("DL", 14.02, "CW", 1974, true)},
     {{"    X     ", "   ", true, true}, kNone, kNone, kNone}},
    {"Confirmed30mIsNeverX", {contact("DL", 10.12, "CW", 1990, true)},
     {{"   *      ", " C ", true, true}, kNone, kNone, kNone}},
    {"Early15mStarTurnsXWhateverTheOrder",
     {contact("DL", 21.2, "SSB", 1980, true), contact("DL", 21.2, "SSB", 1965, true),
      contact("G", 21.2, "SSB", 1965, true), contact("G", 21.3, "SSB", 1980, false)},
     {{"      X   ", "P  ", true, true}, {"      *   ", "P  ", true, true}, kNone, kNone}},
    {"DeletedCountryConfirmsOnlyStars", {contact("Y2", 14.2, "RTTY", 1985, true), contact("Y2", 7.01, "CW", 1985, false)},
     {kNone, kNone, kNone, {"  / *     ", " cR", true, true}}},
    {"UnconfirmedNeverTouchesAConfirmedCell",
     {contact("K", 14.2, "SSB", 1999, false), contact("K", 14.25, "SSB", 1999, true),
      contact("K", 14.3, "SSB", 1999, false)},
     {kNone, kNone, {"    X     ", "P  ", true, true}, kNone}},
    {"UnknownAndMissingCountriesNeverCount",
     {contact("?", 14.2, "SSB", 1999, true), contact("DX", 14.2, "SSB", 1999, true), contact("D", 3.6, "SSB", 1999, true)},
     {kNone, kNone, kNone, kNone}},
    {"OtherModeCountsForMixedAndBandOnly", {contact("G", 28.5, "SSTV", 1999, true), contact("G", 50.1, "FM", 1999, false)},
     {kNone, {"        X/", "p  ", true, true}, kNone, kNone}},
    // An imported contact of unknown band (0) or one between the bands sorts first in its
    // country or among its bands; it counts for nothing and hides nothing.
    {"ContactOnNoBandHidesNothing",
     {contact("DL", 0, "SSB", 1999, true), contact("DL", 5.3, "CW", 1999, true), contact("DL", 3.6, "SSB", 1999, true),
      contact("DL", 29.8, "RTTY", 1999, true), contact("DL", 28.4, "CW", 1999, false), contact("G", 0, "SSB", 1999, true)},
     {{" X      / ", "Pc ", true, true}, kNone, kNone, kNone}},
    // Today's digital modes count in the RTTY category; the sidebands and digital voice are
    // phone.
    {"TodaysDigitalModesCountAsRtty",
     {contact("DL", 14.074, "FT8", 2024, true), contact("G", 7.074, "FT4", 2024, false),
      contact("K", 14.08, "PSK3", 2024, true), contact("K", 21.074, "JS8", 2024, false),
      contact("Y2", 3.58, "OLIV", 1989, false)},
     {{"    X     ", "  R", true, true}, {"  /       ", "  r", true, false}, {"    X /   ", "  R", true, true},
      {" /        ", "  r", true, false}}},
    {"SidebandsAndDigitalVoiceArePhone",
     {contact("DL", 3.7, "LSB", 2020, true), contact("G", 28.5, "C4FM", 2020, false)},
     {{" X        ", "P  ", true, true}, {"        / ", "p  ", true, false}, kNone, kNone}},
    // 2200, 630 and 60 m and 4 m are logged, and every award passes over them.
    {"BandsOfTodayArePassedOver",
     {contact("DL", 0.136, "CW", 2024, true), contact("DL", 0.475, "FT8", 2024, true),
      contact("DL", 5.357, "FT8", 2024, true), contact("DL", 70.2, "SSB", 2024, true),
      contact("DL", 14.02, "CW", 2024, false), contact("G", 5.36, "USB", 2024, true),
      contact("G", 70.1, "FT8", 2024, true)},
     {{"    /     ", " c ", true, false}, kNone, kNone, kNone}},
};

std::string cellsOf(const CountryStatus& s) { return std::string(s.cells.begin(), s.cells.end()); }

class DxccStatusTest : public ::testing::Test {
 protected:
  DxccStatusTest() : s(), app(s.app) { testing::useCountries(app, kCountries); }

  // Both routes over the log as it stands; they must agree.
  std::vector<CountryStatus> statuses(DxccTally& tally, const std::string& qsoFilter = "") {
    std::vector<CountryStatus> results[2];
    DxccTally tallies[2];
    for (StatusRoute route : {StatusRoute::Best, StatusRoute::Walk}) {
      const int i = route == StatusRoute::Walk;
      app.ws.select(kAreaQso);
      app.ws.setOrder(kOrderPrefix);
      app.ws.setFilter(qsoFilter);
      CHKCTY(app, tallies[i], nullptr, false, route, &results[i]);
      app.ws.select(kAreaQso);
      app.ws.setFilter("");
    }
    EXPECT_EQ(results[0], results[1]);
    EXPECT_EQ(tallies[0], tallies[1]);
    tally = tallies[0];
    return results[0];
  }

  Station s;
  App& app;
};

TEST_F(DxccStatusTest, EachCountryByCase) {
  for (const StatusCase& c : kCases) {
    SCOPED_TRACE(c.name);
    app.ws.select(kAreaQso);
    app.ws.zap();
    testing::logContacts(app, c.log);
    DxccTally tally;
    const std::vector<CountryStatus> got = statuses(tally);
    ASSERT_EQ(got.size(), c.countries.size());
    for (std::size_t i = 0; i < got.size(); ++i) {
      EXPECT_EQ(cellsOf(got[i]), c.countries[i].cells) << i;
      EXPECT_EQ(got[i].modeText(), c.countries[i].modes) << i;
      EXPECT_EQ(got[i].WKD, c.countries[i].WKD) << i;
      EXPECT_EQ(got[i].CFM, c.countries[i].CFM) << i;
    }
  }
}

TEST_F(DxccStatusTest, CountersAndTheirSums) {
  testing::logContacts(app, {contact("DL", 3.6, "SSB", 1999, false), contact("DL", 14.2, "CW", 1999, true),
                             contact("G", 14.2, "RTTY", 1960, true), contact("Y2", 10.12, "AM", 1990, true)});
  app.ws.select(kAreaCountry);
  app.ws.goTop();
  app.ws.replace("Mixed", Value(true));  // DL submitted for Mixed
  DxccTally t;
  statuses(t);
  EXPECT_EQ(t.WKDTOT, 3);
  EXPECT_EQ(t.CFMTOT, 3);
  EXPECT_EQ(t.WKDTOTF, 2);
  EXPECT_EQ(t.CFMTOTF, 1);
  EXPECT_EQ(t.WKDTOTCW, 1);
  EXPECT_EQ(t.WKDTOTRY, 1);
  EXPECT_EQ(t.workedByBand[1], 1);
  EXPECT_EQ(t.confirmedByBand[1], 0);
  EXPECT_EQ(t.workedByBand[4], 2);
  EXPECT_EQ(t.confirmed5ByBand[4], 1);  // G's 1960 card is before the Five Band start
  EXPECT_EQ(t.worked5ByBand[4], 1);
  EXPECT_EQ(t.confirmedByBand[3], 1);
  EXPECT_EQ(t.confirmed5ByBand[3], 0);
  EXPECT_EQ(t.WKDTOTBAND, 4);
  EXPECT_EQ(t.CTY_TOT, 4);
  EXPECT_EQ(t.SUBMITOT[kSubMixed], 1);

  // Only confirmed contacts: every worked counter equals its confirmed one.
  DxccTally c;
  statuses(c, "Confirm");
  EXPECT_EQ(c.WKDTOT, c.CFMTOT);
  EXPECT_EQ(c.WKDTOTF, c.CFMTOTF);
  EXPECT_EQ(c.workedByBand, c.confirmedByBand);
}

TEST_F(DxccStatusTest, TwoCallsAddUpButCountriesAndSubmissionsStartAgain) {
  testing::logContacts(app, {contact("DL", 14.2, "CW", 1999, true)});
  DxccTally t;
  app.ws.select(kAreaQso);
  app.ws.setOrder(kOrderPrefix);
  CHKCTY(app, t, nullptr, false);
  app.ws.select(kAreaQso);
  CHKCTY(app, t, nullptr, false);
  EXPECT_EQ(t.WKDTOT, 2);
  EXPECT_EQ(t.CTY_TOT, 4);
  EXPECT_EQ(t.WKDTOTBAND, 2);
}

// Random logs with every awkward value the table can hold: both routes agree on each country
// and every counter, with and without the confirmed filter and the active-country filter.
TEST_F(DxccStatusTest, TallyRouteEqualsTheMergedWalkOnRandomLogs) {
  testing::useCountries(app, {{"DL", "DL", "Germany"},
                              {"DL", "DL", "Germany again"},
                              {"G", "G", "England"},
                              {"K", "K", "United States"},
                              {"KH6", "KH6", "Hawaii"},
                              {"Y2", "Y2", "German Democratic Rep.", true},
                              {"3Y", "3Y", "Bouvet"}});
  const char* prefixes[] = {"DL", "G", "K", "KH6", "KH", "Y2", "3Y", "?", "ZZ", "dl", "D"};
  const double bands[] = {0, 1.83, 3.6, 5.3, 7.01, 10.12, 14.2, 18.1, 21.2, 24.9, 28.5, 29.8, 50.1, 99.0};
  const char* modes[] = {"SSB", "CW", "RTTY", "AM", "FM", "SSTV", "ssb", "CW2"};
  std::mt19937 random(20260101);
  for (int round = 0; round < 6; ++round) {
    app.ws.select(kAreaQso);
    app.ws.zap();
    std::vector<Qso> log;
    for (int i = 0; i < 150; ++i) {
      Qso q = contact(prefixes[random() % 11], bands[random() % 14], modes[random() % 8],
                      1960 + static_cast<int>(random() % 60), random() % 3 == 0);
      if (random() % 20 == 0) q.date = Date();
      log.push_back(q);
    }
    testing::logContacts(app, log);
    app.ws.select(kAreaCountry);
    app.ws.setFilter(round % 2 ? "( .NOT.Deleted)" : "");
    DxccTally tally;
    statuses(tally, round % 3 == 2 ? "Confirm" : "");
    app.ws.select(kAreaCountry);
    app.ws.setFilter("");
  }
}

// Tagging over the tagging order: a band already confirmed keeps its unconfirmed contacts
// untagged unless a mode of theirs still needs a card; unknown countries are always needed.
TEST_F(DxccStatusTest, TaggingByBandAndByMode) {
  testing::logContacts(app, {contact("DL", 14.2, "SSB", 1999, true),    // 1 card
                             contact("DL", 14.25, "SSB", 1999, false),  // 2 band and Phone confirmed
                             contact("DL", 7.05, "SSB", 1999, false),   // 3 band needed
                             contact("DL", 14.03, "CW", 1999, false),   // 4 CW needed
                             contact("DL", 14.08, "RTTY", 1999, false), // 5 RTTY needed
                             contact("DL", 14.03, "CW", 1970, false),   // 6 CW before 1975: no mode
                             contact("G", 21.2, "SSB", 1999, false),    // 7 country needed
                             contact("G", 0, "SSB", 1999, false),       // 8 of the country, so needed
                             contact("?", 21.2, "SSB", 1999, false),    // 9 unknown country
                             contact("?", 21.2, "SSB", 1999, true)});   // 10 confirmed
  {
    ScratchQsoIndex scratch(app);
    scratch.build("(Precall+RNDFREQ(Band,-1)+IIF(Confirm,\"1\",\"2\"))", false);
    DxccTally t;
    CHKCTY(app, t, nullptr, true);
  }
  app.ws.select(kAreaQso);
  std::vector<bool> tags;
  for (std::uint32_t r = 1; r <= app.ws.lastRec(); ++r) {
    app.ws.goTo(r);
    tags.push_back(app.ws.field("Tagflag").logical());
  }
  EXPECT_EQ(tags, (std::vector<bool>{false, false, true, true, true, false, true, true, true, false}));
}

// An FT8 contact is needed as RTTY is: by the band, or by the RTTY category while the
// country has no digital card; a card of another digital mode confirms the category.
TEST_F(DxccStatusTest, TodaysDigitalModesAreTaggedAsRtty) {
  testing::logContacts(app, {contact("DL", 14.2, "SSB", 2020, true),     // 1 card
                             contact("DL", 14.074, "FT8", 2020, false),  // 2 RTTY needed
                             contact("G", 14.074, "FT8", 2020, true),    // 3 card
                             contact("G", 14.08, "RTTY", 2020, false),   // 4 band and RTTY confirmed
                             contact("G", 5.357, "FT8", 2020, false),    // 5 on 60 m, RTTY confirmed
                             contact("K", 21.074, "FT8", 2020, false)}); // 6 country needed
  for (StatusRoute route : {StatusRoute::Walk, StatusRoute::Best}) {
    app.ws.select(kAreaQso);
    app.ws.replaceAll("Tagflag", Value(false));
    {
      ScratchQsoIndex scratch(app);
      scratch.build("(Precall+RNDFREQ(Band,-1)+IIF(Confirm,\"1\",\"2\"))", false);
      DxccTally t;
      CHKCTY(app, t, nullptr, true, route);
    }
    app.ws.select(kAreaQso);
    std::vector<bool> tags;
    for (std::uint32_t r = 1; r <= app.ws.lastRec(); ++r) {
      app.ws.goTo(r);
      tags.push_back(app.ws.field("Tagflag").logical());
    }
    EXPECT_EQ(tags, (std::vector<bool>{false, true, false, false, false, true})) << (route == StatusRoute::Walk);
  }
}

TEST(DxccStatusScreen, ShowsTheCountersAndCountsPastThreeDigitsInFull) {
  Station s("{Enter}");
  App& app = s.app;
  testing::useCountries(app, kCountries);
  testing::logContacts(app, {contact("DL", 3.6, "SSB", 1999, true), contact("DL", 14.2, "CW", 1999, false)});
  DXCCSTAT(app);
  const platform::Screen& screen = s.headless.screen();
  EXPECT_TRUE(testing::RowContains(screen, 1, "W1HAM DXCC Statistics"));
  EXPECT_EQ(testing::rowText(screen, 4), "           1 countries worked,      1 countries confirmed Mixed.");
  EXPECT_EQ(testing::rowText(screen, 6), "           1 countries worked,      0 countries confirmed CW.");
  EXPECT_EQ(testing::rowText(screen, 11), "           1 countries worked,      1 countries confirmed on  80 Meters.");
  EXPECT_EQ(testing::rowText(screen, 19), "           0 countries worked,      0 countries confirmed on   6 Meters.");
  EXPECT_EQ(testing::rowText(screen, 21), "           2 Band - Countries worked.");
  EXPECT_EQ(testing::rowText(screen, 23), "Press any key to continue...");
  EXPECT_EQ(countText(1234, 3), "1234");
  EXPECT_EQ(countText(7, 3), "  7");
}

}  // namespace
}  // namespace talvo
