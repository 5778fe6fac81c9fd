// A chart as a picture to share: one self-contained SVG file (no scripts, no fonts or
// images fetched from anywhere, no links), readable in any browser. It draws the chart the
// screen draws from the same bars and totals, a column for every year, and writes every
// figure as text: the axes, the totals, a bar's note, and a tooltip on each bar.
#pragma once

#include <string>

#include "charts/chart.h"

namespace talvo {

// The SVG document (UTF-8); the chart's texts are in the code page of the tables.
std::string svgOf(const Chart& chart);

}  // namespace talvo
