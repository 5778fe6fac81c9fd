// The DXCC standing of the station, never stored: CHKCTY recomputes it from the log for
// every country of COUNTRY (within its filter) -- worked and confirmed Mixed, Phone, CW and
// RTTY, a status cell per band with the Five Band mark -- adds it to counters the caller
// owns, optionally prints the reference grid and optionally tags the contacts still needed.
// DXCCSTAT is the statistics screen over it.
//
// Two routes give the same answer. The merged walk goes over COUNTRY and QSO together in
// prefix order, band by band (CHKBAND), tagging as it goes. Without tagging, over the
// permanent prefix order and no QSO filter but "Confirm", the tally route reads the QSO
// table once in file order, sums each prefix's contacts, then goes over COUNTRY: the same
// per-country status without the ordered walk's cost. With tagging and no QSO filter, a
// second read finds the contacts the walk would tag (tests compare the routes on random
// logs).
#pragma once

#include <array>
#include <string>
#include <vector>

#include "award/mode_standing.h"

namespace talvo {

class App;
class ReportPage;

// The submitted flags of a COUNTRY record, in the order of their counters.
inline constexpr std::array<const char*, 9> kSubmittedFlags = {"Mixed",  "Phone",  "Cw",     "Rtty", "Mtrs160",
                                                               "Mtrs80", "Mtrs40", "Mtrs10", "Mtrs6"};
enum SubmittedCategory { kSubMixed, kSubPhone, kSubCw, kSubRtty, kSub160, kSub80, kSub40, kSub10, kSub6 };

// The band counters are indexed like kAwardBands: workedByBand[0] is WKDTOT160, workedByBand[9] WKDTOT6.
// SUBMITOT[k] counts the flag kSubmittedFlags[k] (SUBMITOT, SUBMITOTF, ... SUBMITOT6).
struct DxccTally : ModeTotals {
  std::array<long, 10> workedByBand{}, confirmedByBand{}, worked5ByBand{}, confirmed5ByBand{};
  long WKDTOTBAND = 0;
  long CTY_TOT = 0;
  std::array<long, 9> SUBMITOT{};

  friend bool operator==(const DxccTally&, const DxccTally&) = default;
};

// One country's status, rebuilt from nothing for each country.
struct CountryStatus : ModeStanding {
  std::array<char, 10> cells{' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' '};  // " ", "/", "*", "X"
  friend bool operator==(const CountryStatus&, const CountryStatus&) = default;
};

enum class StatusRoute { Best, Walk };

// With `report` the grid is printed on it (paged, ending with an eject); with TAGNEED the
// needed contacts get Tagflag. Preconditions as the callers set them: COUNTRY in prefix
// order with the filter to count; QSO in an order grouping by Precall then band (with
// TAGNEED, confirmed contacts first in each band) and its filter. Leaves COUNTRY selected.
// `seen`, when given, receives each country's status in the order handled (for tests).
void CHKCTY(App& app, DxccTally& tally, ReportPage* report, bool tagNeeded, StatusRoute route = StatusRoute::Best,
            std::vector<CountryStatus>* seen = nullptr);

// "D   Display DXCC Statistics".
void DXCCSTAT(App& app);

}  // namespace talvo
