/*
 * Draws a chart over the whole text screen and runs the charts' menu. ChartScreen holds one chart
 * and the form services for one drawing. draw clears the screen, writes the title and the legend,
 * then either the empty-chart text, a chart of columns (byYear) or a chart of rows, and finally
 * the keys line. Every bar part goes through blocks, which picks a glyph and a colour from the
 * part's index. The view functions make each chart while a wait message shows, draw it, then read
 * one key that either picks another view or goes back.
 */
#include "charts/chart_screen.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <functional>

#include "data/abandon.h"
#include "data/app.h"
#include "data/layouts.h"
#include "platform/keys.h"
#include "shell/helpers.h"
#include "shell/report.h"

namespace talvo {
namespace {

constexpr char kVertical = '\xB3', kHorizontal = '\xC4', kCorner = '\xC0', kTickLeft = '\xB4', kTickUp = '\xC1';

// The blocks of the parts in turn (full, medium, dark, light shade): neighbours always differ.
constexpr std::array<char, 4> kGlyphs = {'\xDB', '\xB1', '\xB2', '\xB0'};
// Their colours on the menus' white ground; a monochrome display keeps the menu colour.
constexpr std::array<const char*, 11> kPartColours = {"B/W",   "R/W",   "G/W",   "RB/W",  "BG/W", "GR/W",
                                                      "B+/W",  "R+/W",  "G+/W",  "N/W",   "RB+/W"};

constexpr int kPlotTop = 4;
constexpr int kPlotBottom = 19;  // rows of bars: 4 to 19
constexpr int kPlotRows = kPlotBottom - kPlotTop + 1;
constexpr int kAxisCol = 7;      // the value axis of a chart of columns
constexpr int kPlotWidth = 56;   // columns 8 to 63
constexpr int kPanelCol = 66;    // the totals at the right
constexpr int kKeysRow = 23;

// True when the app chose the monochrome set, judged by its menu colour string being that set's.
bool monochrome(const App& app) { return app.colours.CLRMENU == ColourSet::monochrome().CLRMENU; }

// Cells for `value` on a scale where `top` fills `cells`, rounded to the nearest with halves up.
// For example, value 38, top 80 and cells 16 give (1216 + 80) / 160 = 8, where the exact figure is
// 7.6. A zero or negative top gives no cells.
long cellsFor(long value, long top, int cells) { return top > 0 ? (value * cells * 2 + top) / (top * 2) : 0; }

class ChartScreen {
 public:
  // mono_ is fixed when the screen is built, so one colour choice holds for the whole drawing.
  ChartScreen(App& app, const Chart& chart) : app_(app), f_(app.forms), c_(chart), mono_(monochrome(app)) {}

  void draw(std::string_view keys) {
    f_.setColour(app_.colours.CLRMENU);
    f_.clear();
    f_.say(1, 0, CENTER(c_.title));
    legend();
    // With no bars, only the chart's empty-text is shown in mid-screen, below the legend.
    if (c_.bars.empty()) {
      f_.say(11, 0, CENTER(c_.whenEmpty));
    } else if (c_.byYear) {
      columns();
    } else {
      rows();
    }
    f_.say(kKeysRow, 0, CENTER(keys));
  }

 private:
  // `count` blocks of part p from (row, col), in the part's colour.
  void blocks(int row, int col, std::size_t p, long count) {
    // Zero or negative counts, which rounding can leave, write nothing.
    if (count <= 0) return;
    // setColour hands back the colour it replaced, which is restored below so later text keeps the
    // menu colour. p wraps over the 11 colours and, on the next line, over the 4 glyphs.
    const std::string previous = f_.setColour(mono_ ? app_.colours.CLRMENU : kPartColours[p % kPartColours.size()]);
    f_.say(row, col, std::string(static_cast<std::size_t>(count), kGlyphs[p % kGlyphs.size()]));
    f_.setColour(previous);
  }

  // Row 2: a block and the name of each part, spaced as widely as the row allows.
  void legend() {
    const int n = static_cast<int>(c_.parts.size());
    int names = 0;
    // Each name takes its length plus two columns, for the block and a blank.
    for (const std::string& p : c_.parts) names += static_cast<int>(p.size()) + 2;
    // The gap between parts starts at 3 and narrows to 1 while the row would pass 80 columns; the
    // drawing loop stops at column 80.
    int gap = 3;
    while (gap > 1 && names + gap * (n - 1) > 80) --gap;
    // Centres the row; the max with 0 keeps an overlong row starting at column 0.
    int col = std::max(0, (80 - names - gap * (n - 1)) / 2);
    for (std::size_t p = 0; p < c_.parts.size() && col < 80; ++p) {
      blocks(2, col, p, 1);
      // The column that say returns, plus the gap, starts the next part.
      col = f_.say(2, col + 2, c_.parts[p]) + gap;
    }
  }

