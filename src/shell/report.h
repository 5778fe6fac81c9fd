// The page frame of printed reports and the recovery block they print in. A report reads
// like its algorithm:
//
//   if (!CHKPRN(app)) return;
//   WorkAreaGuard keep(app.ws, {kAreaQso});          // filter and order come back
//   pleaseWait(app, "TALVO is printing a ...");
//   runReport(app, [&](ReportPage& page) {
//     page.title(0, USERCALL + " ...");
//     page.down(2, 6, heading);
//     page.checkEsc();  ...
//     page.eject();
//   });                                              // screen, "NORMAL", port closed
//
// Esc (CHECK_ESC) and the printer-error Abort end the body; the clean-up runs either way.
#pragma once

#include <functional>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "store/workspace.h"

namespace talvo {

class App;

// Puts back the filter and controlling order of the given work areas, and the selected
// area, however the block is left.
class WorkAreaGuard {
 public:
  WorkAreaGuard(store::Workspace& ws, std::initializer_list<int> areas);
  ~WorkAreaGuard();
  WorkAreaGuard(const WorkAreaGuard&) = delete;
  WorkAreaGuard& operator=(const WorkAreaGuard&) = delete;

 private:
  struct Kept {
    int area;
    std::string filter;
    int order;
  };
  store::Workspace& ws_;
  int selected_;
  std::vector<Kept> kept_;
};

// Positioned and line output on the printer, laid out against the print mode's line width
// (CHARS_WIDE) and page length (LINES_LONG).
class ReportPage {
 public:
  explicit ReportPage(App& app) : app_(app) {}
  App& app() { return app_; }

  int row() const;          // PROW()
  int col() const;          // PCOL()
  int width() const;        // CHARS_WIDE
  int pageLength() const;   // LINES_LONG
  bool compressed() const;  // the printer type has a compressed mode (ZPRINTER above 1)

  void say(int row, int col, std::string_view text);
  // `lines` rows below the head, at a column.
  void down(int lines, int col, std::string_view text);
  // Line output: a new line, then the text.
  void line(std::string_view text);
  void eject();
  // A heading centred over 78 columns and shifted to the middle of the line width.
  void centred(int row, std::string_view text);
  // The centred heading with today's date at column CHARS_WIDE - 10.
  void title(int row, std::string_view text);
  std::string rule() const;   // CHARS_WIDE horizontal rule characters
  std::string today() const;  // DTOC(DATE())
  // The Esc test once per line or record.
  void checkEsc();

 private:
  App& app_;
};

// Clears the screen: the message centred on row 9, "Please wait a few moments..." on 12.
void pleaseWait(App& app, std::string_view message);

// Runs a print run in its recovery block: DEV_PRINT is set for the body; afterwards, also
// after Esc or a printer-error Abort, output is back on the screen, the printer in normal
// print and its port or file closed. True when the body ran to its end.
bool runReport(App& app, const std::function<void(ReportPage&)>& body);

}  // namespace talvo
