// The amateur bands the awards count, and the texts derived from a contact's frequency and
// mode: band identifiers, band codes for index keys, printed frequency labels, the frequency
// of a band named in meters, and the award category of a mode.
#pragma once

#include <string>
#include <string_view>

namespace talvo {

// The band identifier of a frequency in MHz (1.8, 3.5, 7, 10, 14, 18, 21, 24, 28, 50), or 0
// when it lies in none of the ten bands.
double FREQ2EDGE(double frequency);

// decimals -1: the two-character band code (" 1" ... "50"); 0: the three-character label
// ("3.8", " 14"); any other count: the frequency with that many decimals, right-aligned in
// decimals + 3 characters. A value too wide for its field comes out as asterisks.
std::string RNDFREQ(double frequency, int decimals);

// A frequency inside the band named in meters ("160" ... "6", blanks around ignored), or 0.0
// for a name that is not one of the ten bands.
double BANDFREQ(std::string_view band);

// SSB, AM and FM are the phone modes (trailing blanks ignored).
bool isPhoneMode(std::string_view mode);

// "Phone" for the phone modes SSB, AM and FM; any other mode followed by one blank.
std::string MODE2FONE(std::string_view mode);

}  // namespace talvo
