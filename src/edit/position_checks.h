// The checks of a position typed in whole degrees with its hemisphere letters: the
// station's own on the setup screen, a country's on its form.
#pragma once

#include <string_view>

namespace talvo {

class App;

// Each check accepts a field left with Up or Ctrl-W without looking at it; otherwise it
// refuses a bad value with a two-second warning, keeping the cursor in the field.
bool VALIDLAT(App& app, double latitude);     // 0 to 90
bool VALIDNS(App& app, std::string_view northSouth);  // "N" or "S"
bool VALIDLONG(App& app, double longitude);   // 0 to 180
bool VALIDEW(App& app, std::string_view eastWest);    // "E" or "W"

}  // namespace talvo
