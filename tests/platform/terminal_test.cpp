// What the terminal backend leaves behind and shows when the window is too small; the parts
// that need no real terminal.
#include <gtest/gtest.h>

#include <string>

#include "platform/platform.h"

namespace talvo::platform {
namespace {

// The shell prompt must start on a line of its own below the last screen: every row down to
// the last one with text ends a line; blank rows below it are not written.
TEST(Terminal, TheLastScreenEndsOnALineOfItsOwn) {
  struct Case {
    std::vector<std::pair<int, const char*>> rows;
    std::string text;
  } cases[] = {
      {{}, ""},
      {{{11, "Thank you for using TALVO!"}}, std::string(11, '\n') + "Thank you for using TALVO!\n"},
      {{{0, "top"}, {2, "  third"}}, "top\n\n  third\n"},
      {{{24, "bottom row"}}, std::string(24, '\n') + "bottom row\n"},
  };
  for (const auto& c : cases) {
    Screen screen;
    for (const auto& [row, text] : c.rows) screen.write(row, 0, text, 0x07);
    EXPECT_EQ(lastScreenText(screen), c.text);
  }
  Screen full;
  full.write(24, 0, std::string(80, 'x'), 0x07);
  const std::string text = lastScreenText(full);
  EXPECT_EQ(text.substr(text.size() - 82), "\n" + std::string(80, 'x') + "\n");
}

TEST(Terminal, ASmallWindowGetsOneLineAskingFor80x25) {
  struct Case {
    int cols, rows;
    std::string notice;
  } cases[] = {
      {80, 25, ""},
      {132, 50, ""},
      {79, 25, "TALVO needs 80x25: please enlarge the window (now 79x25)."},
      {80, 24, "TALVO needs 80x25: please enlarge the window (now 80x24)."},
      {30, 10, "TALVO needs 80x25: please enla"},
      {0, 0, ""},
  };
  for (const auto& c : cases) EXPECT_EQ(terminalTooSmallNotice(c.cols, c.rows), c.notice) << c.cols << "x" << c.rows;
}

}  // namespace
}  // namespace talvo::platform
