#include "charts/chart_figures.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <functional>
#include <string_view>
#include <unordered_map>

#include "award/band_step.h"
#include "award/group_tally.h"
#include "award/mode_standing.h"
#include "award/qso_fields.h"
#include "award/recovery.h"
#include "data/app.h"
#include "data/layouts.h"
#include "dxcc/dxcc_status.h"
#include "oblasts/oblast_status.h"
#include "shell/helpers.h"
#include "zones/zone_status.h"

namespace talvo {
namespace {

// The year a contact counts from by its stored date; 0 for one with no readable date, which
// counts from the first year on.
int yearOf(std::string_view date) {
  if (date.size() != 8 || !store::allDigits(date)) return 0;
  return (date[0] - '0') * 1000 + (date[1] - '0') * 100 + (date[2] - '0') * 10 + (date[3] - '0');
}

// The span of the years the log's contacts fall in, widened contact by contact; today's year
// ends it, and a contact dated later counts in today's year.
class YearRange {
 public:
  explicit YearRange(const App& app) : last_(app.today().year()) {}
  // The year a contact of this date counts in: 0 (the first year) or one up to today's.
  int take(std::string_view date) {
    const int year = yearOf(date);
    if (year == 0) return 0;
    if (year < first_) first_ = year;
    return std::min(year, last_);
  }
  YearSpan span() const { return {std::min(first_, last_), last_}; }

 private:
  int first_ = INT_MAX;
  int last_;
};

// One group's contacts summed year by year, from the first year the group was seen in.
class GroupYears {
 public:
  GroupSummary& at(int year) {
    if (year == 0) return undated_;
    if (byYear_.empty()) {
      first_ = year;
    } else if (year < first_) {
      byYear_.insert(byYear_.begin(), static_cast<std::size_t>(first_ - year), GroupSummary{});
      first_ = year;
    }
    const auto i = static_cast<std::size_t>(year - first_);
    if (i >= byYear_.size()) byYear_.resize(i + 1);
    return byYear_[i];
  }

  // The group's standing at the end of each year of `years`; undated contacts count from the
  // first year.
  std::vector<ModeStanding> standings(const YearSpan& years) const {
    GroupSummary sum = undated_;
    std::vector<ModeStanding> out(static_cast<std::size_t>(years.count()));
    for (int y = years.first; y <= years.last; ++y) {
      const int i = y - first_;
      if (i >= 0 && i < static_cast<int>(byYear_.size())) {
        const GroupSummary& p = byYear_[static_cast<std::size_t>(i)];
        sum.worked |= p.worked;
        sum.confirmed |= p.confirmed;
        sum.modesWorked |= p.modesWorked;
        sum.modesConfirmed |= p.modesConfirmed;
      }
      out[static_cast<std::size_t>(y - years.first)].takeFlags(sum);
    }
    return out;
  }

  bool claimed = false;

 private:
  int first_ = 0;
  std::vector<GroupSummary> byYear_;
  GroupSummary undated_;
};

// Each group's contacts (a country prefix, an oblast) summed year by year, the groups by the
// text of their key field as the awards' group tally keeps them (up to eight bytes). A log's
// years of one group lie close together, so each group's years are one short array.
class YearlyGroups {
 public:
  GroupSummary& group(std::string_view key, int year) {
    const std::uint64_t k = keyOf(key);
    if (k != lastKey_ || !last_) {
      last_ = &groups_[k];
      lastKey_ = k;
    }
    return last_->at(year);
  }

  // The standing of the group at the end of each year, for the first claim of its key only
  // (the award walks consume a group's contacts at its first record); nothing worked for a
  // later claim or a key no contact has.
  std::vector<ModeStanding> standings(std::string_view key, const YearSpan& years) {
    const auto it = groups_.find(keyOf(key));
    if (it == groups_.end() || it->second.claimed)
      return std::vector<ModeStanding>(static_cast<std::size_t>(years.count()));
    it->second.claimed = true;
    return it->second.standings(years);
  }

 private:
  static std::uint64_t keyOf(std::string_view key) {
    std::uint64_t k = 0;
    std::memcpy(&k, key.data(), std::min<std::size_t>(key.size(), 8));
    return k;
  }

