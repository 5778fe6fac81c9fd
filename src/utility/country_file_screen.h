// The Utilities menu's country-file update: a newer cty.csv or cty.dat (or Debian's
// hamradio-files) taken into the station, with its report on screen.
#pragma once

namespace talvo {

class App;

void updateCountryFile(App& app);

}  // namespace talvo
