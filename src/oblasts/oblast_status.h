// The station's standing for the Russian oblast award (R-O), never stored: CHKOBLAST
// recomputes it from the log for every oblast of OBLAST (within its filter) -- worked and
// confirmed overall, Phone, CW and RTTY, a mark per band from 160 to 10 m -- adds it to
// counters the caller owns, optionally prints the reference grid and optionally tags the
// contacts whose card is still needed. OBLSTAT is the statistics screen over it.
//
// Two routes give the same answer. The merged walk goes over OBLAST and QSO together in
// oblast order, band by band, tagging as it goes. Under one of the contact rules the oblast
// screens and tagging set (kOblastCountingRule, kOblastSubmitRule, kOblastTaggingRule), the
// tally route reads the QSO table once in file order, sums each oblast's contacts and then
// goes over OBLAST: the same status without the ordered walk's cost and without an oblast
// index to build; with tagging, a second read finds the contacts the walk would tag (tests
// compare the routes on random logs).
#pragma once

#include <array>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "award/mode_standing.h"

namespace talvo {

class App;
class ReportPage;

// The nine bands of the oblast award, 160 to 10 m: the first nine of kAwardBands.
inline constexpr int kOblastBands = 9;
inline constexpr int kOblast160 = 0;
inline constexpr int kOblast80 = 1;
inline constexpr int kOblast40 = 2;

// The contacts the statistics screen and the reference report count: Soviet stations (and
// CE9 stations credited to an oblast) since the award's start.
inline constexpr const char* kOblastCountingRule =
    "(((LEFT(Precall,1)=\"U\") .OR.((LEFT(Precall,3)=\"CE9\"))) .AND.((LEFT(Special,1)=\"U\") "
    ".OR.(LEFT(Special,2)=\"4K\")) .AND.(Date>=stdatobl))";
// The contacts a submission may claim: confirmed, Soviet stations, since the award's start.
inline constexpr const char* kOblastSubmitRule = "((LEFT(Precall,1)=\"U\") .AND.(Date>=stdatobl) .AND.Confirm)";
// The contacts needed-QSL tagging looks at: Soviet stations, and CE9 stations credited to a
// 4K oblast, since the award's start.
inline constexpr const char* kOblastTaggingRule =
    "((Date>=stdatobl) .AND.((LEFT(Precall,1)=\"U\") .OR.((LEFT(Precall,3)=\"CE9\") .AND.(LEFT(Special,2)=\"4K\"))))";

// A test of a QSO record's stored bytes for the contact rule a filter text names (one of the
// three above), for reads of the whole table that go round the filter; empty for any other
// filter. Valid while QSO stays open.
std::function<bool(const char* record)> contactRuleTest(App& app, std::string_view filter);

// The counters of one or more passes. Band counters are indexed 0 = 160 m ... 8 = 10 m
// (workedByBand[0] is WKDTOT160, confirmedByBand[2] is CFMTOT40).
struct OblastTally : ModeTotals {
  std::array<long, kOblastBands> workedByBand{}, confirmedByBand{};
  // Zeroed and filled by every pass from the OBLAST records it sees.
  long O_TOTAL = 0, SUBMITOT = 0, SUBMITOT40 = 0, SUBMITOT80 = 0;

  long CFMTOT40() const { return confirmedByBand[kOblast40]; }
  long CFMTOT80() const { return confirmedByBand[kOblast80]; }
  friend bool operator==(const OblastTally&, const OblastTally&) = default;
};

// One oblast's status, rebuilt from nothing for each oblast.
struct OblastStatus : ModeStanding {
  // Band marks 160 ... 10 m: blank not worked, "/" worked, "X" confirmed.
  std::array<char, kOblastBands> marks{' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' '};
  // modeText(): FTXT, CWTXT, RYTXT.
  friend bool operator==(const OblastStatus&, const OblastStatus&) = default;
};

enum class OblastRoute { Best, Walk };

// With `report` the grid is printed on it, paged at LINES_LONG, each page ending with a form
// feed; with TAGNEED the needed contacts get Tagflag. Preconditions as the callers set them:
// OBLAST with the filter to count; QSO with its filter (and, with TAGNEED, ordered by
// Special, band code and confirmed first). Without TAGNEED the pass chooses its own walk
// order; the caller's recovery guard puts QSO's order back. Leaves OBLAST selected and at
// its end. `seen`, when given, receives each oblast's status in the order handled.
void CHKOBLAST(App& app, OblastTally& tally, ReportPage* report, bool tagNeeded,
               OblastRoute route = OblastRoute::Best, std::vector<OblastStatus>* seen = nullptr);

// "D   Display Oblast Statistics".
void OBLSTAT(App& app);

// One count line of the statistics screen and the reference summary: 9 blanks, the worked
// count, "oblasts worked,   ", the confirmed count and the closing text.
std::string oblastCountLine(long worked, long confirmed, const std::string& closing);
// The closing text of a band's count line: "oblasts confirmed on  80 Meters.".
std::string oblastBandClosing(int band);

}  // namespace talvo
