// What a host backend provides: showing the screen, the operator's keys, tones and the
// host's local time. Two backends exist: a real terminal (ncurses) and a headless one that
// types keys from a file and runs on virtual time.
#pragma once

#include <cstdint>
#include <stdexcept>

#include "platform/screen.h"

namespace talvo::platform {

class NetSources;

// Thrown by the headless backend when the program waits for a key after the last one of
// the key file (the run then ends with exit status 3 after the screen was written).
struct KeysExhausted : std::runtime_error {
  KeysExhausted() : std::runtime_error("headless key file exhausted") {}
};

class Backend {
 public:
  virtual ~Backend() = default;

  // Makes the screen visible as it stands now.
  virtual void present(const Screen& screen) = 0;
  // Waits for the operator's next key, serving the network sources meanwhile. A negative
  // timeout waits without limit; otherwise key::kNone comes back when the time runs out.
  // key::kNews comes back, before any key, when a source raised news. The screen is the one
  // shown meanwhile (sources may change it: it is shown again after they were served).
  virtual int waitKey(double timeoutSeconds, const Screen& screen) = 0;
  // A key if one is waiting, key::kNone at once otherwise: the Esc check of long runs asks
  // once per printed line or record, so it must never wait. A backend may answer kNone
  // without asking the host when it asked only a moment ago.
  virtual int pollKey(const Screen& screen) {
    present(screen);
    return waitKey(0, screen);
  }
  // Drops keys the operator typed ahead (a headless key file is a typist: never dropped).
  virtual void flushInput() = 0;
  // Sounds a tone of the frequency (0 = silence) for eighteenths of a second; returns when
  // it has played.
  virtual void tone(int frequency, int eighteenths) = 0;
  // Host local time in milliseconds since 1970-01-01 00:00 counted as if local time were UTC.
  virtual std::int64_t hostLocalMillis() = 0;
  virtual bool hasColour() const = 0;
  // The program is ending: a terminal is left as it was found, a headless run writes its
  // final screen. Called once; later calls do nothing.
  virtual void shutdown(const Screen& finalScreen) = 0;

  // The network sources the waits serve; set once by the platform.
  void attachSources(NetSources& net) {
    net_ = &net;
    sourcesAttached(net);
  }

 protected:
  virtual void sourcesAttached(NetSources&) {}
  NetSources* net_ = nullptr;
};

}  // namespace talvo::platform
