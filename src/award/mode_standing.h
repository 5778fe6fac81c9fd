// What the DXCC and oblast awards keep alike for each country or oblast: worked and confirmed
// overall and in the Phone, CW and RTTY groups, with the "PCR" text their grids print; and the
// counters of those flags over all countries or oblasts of a pass.
#pragma once

#include <string>

#include "award/group_tally.h"

namespace talvo {

struct ModeStanding {
  bool WKD = false, CFM = false, WKDF = false, CFMF = false, WKDCW = false, CFMCW = false, WKDRY = false,
       CFMRY = false;

  // "PCR" order: blank not worked, lower case worked, upper case confirmed.
  std::string modeText() const;
  // The flags a group's summary of the one-read route gives.
  void takeFlags(const GroupSummary& summary);
  friend bool operator==(const ModeStanding&, const ModeStanding&) = default;
};

struct ModeTotals {
  long WKDTOT = 0, CFMTOT = 0;
  long WKDTOTF = 0, CFMTOTF = 0;
  long WKDTOTCW = 0, CFMTOTCW = 0;
  long WKDTOTRY = 0, CFMTOTRY = 0;

  // One country's or oblast's flags counted in.
  void add(const ModeStanding& s);
  friend bool operator==(const ModeTotals&, const ModeTotals&) = default;
};

}  // namespace talvo
