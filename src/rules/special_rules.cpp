/*
 * Works out the special-award identifier of a contact and that identifier's CQ zone, for the
 * countries these rules split further. FINDSPCL picks an identifier by country prefix from the
 * callsign's prefix root: a US state or territory, a Chinese call area, a Soviet oblast found
 * through FINDOBL, a Canadian province, an Australian call area or an Antarctic nationality.
 * FINDSPZONE then turns that identifier back into a two-character zone. FINDSTATE reduces a
 * section name to its state. The oblast paths seek in the OBLAST work area, and sovietZone also
 * reads COUNTRY, so both leave that area selected.
 */
#include "rules/special_rules.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <utility>

#include "data/app.h"
#include "data/layouts.h"
#include "rules/prefix_lookup.h"
#include "store/value.h"

namespace talvo {
namespace {

// The five-character blank-padded answer when no identifier can be given; zones use the
// two-character form below it.
const std::string kUnknownSpecial = "?    ";
const std::string kUnknownZone = "? ";

bool begins(std::string_view text, std::string_view start) { return text.starts_with(start); }
bool oneOf(char c, std::string_view set) { return c != '\0' && set.find(c) != std::string_view::npos; }
// Positions are 1-based, and any position outside the text reads as '\0'; oneOf never matches
// '\0', so a short text simply fails the test.
char at(std::string_view text, std::size_t n) { return n >= 1 && n <= text.size() ? text[n - 1] : '\0'; }

using store::padded;

// Is `code` one of the blank-separated words of `list`?
bool inList(std::string_view code, std::string_view list) {
  // Splits on single blanks, so double blanks yield empty words; these match only an empty code,
  // which the callers rule out by checking the size first.
  while (!list.empty()) {
    const std::size_t blank = list.find(' ');
    if (list.substr(0, blank) == code) return true;
    if (blank == std::string_view::npos) break;
    list.remove_prefix(blank + 1);
  }
  return false;
}

// A first rule that applies, looked up by the whole (trimmed) text.
std::string byTable(std::string_view text, std::initializer_list<std::pair<std::string_view, std::string_view>> rules,
                    std::string_view otherwise) {
  // The caller passes the identifier trimmed on the right, so "MAR  " is compared as "MAR".
  for (const auto& [when, then] : rules)
    if (text == when) return std::string(then);
  return std::string(otherwise);
}

// ---- the oblast key ----

// The republic forms of a Soviet call onto the form of the oblast table's keys.
std::string republicForm(std::string key) {
  // The 4K keys keep three characters and a dash: "4K2X" becomes "4K2-".
  if (begins(key, "4K")) return key.substr(0, 3) + "-";
  if (begins(key, "ER") || begins(key, "ES")) return key.replace(0, 2, "UR");
  if (begins(key, "EU") || begins(key, "EV") || begins(key, "EW")) return key.replace(0, 2, "UC");
  if (begins(key, "UK2")) return key;
  // UT calls with J or U in fourth place skip this and keep their own letters; "UT5J" stays "UT5J"
  // and later becomes "UT-J".
  if (begins(key, "UK5") || (begins(key, "UT") && !oneOf(at(key, 4), "JU")) || begins(key, "UY")) {
    key[1] = 'B';
    return key;
  }
  // Every other second letter from the set becomes A, so "UW3A" becomes "UA3A".
  if (oneOf(at(key, 2), "KNUVWXZ")) key[1] = 'A';
  return key;
}

// Call areas and letters that share one oblast of the table.
std::string oblastOfKey(const std::string& key) {
  // The rules run in order and stop at the first match, so the UK2 cases win over the plain UR, UP
  // and UQ rules below.
  if (key == "UA1B") return "UA1A";
  if (begins(key, "4K2")) return "UA1O";
  if (begins(key, "UK2")) {
    switch (at(key, 4)) {
      case 'A': return "UC-A";
      case 'B': case 'P': return "UP-B";
      case 'F': return "UA2F";
      case 'G': return "UQ-G";
      case 'R': return "UR-R";
      default: return key;
    }
  }
  if (key == "UA3B") return "UA3A";
  if (key == "UA4B") return "UA4A";
  if (key == "UA6B") return "UA6A";
  if (key == "UA9N") return "UA9M";
  if (begins(key, "UA2")) return "UA2F";
  if (begins(key, "UG")) return "UG-G";
  if (begins(key, "UO")) return "UO-O";
  if (begins(key, "UP") || begins(key, "LY")) return "UP-B";
  if (begins(key, "UQ") || begins(key, "YL")) return "UQ-G";
  if (begins(key, "UR") || begins(key, "US")) return "UR-R";
  return key;
}

// The four characters an oblast's Oprefix begins with. Kept blank-padded: a key such as
// "UA4 " must not find the row "UA4-".
std::string oblastKey(App& app, std::string_view callsign) {
  // The key is always four characters at this point, because the root is padded and cut before it
  // is reshaped. For example, "ES1A" becomes "UR1A" and then "UR-R".
  std::string key = oblastOfKey(republicForm(padded(PFXROOT(app, callsign), 4).substr(0, 4)));
  // Non-UA keys take the form of two letters, a dash and the fourth character: "UT5J" becomes
  // "UT-J". Keys from oblastOfKey such as "UC-A" already have this form.
  if (!begins(key, "UA") && !begins(key, "4K")) key = key.substr(0, 2) + "-" + key.back();
  return key.substr(0, 4);
}

// ---- identifiers ----

std::string canadianProvince(std::string_view root) {
  // The third character of the root is the call area. The VO and VY special cases test only the
  // second letter.
  const char area = at(root, 3);
  if (at(root, 2) == 'O' && area == '1') return "NFLD ";
  if (at(root, 2) == 'O' && area == '2') return "LABR ";
  if (at(root, 2) == 'Y' && area == '1') return "Y-NWT";
  if (at(root, 2) == 'Y' && area == '2') return "MAR  ";
  static constexpr std::array<std::string_view, 8> kByArea = {"MAR  ", "QUE  ", "ONT  ", "MAN  ",
                                                              "SASK ", "ALB  ", "BC   ", "Y-NWT"};
  // Maps digits 1 to 8 to the table in order, so "VE3" gives "ONT  "; any other digit, or none,
  // gives the unknown answer.
  if (area >= '1' && area <= '8') return std::string(kByArea[static_cast<std::size_t>(area - '1')]);
  return kUnknownSpecial;
}

// Whose Antarctic station it is, by the call it was made with.
std::string antarcticNationality(std::string_view root) {
  // The first call start that matches wins; none of these starts is a start of another.
  static constexpr std::pair<std::string_view, std::string_view> kByCall[] = {
      {"CE", "*CHIL"}, {"K", "*USA "}, {"LU", "*ARGN"}, {"VK", "*AUST"}, {"VP", "*UK  "}, {"ZL", "*NWZL"}};
  for (const auto& [start, nationality] : kByCall)
    if (begins(root, start)) return std::string(nationality);
  return kUnknownSpecial;
}

// ---- zones ----

std::string chineseZone(std::string_view id) {
  const char letter = at(id, 4);
  // BY3 and BY9 split by the fourth character, the letter after the area digit. For example,
  // "BY3H" is zone 23 and "BY3A" is zone 24.
  if (begins(id, "BY0")) return "23";
  if (begins(id, "BY3")) return letter >= 'G' && letter <= 'L' ? "23" : "24";
  if (begins(id, "BY9")) return letter >= 'M' && letter <= 'S' ? "24" : "23";
  if (begins(id, "BY") && oneOf(at(id, 3), "1245678")) return "24";
  return kUnknownZone;
}

std::string usZone(const App& app, std::string_view id) {
  const std::string_view state = store::trim(id);
  // Only two-letter states are looked up in the award's zone lists; anything else is unknown.
  if (state.size() != 2) return kUnknownZone;
  if (inList(state, app.awards.STATES_Z03)) return "03";
  if (inList(state, app.awards.STATES_Z04)) return "04";
  if (inList(state, app.awards.STATES_Z05)) return "05";
  return kUnknownZone;
}

// An oblast's zone; "?" stands for an oblast not yet known and takes the country's zone
// when the country has only one.
std::string sovietZone(App& app, std::string_view id) {
  store::Workspace& ws = app.ws;
  // Reads CZONES from the record COUNTRY stands on, so the caller must have positioned it on the
  // contact's country.
  if (store::trimRight(id) == "?") {
    ws.select(kAreaCountry);
    // A two-character CZONES holds exactly one zone; a longer one lists several and gives no
    // answer.
    const std::string zones(store::trimRight(ws.fieldText("CZONES")));
    return zones.size() == 2 ? zones : kUnknownZone;
  }
  ws.select(kAreaOblast);
  // The whole five characters: the identifier must be an Oprefix, not the start of one.
  if (!ws.seek(store::Value(padded(store::trimRight(id), 5)))) return "";
  const std::string zone = ws.fieldText("OZONE");
  // An oblast that is found but has a blank OZONE gives "", the same answer as one that is not
  // found.
  return store::trim(zone).empty() ? std::string() : zone;
}

// The Antarctic bases that count as a numbered station rather than a nationality.
bool isStationNumber(std::string_view id) {
  const std::string_view number = store::trim(id);
  // One to three digits only, and 1 to 200 by value, so "000" and "201" are not station numbers.
  if (number.empty() || number.size() > 3) return false;
  if (!std::all_of(number.begin(), number.end(), [](char c) { return std::isdigit(static_cast<unsigned char>(c)); }))
    return false;
  const int n = std::stoi(std::string(number));
  return n >= 1 && n <= 200;
}

}  // namespace

std::string FINDOBL(App& app, std::string_view callsign) {
  // Leaves OBLAST selected. A failed seek gives "?    " and not "".
  const std::string key = oblastKey(app, callsign);
  store::Workspace& ws = app.ws;
  ws.select(kAreaOblast);
  return ws.seek(store::Value(key)) ? ws.fieldText("Oprefix") : kUnknownSpecial;
}

std::string FINDSPCL(App& app, std::string_view countryPrefix, std::string_view callsign) {
  const std::string_view prefix = store::trimRight(countryPrefix);
  // The contiguous US gives five blanks, and FINDSPZONE's K branch then looks this up as a state.
  if (prefix == "K") return "     ";
  if (prefix == "KH6") return "HI   ";
  if (prefix == "KL7") return "AK   ";
  const std::string root = PFXROOT(app, callsign);
  // The two characters after "BY" in the root, the call area and the letter, plus a blank, which
  // is what chineseZone reads.
  if (prefix == "BY") return "BY" + root.substr(2, 2) + " ";
  // Any root beginning 4K goes to the oblast table, whatever the country prefix.
  if (begins(prefix, "U") || begins(root, "4K")) return FINDOBL(app, callsign);
  if (prefix == "VE") return canadianProvince(root);
  // The third character of the root is the area digit, padded to five, as the VK zone table
  // expects ("VK6" gives zone 29).
  if (prefix == "VK") return "VK" + root.substr(2, 1) + "  ";
  if (prefix == "CE9") return antarcticNationality(root);
  return kUnknownSpecial;
}

std::string FINDSPZONE(App& app, std::string_view special, std::string_view countryPrefix) {
  const std::string_view prefix = store::trimRight(countryPrefix);
  const std::string_view id = store::trimRight(special);
  if (prefix == "BY") return chineseZone(id);
  if (prefix == "K") return usZone(app, id);
  if (prefix == "KH6") return "31";
  if (prefix == "KL7") return "01";
  // Antarctic identifiers that begin U, 4J or 4K are oblasts and take the oblast's zone.
  if (begins(prefix, "U") || (prefix == "CE9" && (begins(id, "U") || begins(id, "4J") || begins(id, "4K"))))
    return sovietZone(app, id);
  // Numbered Antarctic stations deliberately get no zone ("").
  if (prefix == "CE9" && isStationNumber(id)) return "";
  if (prefix == "VE")
    return byTable(id,
                   {{"Y-NWT", "01"}, {"NECAN", "02"}, {"LABR", "02"}, {"BC", "03"}, {"ONT", "04"}, {"MAN", "04"},
                    {"SASK", "04"}, {"ALB", "04"}, {"QUE", "05"}, {"MAR", "05"}, {"NFLD", "05"}},
                   kUnknownZone);
  // Areas not listed, such as VK9 and VK0, give "? ".
  if (prefix == "VK")
    return byTable(id,
                   {{"VK1", "30"}, {"VK2", "30"}, {"VK3", "30"}, {"VK4", "30"}, {"VK5", "30"}, {"VK7", "30"},
                    {"VK6", "29"}, {"VK8", "29"}},
                   kUnknownZone);
  if (prefix == "CE9")
    return byTable(id, {{"*ARGN", "13"}, {"*AUST", "39"}, {"*CHIL", "12"}, {"*NWZL", "32"}, {"*UK", "13"}},
                   kUnknownZone);
  return "";
}

std::string FINDSTATE(const App& app, std::string_view section) {
  const std::string_view s = store::trimRight(section);
  const AwardConstants& a = app.awards;
  // A two-letter state on any of the three zone lists is its own state; otherwise the section is
  // looked up in the table below.
  if (s.size() == 2 && (inList(s, a.STATES_Z03) || inList(s, a.STATES_Z04) || inList(s, a.STATES_Z05)))
    return std::string(s);
  static constexpr std::pair<std::string_view, std::string_view> kSections[] = {
      {"EMA", "MA"}, {"WMA", "MA"}, {"ENY", "NY"}, {"WNY", "NY"}, {"NLI", "NY"}, {"NNJ", "NJ"}, {"SNJ", "NJ"},
      {"EPA", "PA"}, {"WPA", "PA"}, {"MDC", "MD"}, {"NFL", "FL"}, {"SFL", "FL"}, {"NTX", "TX"}, {"STX", "TX"},
      {"WTX", "TX"}, {"EB", "CA"},  {"LAX", "CA"}, {"ORG", "CA"}, {"SB", "CA"},  {"SCV", "CA"}, {"SDG", "CA"},
      {"SF", "CA"},  {"SJV", "CA"}, {"SV", "CA"},  {"EWA", "WA"}, {"WWA", "WA"}};
  // Sections not in the table give "" rather than the unknown marker.
  for (const auto& [name, state] : kSections)
    if (s == name) return std::string(state);
  return "";
}

}  // namespace talvo
