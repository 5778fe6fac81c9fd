// The charts' figures against the award passes themselves: on random logs with every awkward
// value the table holds, each year of a progress chart equals the statistics pass run on the
// contacts up to that year (the merged walk, through a filter on the date), the last year the
// statistics screens' own route, and the band slots and the bands still missing equal the
// DXCC pass country by country.
#include "charts/chart_figures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "award/recovery.h"
#include "data/abandon.h"
#include "data/layouts.h"
#include "dxcc/dxcc_status.h"
#include "oblasts/oblast_fixture.h"
#include "oblasts/oblast_status.h"
#include "support/station.h"
#include "zones/zone_status.h"

namespace talvo {
namespace {

using store::Date;
using testing::LoggedContact;
using testing::Station;

// The contacts up to the end of `year` (an empty date sorts before every day); none for the
// last year, which counts every contact.
std::string upTo(int year, const YearSpan& span) {
  return year == span.last ? "" : "(DTOS(Date)<=\"" + std::to_string(year) + "1231\")";
}

std::string joined(const std::string& a, const std::string& b) {
  if (a.empty()) return b;
  if (b.empty()) return a;
  return "(" + a + " .AND. " + b + ")";
}

DxccTally dxccPass(App& app, const std::string& qsoFilter, const std::string& countryFilter, StatusRoute route,
                   std::vector<CountryStatus>* seen = nullptr) {
  AwardRecovery keep(app, {kAreaQso, kAreaCountry});
  app.ws.select(kAreaCountry);
  app.ws.setFilter(countryFilter);
  app.ws.select(kAreaQso);
  app.ws.setOrder(kOrderPrefix);
  app.ws.setFilter(qsoFilter);
  DxccTally t;
  CHKCTY(app, t, nullptr, false, route, seen);
  return t;
}

WazTally zonePass(App& app, const std::string& qsoFilter) {
  AwardRecovery keep(app, {kAreaQso});
  app.ws.select(kAreaQso);
  app.ws.setFilter(qsoFilter);
  WazTally t;
  try {
    CHKZONES(app, t, nullptr, false, qsoFilter.empty() ? ZoneRoute::Best : ZoneRoute::Walk);
  } catch (const Abandon&) {
    t = WazTally{};  // "No Zones!": nothing counted
  }
  return t;
}

OblastTally oblastPass(App& app, const std::string& qsoFilter) {
  AwardRecovery keep(app, {kAreaQso, kAreaOblast});
  app.ws.select(kAreaQso);
  app.ws.setFilter(qsoFilter);
  OblastTally t;
  CHKOBLAST(app, t, nullptr, false);
  return t;
}

// A random log: countries with a prefix twice and a deleted one, prefixes of no country and
// "?", bands off the award and 6 m, modes of no group and today's digital ones, zones that are
// none, oblast contacts of Soviet and other stations, empty dates and dates after today.
std::vector<LoggedContact> randomLog(std::mt19937& random, int count) {
  const char* prefixes[] = {"DL", "G", "K", "KH6", "Y2", "3Y", "?", "ZZ", "UA", "UA9", "CE9"};
  const double bands[] = {0, 1.83, 3.6, 5.3, 7.01, 10.12, 14.2, 18.1, 21.2, 24.9, 28.5, 29.8, 50.1};
  const char* modes[] = {"SSB", "CW", "RTTY", "AM", "FM", "SSTV", "FT8", "USB", "CW2"};
  const char* zones[] = {"05", "14", "40", "01", "? ", "  ", "41", "00", "5 ", "16"};
  const char* specials[] = {"UA1A", "UA3A", "4K1-", "UC-A", "?", "", "U", "ua1a"};
  std::vector<LoggedContact> log;
  for (int i = 0; i < count; ++i) {
    LoggedContact q;
    q.precall = prefixes[random() % std::size(prefixes)];
    q.call = q.precall + "1ABC";
    q.band = bands[random() % std::size(bands)];
    q.mode = modes[random() % std::size(modes)];
    q.zone = zones[random() % std::size(zones)];
    q.special = q.precall[0] == 'U' || q.precall == "CE9" ? specials[random() % std::size(specials)] : "";
    q.confirm = random() % 3 == 0;
    const int pick = static_cast<int>(random() % 25);
    q.date = pick == 0   ? Date()
             : pick == 1 ? Date::fromYmd(2027, 3, 1)  // after today
                         : Date::fromYmd(1955 + static_cast<int>(random() % 71), 1 + static_cast<int>(random() % 12), 28);
    log.push_back(q);
  }
  return log;
}

class ChartFigures : public ::testing::Test {
 protected:
  ChartFigures() {
    testing::useCountries(app, {{"DL", "DL", "Germany"},
                                {"UA", "UA", "European Russia"},
                                {"DL", "DL", "Germany, a second record"},
                                {"Y2", "Y2", "German Democratic Rep.", true},
                                {"G", "G", "England"},
                                {"KH6", "KH6", "Hawaii"},
                                {"K", "K", "United States"},
                                {"3Y", "3Y", "Bouvet"}});
    testing::useOblasts(app, {{"4K1-", "  1", "Baku"},
                              {"UA1A", "  2", "Leningrad"},
                              {"UA1A", "  3", "Leningrad again"},
                              {"UA3A", "  4", "Moscow"},
                              {"UC-A", "  5", "Minsk", true}});
  }

