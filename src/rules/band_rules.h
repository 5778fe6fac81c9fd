// The amateur bands the awards count, and the texts derived from a contact's frequency and
// mode: band identifiers, band codes for index keys, printed frequency labels, the frequency
// of a band named in meters, and the award category of a mode. Beside the ten bands the
// awards count, the bands operators log today: 2200, 630 and 60 m, 4 and 2 m.
#pragma once

#include <span>
#include <string>
#include <string_view>

namespace talvo {

// A band a contact is logged on. The awards count ten of them (`award`); the others are logged
// with their band code and names and passed over by every award.
struct LoggedBand {
  const char* meters;  // the band's name in meters: "160", "60", "2200"
  const char* adif;    // ADIF's name: "160m", "2190m"
  const char* code;    // RNDFREQ(f, -1) of a frequency in it
  double low, high;    // MHz; low is in the band, high as highIncluded says
  bool highIncluded;
  bool award;          // FREQ2EDGE is not 0 inside it
};

// The logged bands, from the lowest frequency up.
std::span<const LoggedBand> loggedBands();
// The band a frequency lies in, or nullptr for none.
const LoggedBand* bandOf(double frequency);
// The band named in meters ("60", "2200"; blanks around ignored), or nullptr.
const LoggedBand* bandNamed(std::string_view meters);
// The band of ADIF's name ("60m", "2190M"; any letter case, blanks around ignored), or nullptr.
const LoggedBand* adifBandNamed(std::string_view name);

// What the log's Band field keeps of a frequency. It is N 6.3, as every station's table was
// written: three decimals below 100 MHz ("14.074") and two from there up ("144.17", as the
// table store writes a number that fits only with fewer decimals). The highest frequency kept
// is the top of the highest logged band (2 m); the form, the imports and the live links all
// ask here.
inline constexpr double kHighestLoggedMHz = 148.0;
// Does the Band field keep this frequency (above 0, at most kHighestLoggedMHz once rounded)?
bool bandFieldKeeps(double mhz);
// The frequency rounded to the places the Band field keeps (144.174 is 144.17).
double keptFrequency(double mhz);

// The band identifier of a frequency in MHz (1.8, 3.5, 7, 10, 14, 18, 21, 24, 28, 50), or 0
// when it lies in none of the ten bands.
double FREQ2EDGE(double frequency);

// decimals -1: the two-character band code (" 1" ... "50"; the bands of today have their own,
// see loggedBands); 0: the three-character label ("3.8", " 14"); any other count: the
// frequency with that many decimals, right-aligned in decimals + 3 characters. A value too
// wide for its field comes out as asterisks, but for a 2 m frequency, which keeps fewer
// decimals ("144.17").
std::string RNDFREQ(double frequency, int decimals);

// A frequency inside the band named in meters ("160" ... "6", blanks around ignored), or 0.0
// for a name that is not one of the ten bands.
double BANDFREQ(std::string_view band);

// The phone modes: SSB, AM and FM, and of today's modes the sidebands and digital voice
// (mode_table.h; trailing blanks ignored).
bool isPhoneMode(std::string_view mode);

// "Phone" for the phone modes; any other mode followed by one blank.
std::string MODE2FONE(std::string_view mode);

}  // namespace talvo
