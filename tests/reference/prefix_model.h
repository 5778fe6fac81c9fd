// An independent model of how callsigns resolve against the country and oblast lists, written
// from the rules' text for checking the reference data. It is deliberately plain (sorted
// vectors, linear scans) and shares no code with src/rules, so that a fault in one does not
// hide the same fault in the other. Test support only.
#pragma once

#include <algorithm>
#include <cctype>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "reference/csv_file.h"

namespace talvo::testing {

// Only blanks are removed; tabs and other whitespace stay.
inline std::string rtrimCopy(std::string_view s) {
  while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
  return std::string(s);
}
inline std::string trimCopy(std::string_view s) {
  while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
  return rtrimCopy(s);
}
// Never shortens: a string already n or more long comes back unchanged.
inline std::string padTo(std::string s, size_t n) {
  if (s.size() < n) s.append(n - s.size(), ' ');
  return s;
}
// Character n (from 1) of s, or "" when s is shorter.
inline std::string ch(const std::string& s, size_t n) {
  return n <= s.size() ? s.substr(n - 1, 1) : std::string();
}
// substr clamps, so a shorter s simply compares unequal; an empty p always matches.
inline bool startsWith(std::string_view s, std::string_view p) {
  return s.substr(0, p.size()) == p;
}
// True only for a one-character string holding a decimal digit; "" is false. The cast keeps
// isdigit defined for negative char values.
inline bool isDigitChar(const std::string& c) {
  return c.size() == 1 && std::isdigit(static_cast<unsigned char>(c[0]));
}

struct ModelCountry {
  std::string prefix;   // as in the table, e.g. "3D2c"
  std::string prelist;  // the comma list
  bool deleted = false;
};

// One entry per prefix-list element. range marks the closing element of an "A-B" range. deletecall
// hides the entry unless old forms are recognised; it is set for a deleted country or a "*"
// element. ignorespot comes from a "!" mark.
struct ModelEntry {
  std::string testpfx;  // 6 characters, blank padded
  std::string dcpfx;    // country prefix, trimmed
  bool range = false;
  bool deletecall = false;
  bool ignorespot = false;
};

// The countries of reference/countries.csv as the model reads them.
inline std::vector<ModelCountry> referenceModelCountries() {
  std::vector<ModelCountry> out;
  for (const auto& r : readCsv(referencePath("countries.csv")).rows)
    out.push_back({r["prefix"], r["prelist"], r["deleted"] == "T"});
  return out;
}

// The exception table built from the prefix lists, countries taken in prefix order; entries
// with equal test prefixes keep the order they were appended in.
inline std::vector<ModelEntry> buildEntries(std::vector<ModelCountry> countries) {
  // Countries are ordered by prefix padded to five blanks, ties kept in CSV order. This fixes the
  // candidate order among equal test prefixes, e.g. JA before K for "KA", giving "JA K".
  std::stable_sort(countries.begin(), countries.end(), [](const auto& a, const auto& b) {
    return padTo(a.prefix, 5) < padTo(b.prefix, 5);
  });
  std::vector<ModelEntry> entries;
  for (const auto& c : countries) {
    // An element ends at a "-" when that precedes the next ",", and then opens a range. open
    // carries that flag to the next element. So in "VA-VG,VO", "VG" becomes the range's closing
    // entry and "VO" a single.
    std::string rest = c.prelist;
    bool open = false;
    while (!rest.empty()) {
      size_t dash = rest.find('-');
      size_t comma = rest.find(',');
      bool opens = dash != std::string::npos && (comma == std::string::npos || dash < comma);
      size_t end = opens ? dash : comma;
      std::string element = rest.substr(0, end);
      rest = end == std::string::npos ? std::string() : rest.substr(end + 1);
      // Blank elements are skipped without updating open, so a pending range opener still applies
      // to the next real element.
      if (trimCopy(element).empty()) continue;
      bool old = false, nospot = false;
      if (element[0] == '*') {
        old = true;
        // The mark is dropped and the element cut to six characters; unmarked elements are cut at
        // 486.
        element = element.substr(1, 6);
      } else if (element[0] == '!') {
        nospot = true;
        element = element.substr(1, 6);
      }
      ModelEntry e;
      e.testpfx = padTo(element.substr(0, 6), 6);
      e.dcpfx = c.prefix;
      // Only the closing element carries range. The opener is an ordinary entry keyed by its own
      // text, so a root equal to the opener still matches exactly.
      e.range = open && !opens;
      e.deletecall = c.deleted || old;
      e.ignorespot = nospot;
      entries.push_back(e);
      open = opens;
    }
  }
  // lower_bound in modelLookupRoot depends on this order. The stable sort keeps equal keys in
  // country order, then list order.
  std::stable_sort(entries.begin(), entries.end(),
                   [](const auto& a, const auto& b) { return a.testpfx < b.testpfx; });
  return entries;
}

struct ModelResult {
  // These defaults are what a failed look-up returns: "?", no candidates, length 0.
  std::string prefix = "?";               // first candidate, or "?"
  std::vector<std::string> candidates;    // in table order
  int length = 0;                         // length of the successful search key
};

using ModelFind = std::function<std::string(std::string_view)>;

// The prefix root of a callsign; `find` stands for the country look-up used to compare the
// two halves of an equal-length portable call.
inline std::string modelRoot(std::string_view call, const ModelFind& find) {
  // Picks the part of the call that names the country, rewrites Soviet, M, FB/FT, KA, LU-Z and 4U
  // forms, and pads the result to six characters.
  std::string s = trimCopy(call);
  std::string cand;
  size_t slash = s.find('/');
  if (slash == std::string::npos) {
    cand = s;
  } else {
    std::string before = rtrimCopy(s.substr(0, slash));
    std::string after = rtrimCopy(s.substr(slash + 1));
    // With a second slash only the text after it counts as the suffix, so "A/B/C" gives after "C".
    if (size_t second = after.find('/'); second != std::string::npos)
      after = rtrimCopy(after.substr(second + 1));
    // A shorter prefix half wins, e.g. "KH6/W1AW" gives "KH6".
    if (before.size() < after.size()) {
      cand = before;
    } else if (before.size() > after.size() && after.size() == 1) {
      const std::string& a = after;
      std::string b12 = before.substr(0, 2);
      if (startsWith(before, "FR") && (a == "E" || a == "G" || a == "J" || a == "T"))
        cand = "FR/" + a;
      else if (startsWith(before, "J2") && a == "A")
        cand = "J2/A";
      else if (startsWith(before, "KP4") && a == "D")
        cand = "KP4/D";
      else if (startsWith(before, "LU") && a == "Z")
        cand = "LU/Z";
      else if (startsWith(before, "SV") && a == "A")
        cand = "SV/A";
      else if (startsWith(before, "VQ9") && a == "D")
        cand = "VQ9";
      else if ((startsWith(before, "ZL") || startsWith(before, "ZM")) &&
               (a == "A" || a == "C" || a == "K"))
        cand = "ZL/" + a;
      else if ((before[0] == 'K' || before[0] == 'N' || before[0] == 'W' ||
                (b12 >= "AA" && b12 <= "AL")) && isDigitChar(a))
        cand = "K" + a;
      else if (isDigitChar(ch(before, 3)) && isDigitChar(a))
        cand = before.substr(0, 2) + a + before.substr(3);
      else if (isDigitChar(ch(before, 2)) && isDigitChar(a))
        cand = before.substr(0, 1) + a + before.substr(2);
      else if (isDigitChar(a))
        cand = before;
      else if (a == "A" || a == "M" || a == "P")
        cand = before;
      else
        cand = after;
    } else if (before.size() > after.size() && after.size() == 2) {
      // A "/MM" suffix maps to the root "*" rather than to any country.
      if (after == "MM") cand = "*";
      else if (startsWith(before, "AC") && after == "BR") cand = "AC/BR";
      else if (startsWith(before, "AC") && after == "GR") cand = "AC/GR";
      else if (startsWith(before, "VK") && after == "LH") cand = "VK9L";
      else cand = after;
    } else if (before.size() > after.size()) {
      // Longer suffixes: MM forms give "*", Q forms keep the home call, and anything else becomes
      // the root.
      if (startsWith(after, "MM")) cand = "*";
      else if (startsWith(after, "Q")) cand = before;
      else cand = after;
    } else {
      // For equal-length halves a portable suffix keeps the home call. Otherwise each half is
      // looked up and the one whose country prefix is longer wins, with ties going to the suffix.
      // An unresolved half returns "?", which has length 1.
      static const char* kPortable[] = {"A", "M", "P", "AM", "MP", "AMP"};
      bool portable = std::any_of(std::begin(kPortable), std::end(kPortable),
                                  [&](const char* p) { return after == p; });
      if (portable) {
        cand = before;
      } else {
        std::string fb = rtrimCopy(find(before)), fa = rtrimCopy(find(after));
        cand = fb.size() > fa.size() ? before : after;
      }
    }
  }
  // R becomes U so Russian R calls take the U rules below, e.g. "RA3ABC" becomes "UA3ABC".
  if (startsWith(cand, "R")) cand[0] = 'U';

  const std::string c2 = ch(cand, 2), c3 = ch(cand, 3), c4 = ch(cand, 4), c5 = ch(cand, 5);
  auto oneOf = [](const std::string& c, std::string_view set) {
    return c.size() == 1 && set.find(c[0]) != std::string_view::npos;
  };
  // E calls with a second letter in KMNOXYZ are rebuilt as "U" followed by characters 4, 3 and 5.
  // So "EK6AB" becomes "UA6B", and anything past the fifth character is dropped.
  if (startsWith(cand, "E") && oneOf(c2, "KMNOXYZ")) {
    cand = "U" + c4 + c3 + c5;
  } else if (startsWith(cand, "U")) {
    // L is the second character before any rewrite, so the tests below see the call as typed even
    // after cand changes. "UW3RA" becomes "UA3RA" at 586.
    const std::string L = c2;
    if (oneOf(L, "KUVWXZ") && c3 != "2" && c3 != "5") cand = "UA" + cand.substr(2);
    if (ch(cand, 3) == "2" && oneOf(L, "UVWXZ")) cand = "UK" + cand.substr(2);
    std::string tail = cand.substr(1);
    if (oneOf(L, "13490")) cand = "UA" + tail;
    else if (L == "2") cand = "UK" + tail;
    else if (L == "5") cand = (ch(cand, 3) == "O" ? "UO" : "UB") + tail;
    else if (L == "6") cand = (ch(cand, 3) == "F" ? "UF" : ch(cand, 3) == "G" ? "UG" : "UA") + tail;
    else if (L == "7") cand = "UL" + tail;
    else if (L == "8") cand = "U" + ch(cand, 3) + "8" + (cand.size() > 3 ? cand.substr(3) : "");
  } else if (startsWith(cand, "M") && oneOf(c2, "ABCDEFGHIJKLMNOPQRSTUVWXYZ") &&
             !startsWith(cand, "MP4")) {
    // The second letter is replaced by "/", e.g. "MA1AB" becomes "M/1AB"; MP4 calls are left
    // alone.
    cand[1] = '/';
  } else if (startsWith(cand, "FB") || startsWith(cand, "FT")) {
    // "FB8XA" becomes "FB/X"; FB and FT calls without W to Z in fourth place are unchanged.
    if (oneOf(c4, "WXYZ")) cand = cand.substr(0, 2) + "/" + c4;
  } else if (startsWith(cand, "KA") && (cand.size() > 5 || startsWith(cand, "KA9"))) {
    // Only KA calls longer than five characters, or KA9 calls, collapse to "K". "KA2AB" stays as
    // is and so matches the KA element of both JA and K.
    cand = "K";
  } else if (startsWith(cand, "LU") && c4 == "Z") {
    if (oneOf(c5, "AGM")) cand = "LU/ZA";
    else if (oneOf(c5, "CIOST")) cand = "LU/ZC";
    else if (c5 == "Y") cand = "LU/ZY";
    else cand = "LU/ZB";
  } else if (startsWith(cand, "4U") && cand.find("UN") != std::string::npos) {
    cand = "4U1UN";
  } else if (startsWith(cand, "4U") && cand.find("ITU") != std::string::npos) {
    cand = "4U1ITU";
  }
  return padTo(cand, 6);
}

// Looks a prefix root up in the exception table as the country look-up does: longest key
// first, a soft seek landing on a range's closing entry counts, current entries before old
// forms when `recognizeOld` is false and `tryHard` is true.
inline ModelResult modelLookupRoot(const std::vector<ModelEntry>& entries, std::string root,
                                   bool recognizeOld, bool tryHard) {
  // The root is cut to six and padded, so every search key has the six-character width of testpfx.
  root = padTo(root.substr(0, std::min<size_t>(root.size(), 6)), 6);
  auto pass = [&](bool all) -> ModelResult {
    for (int len = 6; len >= 1; --len) {
      std::string key = padTo(root.substr(0, len), 6);
      // First visible entry whose key sorts at or after the search key.
      const ModelEntry* landed = nullptr;
      // Blanks sort below digits and letters, so a padded key lands on its exact entry before any
      // longer key sharing its start.
      size_t i = std::lower_bound(entries.begin(), entries.end(), key,
                                  [](const ModelEntry& e, const std::string& k) {
                                    return e.testpfx < k;
                                  }) - entries.begin();
      // Hidden entries are stepped over, so the first visible entry at or after the key decides.
      for (; i < entries.size(); ++i) {
        if (all || !entries[i].deletecall) {
          landed = &entries[i];
          break;
        }
      }
      // A hit needs an exact key or a landing on a range's closing entry. With entries "VA" and a
      // closing "VG", key "VC" lands on "VG" and counts. The first length that hits stops the
      // search, so longer keys win.
      if (!landed || (landed->testpfx != key && !landed->range)) continue;
      ModelResult r;
      r.length = len;
      r.prefix = landed->dcpfx;
      r.candidates.push_back(landed->dcpfx);
      // Further candidates must share the exact key. After a range landing the loop stops at once,
      // leaving a single candidate.
      for (++i; i < entries.size(); ++i) {
        if (!all && entries[i].deletecall) continue;
        if (entries[i].testpfx != key) break;
        r.candidates.push_back(entries[i].dcpfx);
      }
      return r;
    }
    return {};
  };
  ModelResult r = pass(recognizeOld);
  // The second pass, with old forms visible, runs only when the first found nothing, recognizeOld
  // is false and tryHard is true.
  if (r.candidates.empty() && !recognizeOld && tryHard) r = pass(true);
  return r;
}

inline ModelResult modelFind(const std::vector<ModelEntry>& entries, std::string_view call,
                             bool recognizeOld = false, bool tryHard = true) {
  // Equal-length portable halves are resolved by this same look-up with the same flags.
  ModelFind nested = [&](std::string_view half) {
    return modelFind(entries, half, recognizeOld, tryHard).prefix;
  };
  return modelLookupRoot(entries, modelRoot(call, nested), recognizeOld, tryHard);
}

// The oblast key of a callsign (first four characters of its root, republic forms mapped).
inline std::string modelOblastKey(std::string_view call, const ModelFind& find) {
  // Republic forms are first brought to one two-letter form, then special keys are mapped, then
  // non-UA and non-4K keys are condensed to letters, "-" and last character. For example, "UT5AB"
  // gives "UT5A", then "UB5A", then "UB-A".
  std::string k = modelRoot(call, find).substr(0, 4);
  auto c = [&](size_t n) { return ch(k, n); };
  if (startsWith(k, "4K")) k = k.substr(0, 3) + "-";
  else if (startsWith(k, "ER") || startsWith(k, "ES")) k = "UR" + k.substr(2);
  else if (startsWith(k, "EU") || startsWith(k, "EV") || startsWith(k, "EW")) k = "UC" + k.substr(2);
  else if (startsWith(k, "UK2")) {
  } else if (startsWith(k, "UK5")) k[1] = 'B';
  else if (startsWith(k, "UT") && c(4) != "J" && c(4) != "U") k[1] = 'B';
  else if (startsWith(k, "UY")) k[1] = 'B';
  else if (c(2).size() == 1 && std::string_view("KNUVWXZ").find(c(2)[0]) != std::string_view::npos)
    k[1] = 'A';

  if (k == "UA1B") k = "UA1A";
  else if (startsWith(k, "4K2")) k = "UA1O";
  else if (startsWith(k, "UK2")) {
    // A UK2 key with any other fourth letter is condensed at 697, e.g. "UK2X" becomes "UK-X".
    std::string l = c(4);
    if (l == "A") k = "UC-A";
    else if (l == "B" || l == "P") k = "UP-B";
    else if (l == "F") k = "UA2F";
    else if (l == "G") k = "UQ-G";
    else if (l == "R") k = "UR-R";
  } else if (k == "UA3B") k = "UA3A";
  else if (k == "UA4B") k = "UA4A";
  else if (k == "UA6B") k = "UA6A";
  else if (k == "UA9N") k = "UA9M";
  else if (startsWith(k, "UA2")) k = "UA2F";
  else if (startsWith(k, "UG")) k = "UG-G";
  else if (startsWith(k, "UO")) k = "UO-O";
  else if (startsWith(k, "UP") || startsWith(k, "LY")) k = "UP-B";
  else if (startsWith(k, "UQ") || startsWith(k, "YL")) k = "UQ-G";
  else if (startsWith(k, "UR") || startsWith(k, "US")) k = "UR-R";

  if (!startsWith(k, "UA") && !startsWith(k, "4K") && !k.empty())
    k = k.substr(0, 2) + "-" + k.substr(k.size() - 1);
  return k.substr(0, 4);
}

}  // namespace talvo::testing
