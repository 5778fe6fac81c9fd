#include "data/colours.h"

#include <cctype>

namespace talvo {

ColourSet ColourSet::colour() {
  return ColourSet{
      "B/W, W+/B, N, N, W+/B",       "RB/W, W+/B, N, N, W+/B",     "W+/B, GR+/BG, N, N, W+/BG",
      "W+/BG, GR+/G, N, N, W/BG",    "GR+/B, GR+/BG, N, N, W+/BG", "W+/B, R+, N, N, R+",
      "N/W, W+/R, N, N, W+/R",       "N/W, W+/R, N, N, W+/R",      "GR+/G, GR+/G, N, N, GR+/G",
      "W+/R, W+/R, N, N, W+/R",      "W/N",
  };
}

ColourSet ColourSet::monochrome() {
  return ColourSet{
      "N/W, W+/N", "N/W, W+/N", "W+/N, N/W", "N/N, W+/N", "W+/N, N/W",  "W+/N, W/N",
      "N/W, W+/N", "N/W, W+/N", "N/W, N/W",  "W+/N, W+/N", "W/N",
  };
}

ColourSet ColourSet::choose(bool displayHasColour, const std::string& video) {
  std::string v;
  for (char c : video) v += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return displayHasColour && v != "MONO" ? colour() : monochrome();
}

}  // namespace talvo
