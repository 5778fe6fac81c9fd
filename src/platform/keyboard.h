// The type-ahead buffer and key waits. Keys stuffed by the program are read before the
// operator's; LASTKEY() is the last key any wait returned.
#pragma once

#include <deque>
#include <functional>
#include <string_view>

#include "platform/backend.h"
#include "platform/net_sources.h"
#include "platform/screen.h"

namespace talvo::platform {

class Keyboard {
 public:
  Keyboard(Backend& backend, Screen& screen, NetSources& net) : backend_(backend), screen_(screen), net_(net) {}

  int waitKey();                     // no time limit
  int waitKeyFor(double seconds);    // key::kNone when the time runs out
  int pollKey();                     // never waits: a key already typed, or key::kNone
  void stuff(std::string_view keys); // replaces the type-ahead; empty text clears it
  void push(int key);                // adds one key at the end of the type-ahead
  void clear();                      // empties the type-ahead
  bool hasTypeAhead() const { return !queue_.empty(); }

  int lastKey() const { return lastKey_; }
  void setLastKey(int key) { lastKey_ = key; }

  // Run between two waits when a network source raised news; the wait then goes on for the
  // time it had left. The hook must not wait for keys itself.
  void setNewsHook(std::function<void()> hook) { newsHook_ = std::move(hook); }

 private:
  int take(double timeoutSeconds);
  void runNewsHook();

  Backend& backend_;
  Screen& screen_;
  NetSources& net_;
  std::function<void()> newsHook_;
  std::deque<int> queue_;
  int lastKey_ = 0;
};

}  // namespace talvo::platform
