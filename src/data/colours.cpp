/*
 * Supplies the two fixed colour sets, colour and monochrome, and picks one for a display.
 */
#include "data/colours.h"

#include "store/value.h"

namespace talvo {

ColourSet ColourSet::colour() {
  // Designated initialisers must follow the members' declaration order in ColourSet.
  return ColourSet{
      .CLRMENU = "B/W, W+/B, N, N, W+/B",
      .CLRMENUBR = "RB/W, W+/B, N, N, W+/B",
      .CLREDIT = "W+/B, GR+/BG, N, N, W+/BG",
      .CLRLIST = "W+/BG, GR+/G, N, N, W/BG",
      .CLRBRIGHT = "GR+/B, GR+/BG, N, N, W+/BG",
      .CLRDELETE = "W+/B, R+, N, N, R+",
      .CLRSETUP = "N/W, W+/R, N, N, W+/R",
      .CLRPRINT = "N/W, W+/R, N, N, W+/R",
      .CLRHELP = "GR+/G, GR+/G, N, N, GR+/G",
      .CLRFATAL = "W+/R, W+/R, N, N, W+/R",
      .CLRMONO = "W/N",
  };
}

ColourSet ColourSet::monochrome() {
  return ColourSet{
      .CLRMENU = "N/W, W+/N",
      .CLRMENUBR = "N/W, W+/N",
      .CLREDIT = "W+/N, N/W",
      .CLRLIST = "N/N, W+/N",
      .CLRBRIGHT = "W+/N, N/W",
      .CLRDELETE = "W+/N, W/N",
      .CLRSETUP = "N/W, W+/N",
      .CLRPRINT = "N/W, W+/N",
      .CLRHELP = "N/W, N/W",
      .CLRFATAL = "W+/N, W+/N",
      .CLRMONO = "W/N",
  };
}

// Colour only when the display has it and VIDEO, upper-cased, is not MONO. A colour display with
// VIDEO set to mono gets monochrome; an empty VIDEO keeps colour.
ColourSet ColourSet::choose(bool displayHasColour, const std::string& video) {
  return displayHasColour && store::upperCase(video) != "MONO" ? colour() : monochrome();
}

}  // namespace talvo
