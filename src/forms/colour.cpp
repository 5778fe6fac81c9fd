/*
 * Turns colour strings into one-byte cell attributes and back. The position of each name in
 * kColourNames is its three colour bits, so parsing and formatting share one table.
 * parseColourPair reads one "fg/bg" pair, and Colours::apply splits a whole string at commas and
 * parses each part into its slot. Colours::text formats every slot with formatColourPair, writing
 * only "+", so the text it gives applies back to the same colours.
 */
#include "forms/colour.h"

#include <array>
#include <cctype>
#include <stdexcept>
#include <vector>

namespace talvo::forms {
namespace {

// The index is the colour bits: B is 1, G is 2 and R is 4, so "RB" sits at 5 and "W" at 7.
constexpr std::array<std::string_view, 8> kColourNames = {"N", "B", "G", "BG", "R", "RB", "GR", "W"};

// Every blank is dropped, inner ones too, so "w + / b" reads as "W+/B".
std::string upperTrimmed(std::string_view text) {
  std::string out;
  for (char c : text)
    if (c != ' ') out += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return out;
}

// "GR+" -> 6 | 8; "" -> black. Blink ("*") has no meaning on our screens and is dropped.
int parseColour(std::string name, std::string_view whole) {
  int bright = 0;
  // Each "+" or "*" anywhere in the name is erased, and any "+" sets bit 3: "+GR" and "GR+" both
  // give 14.
  for (size_t p; (p = name.find_first_of("+*")) != std::string::npos;) {
    if (name[p] == '+') bright = 8;
    name.erase(p, 1);
  }
  if (name.empty()) return bright;
  // "U" (underline) and "I" (inverse) belong to monochrome adapters; they read as white
  // and black respectively so a stray one still shows something.
  if (name == "U") return 7 | bright;
  if (name == "I") return bright;
  for (size_t i = 0; i < kColourNames.size(); ++i)
    if (name == kColourNames[i]) return static_cast<int>(i) | bright;
  // "GB" and "BR" are accepted spellings of cyan and magenta.
  if (name == "GB") return 3 | bright;
  if (name == "BR") return 5 | bright;
  throw std::invalid_argument("unknown colour \"" + name + "\" in colour string \"" + std::string(whole) + "\"");
}

std::vector<std::string_view> splitCommas(std::string_view text) {
  std::vector<std::string_view> parts;
  size_t start = 0;
  for (;;) {
    size_t comma = text.find(',', start);
    // The last part runs to the end of the text, so a trailing comma yields one more, empty, part.
    parts.push_back(text.substr(start, comma == std::string_view::npos ? std::string_view::npos : comma - start));
    if (comma == std::string_view::npos) break;
    start = comma + 1;
  }
  return parts;
}

}  // namespace

Attr parseColourPair(std::string_view pair) {
  std::string text = upperTrimmed(pair);
  size_t slash = text.find('/');
  int fg = parseColour(text.substr(0, slash), pair);
  // The background keeps only three bits, so "W/B+" loses the bright bit. For example, "W+/B"
  // gives fg 7|8 = 15 and bg 1, which is 0x1F.
  int bg = slash == std::string::npos ? 0 : parseColour(text.substr(slash + 1), pair) & 7;
  return static_cast<Attr>(fg | (bg << 4));
}

std::string formatColourPair(Attr attr) {
  std::string out(kColourNames[attr & 7]);
  if (attr & 8) out += '+';
  out += '/';
  out += kColourNames[(attr >> 4) & 7];
  return out;
}

void Colours::apply(std::string_view colourString) {
  std::array<Attr*, 5> slots = {&standard, &enhanced, &border, &background, &unselected};
  auto parts = splitCommas(colourString);
  // Parts past the fifth are ignored. A blank part is never parsed, so it keeps its slot's value.
  for (size_t i = 0; i < parts.size() && i < slots.size(); ++i)
    if (!upperTrimmed(parts[i]).empty()) *slots[i] = parseColourPair(parts[i]);
}

std::string Colours::text() const {
  return formatColourPair(standard) + "," + formatColourPair(enhanced) + "," + formatColourPair(border) + "," +
         formatColourPair(background) + "," + formatColourPair(unselected);
}

}  // namespace talvo::forms
