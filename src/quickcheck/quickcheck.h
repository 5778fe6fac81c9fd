// QuickCheck: have I worked this one, and is it confirmed? Every logged contact with a
// country, an oblast or a callsign, page by page, with scrolling to the neighbouring
// country, oblast or callsign.
#pragma once

#include <string>

namespace talvo {

class App;

// Dispatches on the first character of the look-up text (upper case): "*call" the contacts
// of the first callsign that begins with it, "-call" the oblast of that callsign, "#nnn" the
// oblast with that number, anything else the country of the text as a callsign (with a
// choice when several countries share its prefix). An unknown one is reported on row 24.
void QUICKCHECK(App& app, const std::string& lookup);

// The contacts of the callsign QSO stands on (callsign order, first contact of that call)
// and, with PgDn and PgUp, of the following and preceding callsigns. With ONE_SCREEN only
// that callsign, then "Press <Enter> to continue..." (the "worked before" look of the QSO
// form, whose caller saves and restores the screen and colours around it).
void QCCALL(App& app, bool oneScreen);

// The contacts of the country COUNTRY stands on, and of the countries around it.
void QCCOUNTRY(App& app);

// The contacts of the oblast with this prefix, and of the oblasts around it.
void QCOBLAST(App& app, const std::string& region);

}  // namespace talvo