  // The parts of a column standing for bars [from, to): the last one's for a cumulative
  // chart, their sums otherwise.
  std::vector<long> columnParts(std::size_t from, std::size_t to) const {
    // Cumulative bars already hold running totals, so a group shows its last bar. `to` is always
    // above `from`.
    if (c_.cumulative) return c_.bars[to - 1].parts;
    // Otherwise each part is summed over the group's bars, which are taken to have as many parts
    // as the chart.
    std::vector<long> sum(c_.parts.size(), 0);
    for (std::size_t b = from; b < to; ++b)
      for (std::size_t p = 0; p < sum.size(); ++p) sum[p] += c_.bars[b].parts[p];
    return sum;
  }

  void columns() {
    const std::size_t n = c_.bars.size();
    // Bars per column, rounded up so that at most 56 columns are needed. For example, 70 bars give
    // 2 per column and 35 columns; 10 bars give 1 per column and 10 columns.
    const std::size_t perColumn = (n + kPlotWidth - 1) / kPlotWidth;
    const std::size_t count = (n + perColumn - 1) / perColumn;
    // The room per column, held to 1..4. With 10 columns each gets 4, a bar 3 wide plus a blank;
    // with 35 each gets 1, and there is no blank between bars.
    const int width = std::clamp(static_cast<int>(kPlotWidth / count), 1, 4);
    const int bar = width > 1 ? width - 1 : 1;
    std::vector<std::vector<long>> shown;
    long most = 0;
    for (std::size_t g = 0; g < count; ++g) {
      // Groups of perColumn bars each; the last group may be short.
      shown.push_back(columnParts(g * perColumn, std::min(n, (g + 1) * perColumn)));
      long sum = 0;
      for (long v : shown.back()) sum += v;
      most = std::max(most, sum);
    }
    // The largest column total, at least 1, sets the step; step * 4 is the value at the plot's top
    // row.
    const long step = axisStep(std::max(most, 1L), 4);
    valueAxis(step);
    for (std::size_t g = 0; g < count; ++g) {
      const int col = kAxisCol + 1 + static_cast<int>(g) * width;
      long below = 0, base = 0;
      for (std::size_t p = 0; p < shown[g].size(); ++p) {
        below += shown[g][p];
        // The running total of the parts so far, in rows. Part p fills from where the parts below
        // it ended up to this height, so rounding never leaves a gap or an overlap in the stack.
        const long top = cellsFor(below, step * 4, kPlotRows);
        for (long r = base; r < top; ++r) blocks(kPlotBottom - static_cast<int>(r), col, p, bar);
        // A part that rounds to no more rows draws nothing, and base never drops.
        base = std::max(base, top);
      }
    }
    yearAxis(count, perColumn, width);
    panel();
  }

  // The value axis at the left: a tick and its figure every quarter.
  void valueAxis(long step) {
    f_.say(kPlotTop - 1, 0, c_.unit);
    for (int row = kPlotTop; row <= kPlotBottom; ++row) f_.say(row, kAxisCol, std::string(1, kVertical));
    for (int k = 0; k <= 4; ++k) {
      // Gives rows 20, 16, 12, 8 and 4 for k = 0..4. A value of step * k fills 4k rows, the
      // highest on row 20 - 4k, so each tick meets a bar that reaches that value.
      const int row = kPlotBottom + 1 - k * kPlotRows / 4;
      // Figures sit in columns 0 to 5, left of the axis; the k = 0 figure is on the corner's row.
      f_.say(row, 0, countText(step * k, kAxisCol - 1));
      if (k > 0) f_.say(row, kAxisCol, std::string(1, kTickLeft));
    }
    f_.say(kPlotBottom + 1, kAxisCol, std::string(1, kCorner) + std::string(kPlotWidth, kHorizontal));
  }

  // The years under the columns, as many as fit without touching.
  void yearAxis(std::size_t count, std::size_t perColumn, int width) {
    // A year label needs about five columns, so every ceil(5 / width)th column is labelled: every
    // 2nd at width 4, every 5th at width 1.
    const int every = (5 + width - 1) / width;
    for (std::size_t g = 0; g < count; g += static_cast<std::size_t>(every)) {
      const int col = kAxisCol + 1 + static_cast<int>(g) * width;
      // A grouped column is named by its first year.
      const std::string& year = c_.bars[g * perColumn].label;
      // Stops before a label would pass column 65 into the totals panel.
      if (col + static_cast<int>(year.size()) > kPanelCol - 1) break;
      f_.say(kPlotBottom + 1, col, std::string(1, kTickUp));
      f_.say(kPlotBottom + 2, col, year);
    }
    // When columns are grouped, row 22 says how many years each column covers.
    if (perColumn > 1) f_.say(kPlotBottom + 3, kAxisCol + 1, "A column stands for " + std::to_string(perColumn) + " years.");
  }

