// The Worked All Zones standing of the station, never stored: CHKZONES recomputes it from the
// log for each of the 40 CQ zones in the 33 award categories -- the zone's worked and
// confirmed flags, a four-character cell per band, the mode text -- and adds it up into one
// worked and one confirmed counter per category, owned by the caller. It can print the zone
// reference grid and tag the contacts whose card is still needed. WAZSTAT is the statistics
// screen over it.
//
// Two routes give the same answer. The walk goes over QSO in zone order, band by band
// (CHKZBND), and is the one that prints. Without printing, and with QSO unfiltered or
// filtered to "Confirm", the tally route reads the QSO table once in file order and keeps
// what each zone and band has seen, then rolls the zones up: the same counters, cells and
// mode texts without the ordered walk's cost; with tagging (QSO unfiltered), a second read
// finds the contacts the walk would tag (tests compare the routes on random logs).
#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "data/award_constants.h"

namespace talvo {

class App;
class ReportPage;

inline constexpr int kZones = 40;
// The nine award bands of the zones (the first nine of kAwardBands; 6 m is not one).
inline constexpr int kZoneBands = 9;

// Display names of the 33 categories, in the order of WAZ_SUFFIX.
extern const std::array<const char*, AwardConstants::AWARDS_Z> WAZ_TEXT;

// Categories by their place in WAZ_SUFFIX.
enum WazCategory { kWazMixed = 0, kWazPhone, kWazSsb, kWazCw, kWazRtty, kWaz5b, kWaz160 };

// The category of a suffix ("", "f", "80sb" ...), -1 when there is none.
int wazCategory(std::string_view suffix);

// The counters of one pass: WKDTOT[c] and CFMTOT[c] are WKDTOT<suffix> and CFMTOT<suffix> of
// category c (WKDTOT[kWazCw] is WKDTOTCW, WKDTOT[wazCategory("80sb")] is WKDTOT80SB).
struct WazTally {
  std::array<long, AwardConstants::AWARDS_Z> WKDTOT{}, CFMTOT{};
  friend bool operator==(const WazTally&, const WazTally&) = default;
};

// One zone's standing, rebuilt from nothing for each zone.
struct ZoneStatus {
  bool WKD = false, CFM = false, WKDF = false, CFMF = false, WKDSB = false, CFMSB = false, WKDCW = false,
       CFMCW = false, WKDRY = false, CFMRY = false;
  // TXT160 ... TXT10: SSB, CW and RTTY marks ("s"/"S", "c"/"C", "r"/"R") and "*".
  std::array<std::string, kZoneBands> cells{"    ", "    ", "    ", "    ", "    ",
                                            "    ", "    ", "    ", "    "};
  std::string TXT = "     ";  // "p"/"P", "s"/"S", "c"/"C", "r"/"R", blank
  friend bool operator==(const ZoneStatus&, const ZoneStatus&) = default;
};

enum class ZoneRoute { Best, Walk };

// PRINT (report given): the reference grid is printed on it, two pages of twenty zones.
// TAGNEED: the needed contacts get Tagflag; on the walk route QSO must then stand in the
// caller's order (zone, band code, mode, confirmed first). Otherwise QSO is put in zone order for the walk and
// its order is left to the caller's recovery block. "No Zones!" and Esc abandon (Abandon).
// `seen`, when given, receives the 40 zones' standings (for tests). Leaves QSO selected.
void CHKZONES(App& app, WazTally& tally, ReportPage* printout, bool tagNeeded, ZoneRoute route = ZoneRoute::Best,
              std::vector<ZoneStatus>* seen = nullptr);

// "D   Display Zone Statistics".
void WAZSTAT(App& app);

// A ZONES... setting (Five Band zones submitted on one band) read as 40 places, padded with
// blanks when the stored text is shorter.
std::string zonesSubmitted(const App& app, std::string_view band);

}  // namespace talvo
