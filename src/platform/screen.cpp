/*
 * Holds the 80x25 grid as one flat array indexed row * kCols + col. write, put and fill clip
 * positions to the grid, so callers may pass coordinates partly off the screen. setCursor clamps
 * instead. save and restore copy the cells and cursor position together, leaving cursor visibility
 * and shape as they are. The free functions turn CP437 bytes into Unicode and UTF-8. rowText uses
 * them for the text that dumps and tests compare.
 */
#include "platform/screen.h"

#include <algorithm>

namespace talvo::platform {
namespace {

// Upper half of code page 437; the lower half is ASCII apart from the control glyphs,
// which the program never shows.
const char32_t kHigh[128] = {
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7, 0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE,
    0x00EC, 0x00C4, 0x00C5, 0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9, 0x00FF, 0x00D6,
    0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192, 0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA,
    0x00BA, 0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB, 0x2591, 0x2592, 0x2593, 0x2502,
    0x2524, 0x2561, 0x2562, 0x2556, 0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510, 0x2514,
    0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F, 0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550,
    0x256C, 0x2567, 0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B, 0x256A, 0x2518, 0x250C,
    0x2588, 0x2584, 0x258C, 0x2590, 0x2580, 0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4,
    0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229, 0x2261, 0x00B1, 0x2265, 0x2264, 0x2320,
    0x2321, 0x00F7, 0x2248, 0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0};

}  // namespace

char32_t cp437ToUnicode(std::uint8_t ch) {
  if (ch >= 0x80) return kHigh[ch - 0x80];
  // Control bytes and 0x7F become spaces, so they are blank in output and rowText trims them at a
  // row's end.
  if (ch < 0x20 || ch == 0x7F) return U' ';
  return ch;
}

// Emits one to three bytes, enough for every value cp437ToUnicode returns, since the table holds
// only code points below 0x10000. E.g. 0xE9 gives 0xC3 0xA9; 0x2591 gives 0xE2 0x96 0x91.
void appendUtf8(std::string& out, char32_t cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

std::string cp437ToUtf8(std::string_view cp437) {
  std::string out;
  for (char c : cp437) appendUtf8(out, cp437ToUnicode(static_cast<std::uint8_t>(c)));
  return out;
}

// A new screen starts as blanks in the same attribute a default Cell holds.
Screen::Screen() { clear(0x07); }

// An off-screen row returns col unchanged. Negative columns are skipped but still counted, so text
// starting at column -3 shows from its fourth byte. E.g. write(0, 78, "abcd") stores a and b at 78
// and 79 and returns 80.
int Screen::write(int row, int col, std::string_view cp437, std::uint8_t attr) {
  if (row < 0 || row >= kRows) return col;
  for (char c : cp437) {
    if (col >= kCols) break;
    if (col >= 0) cells_[row * kCols + col] = Cell{static_cast<std::uint8_t>(c), attr};
    ++col;
  }
  return col;
}

void Screen::put(int row, int col, std::uint8_t ch, std::uint8_t attr) {
  if (row < 0 || row >= kRows || col < 0 || col >= kCols) return;
  cells_[row * kCols + col] = Cell{ch, attr};
}

// The bounds are inclusive and clamped to the grid; top greater than bottom fills nothing.
void Screen::fill(int top, int left, int bottom, int right, std::uint8_t ch, std::uint8_t attr) {
  top = std::max(top, 0);
  left = std::max(left, 0);
  bottom = std::min(bottom, kRows - 1);
  right = std::min(right, kCols - 1);
  for (int r = top; r <= bottom; ++r)
    for (int c = left; c <= right; ++c) cells_[r * kCols + c] = Cell{ch, attr};
}

void Screen::setCursor(int row, int col) {
  cursorRow_ = std::clamp(row, 0, kRows - 1);
  cursorCol_ = std::clamp(col, 0, kCols - 1);
}

Screen::Image Screen::save() const { return Image{cells_, cursorRow_, cursorCol_}; }

void Screen::restore(const Image& image) {
  cells_ = image.cells;
  cursorRow_ = image.cursorRow;
  cursorCol_ = image.cursorCol;
}

// Trimming happens after conversion, so only spaces, including converted control bytes, are
// removed.
std::string Screen::rowText(int row) const {
  std::string text = cp437ToUtf8(bytes(row, 0, kCols));
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return text;
}

std::string Screen::bytes(int row, int col, int length) const {
  std::string out;
  if (row < 0 || row >= kRows) return out;
  // The stretch is clipped to the row. E.g. col -2 with length 5 returns columns 0 to 2.
  for (int c = std::max(col, 0); c < std::min(col + length, kCols); ++c)
    out += static_cast<char>(cells_[row * kCols + c].ch);
  return out;
}

}  // namespace talvo::platform
