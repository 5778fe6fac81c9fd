/*
 * Keys come first from the type-ahead queue and otherwise from the backend. When the backend ends
 * a wait with news, the news hook runs and the wait goes on. Any key other than none that a wait
 * returns is stored as the last key.
 */
#include "platform/keyboard.h"

#include <algorithm>
#include <cmath>

#include "platform/keys.h"

namespace talvo::platform {

void Keyboard::runNewsHook() {
  net_.takeNews();
  if (newsHook_) newsHook_();
}

int Keyboard::take(double timeoutSeconds) {
  int k = key::kNone;
  if (!queue_.empty()) {
    k = queue_.front();
    queue_.pop_front();
  } else {
    const bool untimed = timeoutSeconds < 0;
    // The deadline is fixed once, so news never lengthens a timed wait. For example, 1.5 s asked
    // at 10000 ms ends at 11500 ms however often news arrives.
    const std::int64_t deadline = untimed ? 0 : net_.now() + std::llround(timeoutSeconds * 1000);
    for (;;) {
      backend_.present(screen_);
      const double left = untimed ? -1 : static_cast<double>(std::max<std::int64_t>(0, deadline - net_.now())) / 1000;
      k = backend_.waitKey(left, screen_);
      if (k != key::kNews) break;
      runNewsHook();
      k = key::kNone;
      if (!untimed && net_.now() >= deadline) break;
    }
  }
  if (k != key::kNone) lastKey_ = k;
  return k;
}

int Keyboard::waitKey() { return take(-1); }

int Keyboard::waitKeyFor(double seconds) { return take(seconds < 0 ? 0 : seconds); }

int Keyboard::pollKey() {
  if (!queue_.empty()) return take(0);
  int k = backend_.pollKey(screen_);
  if (k == key::kNews) {
    runNewsHook();
    k = key::kNone;
  }
  if (k != key::kNone) lastKey_ = k;
  return k;
}

void Keyboard::stuff(std::string_view keys) {
  queue_.clear();
  for (char c : keys) queue_.push_back(static_cast<unsigned char>(c));
}

void Keyboard::push(int key) { queue_.push_back(key); }

void Keyboard::clear() {
  queue_.clear();
  backend_.flushInput();
}

}  // namespace talvo::platform
