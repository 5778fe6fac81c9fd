// Where positioned and line output goes: the screen, or the printer with its head position.
// The printer subsystem fills in the sink and the printer type; helpers that must finish a
// page (the Esc check) only need what is here.
#pragma once

#include <memory>
#include <string_view>

#include "platform/printer.h"

namespace talvo {

struct PrinterState {
  bool DEV_PRINT = false;  // output currently goes to the printer
  int row = 0;             // printer head row and column (PROW(), PCOL())
  int col = 0;
  std::unique_ptr<platform::PrinterSink> sink;

  // Sends bytes to the printer; false when the printer stopped taking them.
  bool send(std::string_view bytes) { return sink ? sink->write(bytes) : false; }
  bool atTopLeft() const { return row + col == 0; }
};

}  // namespace talvo
