/*
 * Turns each chart's figures into a Chart: a title with the station's call, a unit, the names of
 * the stacked parts, a bar per year, band or country, and the totals shown beside. chartNamed maps
 * a kind's name to the figures routine and the builder that match it, and chartKinds lists the
 * same names for the command line. axisStep picks the round step an axis is drawn in.
 */
#include "charts/chart.h"

#include <numeric>
#include <stdexcept>

#include "award/band_step.h"
#include "data/app.h"
#include "shell/helpers.h"

namespace talvo {
namespace {

const char* seriesTitle(ProgressSeries s) {
  switch (s) {
    case ProgressSeries::DxccMixed: return "DXCC Mixed, countries";
    case ProgressSeries::DxccPhone: return "DXCC Phone, countries";
    case ProgressSeries::DxccCw: return "DXCC CW, countries";
    case ProgressSeries::DxccDigital: return "DXCC RTTY/digital, countries";
    case ProgressSeries::Zones: return "CQ zones";
    case ProgressSeries::Oblasts: return "Russian oblasts";
  }
  // Reached only for a value outside the enumerators; the title then has no series name.
  return "";
}

std::string yearText(int year) { return std::to_string(year); }

}  // namespace

// Summed from a long zero, so the parts never add up in int.
long ChartBar::sum() const { return std::accumulate(parts.begin(), parts.end(), 0L); }

long axisStep(long most, int ticks) {
  // The step that reaches most in ticks steps, rounded up: most 287 and ticks 5 give 58.
  const long wanted = (most + ticks - 1) / ticks;
  // The first of 1, 2, 3, 4, 5, 6, 8 times a power of ten at least that large: 58 passes 1 to 8
  // and 10 to 50 and stops at 60; a wanted of 0 or less returns 1.
  for (long power = 1;; power *= 10)
    for (long m : {1L, 2L, 3L, 4L, 5L, 6L, 8L})
      if (m * power >= wanted) return m * power;
}

Chart progressChart(const std::string& call, const ProgressFigures& f) {
  Chart c;
  c.title = call + " " + seriesTitle(f.series) + " worked and confirmed by year";
  c.byYear = c.cumulative = true;
  c.unit = f.series == ProgressSeries::Zones     ? "zones"
           : f.series == ProgressSeries::Oblasts ? "oblasts"
                                                 : "countries";
  c.parts = {"confirmed", "worked, not confirmed"};
  // Each year's bar stacks the confirmed count under the worked-only rest: 100 confirmed of 120
  // worked gives parts 100 and 20; confirmed is read at the same index as worked.
  for (std::size_t y = 0; y < f.worked.size(); ++y)
    c.bars.push_back({yearText(f.years.first + static_cast<int>(y)), {f.confirmed[y], f.worked[y] - f.confirmed[y]}, ""});
  // The figures are cumulative, so the last year's values are the totals; an empty span shows 0.
  c.totals = {{"Worked", f.worked.empty() ? 0 : f.worked.back()},
              {"Confirmed", f.confirmed.empty() ? 0 : f.confirmed.back()}};
  return c;
}

Chart bandSlotChart(const std::string& call, const BandSlotFigures& f) {
  Chart c;
  c.title = call + " DXCC band slots, countries worked and confirmed by band";
  c.unit = "countries";
  c.parts = {"confirmed", "worked, not confirmed"};
  for (std::size_t b = 0; b < f.worked.size(); ++b)
    c.bars.push_back({std::string(kAwardBands[b].meters) + " m",
                      {f.confirmed[b], f.worked[b] - f.confirmed[b]},
                      std::to_string(f.confirmed[b]) + "/" + std::to_string(f.worked[b])});
  c.totals = {{"Band - Countries worked", f.bandCountriesWorked},
              {"Band slots confirmed, current countries", f.confirmedCurrent},
              {"Band slots worked, not yet confirmed", f.workedNotConfirmedCurrent}};
  return c;
}

Chart activityChart(const std::string& call, const ActivityFigures& f) {
  Chart c;
  c.title = call + " contacts per year, by " + (f.byMode ? "mode" : "band");
  c.byYear = true;
  c.unit = "contacts";
  c.parts = f.parts;
  long all = 0;
  for (std::size_t y = 0; y < f.counts.size(); ++y) {
    c.bars.push_back({yearText(f.years.first + static_cast<int>(y)), f.counts[y], ""});
    // The total adds every part of every year's bar.
    all += c.bars.back().sum();
  }
  c.totals = {{"Contacts", all}};
  return c;
}

Chart missingChart(const std::string& call, const std::vector<MissingCountry>& countries) {
  Chart c;
  c.title = call + " DXCC countries with the most bands still to confirm";
  c.unit = "bands";
  c.parts = {"worked, not confirmed"};
  long slots = 0;
  for (const MissingCountry& m : countries) {
    std::string bands;
    // The band names are joined with single spaces, as 160 80 40, and become the row's note.
    for (int b : m.bands) bands += (bands.empty() ? "" : " ") + std::string(kAwardBands[static_cast<std::size_t>(b)].meters);
    // A single part: the number of bands still to confirm.
    c.bars.push_back({m.prefix + " " + m.name, {static_cast<long>(m.bands.size())}, bands});
    slots += static_cast<long>(m.bands.size());
  }
  c.totals = {{"Countries shown", static_cast<long>(countries.size())}, {"Band slots to confirm", slots}};
  c.whenEmpty = "Every band a current country was worked on is confirmed.";
  return c;
}

const std::vector<ChartKind>& chartKinds() {
  static const std::vector<ChartKind> kinds = {
      {"progress", "Progress, DXCC Mixed"},
      {"progress-phone", "Progress, DXCC Phone"},
      {"progress-cw", "Progress, DXCC CW"},
      {"progress-digital", "Progress, DXCC RTTY/digital"},
      {"progress-zones", "Progress, CQ zones"},
      {"progress-oblasts", "Progress, Russian oblasts"},
      {"band-slots", "Band slots"},
      {"activity", "Activity by band"},
      {"activity-modes", "Activity by mode"},
      {"missing", "Still missing"},
  };
  return kinds;
}

Chart chartNamed(App& app, const std::string& kind) {
  // These names match the progress entries of chartKinds.
  static const std::pair<const char*, ProgressSeries> kProgress[] = {
      {"progress", ProgressSeries::DxccMixed},      {"progress-phone", ProgressSeries::DxccPhone},
      {"progress-cw", ProgressSeries::DxccCw},      {"progress-digital", ProgressSeries::DxccDigital},
      {"progress-zones", ProgressSeries::Zones},    {"progress-oblasts", ProgressSeries::Oblasts},
  };
  for (const auto& [name, series] : kProgress)
    if (kind == name) return progressChart(app.USERCALL, progressFigures(app, series));
  if (kind == "band-slots") return bandSlotChart(app.USERCALL, bandSlotFigures(app));
  if (kind == "activity" || kind == "activity-modes")
    return activityChart(app.USERCALL, activityFigures(app, kind == "activity-modes"));
  if (kind == "missing") return missingChart(app.USERCALL, missingFigures(app, kMissingShown));
  // An unknown kind throws invalid_argument rather than returning an empty chart.
  throw std::invalid_argument("no chart is named " + kind);
}

}  // namespace talvo
