// Callsign rules that need no table: the station suffix the file names are formed from, the
// prefix root a callsign is looked up by, and the splitting of a country's prefix list into
// the elements of the prefix exception table.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace talvo {

// At most three characters: what follows the call's last "/", or else its last digit
// (the whole call when it has neither). W1AW gives AW, W1AW/P gives P.
std::string SUFFIX(std::string_view callsign);

// The country look-up as the root needs it: a callsign in, the trimmed country prefix (or
// "?") out. The look-up must leave the caller's candidate list as it found it.
using PrefixLookup = std::function<std::string(std::string_view callsign)>;

// The prefix root of a callsign: the half of a portable call that says where the station
// is, call areas rewritten, Soviet forms made canonical and island and Antarctic calls
// mapped onto their pseudo-prefixes; blank-padded to six characters (a longer root whole).
// `lookup` is asked only for portable calls whose halves are equally long.
std::string PFXROOT(std::string_view callsign, const PrefixLookup& lookup);

// One element of a country's prefix list as the exception table stores it.
struct PrefixListElement {
  std::string Testpfx;      // the element without its mark, at most 6 characters
  bool RANGE = false;       // closes a range ("AA-AL": true on AL)
  bool oldForm = false;     // marked "*"
  bool IGNORESPOT = false;  // marked "!"
};

// Splits a prefix list ("W,K,N,AA-AL,*WX") into its elements in order; empty and all-blank
// elements are skipped.
std::vector<PrefixListElement> splitPrefixList(std::string_view prefixList);

}  // namespace talvo