  std::unordered_map<std::uint64_t, GroupYears> groups_;
  std::uint64_t lastKey_ = ~std::uint64_t{0};
  GroupYears* last_ = nullptr;
};

// Every record of QSO in file order, as the tally routes read it.
template <class Contact>
void eachContact(App& app, Contact&& contact) {
  app.ws.select(kAreaQso);
  const store::DbfTable& table = app.ws.table();
  const QsoFields fields(table);
  const std::uint32_t n = table.recordCount();
  for (std::uint32_t r = 1; r <= n; ++r) contact(fields, table.record(r));
}

// The mode totals at the end of each year over the records of `area` (COUNTRY, OBLAST) in
// the order the award walks take, each record's group named by `keyField`.
std::vector<ModeTotals> totalsByYear(App& app, int area, const char* keyField, YearlyGroups& groups,
                                     const YearSpan& years) {
  std::vector<ModeTotals> totals(static_cast<std::size_t>(years.count()));
  store::Workspace& ws = app.ws;
  ws.select(area);
  for (ws.goTop(); !ws.eof(); ws.skip()) {
    CHECK_ESC(app);
    const std::vector<ModeStanding> s = groups.standings(ws.fieldText(keyField), years);
    for (std::size_t y = 0; y < s.size(); ++y) totals[y].add(s[y]);
  }
  ws.select(kAreaQso);
  return totals;
}

// The DXCC mode group of a contact: CW only from STDATECW on (dates compared as their stored
// text, as the DXCC pass compares them).
AwardMode dxccMode(std::string_view mode, std::string_view date, std::string_view cwStart) {
  const AwardMode group = awardMode(mode);
  return group == kCwMode && date < cwStart ? kNoMode : group;
}

std::vector<ModeTotals> dxccByYear(App& app, YearSpan& years) {
  YearRange range(app);
  YearlyGroups groups;
  const std::string cwStart = app.awards.STDATECW.dtos();
  BandTextCache<int> bands;
  eachContact(app, [&](const QsoFields& f, const char* rec) {
    const std::string_view date = f.text(rec, f.date);
    const int year = range.take(date);
    const int band = bands.get(f.table, rec, f.band, awardBandOf);
    if (band < 0) return;
    groups.group(f.text(rec, f.precall), year)
        .add(band, dxccMode(f.text(rec, f.mode), date, cwStart), f.confirmed(rec), false);
  });
  years = range.span();
  return totalsByYear(app, kAreaCountry, "Prefix", groups, years);
}

std::vector<ModeTotals> oblastsByYear(App& app, YearSpan& years) {
  YearRange range(app);
  YearlyGroups groups;
  const std::function<bool(const char*)> counts = contactRuleTest(app, kOblastCountingRule);
  BandTextCache<int> bands;
  eachContact(app, [&](const QsoFields& f, const char* rec) {
    const int year = range.take(f.text(rec, f.date));
    if (!counts(rec)) return;
    const int band = bands.get(f.table, rec, f.band, awardBandOf);
    if (band < 0 || band >= kOblastBands) return;
    groups.group(f.text(rec, f.special), year).add(band, awardMode(f.text(rec, f.mode)), f.confirmed(rec), false);
  });
  years = range.span();
  return totalsByYear(app, kAreaOblast, "Oprefix", groups, years);
}

// The zone a Qzone text counts for: "01" to "40" exactly, else 0.
int zoneOf(std::string_view qzone) {
  const std::string_view z = store::trimRight(qzone);
  if (z.size() != 2 || !store::allDigits(z)) return 0;
  const int n = (z[0] - '0') * 10 + (z[1] - '0');
  return n <= kZones ? n : 0;
}

// Zones worked and confirmed (WAZ Mixed) at the end of each year: the first year each zone
// was worked and confirmed on the nine bands.
ProgressFigures zonesByYear(App& app) {
  YearRange range(app);
  std::array<int, kZones + 1> firstWorked, firstConfirmed;
  firstWorked.fill(INT_MAX);
  firstConfirmed.fill(INT_MAX);
  app.ws.select(kAreaQso);
  const int zoneField = app.ws.fieldIndex("Qzone");
  BandTextCache<int> bands;
  eachContact(app, [&](const QsoFields& f, const char* rec) {
    const int year = range.take(f.text(rec, f.date));
    const int zone = zoneOf(f.text(rec, zoneField));
    if (zone == 0) return;
    const int band = bands.get(f.table, rec, f.band, awardBandOf);
    if (band < 0 || band >= kZoneBands) return;
    int& worked = firstWorked[static_cast<std::size_t>(zone)];
    int& confirmed = firstConfirmed[static_cast<std::size_t>(zone)];
    worked = std::min(worked, year);
    if (f.confirmed(rec)) confirmed = std::min(confirmed, year);
  });
  ProgressFigures p;
  p.series = ProgressSeries::Zones;
  p.years = range.span();
  for (int y = p.years.first; y <= p.years.last; ++y) {
    const auto upTo = [y](int first) { return first <= y; };
    p.worked.push_back(std::count_if(firstWorked.begin() + 1, firstWorked.end(), upTo));
    p.confirmed.push_back(std::count_if(firstConfirmed.begin() + 1, firstConfirmed.end(), upTo));
  }
  return p;
}

// Each country's DXCC status from the statistics screen's own pass, with its record.
struct CountryLine {
  std::string prefix, name;
  bool deleted;
  CountryStatus status;
};

std::vector<CountryLine> countryStatuses(App& app, DxccTally& tally) {
  std::vector<CountryStatus> seen;
  {
    AwardRecovery keep(app, {kAreaQso, kAreaCountry});
    app.ws.select(kAreaQso);
    app.ws.setOrder(kOrderPrefix);
    CHKCTY(app, tally, nullptr, false, StatusRoute::Best, &seen);
  }
  std::vector<CountryLine> lines;
  store::Workspace& ws = app.ws;
  ws.select(kAreaCountry);
  std::size_t i = 0;
  for (ws.goTop(); !ws.eof() && i < seen.size(); ws.skip(), ++i)
    lines.push_back({ws.fieldText("Prefix"), ws.fieldText("NAME"), ws.field("Deleted").logical(), seen[i]});
  ws.select(kAreaQso);
  return lines;
}

}  // namespace

std::pair<long, long> progressCounters(const ModeTotals& t, ProgressSeries series) {
  switch (series) {
    case ProgressSeries::DxccPhone: return {t.WKDTOTF, t.CFMTOTF};
    case ProgressSeries::DxccCw: return {t.WKDTOTCW, t.CFMTOTCW};
    case ProgressSeries::DxccDigital: return {t.WKDTOTRY, t.CFMTOTRY};
    default: return {t.WKDTOT, t.CFMTOT};
  }
}

ProgressFigures progressFigures(App& app, ProgressSeries series) {
  if (series == ProgressSeries::Zones) return zonesByYear(app);
  ProgressFigures p;
  p.series = series;
  const std::vector<ModeTotals> totals =
      series == ProgressSeries::Oblasts ? oblastsByYear(app, p.years) : dxccByYear(app, p.years);
  for (const ModeTotals& t : totals) {
    const auto [worked, confirmed] = progressCounters(t, series);
    p.worked.push_back(worked);
    p.confirmed.push_back(confirmed);
  }
  return p;
}

BandSlotFigures bandSlotFigures(App& app) {
  DxccTally tally;
  const std::vector<CountryLine> lines = countryStatuses(app, tally);
  BandSlotFigures f;
  f.worked = tally.workedByBand;
  f.confirmed = tally.confirmedByBand;
  f.bandCountriesWorked = tally.WKDTOTBAND;
  for (const CountryLine& c : lines) {
    if (c.deleted) continue;
    for (char cell : c.status.cells) {
      if (cell == '/') ++f.workedNotConfirmedCurrent;
      else if (cell != ' ') ++f.confirmedCurrent;
    }
  }
  return f;
}

std::vector<MissingCountry> missingFigures(App& app, std::size_t most) {
  DxccTally tally;
  std::vector<MissingCountry> out;
  for (const CountryLine& c : countryStatuses(app, tally)) {
    if (c.deleted) continue;
    MissingCountry m{std::string(store::trimRight(c.prefix)), std::string(store::trimRight(c.name)), {}};
    for (std::size_t b = 0; b < c.status.cells.size(); ++b)
      if (c.status.cells[b] == '/') m.bands.push_back(static_cast<int>(b));
    if (!m.bands.empty()) out.push_back(std::move(m));
  }
  // Most bands first; the walk's prefix order among equals.
  std::stable_sort(out.begin(), out.end(),
                   [](const MissingCountry& a, const MissingCountry& b) { return a.bands.size() > b.bands.size(); });
  if (out.size() > most) out.resize(most);
  return out;
}

ActivityFigures activityFigures(App& app, bool byMode) {
  ActivityFigures a;
  a.byMode = byMode;
  if (byMode) {
    a.parts = {"Phone", "CW", "RTTY/digital", "other"};
  } else {
    for (const AwardBand& b : kAwardBands) a.parts.push_back(std::string(b.meters) + " m");
    a.parts.push_back("other");
  }
  const int other = static_cast<int>(a.parts.size()) - 1;
  YearRange range(app);
  // Counted by the year itself (0 for no date) first, as the span is known only at the end.
  std::vector<std::vector<long>> byYear(static_cast<std::size_t>(range.span().last + 1),
                                        std::vector<long>(a.parts.size(), 0));
  BandTextCache<int> bands;
  eachContact(app, [&](const QsoFields& f, const char* rec) {
    const int year = range.take(f.text(rec, f.date));
    const int part = byMode ? awardMode(f.text(rec, f.mode)) : bands.get(f.table, rec, f.band, awardBandOf);
    ++byYear[static_cast<std::size_t>(year)][static_cast<std::size_t>(part < 0 ? other : part)];
  });
  a.years = range.span();
  a.counts.assign(byYear.begin() + a.years.first, byYear.end());
  for (std::size_t p = 0; p < a.parts.size(); ++p) a.counts.front()[p] += byYear.front()[p];
  return a;
}

}  // namespace talvo
