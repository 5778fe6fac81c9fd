// What the DXCC and oblast awards keep alike for each country or oblast: worked and confirmed
// overall and in the Phone, CW and RTTY groups, with the "PCR" text their grids print; and the
// counters of those flags over all countries or oblasts of a pass.
#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <string_view>

#include "award/group_tally.h"

namespace talvo {

// The mode groups the awards count (bit m of a GroupSummary's mode masks).
enum AwardMode { kNoMode = -1, kPhoneMode = 0, kCwMode = 1, kRttyMode = 2 };

// The group a mode as stored counts in, by the mode table's award group: the phone modes are
// Phone, CW its own, today's digital modes with RTTY; any other mode none.
AwardMode awardMode(std::string_view mode);

struct ModeStanding {
  bool WKD = false, CFM = false, WKDF = false, CFMF = false, WKDCW = false, CFMCW = false, WKDRY = false,
       CFMRY = false;

  // "PCR" order: blank not worked, lower case worked, upper case confirmed.
  std::string modeText() const;
  // The flags a group's summary of the one-read route gives.
  void takeFlags(const GroupSummary& summary);
  // One contact of the walk counted in: worked, in its mode group, and confirmed when it is.
  void addContact(AwardMode mode, bool confirmed);
  // Worked in the mode group but not confirmed in it.
  bool neededIn(AwardMode mode) const;
  // Whether the group's unconfirmed contacts may still be needed: nothing confirmed, or a
  // mode group worked and not confirmed.
  bool anyNeeded() const { return !CFM || neededIn(kPhoneMode) || neededIn(kCwMode) || neededIn(kRttyMode); }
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

// The band marks of one country or oblast counted into the band counters: a mark worked
// (not blank) counts as worked, one confirmed (neither blank nor "/") as confirmed too.
template <std::size_t N, std::size_t M>
void countBandMarks(const std::array<char, N>& marks, std::array<long, M>& worked, std::array<long, M>& confirmed) {
  static_assert(N <= M);
  for (std::size_t b = 0; b < N; ++b) {
    if (marks[b] == ' ') continue;
    ++worked[b];
    if (marks[b] != '/') ++confirmed[b];
  }
}

}  // namespace talvo
