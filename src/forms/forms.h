// Screen form services: colours, output at a position, entry fields, reads, menus, pick
// lists and hot keys, on top of the platform's screen and keyboard.
#pragma once

#include "platform/platform.h"

namespace talvo::forms {

class Forms {
 public:
  explicit Forms(platform::Platform& host) : host_(host) {}
  platform::Platform& host() { return host_; }

 private:
  platform::Platform& host_;
};

}  // namespace talvo::forms
