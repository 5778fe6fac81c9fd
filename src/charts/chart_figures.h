// The figures the hunt's charts draw, taken from the award passes' own routes so they are
// the statistics screens' numbers: the DXCC, zone and oblast standings year by year (one read
// of the log in file order, each contact's facts counted by the award's own rules, and each
// year's standing rolled up the way the tally routes roll up the last one), the band slots
// and the bands still missing per country (CHKCTY's tally route, country by country), and the
// contacts per year.
//
// A contact with no readable date counts from the first year on (an empty date sorts before
// every day, as the award walks compare dates); one dated after today counts in today's
// year. So the last year's figures are always the statistics screens' totals.
#pragma once

#include <array>
#include <string>
#include <utility>
#include <vector>

namespace talvo {

class App;

// What the progress chart follows; each is one of the statistics screens' lines.
enum class ProgressSeries { DxccMixed, DxccPhone, DxccCw, DxccDigital, Zones, Oblasts };

// The years the charts run over: the first contact's year to today's.
struct YearSpan {
  int first = 0, last = 0;
  int count() const { return last - first + 1; }
};

// Worked and confirmed, cumulative: worked[i] for the year span.first + i.
struct ProgressFigures {
  ProgressSeries series = ProgressSeries::DxccMixed;
  YearSpan years;
  std::vector<long> worked, confirmed;
};

// The DXCC statistics' band lines (indexed as the ten award bands, 160 to 6 m), their sum
// (WKDTOTBAND), and the band slots of the current (not deleted) countries.
struct BandSlotFigures {
  std::array<long, 10> worked{}, confirmed{};
  long bandCountriesWorked = 0;
  long confirmedCurrent = 0;        // current countries confirmed, summed over the ten bands
  long workedNotConfirmedCurrent = 0;
};

// Contacts per year, split by band (the ten award bands and "other") or by mode group
// (Phone, CW, RTTY/digital, other).
struct ActivityFigures {
  bool byMode = false;
  YearSpan years;
  std::vector<std::string> parts;         // the names of the split
  std::vector<std::vector<long>> counts;  // counts[year index][part]
};

// A current country worked on bands where no contact of it is confirmed yet.
struct MissingCountry {
  std::string prefix, name;
  std::vector<int> bands;  // award band indexes (0 = 160 m ... 9 = 6 m)
};

struct ModeTotals;
// The worked and confirmed counters a DXCC or oblast series reads of a pass's totals
// (WKDTOT and CFMTOT, WKDTOTF and CFMTOTF ...).
std::pair<long, long> progressCounters(const ModeTotals& totals, ProgressSeries series);

// Every Esc the passes see abandons (Abandon), as on the statistics screens.
ProgressFigures progressFigures(App& app, ProgressSeries series);
BandSlotFigures bandSlotFigures(App& app);
ActivityFigures activityFigures(App& app, bool byMode);
// The countries with the most bands worked and not confirmed, most first (then in prefix
// order), at most `most` of them.
std::vector<MissingCountry> missingFigures(App& app, std::size_t most);

}  // namespace talvo