  // The totals at the right, a name over its figure.
  void panel() {
    // Totals start on row 5 at column 66, three rows each: the name, the figure, a blank.
    int row = kPlotTop + 1;
    for (const auto& [name, value] : c_.totals) {
      f_.say(row, kPanelCol, name);
      f_.say(row + 1, kPanelCol, countText(value, 6));
      row += 3;
    }
  }

  void rows() {
    std::size_t labelWidth = 0, noteWidth = 0;
    // most starts at 1 so an all-zero chart still has a scale.
    long most = 1;
    for (const ChartBar& b : c_.bars) {
      labelWidth = std::max(labelWidth, b.label.size());
      noteWidth = std::max(noteWidth, b.note.size());
      most = std::max(most, b.sum());
    }
    // Labels keep at most 24 columns and notes at most 34; longer texts are fitted to these
    // widths.
    labelWidth = std::min<std::size_t>(labelWidth, 24);
    noteWidth = std::min<std::size_t>(noteWidth, 34);
    const int axis = static_cast<int>(labelWidth) + 2;
    // The bars get what is left of 79 columns after the label, the axis, a blank and the note, up
    // to 50. For example, labels of 10 and notes of 20 put the axis at 12 and give 79 - 13 - 20 -
    // 1 = 45.
    const int width = std::min(50, 79 - (axis + 1) - static_cast<int>(noteWidth) - 1);
    const long step = axisStep(most, 4);
    int row = kPlotTop;
    for (const ChartBar& b : c_.bars) {
      f_.say(row, 1, store::fitted(b.label, labelWidth));
      f_.say(row, axis, std::string(1, kVertical));
      long drawn = 0, below = 0;
      for (std::size_t p = 0; p < b.parts.size(); ++p) {
        below += b.parts[p];
        // As for columns, the running total sets where this part ends, and only cells past those
        // already drawn are written, so parts butt end to end.
        const long end = cellsFor(below, step * 4, width);
        blocks(row, axis + 1 + static_cast<int>(drawn), p, end - drawn);
        drawn = std::max(drawn, end);
      }
      // The note follows the bar after one blank.
      if (!b.note.empty()) f_.say(row, axis + 2 + static_cast<int>(drawn), store::fitted(b.note, noteWidth));
      ++row;
    }
    // The value axis under the bars, a tick and its figure every quarter.
    f_.say(row, axis, std::string(1, kCorner) + std::string(static_cast<std::size_t>(width), kHorizontal));
    int figuresEnd = 0;
    for (int k = 0; k <= 4; ++k) {
      // Ticks fall at each quarter of the bar width. A value of step * k ends at cell k * width /
      // 4 up to rounding, so each tick meets the end of a bar with that value.
      const int col = axis + k * width / 4;
      if (k > 0) f_.say(row, col, std::string(1, kTickUp));
      const std::string figure = std::to_string(step * k);
      // Each figure is centred on its tick, clipped at column 0.
      const int at = std::max(0, col - static_cast<int>(figure.size()) / 2);
      f_.say(row + 1, at, figure);
      // Only the last figure's end is kept, to place the unit after it.
      figuresEnd = at + static_cast<int>(figure.size());
    }
    // The unit after the last figure, a blank between them.
    f_.say(row + 1, std::max(axis + width + 2, figuresEnd + 1), c_.unit);
    // Leaves one blank row between the figures and the totals.
    totalsBelow(row + 3);
  }

  // The totals under a chart of rows: a line each where they fit, else one line on row 22.
  void totalsBelow(int row) {
    // The totals fit when the last one's line would be on row 22 or above, clear of the keys on
    // row 23.
    if (row + static_cast<int>(c_.totals.size()) - 1 <= kKeysRow - 1) {
      for (const auto& [name, value] : c_.totals) f_.say(row++, 2, name + ": " + std::to_string(value));
      return;
    }
    std::string line;
    // Otherwise all totals go on one centred line, three blanks apart.
    for (const auto& [name, value] : c_.totals) line += (line.empty() ? "" : "   ") + name + ": " + std::to_string(value);
    f_.say(kKeysRow - 1, 0, CENTER(line));
  }

