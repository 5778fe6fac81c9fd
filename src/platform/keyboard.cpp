#include "platform/keyboard.h"

#include "platform/keys.h"

namespace talvo::platform {

int Keyboard::take(double timeoutSeconds) {
  int k = key::kNone;
  if (!queue_.empty()) {
    k = queue_.front();
    queue_.pop_front();
  } else {
    if (beforeWait_) beforeWait_();
    backend_.present(screen_);
    k = backend_.waitKey(timeoutSeconds, screen_);
  }
  if (k != key::kNone) lastKey_ = k;
  return k;
}

int Keyboard::waitKey() { return take(-1); }

int Keyboard::waitKeyFor(double seconds) { return take(seconds < 0 ? 0 : seconds); }

int Keyboard::pollKey() {
  if (!queue_.empty()) return take(0);
  const int k = backend_.pollKey(screen_);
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
