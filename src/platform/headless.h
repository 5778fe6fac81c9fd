// The headless backend: a typist reading a key file, virtual time, screen dumps and a
// tone log. See the README's "Headless automation" for the key-file syntax.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "platform/backend.h"

namespace talvo::platform {

class HeadlessBackend : public Backend {
 public:
  struct Event {
    enum Kind { Key, Dump, Await } kind;
    int key = 0;
    bool timed = false;
  };
  // Parses the key-file text; throws std::invalid_argument on an unknown {name}.
  static std::deque<Event> parseKeys(const std::string& text);

  HeadlessBackend(const std::string& keys, std::string screenFile, std::string tonesFile,
                  std::int64_t startLocalMillis, bool colour);

  void present(const Screen&) override {}
  int waitKey(double timeoutSeconds, const Screen& screen) override;
  void flushInput() override {}
  void tone(int frequency, int eighteenths) override;
  std::int64_t hostLocalMillis() override { return nowMillis_; }
  bool hasColour() const override { return colour_; }
  void shutdown(const Screen& finalScreen) override;

  // Writes the screen as a dump (25 UTF-8 lines without trailing blanks, then "----").
  void dump(const Screen& screen);
  void advance(double seconds) {
    const auto millis = static_cast<std::int64_t>(seconds * 1000 + 0.5);
    nowMillis_ += millis;
    skippedMillis_ += millis;
  }
  // Virtual time the run skipped (timed waits, pauses and tones): a run that should never
  // wait, such as a long printout, can be checked for it.
  std::int64_t skippedMillis() const { return skippedMillis_; }

  const std::vector<std::string>& dumps() const { return dumps_; }
  const std::vector<std::pair<int, int>>& tones() const { return tones_; }
  bool keysLeft() const;

  // "YYYY-MM-DD HH:MM:SS" -> local millis; throws std::invalid_argument when malformed.
  static std::int64_t parseClock(const std::string& text);

  // Called when the typist reaches {await}, before it waits for the network: a test sends
  // what the program is to receive at that moment.
  void setAwaitHook(std::function<void()> hook) { awaitHook_ = std::move(hook); }

  // The longest a wait for the network lasts: settling sources awaiting their peers ({await}
  // waits that long in real time for data to come).
  static constexpr std::int64_t kNetworkWaitMillis = 5000;

 protected:
  void sourcesAttached(NetSources& net) override;

 private:
  bool serveSources();
  int waitVirtually(double timeoutSeconds);

  std::deque<Event> events_;
  std::string screenFile_;
  std::string tonesFile_;
  std::int64_t nowMillis_;
  std::int64_t skippedMillis_ = 0;
  bool colour_;
  bool finished_ = false;
  std::vector<std::string> dumps_;
  std::vector<std::pair<int, int>> tones_;
  std::function<void()> awaitHook_;
};

std::string screenDump(const Screen& screen);

}  // namespace talvo::platform
