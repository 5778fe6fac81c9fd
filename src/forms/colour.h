// Colour strings: five comma-separated settings (standard, enhanced, border, background,
// unselected), each a foreground/background pair of N B G BG R RB GR W with "+" for bright.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace talvo::forms {

// One cell attribute: foreground in the low nibble (bit 3 bright), background in bits 4-6.
using Attr = std::uint8_t;

// "W+/B" -> attribute. A missing background (or foreground) is black. Throws
// std::invalid_argument naming the text when a colour letter is unknown: colour strings
// are the program's own constants, so a bad one is a programming fault.
Attr parseColourPair(std::string_view pair);
std::string formatColourPair(Attr attr);

struct Colours {
  Attr standard = 0x07;    // W/N: text, prompts, boxes
  Attr enhanced = 0x70;    // N/W: the field being edited, the menu highlight
  Attr border = 0x00;
  Attr background = 0x00;
  Attr unselected = 0x70;  // N/W: fields of a read that are not being edited

  // Applies a colour string on top of these colours. A setting left out (an empty part or
  // one missing at the end) keeps its previous value, as "N/W, W+/N" leaves the unselected
  // fields as they were.
  void apply(std::string_view colourString);
  // All five settings, e.g. "B/W,W+/B,N/N,N/N,W+/B"; applying it gives these colours back.
  std::string text() const;

  friend bool operator==(const Colours&, const Colours&) = default;
};

}  // namespace talvo::forms
