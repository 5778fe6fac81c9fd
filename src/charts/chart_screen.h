// The hunt's charts on the screen: each chart one 80x25 screen of the code page's block
// characters in the menu colours, a part of a bar told apart by its block (full, dark,
// medium, light shade) and, on a colour display, by its colour as well, so a monochrome
// display shows the same chart. Axes with their figures, a legend on row 2, the totals at
// the right (or below a chart of rows), the chart's keys on row 23.
#pragma once

#include <string_view>

#include "charts/chart.h"

namespace talvo {

class App;

// The chart drawn over the whole screen, with `keys` centred on row 23.
void drawChart(App& app, const Chart& chart, std::string_view keys);

// The charts' menu (a choice of the Utilities Menu), until its Exit line.
void huntCharts(App& app);

}  // namespace talvo
