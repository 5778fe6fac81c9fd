// The country look-up over the station's tables: building the prefix exception table
// DXPREFIX from the countries' prefix lists, and resolving a callsign to its country
// through it, with the list of candidate countries when several share a test prefix.
#pragma once

#include <array>
#include <string>
#include <string_view>

#include "store/date.h"

namespace talvo {

class App;

// What FINDDXPX found. PREFIXES[0] is the first candidate (the country the look-up chose);
// each entry is the country's five-character prefix, one blank and its NAME; when there is
// more than one candidate the last entry is kUndecidedCandidate.
struct CountryCandidates {
  static constexpr int kSize = 10;
  // At most this many countries are offered; the last entry is kept for kUndecidedCandidate.
  static constexpr int kMaxCountries = kSize - 1;

  std::string prefix = "?";  // trimmed prefix of the first candidate, or "?"
  int MATCHES = 0;           // filled entries of PREFIXES (the "?" entry included)
  std::array<std::string, kSize> PREFIXES;
  // The CQ zone today's country file gives this prefix or call of its own ("04" for K0), ""
  // when it gives none or the answer came from the prefix lists.
  std::string zone;

  bool found() const { return MATCHES > 0; }
};

inline constexpr std::string_view kUndecidedCandidate = "?     Determine country later";

// Does the station's ZRECDEL setting hide old forms and deleted countries? Anything but "Y"
// does, as at start-up.
bool hidesOldForms(const App& app);

// Empties DXPREFIX and refills it with one entry per prefix-list element of every country,
// in prefix order, behind a progress screen; rebuilds its index on Testpfx (XDXPXI). Leaves
// DXPREFIX selected, with the filter it had.
void BUILDPFX(App& app);

// The prefix root of a callsign (see rules/callsign.h), with the country look-up of this
// station answering for the halves of an equal-length portable call.
std::string PFXROOT(App& app, std::string_view callsign);

// Resolves a callsign to its country. Longest test prefix first (a soft seek landing on the
// entry that closes a range counts); when nothing current matches, ZRECDEL is "N" and
// TRY_HARD is set, a second pass over all entries. On success COUNTRY is positioned on the
// first candidate (FOUND() true when its country exists); on failure it is left where it
// was. Leaves COUNTRY selected and the DXPREFIX filter as ZRECDEL and TRY_HARD want it; where
// DXPREFIX itself is left is not part of the answer.
//
// The searches run over an in-memory copy of DXPREFIX and of the countries' names (see
// rules/prefix_snapshot.h), rebuilt whenever either table changes; when the work areas hold
// something the copy does not stand for, they run as soft seeks through the work areas.
CountryCandidates FINDDXPX(App& app, std::string_view callsign);

// The look-up of a contact made on `day`. From the dated prefix table's first day on, an
// exact call of it in force that day gives the country; otherwise its longest prefix in force
// does, unless the prefix lists offer several countries for the call (the operator's choice
// stays). Its answer counts when COUNTRY holds the country and counted it that day: one
// candidate, COUNTRY positioned on it, and the zone the country file gives that prefix or
// call. Otherwise, and for every contact before the table's first day, FINDDXPX above,
// exactly. An empty day is no day: FINDDXPX above.
CountryCandidates FINDDXPX(App& app, std::string_view callsign, const store::Date& day);

// The same look-up as it was first built: the lists asked for every call the table answers,
// to learn whether they offer several countries. FINDDXPX above leaves them out where they
// cannot; for checking the two against each other.
CountryCandidates lookUpOnDayAskingTheLists(App& app, std::string_view callsign, const store::Date& day);

// Was the country COUNTRY stands on on the list that day (started, not yet deleted)?
bool countryCountedOn(App& app, const store::Date& day);

// The same look-up through the work areas' soft seeks alone, never the copy (the halves of
// an equal-length portable call still go through FINDDXPX). For checking the two against
// each other.
CountryCandidates lookUpCountryBySeeks(App& app, std::string_view callsign);

}  // namespace talvo
