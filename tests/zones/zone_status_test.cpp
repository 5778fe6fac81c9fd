// The zone standing of small logs (categories, start dates, marks), the two routes of the
// pass against each other on random logs, and the statistics screen.
#include <gtest/gtest.h>

#include <map>
#include <random>
#include <string>
#include <vector>

#include "data/abandon.h"
#include "data/layouts.h"
#include "data/station_files.h"
#include "platform/headless.h"
#include "support/screen_spy.h"
#include "support/station.h"
#include "zones/zone_status.h"

namespace talvo {
namespace {

using store::Date;
using testing::Station;
using Qso = testing::LoggedContact;

// Takes the zone as raw two-character text rather than a number, so cases can log "? ", "  " or
// "41" exactly as stored; every contact has the same call and the default date of 1 June 1995.
Qso qso(const char* zone, double band, const char* mode, bool confirm, Date date = Date::fromYmd(1995, 6, 1)) {
  return Qso{.call = "W1AW", .precall = "K", .zone = zone, .band = band, .mode = mode, .confirm = confirm, .date = date};
}

// "suffix" -> worked/confirmed for the categories a case cares about; every other counter 0.
using Expected = std::map<std::string, std::pair<long, long>>;

// One small log and its expected standing; `counters` names only the categories that should be
// nonzero, and the two strings default to an empty 20 m cell and empty mode text for zone 05.
struct StatusCase {
  const char* what;
  std::vector<Qso> log;
  Expected counters;
  std::string cell20 = "    ";  // zone 05's 20 m cell
  std::string TXT = "     ";    // zone 05's mode text
};

// Each case is run on both routes. For example, the unconfirmed 20 m CW contact of 1 Jan 1991
// expects worked 1, confirmed 0 in the categories "", "cw", "5b" and "20cw", the 20 m cell " c *"
// and the mode text "  c  ".
const std::vector<StatusCase> kCases = {
    {"a confirmed AM contact confirms Phone, not SSB",
     {qso("05", 14.2, "AM", true)},
     {{"", {1, 1}}, {"f", {1, 1}}, {"5b", {1, 1}}},
     "    ",
     "P    "},
    {"6 m is never counted",
     {qso("05", 50.1, "SSB", true)},
     {}},
    {"a 20 m CW contact of 31 Dec 1990 misses CW; one of 1 Jan 1991 counts",
     {qso("05", 14.02, "CW", true, Date::fromYmd(1990, 12, 31))},
     {{"", {1, 1}}, {"5b", {1, 1}}, {"20cw", {1, 1}}},
     " C  "},
    {"a 20 m CW contact of 1 Jan 1991",
     {qso("05", 14.02, "CW", false, Date::fromYmd(1991, 1, 1))},
     {{"", {1, 0}}, {"cw", {1, 0}}, {"5b", {1, 0}}, {"20cw", {1, 0}}},
     " c *",
     "  c  "},
    {"a confirmed 160 m contact of 1974 works 160 m but does not confirm it",
     {qso("05", 1.83, "SSB", true, Date::fromYmd(1974, 5, 5))},
     {{"", {1, 1}}, {"f", {1, 1}}, {"sb", {1, 1}}, {"160", {1, 0}}},
     "    ",
     "PS   "},
    {"an 80 m SSB contact of 1972 leaves the band cell blank",
     {qso("05", 3.8, "SSB", true, Date::fromYmd(1972, 5, 5))},
     {{"", {1, 1}}, {"f", {1, 1}}, {"sb", {1, 1}}},
     "    ",
     "PS   "},
    {"SSTV counts for Mixed and the all-mode bands only",
     {qso("05", 18.1, "SSTV", true), qso("05", 14.2, "SSTV", false)},
     {{"", {1, 1}}, {"17", {1, 1}}, {"5b", {1, 0}}}},
    {"a contact on no band is passed over and hides nothing",
     {qso("05", 0, "SSB", true), qso("05", 5.3, "CW", true), qso("05", 14.2, "RTTY", true),
      qso("05", 14.3, "SSB", false)},
     {{"", {1, 1}}, {"f", {1, 0}}, {"sb", {1, 0}}, {"ry", {1, 1}}, {"5b", {1, 1}}, {"20sb", {1, 0}},
      {"20ry", {1, 1}}},
     "s R ",
     "ps R "},
    {"30 m: the single band and CW, no SSB counter; the mark carries *",
     {qso("05", 10.12, "SSB", true), qso("05", 10.11, "CW", true)},
     {{"", {1, 1}}, {"f", {1, 1}}, {"sb", {1, 1}}, {"cw", {1, 1}}, {"30", {1, 1}}, {"30cw", {1, 1}}},
     "    ",
     "PSC  "},
    {"FT8 and FT4 count for RTTY and their bands' RTTY",
     {qso("05", 14.074, "FT8", true), qso("05", 7.074, "FT4", false)},
     {{"", {1, 1}}, {"ry", {1, 1}}, {"5b", {2, 1}}, {"20ry", {1, 1}}, {"40ry", {1, 0}}},
     "  R ",
     "   R "},
    {"USB counts as SSB, digital voice as phone",
     {qso("05", 14.25, "USB", true), qso("05", 21.3, "C4FM", false)},
     {{"", {1, 1}}, {"f", {1, 1}}, {"sb", {1, 1}}, {"5b", {2, 1}}, {"20sb", {1, 1}}},
     "S   ",
     "PS   "},
    {"the bands of today are passed over",
     {qso("05", 0.136, "CW", true), qso("05", 0.475, "FT8", true), qso("05", 5.357, "SSB", true),
      qso("05", 70.2, "SSB", true)},
     {}},
    {"unknown and blank zones never count",
     {qso("? ", 14.2, "SSB", true), qso("  ", 14.2, "SSB", true), qso("41", 14.2, "SSB", true)},
     {}},
};

// Each test gets one Station; `app` refers into it, so `s` must be declared first for the
// reference to bind to a constructed object.
class ZoneStatusTest : public ::testing::Test {
 protected:
  Station s;
  App& app = s.app;

