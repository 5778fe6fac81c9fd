/*
 * Runs the program without a terminal. A key file, parsed up front into a queue of key, dump and
 * await events, stands in for the typist, and a millisecond counter stands in for time. waitKey
 * consumes the queue: it writes screen dumps and lets the network sources run at each await. A
 * timed wait takes only events marked {timed}; when none is ready, it moves the clock through the
 * sources' wake-up times to its end. Tones are logged and advance the clock by their length, and
 * skippedMillis_ counts every jump.
 */
#include "platform/headless.h"

#include <cstdio>
#include <fstream>
#include <map>
#include <stdexcept>

#include "platform/clock.h"
#include "platform/keys.h"
#include "platform/net_sources.h"

namespace talvo::platform {
namespace {

const std::map<std::string, int>& keyNames() {
  static const std::map<std::string, int> names = {
      {"Enter", key::kEnter}, {"Esc", key::kEsc},     {"Up", key::kUp},       {"Down", key::kDown},
      {"Left", key::kLeft},   {"Right", key::kRight}, {"PgUp", key::kPgUp},   {"PgDn", key::kPgDn},
      {"Home", key::kHome},   {"End", key::kEnd},     {"Ins", key::kIns},     {"Del", key::kDel},
      {"Bksp", key::kBksp},   {"Tab", key::kTab},     {"F1", key::kF1},       {"F2", key::kF2},
      {"F3", key::kF3},       {"F4", key::kF4},       {"F5", key::kF5},       {"F6", key::kF6},
      {"F7", key::kF7},       {"F8", key::kF8},       {"F9", key::kF9},       {"F10", key::kF10},
      {"CtrlW", key::kCtrlW}, {"CtrlU", key::kCtrlU}, {"CtrlC", key::kPgDn},
  };
  return names;
}

// Days from 1970-01-01 to a civil date.
std::int64_t daysFromCivil(int y, int m, int d) {
  // Counts years from March, the inverse of the clock's conversion: January and February belong to
  // the year before.
  y -= m <= 2;
  const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
  const std::int64_t yoe = y - era * 400;
  // Day of the year counted from March 1: March 1 gives 0, and January 1 (m = 1) gives
  // (153*10+2)/5 = 306.
  const std::int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const std::int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + doe - 719468;
}

}  // namespace

std::deque<HeadlessBackend::Event> HeadlessBackend::parseKeys(const std::string& text) {
  std::deque<Event> events;
  bool timed = false;
  for (size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    // Line breaks only lay out the file; Enter is typed with {Enter}.
    if (c == '\r' || c == '\n') continue;
    if (c == '{') {
      // "{{" types a literal brace.
      if (i + 1 < text.size() && text[i + 1] == '{') {
        events.push_back(Event{Event::Key, '{', timed});
        timed = false;
        ++i;
        continue;
      }
      size_t close = text.find('}', i);
      if (close == std::string::npos) throw std::invalid_argument("key file: unclosed '{' at offset " + std::to_string(i));
      std::string name = text.substr(i + 1, close - i - 1);
      i = close;
      // {timed} marks only the next event, since every pushed event resets the flag.
      if (name == "timed") {
        timed = true;
        continue;
      }
      if (name == "dump" || name == "await") {
        events.push_back(Event{name == "dump" ? Event::Dump : Event::Await, 0, timed});
        timed = false;
        continue;
      }
      auto it = keyNames().find(name);
      if (it == keyNames().end()) throw std::invalid_argument("key file: unknown key {" + name + "}");
      events.push_back(Event{Event::Key, it->second, timed});
      timed = false;
      continue;
    }
    // The unsigned char cast keeps bytes above 127 positive as key codes.
    events.push_back(Event{Event::Key, static_cast<unsigned char>(c), timed});
    timed = false;
  }
  return events;
}

// The years a PC clock can hold (from 1980) that dates of two-digit years still read right.
constexpr int kFirstClockYear = 1980;
constexpr int kLastClockYear = 2099;

std::int64_t HeadlessBackend::parseClock(const std::string& text) {
  int y, mo, d, h, mi, s;
  char tail;
  // sscanf returns 7 when anything follows the seconds (caught by %c), so trailing text is
  // rejected. Days are first bounded by 31 and checked against their month below.
  if (std::sscanf(text.c_str(), "%d-%d-%d %d:%d:%d%c", &y, &mo, &d, &h, &mi, &s, &tail) != 6 || mo < 1 || mo > 12 ||
      d < 1 || d > 31 || h < 0 || h > 23 || mi < 0 || mi > 59 || s < 0 || s > 59)
    throw std::invalid_argument("TALVO_CLOCK must read YYYY-MM-DD HH:MM:SS, not \"" + text + "\"");
  // A day the calendar lacks (2100-02-29) or a year the log cannot date contacts in.
  static constexpr int kDays[] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  // 2000 is a leap year and 2100 is not, so 2100-02-29 fails here.
  const bool leap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
  if (d > kDays[mo - 1] || (mo == 2 && d == 29 && !leap))
    throw std::invalid_argument("TALVO_CLOCK names a day that does not exist: \"" + text + "\"");
  if (y < kFirstClockYear || y > kLastClockYear)
    throw std::invalid_argument("TALVO_CLOCK must lie in the years " + std::to_string(kFirstClockYear) + " to " +
                                std::to_string(kLastClockYear) + ", not \"" + text + "\"");
  // Local milliseconds: days become hours, then minutes, then 60000 ms per minute.
  return ((daysFromCivil(y, mo, d) * 24 + h) * 60 + mi) * 60000LL + s * 1000LL;
}

HeadlessBackend::HeadlessBackend(const std::string& keys, std::string screenFile, std::string tonesFile,
                                 std::int64_t startLocalMillis, bool colour)
    : events_(parseKeys(keys)),
      screenFile_(std::move(screenFile)),
      tonesFile_(std::move(tonesFile)),
      nowMillis_(startLocalMillis),
      colour_(colour) {}

bool HeadlessBackend::keysLeft() const {
  // Leftover dump or await events do not count as keys.
  for (const Event& e : events_)
    if (e.kind == Event::Key) return true;
  return false;
}

void HeadlessBackend::sourcesAttached(NetSources& net) {
  // Gives the sources a reader and a writer of nowMillis_, so their time-outs run on the typist's
  // virtual time.
  net.useVirtualClock([this] { return nowMillis_; }, [this](std::int64_t t) { nowMillis_ = t; });
}

// Sources awaiting their peers get their answers or their time-outs before the typist goes
// on; true when one of them raised news.
bool HeadlessBackend::serveSources() {
  if (!net_ || net_->empty()) return false;
  net_->settle(kNetworkWaitMillis);
  net_->serveNow();
  return net_->news();
}

// A timed wait steps through the sources' wake-up times on the way to its end.
int HeadlessBackend::waitVirtually(double timeoutSeconds) {
  // The timeout is rounded to the nearest millisecond.
  const std::int64_t target = nowMillis_ + static_cast<std::int64_t>(timeoutSeconds * 1000 + 0.5);
  // A source that keeps asking to be woken at the same moment must not hold the run.
  for (int steps = 0; net_ && !net_->empty() && steps < 100000; ++steps) {
    const std::int64_t wake = net_->nextWake();
    // A wake-up past the target stops the stepping, and the rest of the time is skipped in one
    // jump below.
    if (wake > target) break;
    // A wake-up already due serves the sources without moving the clock backwards.
    if (wake > nowMillis_) {
      skippedMillis_ += wake - nowMillis_;
      nowMillis_ = wake;
    }
    if (serveSources()) return key::kNews;
  }
  if (target > nowMillis_) {
    skippedMillis_ += target - nowMillis_;
    nowMillis_ = target;
  }
  return key::kNone;
}

int HeadlessBackend::waitKey(double timeoutSeconds, const Screen& screen) {
  const bool untimed = timeoutSeconds < 0;
  // Sources are served before any event, so their news comes back ahead of keys.
  if (serveSources()) return key::kNews;
  // An untimed wait runs every leading dump and await; a timed wait runs only those marked
  // {timed}.
  while (!events_.empty() && events_.front().kind != Event::Key && (untimed || events_.front().timed)) {
    const Event::Kind kind = events_.front().kind;
    events_.pop_front();
    if (kind == Event::Dump) {
      dump(screen);
      continue;
    }
    if (awaitHook_) awaitHook_();
    if (net_) net_->awaitData(kNetworkWaitMillis);
    if (serveSources()) return key::kNews;
  }
  if (untimed) {
    // The key file is exhausted: the final screen is written before KeysExhausted is thrown.
    if (events_.empty()) {
      shutdown(screen);
      throw KeysExhausted();
    }
    Event e = events_.front();
    events_.pop_front();
    return e.key;
  }
  // An untimed key at the front stays queued for a later untimed wait, and the timed wait lets
  // virtual time run out.
  if (!events_.empty() && events_.front().kind == Event::Key && events_.front().timed) {
    Event e = events_.front();
    events_.pop_front();
    return e.key;
  }
  return waitVirtually(timeoutSeconds);
}

void HeadlessBackend::tone(int frequency, int eighteenths) {
  tones_.emplace_back(frequency, eighteenths);
  if (!tonesFile_.empty()) {
    std::ofstream out(tonesFile_, std::ios::app);
    out << frequency << ' ' << eighteenths << '\n';
  }
  // Durations are in eighteenths of a second: 18 eighteenths advance the clock about 0.989 s (18 /
  // 18.2).
  advance(eighteenths / 18.2);
}

std::string screenDump(const Screen& screen) {
  std::string out;
  for (int r = 0; r < Screen::kRows; ++r) out += screen.rowText(r) + "\n";
  out += "----\n";
  return out;
}

void HeadlessBackend::dump(const Screen& screen) {
  std::string text = screenDump(screen);
  dumps_.push_back(text);
  if (!screenFile_.empty()) {
    // Appending lets successive dumps build up in one file.
    std::ofstream out(screenFile_, std::ios::app | std::ios::binary);
    out << text;
  }
}

void HeadlessBackend::shutdown(const Screen& finalScreen) {
  // Writes the final dump only once, even if the exhausted-keys path in waitKey already called
  // shutdown.
  if (finished_) return;
  finished_ = true;
  dump(finalScreen);
}

}  // namespace talvo::platform
