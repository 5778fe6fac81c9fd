/*
 * Prints the award band grids through a ReportPage: header and row each emit a line and then a
 * rule drawn from the App's line characters. forEachOnPages drives a per-record callback, a page
 * at a time when a report is given.
 */
#include "award/band_grid.h"

#include "data/app.h"
#include "shell/report.h"

namespace talvo {

BandGrid::BandGrid(ReportPage& page) : page_(page), app_(page.app()) {}

void BandGrid::header(std::string_view lead) {
  std::string titles = std::string(lead) + app_.VL;
  // The band titles are all three characters wide, matching the three-wide cells that row and rule
  // draw.
  for (const char* band : {"160", " 80", " 40", " 30", " 20", " 17", " 15", " 12", " 10"}) titles += band + app_.VL;
  page_.line(titles);
  page_.line(rule());
}

void BandGrid::row(std::string_view description, std::string_view marks) {
  std::string line = std::string(description) + " " + app_.VL;
  // Each mark is padded to three characters so it sits centred under its band title.
  for (char mark : marks) line += std::string(" ") + mark + " " + app_.VL;
  page_.line(line);
  page_.line(rule());
}

std::string BandGrid::rule() const {
  const std::string& horizontal = app_.HL;
  std::string r;
  for (int i = 0; i < 42; ++i) r += horizontal;
  // Forty-two horizontals under the description, then for each of the nine bands a crossing and
  // three horizontals, closed by the end character.
  for (int band = 0; band < 9; ++band) r += app_.printer.grid.XL + horizontal + horizontal + horizontal;
  return r + app_.printer.grid.EL;
}

// each must move the area past its record, or the loops never reach eof.
void forEachOnPages(App& app, ReportPage* report, const std::function<void(bool& headingDue)>& each) {
  store::Workspace& ws = app.ws;
  if (!report) {
    bool headingDue = false;
    while (!ws.eof()) each(headingDue);
    return;
  }
  while (!ws.eof()) {
    // Reset for every page, so the callback can print its heading and clear the flag once per
    // page.
    bool headingDue = true;
    while (!ws.eof() && report->row() < report->pageLength()) each(headingDue);
    report->line("");
    app.forms.clear();
    report->eject();
  }
}

}  // namespace talvo