  void newLog(std::mt19937& random, int count) {
    app.ws.select(kAreaQso);
    app.ws.zap();
    testing::logContacts(app, randomLog(random, count));
  }

  Station s;
  App& app = s.app;
};

TEST_F(ChartFigures, EachYearOfProgressEqualsTheStatisticsPassUpToThatYear) {
  std::mt19937 random(20261214);
  for (int round = 0; round < 3; ++round) {
    newLog(random, 160);
    for (ProgressSeries series : {ProgressSeries::DxccMixed, ProgressSeries::DxccPhone, ProgressSeries::DxccCw,
                                  ProgressSeries::DxccDigital}) {
      const ProgressFigures p = progressFigures(app, series);
      ASSERT_EQ(p.years.last, 2026);
      ASSERT_EQ(p.worked.size(), static_cast<std::size_t>(p.years.count()));
      for (int y = p.years.first; y <= p.years.last; ++y) {
        const auto route = y == p.years.last ? StatusRoute::Best : StatusRoute::Walk;
        const auto [worked, confirmed] = progressCounters(dxccPass(app, upTo(y, p.years), "", route), series);
        const auto i = static_cast<std::size_t>(y - p.years.first);
        EXPECT_EQ(p.worked[i], worked) << "round " << round << " series " << static_cast<int>(series) << " " << y;
        EXPECT_EQ(p.confirmed[i], confirmed) << "round " << round << " series " << static_cast<int>(series) << " " << y;
      }
    }
    const ProgressFigures zones = progressFigures(app, ProgressSeries::Zones);
    const ProgressFigures oblasts = progressFigures(app, ProgressSeries::Oblasts);
    for (int y = zones.years.first; y <= zones.years.last; ++y) {
      const auto i = static_cast<std::size_t>(y - zones.years.first);
      const WazTally z = zonePass(app, upTo(y, zones.years));
      EXPECT_EQ(zones.worked[i], z.WKDTOT[kWazMixed]) << "round " << round << " zones " << y;
      EXPECT_EQ(zones.confirmed[i], z.CFMTOT[kWazMixed]) << "round " << round << " zones " << y;
      const OblastTally o = oblastPass(app, joined(kOblastCountingRule, upTo(y, oblasts.years)));
      EXPECT_EQ(oblasts.worked[i], o.WKDTOT) << "round " << round << " oblasts " << y;
      EXPECT_EQ(oblasts.confirmed[i], o.CFMTOT) << "round " << round << " oblasts " << y;
    }
    EXPECT_GT(oblasts.worked.back(), 0);
    EXPECT_GT(zones.confirmed.back(), 0);
  }
}

TEST_F(ChartFigures, BandSlotsAndMissingBandsEqualTheDxccPass) {
  std::mt19937 random(7);
  for (int round = 0; round < 4; ++round) {
    newLog(random, 200);
    const BandSlotFigures slots = bandSlotFigures(app);
    const DxccTally all = dxccPass(app, "", "", StatusRoute::Walk);
    EXPECT_EQ(slots.worked, all.workedByBand);
    EXPECT_EQ(slots.confirmed, all.confirmedByBand);
    EXPECT_EQ(slots.bandCountriesWorked, all.WKDTOTBAND);
    std::vector<CountryStatus> current;
    const DxccTally active = dxccPass(app, "", "( .NOT.deleted)", StatusRoute::Walk, &current);
    long confirmed = 0, open = 0;
    for (std::size_t b = 0; b < active.confirmedByBand.size(); ++b) {
      confirmed += active.confirmedByBand[b];
      open += active.workedByBand[b] - active.confirmedByBand[b];
    }
    EXPECT_EQ(slots.confirmedCurrent, confirmed) << "round " << round;
    EXPECT_EQ(slots.workedNotConfirmedCurrent, open) << "round " << round;
    EXPECT_GT(open, 0);

    // Every current country with a band worked and not confirmed, most such bands first.
    const std::vector<MissingCountry> missing = missingFigures(app, 100);
    std::vector<std::size_t> expected;
    for (const CountryStatus& c : current) {
      const auto n = static_cast<std::size_t>(std::count(c.cells.begin(), c.cells.end(), '/'));
      if (n > 0) expected.push_back(n);
    }
    std::sort(expected.rbegin(), expected.rend());
    std::vector<std::size_t> got;
    for (const MissingCountry& m : missing) got.push_back(m.bands.size());
    EXPECT_EQ(got, expected) << "round " << round;
    EXPECT_LE(missingFigures(app, 2).size(), 2u);
  }
}

// The statistics screens' own route is the route the charts take: a filter left on QSO by an
// abandoned report does not change the figures, and QSO's order and filter are put back.
TEST_F(ChartFigures, LeaveTheLogAsFound) {
  std::mt19937 random(11);
  newLog(random, 80);
  const BandSlotFigures before = bandSlotFigures(app);
  app.ws.select(kAreaQso);
  app.ws.setOrder(2);
  EXPECT_EQ(bandSlotFigures(app).worked, before.worked);
  app.ws.select(kAreaQso);
  EXPECT_EQ(app.ws.order(), 2);
  EXPECT_EQ(app.ws.filter(), "");
}

// Contacts per year: every contact once, an undated one in the first year, one after today in
// today's year, split by band and by mode group.
TEST_F(ChartFigures, ActivityCountsEveryContactOnceInItsYear) {
  LoggedContact a{.call = "DL1AB", .precall = "DL", .band = 14.2, .mode = "SSB",
                  .date = Date::fromYmd(1990, 5, 1)};
  LoggedContact b = a, c = a, d = a;
  b.band = 7.01, b.mode = "CW", b.date = Date::fromYmd(1992, 5, 1);
  c.band = 0, c.mode = "FT8", c.date = Date();
  d.band = 50.1, d.mode = "SSTV", d.date = Date::fromYmd(2030, 1, 1);
  testing::logContacts(app, {a, b, c, d});
  const ActivityFigures bands = activityFigures(app, false);
  EXPECT_EQ(bands.years.first, 1990);
  EXPECT_EQ(bands.years.last, 2026);
  ASSERT_EQ(bands.counts.size(), 37u);
  ASSERT_EQ(bands.parts.size(), 11u);
  EXPECT_EQ(bands.counts[0], (std::vector<long>{0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 1}));  // 20 m, and "other"
  EXPECT_EQ(bands.counts[2][2], 1);   // 40 m in 1992
  EXPECT_EQ(bands.counts[36][9], 1);  // 6 m, dated after today
  const ActivityFigures modes = activityFigures(app, true);
  EXPECT_EQ(modes.parts, (std::vector<std::string>{"Phone", "CW", "RTTY/digital", "other"}));
  EXPECT_EQ(modes.counts[0], (std::vector<long>{1, 0, 1, 0}));
  EXPECT_EQ(modes.counts[2], (std::vector<long>{0, 1, 0, 0}));
  EXPECT_EQ(modes.counts[36], (std::vector<long>{0, 0, 0, 1}));
}

TEST_F(ChartFigures, AnEmptyLogHasTodaysYearAndNothingInIt) {
  const ProgressFigures p = progressFigures(app, ProgressSeries::DxccMixed);
  EXPECT_EQ(p.years.first, 2026);
  EXPECT_EQ(p.worked, std::vector<long>{0});
  EXPECT_EQ(progressFigures(app, ProgressSeries::Zones).confirmed, std::vector<long>{0});
  EXPECT_TRUE(missingFigures(app, 16).empty());
  EXPECT_EQ(bandSlotFigures(app).bandCountriesWorked, 0);
}

}  // namespace
}  // namespace talvo
