// The one object every procedure receives: the host services, the form services, the
// program-wide variables and the printer state. Created by main (or a test) over a
// terminal or headless platform.
#pragma once

#include <string>

#include "data/printer_state.h"
#include "data/settings.h"
#include "forms/forms.h"
#include "platform/platform.h"

namespace talvo {

class App {
 public:
  explicit App(platform::Platform& host) : host(host), forms(host) {}
  App(const App&) = delete;
  App& operator=(const App&) = delete;

  platform::Platform& host;
  forms::Forms forms;
  Settings settings;     // Z... settings and other named program-wide variables
  PrinterState printer;  // DEV_PRINT and the printer head

  std::string VERSION = "1.86";
};

}  // namespace talvo
