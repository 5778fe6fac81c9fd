/*
 * Gives print runs their page frame and recovery block. WorkAreaGuard records each open work
 * area's filter and order when built, and puts them back with the selected area when destroyed.
 * ReportPage passes positioned and line output to the printer routines and reads the head
 * position, width and page length from the printer state. runReport runs a body under the
 * DEV_PRINT flag and then calls endPrintRun, telling it whether the body returned normally.
 */
#include "shell/report.h"

#include <algorithm>

#include "data/abandon.h"
#include "data/app.h"
#include "shell/helpers.h"
#include "shell/printer.h"

namespace talvo {

WorkAreaGuard::WorkAreaGuard(store::Workspace& ws, std::initializer_list<int> areas)
    : ws_(ws), selected_(ws.selected()) {
  for (int area : areas) {
    ws_.select(area);
    // Closed areas are not recorded, so nothing is put back for them later.
    if (ws_.isOpen()) kept_.push_back({area, ws_.filter(), ws_.order()});
  }
  ws_.select(selected_);
}

WorkAreaGuard::~WorkAreaGuard() {
  for (const Kept& k : kept_) {
    ws_.select(k.area);
    if (!ws_.isOpen()) continue;
    ws_.setFilter(k.filter);
    // The indexes may have been reopened in between (the needed-QSL tagging does).
    if (k.order <= ws_.indexCount()) ws_.setOrder(k.order);
  }
  ws_.select(selected_);
}

int ReportPage::row() const { return app_.printer.row; }
int ReportPage::col() const { return app_.printer.col; }
int ReportPage::width() const { return app_.printer.CHARS_WIDE; }
int ReportPage::pageLength() const { return app_.LINES_LONG; }
bool ReportPage::compressed() const { return app_.settings.number("ZPRINTER") > 1; }

void ReportPage::say(int row, int col, std::string_view text) { printAt(app_, row, col, text); }
void ReportPage::down(int lines, int col, std::string_view text) { printAt(app_, row() + lines, col, text); }
void ReportPage::line(std::string_view text) { printLine(app_, text); }
void ReportPage::eject() { EJECT(app_); }

void ReportPage::centred(int row, std::string_view text) {
  // The padding shifts CENTER's 80-column centring to the middle of the line. For example, in
  // compressed print the width is 130, so (130 - 78) / 2 gives 26 leading blanks; in normal print
  // 78 gives 0; expanded print's 39 gives a negative value, which is held at 0.
  say(row, 0, std::string(static_cast<std::size_t>(std::max(0, (width() - 78) / 2)), ' ') + CENTER(text));
}

void ReportPage::title(int row, std::string_view text) {
  centred(row, text);
  // The date goes at width minus 10: column 68 in normal print and 120 in compressed print.
  say(row, width() - 10, today());
}

std::string ReportPage::rule() const {
  std::string line;
  for (int i = 0; i < width(); ++i) line += app_.HL;
  return line;
}

std::string ReportPage::today() const { return store::formatDate(app_.today(), app_.ws.dateFormat()); }

void ReportPage::checkEsc() { CHECK_ESC(app_); }

void pleaseWait(App& app, std::string_view message) {
  app.forms.clear();
  app.forms.say(9, 0, CENTER(message));
  app.forms.say(12, 0, CENTER("Please wait a few moments..."));
}

namespace {

// DEV_PRINT for as long as the body runs, whatever way it is left.
class PrintingFlag {
 public:
  explicit PrintingFlag(App& app) : app_(app) { app_.printer.DEV_PRINT = true; }
  ~PrintingFlag() { app_.printer.DEV_PRINT = false; }
  PrintingFlag(const PrintingFlag&) = delete;
  PrintingFlag& operator=(const PrintingFlag&) = delete;

 private:
  App& app_;
};

}  // namespace

bool runReport(App& app, const std::function<void(ReportPage&)>& body) {
  // Stays false when Abandon leaves the body, so endPrintRun hears of an abandoned run. Exceptions
  // of any other type pass through without the clean-up.
  bool completed = false;
  try {
    PrintingFlag printing(app);
    ReportPage page(app);
    body(page);
    completed = true;
  } catch (const Abandon&) {
  }
  endPrintRun(app, !completed);
  return completed;
}

}  // namespace talvo
