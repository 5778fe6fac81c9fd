// The rows of a light-bar menu: each prompt at its place with the message shown on the
// message row while it is highlighted. Menus are tables of these, one per screen.
#pragma once

#include <string>

namespace talvo::forms {

struct MenuItem {
  int row;
  int col;
  std::string text;     // "C   QuickCheck": its first letter selects it
  std::string message;  // shown on the message row ("" for none)
};

}  // namespace talvo::forms
