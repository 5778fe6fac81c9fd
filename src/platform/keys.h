// Key codes as the program sees them. Printable keys are their character codes.
#pragma once

namespace talvo::platform::key {

constexpr int kNone = 0;  // no key arrived within the wait
constexpr int kHome = 1;
constexpr int kCtrlRight = 2;
constexpr int kPgDn = 3;  // also Ctrl-C: the break key is an ordinary key here
constexpr int kRight = 4;
constexpr int kUp = 5;
constexpr int kEnd = 6;
constexpr int kDel = 7;
constexpr int kBksp = 8;
constexpr int kTab = 9;
constexpr int kEnter = 13;
constexpr int kLeft = 19;
constexpr int kCtrlU = 21;
constexpr int kIns = 22;
constexpr int kCtrlW = 23;  // Ctrl-End too
constexpr int kDown = 24;
constexpr int kEsc = 27;
constexpr int kF1 = 28;
constexpr int kCtrlHome = 29;
constexpr int kCtrlPgDn = 30;
constexpr int kCtrlPgUp = 31;
constexpr int kCtrlLeft = 26;
constexpr int kPgUp = 18;
constexpr int kF2 = -1;
constexpr int kF3 = -2;
constexpr int kF4 = -3;
constexpr int kF5 = -4;
constexpr int kF6 = -5;
constexpr int kF7 = -6;
constexpr int kF8 = -7;
constexpr int kF9 = -8;
constexpr int kF10 = -9;

// Between the backend and the keyboard only: a network source has news for the program before
// any key came (the keyboard runs the program's news hook and waits on; never a key).
constexpr int kNews = -100;

}  // namespace talvo::platform::key
