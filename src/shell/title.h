// The title sequence shown when the program starts for a normal run.
#pragma once

#include "data/app.h"

namespace talvo {

// The product name spelt out with Morse-like tones (silent but timed when ZBEEP_ON is "N"),
// the rising subtitle, the maker's notice and the station's call with the version. Every
// pause ends early at a key, which is consumed.
void showTitle(App& app);

}  // namespace talvo
