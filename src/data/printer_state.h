// Where printed output goes and what the printer is doing: the port or report file it is
// directed to, the head position, the print mode and the control sequences and rule
// characters of the printer type. The printer procedures fill it in; helpers that must
// finish a page (the Esc check) only need what is here.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "platform/printer.h"

namespace talvo {

// The control sequences of a printer type, sent unchanged (all empty for a generic printer).
struct PrinterControl {
  std::string PRN_RESET, PRN_PC8, PRN_MARGIN, PRN_10CPI, PRN_17CPI, PRN_2XWIDE, PRN_6LPI, PRN_8LPI;
};

// Grid characters besides HL and VL: crossing, tees and corners.
struct PrinterGrid {
  std::string XL = "-", NL = "-", SL = "-", EL = "|", WL = "|", NEL = "-", SEL = "-", NWL = "-", SWL = "-";
};

struct PrinterState {
  bool DEV_PRINT = false;  // a report directs its output to the printer
  int row = 0;             // printer head row and column (PROW(), PCOL())
  int col = 0;
  int PRN_ROW = 0;         // head position kept while a mode sequence is sent
  int PRN_COL = 0;
  int CHARS_WIDE = 78;     // characters per line of the print mode
  int LINES_LO = 62;       // page length at 6 and 8 lines per inch
  int LINES_HI = 62;
  PrinterControl control;
  PrinterGrid grid;

  // What the output is directed to: a port name ("LPT1" ... "PRN") or, when printing to
  // disk, the DOS name of the report file. Empty: detached, output goes nowhere.
  std::string target;
  bool targetIsFile = false;
  bool printed = false;  // paper was used (text, a line end, a form feed) since it was directed
  std::unique_ptr<platform::PrinterSink> sink;  // null while the target cannot be opened
  std::string pending;                          // bytes not yet handed to the sink

  // A stand-in printer for the ports (a test double, like a device simulator); when set it
  // is asked instead of the host's ports.
  std::function<std::unique_ptr<platform::PrinterSink>(std::string_view port)> standIn;

  bool attached() const { return sink != nullptr || !target.empty(); }
  bool atTopLeft() const { return row + col == 0; }

  // Hands the waiting bytes to the printer; false when it did not take them (they stay
  // waiting). A detached printer takes everything and prints nothing.
  bool flushPending() {
    if (pending.empty()) return true;
    if (!attached()) {
      pending.clear();
      return true;
    }
    if (!sink || !sink->write(pending)) return false;
    pending.clear();
    return true;
  }
  // Sends bytes after those waiting; false when the printer stopped taking them.
  bool send(std::string_view bytes) {
    pending.append(bytes);
    return flushPending();
  }
  // No port, no file: what is still waiting is dropped.
  void detach() {
    sink.reset();
    target.clear();
    targetIsFile = false;
    printed = false;
    pending.clear();
  }
};

}  // namespace talvo
