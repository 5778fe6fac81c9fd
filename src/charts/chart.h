// One chart as both pictures draw it: the 80x25 screen of block characters and the SVG file.
// Each chart's figures become a list of bars (a bar a year, or a bar a band or country),
// each bar stacked from its parts, with the totals written beside; the two drawings take
// everything they write from here, so the screen and the picture always agree.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "charts/chart_figures.h"

namespace talvo {

struct ChartBar {
  std::string label;        // the year, the band, the country
  std::vector<long> parts;  // stacked from the bottom (or the left), in the chart's part order
  std::string note;         // written after a row's bar ("287/312")
  long sum() const;
};

struct Chart {
  std::string title;
  bool byYear = false;      // a column a year along the bottom; otherwise a bar a row
  bool cumulative = false;  // a column standing for several years shows the last of them
  std::string unit;         // what a bar counts ("countries", "contacts", "bands")
  std::vector<std::string> parts;
  std::vector<ChartBar> bars;
  std::vector<std::pair<std::string, long>> totals;
  std::string whenEmpty;    // said in place of bars when there are none
};

// The name the picture is asked for by on the command line, and the title it gets.
struct ChartKind {
  const char* name;
  const char* title;
};
// progress, progress-phone, progress-cw, progress-digital, progress-zones, progress-oblasts,
// band-slots, activity, activity-modes, missing.
const std::vector<ChartKind>& chartKinds();

// The chart of a kind named in chartKinds() for the station's log; Abandon on Esc.
Chart chartNamed(App& app, const std::string& kind);

Chart progressChart(const std::string& call, const ProgressFigures& f);
Chart bandSlotChart(const std::string& call, const BandSlotFigures& f);
Chart activityChart(const std::string& call, const ActivityFigures& f);
Chart missingChart(const std::string& call, const std::vector<MissingCountry>& countries);

// How many of the countries still missing bands a chart shows: a row each on the screen.
inline constexpr std::size_t kMissingShown = 16;

// A round step for an axis that reaches `most` in `ticks` steps: 1, 2, 3, 4, 5, 6 or 8 times a
// power of ten (at least 1), so the axis never runs far beyond the longest bar.
long axisStep(long most, int ticks);

}  // namespace talvo