  // Runs CHKZONES into a fresh WazTally with the given route and returns it; when `seen` is given,
  // the pass also fills it with the per-zone statuses.
  WazTally pass(ZoneRoute route, std::vector<ZoneStatus>* seen = nullptr) {
    WazTally t;
    CHKZONES(app, t, nullptr, false, route, seen);
    return t;
  }
};

TEST_F(ZoneStatusTest, SmallLogsInEveryCategory) {
  for (const StatusCase& c : kCases) {
    SCOPED_TRACE(c.what);
    app.ws.select(kAreaQso);
    // The log is cleared before each case, so contacts from an earlier case never add to this
    // one's counters.
    app.ws.zap();
    testing::logContacts(app, c.log);
    for (ZoneRoute route : {ZoneRoute::Walk, ZoneRoute::Best}) {
      std::vector<ZoneStatus> seen;
      const WazTally t = pass(route, &seen);
      WazTally expected;
      for (const auto& [suffix, pair] : c.counters) {
        // A suffix that wazCategory does not know gives a negative category, which stops the case
        // here instead of indexing the arrays out of range.
        const int category = wazCategory(suffix);
        ASSERT_GE(category, 0) << suffix;
        expected.WKDTOT[static_cast<std::size_t>(category)] = pair.first;
        expected.CFMTOT[static_cast<std::size_t>(category)] = pair.second;
      }
      // Every category is compared, not just the named ones, so a contact counted in an unexpected
      // category fails too.
      for (int k = 0; k < AwardConstants::AWARDS_Z; ++k) {
        EXPECT_EQ(t.WKDTOT[static_cast<std::size_t>(k)], expected.WKDTOT[static_cast<std::size_t>(k)])
            << "worked " << WAZ_TEXT[static_cast<std::size_t>(k)];
        EXPECT_EQ(t.CFMTOT[static_cast<std::size_t>(k)], expected.CFMTOT[static_cast<std::size_t>(k)])
            << "confirmed " << WAZ_TEXT[static_cast<std::size_t>(k)];
      }
      // The status list always has forty entries, one per zone, even when nothing in the log
      // counts. Index 4 is zone 05, and cell 4 is the fifth band column (160, 80, 40, 30, 20), so
      // 20 m.
      ASSERT_EQ(seen.size(), 40u);
      EXPECT_EQ(seen[4].cells[4], c.cell20);
      EXPECT_EQ(seen[4].TXT, c.TXT);
    }
  }
}

// Every zone confirmed on the five bands since 1979: 200 zone-bands.
TEST_F(ZoneStatusTest, FiveBandReachesTwoHundred) {
  std::vector<Qso> log;
  for (int zone = 1; zone <= 40; ++zone)
    for (double band : {3.6, 7.01, 14.02, 21.02, 28.02}) {
      // Builds the two-digit zone text with a terminating NUL, so zone 7 becomes "07" and zone 40
      // becomes "40".
      char z[3] = {static_cast<char>('0' + zone / 10), static_cast<char>('0' + zone % 10), 0};
      log.push_back(qso(z, band, "CW", true, Date::fromYmd(1979, 1, 1)));
    }
  testing::logContacts(app, log);
  for (ZoneRoute route : {ZoneRoute::Walk, ZoneRoute::Best}) {
    const WazTally t = pass(route);
    // 40 zones times 5 bands gives 200 zone-bands, all both worked and confirmed.
    EXPECT_EQ(t.WKDTOT[kWaz5b], 200);
    EXPECT_EQ(t.CFMTOT[kWaz5b], 200);
    EXPECT_EQ(t.CFMTOT[kWazMixed], 40);
    EXPECT_EQ(t.CFMTOT[kWazCw], 0);  // all before 1991
  }
}

TEST_F(ZoneStatusTest, NoZonesAbandonsWithItsMessageOnlyWithoutAnyZone) {
  struct Case {
    std::vector<Qso> log;
    bool noZones;
  } cases[] = {{{}, true}, {{qso("  ", 14.2, "SSB", true)}, true}, {{qso("? ", 14.2, "SSB", true)}, false}};
  for (const Case& c : cases) {
    app.ws.select(kAreaQso);
    app.ws.zap();
    testing::logContacts(app, c.log);
    for (ZoneRoute route : {ZoneRoute::Walk, ZoneRoute::Best}) {
      app.forms.clear();
      if (c.noZones) {
        EXPECT_THROW(pass(route), Abandon);
        EXPECT_TRUE(testing::RowContains(app.host.screen, 11, "No Zones!"));
      } else {
        // Compares against a default WazTally, which holds zero in every worked and confirmed
        // counter.
        EXPECT_EQ(pass(route), WazTally{});
      }
    }
  }
}

// The tally route against the walk as written, on random logs with every kind of contact
// the walk meets: bands inside and outside the award bands, odd zones and modes, dates
// around every start date, confirmed or not, all seen unfiltered and filtered to "Confirm".
TEST_F(ZoneStatusTest, TallyEqualsTheWalkOnRandomLogs) {
  // A fixed seed makes every run build the same twelve logs, so a mismatch can be reproduced by
  // its round number.
  std::mt19937 random(20260101);
  const std::vector<double> bands = {1.83, 3.5, 3.79, 7.0, 7.29, 10.12, 14.0, 14.35, 18.1, 21.2, 24.9, 28.0,
                                     29.6, 50.1, 0,    5.3, 29.8,  70.2, 2.5,  24.99, 0.136, 0.475};
  const std::vector<const char*> modes = {"SSB", "CW", "RTTY", "AM", "FM", "SSTV", "PSK", "FT8", "USB", "C4FM", "XYZ"};
  const std::vector<const char*> zones = {"01", "05", "13", "21", "39", "40", "? ", "  ", "00", "41", "5 ", "99"};
  // The default Date and the last and first day around each of 1973, 1975, 1979 and 1991, so a
  // date on either side of each year boundary is drawn.
  const std::vector<Date> dates = {Date(),
                                   Date::fromYmd(1972, 12, 31), Date::fromYmd(1973, 1, 1), Date::fromYmd(1974, 12, 31),
                                   Date::fromYmd(1975, 1, 1),   Date::fromYmd(1978, 12, 31), Date::fromYmd(1979, 1, 1),
                                   Date::fromYmd(1990, 12, 31), Date::fromYmd(1991, 1, 1),  Date::fromYmd(2024, 5, 5)};
  // Draws one element with `random() % size`; the vector must not be empty.
  auto pick = [&](const auto& v) { return v[random() % v.size()]; };
  for (int round = 0; round < 12; ++round) {
    app.ws.select(kAreaQso);
    app.ws.zap();
    std::vector<Qso> log;
    // Logs range from 20 to 319 contacts.
    const int size = 20 + static_cast<int>(random() % 300);
    for (int i = 0; i < size; ++i) {
      // Few zones in the small logs, so zones gather many contacts; all zones in the large.
      const std::string zone = round < 6 ? pick(zones) : (random() % 8 == 0 ? pick(zones) : [&] {
        const int z = 1 + static_cast<int>(random() % 40);
        return std::string(1, static_cast<char>('0' + z / 10)) + static_cast<char>('0' + z % 10);
      }());
      log.push_back(Qso{.call = "K" + std::to_string(i), .precall = "K", .zone = zone, .band = pick(bands),
                        .mode = pick(modes), .confirm = random() % 3 == 0, .date = pick(dates)});
    }
    testing::logContacts(app, log);
    // The same log is passed twice: once unfiltered and once filtered to "Confirm".
    for (const char* filter : {"", "Confirm"}) {
      app.ws.select(kAreaQso);
      app.ws.setFilter(filter);
      std::vector<ZoneStatus> walked, tallied;
      WazTally walk, tally;
      // Both routes must abandon together. When one does, its tally and statuses stay default, so
      // the comparisons below still run against the other route's result.
      bool walkAbandoned = false, tallyAbandoned = false;
      try {
        walk = pass(ZoneRoute::Walk, &walked);
      } catch (const Abandon&) {
        walkAbandoned = true;
      }
      try {
        tally = pass(ZoneRoute::Best, &tallied);
      } catch (const Abandon&) {
        tallyAbandoned = true;
      }
      EXPECT_EQ(walkAbandoned, tallyAbandoned) << "round " << round << " filter " << filter;
      // Equal tallies alone could hide differing cells or mode texts, so the per-zone statuses are
      // compared as well.
      EXPECT_EQ(walk, tally) << "round " << round << " filter " << filter;
      EXPECT_EQ(walked, tallied) << "round " << round << " filter " << filter;
      // The filter is put back to empty, so each round starts unfiltered.
      app.ws.select(kAreaQso);
      app.ws.setFilter("");
    }
  }
}

// zonesSubmitted always gives 40 characters: "XX" is padded with 38 spaces, and a 45-character
// value is cut to its first 40.
TEST(ZonesSubmitted, ShortSettingIsReadPaddedToForty) {
  Station s;
  s.app.settings.set("ZONES80", store::Value(std::string("XX")));
  EXPECT_EQ(zonesSubmitted(s.app, "80"), "XX" + std::string(38, ' '));
  s.app.settings.set("ZONES80", store::Value(std::string(45, 'X')));
  EXPECT_EQ(zonesSubmitted(s.app, "80"), std::string(40, 'X'));
}

// The statistics screens as the operator sees them; QSO is left as it was found (prefix order).
TEST(WazStat, BothScreensAndTheOrderComesBack) {
  // The keys dump the first screen, press x to reach the second, dump it, and press x to leave.
  Station s("{dump}x{dump}x");
  App& app = s.app;
  // Worked example: CW counts zone 05 (21 m, unconfirmed) and zone 14 (30 m, confirmed), giving
  // "2/ 1". Five Band counts 20 m SSB, 15 m CW and 80 m RTTY, giving 3 worked and 1 confirmed; the
  // 30 m contact is not one of its bands.
  testing::logContacts(app, {qso("05", 14.2, "SSB", true), qso("05", 21.2, "CW", false), qso("14", 10.12, "CW", true),
                             qso("14", 3.8, "RTTY", false, Date::fromYmd(1980, 1, 1))});
  app.ws.select(kAreaQso);
  app.ws.setOrder(kOrderPrefix);
  WAZSTAT(app);
  const std::vector<std::string> dumps = s.headless.backend().dumps();
  ASSERT_EQ(dumps.size(), 2u);
  EXPECT_EQ(testing::dumpRow(dumps[0], 6), "                               WAZ Mixed      2/ 2");
  EXPECT_EQ(testing::dumpRow(dumps[0], 8), "                               WAZ Phone      1/ 1");
  EXPECT_EQ(testing::dumpRow(dumps[0], 12), "                               WAZ CW         2/ 1");
  EXPECT_EQ(testing::dumpRow(dumps[0], 14), "                               WAZ RTTY       1/ 0");
  EXPECT_EQ(testing::dumpRow(dumps[0], 16), "                               5 Band WAZ     3/  1");
  // On the second screen each band row has only the columns its band uses. 160 m shows Mixed
  // alone; 80 m has SSB, CW and RTTY; 30 m has no SSB column; 17 m fills all four.
  EXPECT_EQ(testing::dumpRow(dumps[1], 4), "                              Mixed      SSB       CW        RTTY");
  EXPECT_EQ(testing::dumpRow(dumps[1], 5), "              160 Meters       0/ 0");
  const std::string sp6(6, ' ');
  EXPECT_EQ(testing::dumpRow(dumps[1], 7), std::string(15, ' ') + "80 Meters" + std::string(17, ' ') + "0/ 0" + sp6 +
                                               "0/ 0" + sp6 + "1/ 0");
  EXPECT_EQ(testing::dumpRow(dumps[1], 11), std::string(15, ' ') + "30 Meters" + std::string(7, ' ') + "1/ 1" +
                                                std::string(16, ' ') + "1/ 1" + sp6 + "0/ 0");
  EXPECT_EQ(testing::dumpRow(dumps[1], 13), std::string(15, ' ') + "20 Meters" + std::string(17, ' ') + "1/ 1" + sp6 +
                                                "0/ 0" + sp6 + "0/ 0");
  EXPECT_EQ(testing::dumpRow(dumps[1], 15), std::string(15, ' ') + "17 Meters" + std::string(7, ' ') + "0/ 0" + sp6 +
                                                "0/ 0" + sp6 + "0/ 0" + sp6 + "0/ 0");
  app.ws.select(kAreaQso);
  EXPECT_EQ(app.ws.order(), kOrderPrefix);
  // The filter is also expected to be empty after WAZSTAT.
  EXPECT_EQ(app.ws.filter(), "");
}

}  // namespace
}  // namespace talvo
