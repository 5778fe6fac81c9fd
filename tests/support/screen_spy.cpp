/*
 * Assertion helpers that read a Screen's text, bytes and attributes. Their failure messages print
 * the whole screen through screenText, so the test log shows what was on it.
 */
#include "support/screen_spy.h"

#include <sstream>

namespace talvo::testing {

std::string rowText(const platform::Screen& screen, int row) { return screen.rowText(row); }

std::string textAt(const platform::Screen& screen, int row, int col, int length) {
  return platform::cp437ToUtf8(screen.bytes(row, col, length));
}

// The row-th line of the dump, counting from 0; empty when the dump has fewer lines.
std::string dumpRow(const std::string& dump, int row) {
  std::istringstream in(dump);
  std::string line;
  for (int r = 0; r <= row; ++r)
    if (!std::getline(in, line)) return {};
  return line;
}

std::string screenText(const platform::Screen& screen) {
  std::string out;
  // Row numbers are padded to two characters, e.g. " 7|" and "17|", so the bars line up.
  for (int r = 0; r < platform::Screen::kRows; ++r) out += (r < 10 ? " " : "") + std::to_string(r) + "|" + screen.rowText(r) + "\n";
  return out;
}

::testing::AssertionResult RowContains(const platform::Screen& screen, int row, std::string_view text) {
  if (screen.rowText(row).find(text) != std::string::npos) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "row " << row << " lacks \"" << text << "\"; screen:\n" << screenText(screen);
}

::testing::AssertionResult RowIsBlank(const platform::Screen& screen, int row) {
  if (screen.rowText(row).empty()) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "row " << row << " is \"" << screen.rowText(row) << "\"";
}

::testing::AssertionResult TextAt(const platform::Screen& screen, int row, int col, std::string_view text) {
  const std::string seen = platform::cp437ToUtf8(screen.bytes(row, col, static_cast<int>(text.size())));
  // The comparison is byte for byte against the screen's raw bytes, while the message shows those
  // bytes converted to UTF-8.
  if (screen.bytes(row, col, static_cast<int>(text.size())) == text) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "at " << row << "," << col << " expected \"" << text << "\" but found \""
                                       << seen << "\"; screen:\n"
                                       << screenText(screen);
}

::testing::AssertionResult AttrAt(const platform::Screen& screen, int row, int col, int length, std::uint8_t attr) {
  // Stops at the first cell whose attribute differs; int() makes both bytes print as hex numbers
  // rather than characters.
  for (int c = col; c < col + length; ++c)
    if (screen.at(row, c).attr != attr)
      return ::testing::AssertionFailure() << "attribute at " << row << "," << c << " is 0x" << std::hex
                                           << int(screen.at(row, c).attr) << ", expected 0x" << int(attr);
  return ::testing::AssertionSuccess();
}

}  // namespace talvo::testing
