// The host services one run of the program uses, built for a terminal or headless.
#pragma once

#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/backend.h"
#include "platform/clock.h"
#include "platform/drives.h"
#include "platform/keyboard.h"
#include "platform/net_sources.h"
#include "platform/printer.h"
#include "platform/screen.h"

namespace talvo::platform {

class Platform {
 public:
  Platform(std::unique_ptr<Backend> backend, Drives::Config drives,
           std::map<std::string, std::string> environment,
           std::map<std::string, std::string> printerTargets);
  ~Platform();

  Backend& backend() { return *backend_; }
  NetSources net;  // the live links' sockets, served by the key waits
  Screen screen;
  Keyboard keyboard;
  Clock clock;
  Drives drives;
  PrinterPorts printers;

  // Environment variable value ("" when unset), e.g. VIDEO.
  std::string env(const std::string& name) const;
  void setEnv(const std::string& name, const std::string& value) { environment_[name] = value; }

  // A tone (frequency 0 = silence) lasting eighteenths of a second.
  void tone(int frequency, int eighteenths) { backend_->tone(frequency, eighteenths); }

 private:
  std::unique_ptr<Backend> backend_;
  std::map<std::string, std::string> environment_;
};

// The host's local time now as TALVO_CLOCK writes a clock start ("YYYY-MM-DD hh:mm:ss").
std::string hostLocalTimeText();

struct HeadlessOptions {
  std::string keys;                       // key-file text (the TALVO_KEYS syntax)
  std::string screenFile;                 // TALVO_SCREEN: dumps appended here ("" = none)
  std::string tonesFile;                  // TALVO_TONES: tones appended here ("" = none)
  std::string clockStart = "2026-01-01 00:00:00";  // TALVO_CLOCK
  bool colour = true;
};

class HeadlessBackend;

// Headless: keys typed from the options' text, virtual time, dumps and tones recorded.
std::unique_ptr<Platform> makeHeadlessPlatform(const HeadlessOptions& options, Drives::Config drives,
                                               std::map<std::string, std::string> environment = {});
// The headless backend of a platform made above (dumps and tones seen by tests).
HeadlessBackend& headlessBackend(Platform& platform);

// The ncurses terminal; nullptr with a message in *error when the terminal cannot serve
// (too small, no terminal).
std::unique_ptr<Platform> makeTerminalPlatform(Drives::Config drives, std::string* error);

// What the terminal shows of the program's last screen once it has ended: its rows down to
// the last one with text, each ending a line, so the shell prompt starts on a line of its
// own below them ("" for a blank screen).
std::string lastScreenText(const Screen& screen);

// The one line a terminal smaller than the screen shows instead of it until the window is
// enlarged, cut to the window's width; "" when the window is large enough.
std::string terminalTooSmallNotice(int cols, int rows);

// The running program's own file, asked of the system once ("talvo" when it cannot say).
const std::filesystem::path& runningProgram();

// Snapshot of the process environment.
std::map<std::string, std::string> processEnvironment();

}  // namespace talvo::platform
