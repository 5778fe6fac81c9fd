// The 80x25 cell screen the program draws on. Cells hold a code-page-437 byte and a
// colour attribute (foreground in the low nibble, bright = bit 3, background in bits 4-6);
// a backend turns them into something visible.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace talvo::platform {

struct Cell {
  std::uint8_t ch = ' ';
  std::uint8_t attr = 0x07;
  friend bool operator==(const Cell&, const Cell&) = default;
};

class Screen {
 public:
  static constexpr int kRows = 25;
  static constexpr int kCols = 80;

  struct Image {
    std::array<Cell, kRows * kCols> cells;
    int cursorRow = 0;
    int cursorCol = 0;
  };

  Screen();

  const Cell& at(int row, int col) const { return cells_[row * kCols + col]; }
  // Writes text from (row, col) to the end of that row at most; returns the column after
  // the last character written. Positions outside the screen are ignored.
  int write(int row, int col, std::string_view cp437, std::uint8_t attr);
  void put(int row, int col, std::uint8_t ch, std::uint8_t attr);
  void fill(int top, int left, int bottom, int right, std::uint8_t ch, std::uint8_t attr);
  void clear(std::uint8_t attr) { fill(0, 0, kRows - 1, kCols - 1, ' ', attr); }

  void setCursor(int row, int col);
  int cursorRow() const { return cursorRow_; }
  int cursorCol() const { return cursorCol_; }
  void setCursorVisible(bool visible) { cursorVisible_ = visible; }
  bool cursorVisible() const { return cursorVisible_; }
  void setInsertCursor(bool insert) { insertCursor_ = insert; }  // block cursor in insert mode
  bool insertCursor() const { return insertCursor_; }

  Image save() const;
  void restore(const Image& image);

  // Row text as UTF-8 with trailing blanks removed (what a dump or a test sees).
  std::string rowText(int row) const;
  // Raw CP437 bytes of a stretch of a row.
  std::string bytes(int row, int col, int length) const;

 private:
  std::array<Cell, kRows * kCols> cells_;
  int cursorRow_ = 0;
  int cursorCol_ = 0;
  bool cursorVisible_ = false;
  bool insertCursor_ = false;
};

// Code page 437 to Unicode, for terminals and dumps.
char32_t cp437ToUnicode(std::uint8_t ch);
std::string cp437ToUtf8(std::string_view cp437);
void appendUtf8(std::string& out, char32_t cp);

}  // namespace talvo::platform