  App& app_;
  forms::Forms& f_;
  const Chart& c_;
  bool mono_;
};

// ---- the charts' screens ---------------------------------------------------------------

namespace key = platform::key;

// The chart made while "please wait" stands; false when Esc abandoned the pass.
bool made(App& app, Chart& chart, const std::function<Chart()>& make) {
  pleaseWait(app, "TALVO is drawing your chart.");
  try {
    // chart is assigned only when make returns. An Abandon thrown from make leaves the caller's
    // chart as it was and gives false; other exceptions pass on.
    chart = make();
    return true;
  } catch (const Abandon&) {
    return false;
  }
}

int upperKey(App& app) {
  // Clears pending keys first, so a key pressed while the chart was being made does not pick the
  // next view.
  app.host.keyboard.clear();
  const int k = app.forms.inkey(0);
  // Only codes 1 to 127 are upper-cased, so letter keys match in either case; other codes pass
  // unchanged.
  return k > 0 && k < 128 ? std::toupper(k) : k;
}

// A chart of several views, each on a letter; any other key goes back to the menu.
struct View {
  int letter;
  std::function<Chart()> make;
};

void showViews(App& app, const std::vector<View>& views, std::string_view keys) {
  // Starts on the first view, so views must not be empty. Each chosen view is made again from the
  // log, even the one already shown; Esc while making, or a key that is no view's letter, ends the
  // loop.
  std::size_t shown = 0;
  for (;;) {
    Chart chart;
    if (!made(app, chart, views[shown].make)) return;
    drawChart(app, chart, keys);
    const int k = upperKey(app);
    const auto next = std::find_if(views.begin(), views.end(), [k](const View& v) { return v.letter == k; });
    if (next == views.end()) return;
    shown = static_cast<std::size_t>(next - views.begin());
  }
}

void showProgress(App& app) {
  auto view = [&app](int letter, ProgressSeries s) {
    // The series is copied into the maker, so each view remakes its own figures when chosen.
    return View{letter, [&app, s] { return progressChart(app.USERCALL, progressFigures(app, s)); }};
  };
  showViews(app,
            {view('M', ProgressSeries::DxccMixed), view('P', ProgressSeries::DxccPhone),
             view('C', ProgressSeries::DxccCw), view('R', ProgressSeries::DxccDigital), view('Z', ProgressSeries::Zones),
             view('O', ProgressSeries::Oblasts)},
            "M Mixed  P Phone  C CW  R RTTY/digital  Z Zones  O Oblasts  Esc Back");
}

void showActivity(App& app) {
  auto view = [&app](int letter, bool byMode) {
    return View{letter, [&app, byMode] { return activityChart(app.USERCALL, activityFigures(app, byMode)); }};
  };
  showViews(app, {view('B', false), view('M', true)}, "B By band  M By mode  Esc Back");
}

// The single view has letter 0, which no key code but 0 matches, so any other key goes back.
void showOne(App& app, const std::function<Chart()>& make) { showViews(app, {View{0, make}}, "Press any key to continue..."); }

// The values, counted from 1, follow the menu's lines in order, P to X.
enum Choice { kProgress = 1, kBandSlots, kActivity, kMissing, kExit };

const std::array<forms::MenuItem, 5> kChartsMenu = {{
    {7, 28, "P   Progress by Year", "Countries, zones and oblasts worked and confirmed, year by year."},
    {8, 28, "B   Band Slots", "Countries worked and confirmed on each band, and the slots still open."},
    {9, 28, "A   Activity by Year", "Contacts of each year, by band or by mode."},
    {10, 28, "S   Still Missing", "The countries with the most bands worked but not confirmed."},
    {11, 28, "X   Exit to Utilities Menu", "Return to the Utilities Menu."},
}};

void runChoice(App& app, int choice) {
  switch (choice) {
    case kProgress: showProgress(app); break;
    case kBandSlots: showOne(app, [&app] { return bandSlotChart(app.USERCALL, bandSlotFigures(app)); }); break;
    case kActivity: showActivity(app); break;
    case kMissing:
      showOne(app, [&app] { return missingChart(app.USERCALL, missingFigures(app, kMissingShown)); });
      break;
    default: WARNING(app, "Invalid choice!", 2); break;
  }
}

}  // namespace

// A fresh ChartScreen for each drawing, so nothing is kept between charts.
void drawChart(App& app, const Chart& chart, std::string_view keys) { ChartScreen(app, chart).draw(keys); }

void huntCharts(App& app) {
  forms::InProcedure in(app.forms, "CHARTS");
  subsystemMenu(app, "Hunt Charts", kChartsMenu, kExit, [&] { app.ws.select(kAreaQso); },
                [&](int choice) { runChoice(app, choice); });
}

}  // namespace talvo
