// The hand-written callsign expectations (tests/rules/callsign_cases.csv) checked against the
// independent model of the resolution rules and the reference tables. A disagreement means
// either a slip in the expectations or a row of the reference data that does not say what
// the facts say; both are worth a look before the real look-up is tested against the list.
#include <gtest/gtest.h>

#include <map>

#include "reference/csv_file.h"
#include "reference/prefix_model.h"

namespace talvo::testing {
namespace {

struct Tables {
  std::vector<ModelEntry> entries;
  std::map<std::string, std::string> czones;  // country prefix -> CZONES
  std::map<std::string, std::string> ozone;   // Oprefix -> OZONE
};

// Built on first use through a function-local static, so every test in this file shares one read
// of countries.csv and oblasts.csv. czones keeps the CZONES text of each country prefix. A
// repeated prefix would overwrite the earlier row.
const Tables& tables() {
  static const Tables t = [] {
    Tables t;
    std::vector<ModelCountry> countries;
    for (const auto& r : readCsv(referencePath("countries.csv")).rows) {
      countries.push_back({r["prefix"], r["prelist"], r["deleted"] == "T"});
      t.czones[r["prefix"]] = r["czones"];
    }
    // buildEntries sorts the countries itself, so the CSV row order does not matter here.
    t.entries = buildEntries(countries);
    for (const auto& r : readCsv(referencePath("oblasts.csv")).rows) t.ozone[r["oprefix"]] = r["ozone"];
    return t;
  }();
  return t;
}

// Works out the special identifier for a call whose country needs one. It returns "?" when the
// identifier cannot be derived and "" for K, where the operator types a state. For example, prefix
// "VE" with root "VE3ABC" has c3 '3', which byArea maps to "ONT".
std::string special(const std::string& prefix, const std::string& call) {
  ModelFind find = [](std::string_view c) { return modelFind(tables().entries, c).prefix; };
  // The model root comes back padded to six characters, so trailing blanks are trimmed. c2 and c3
  // fall back to '\0' on short roots, so none of the character tests below can match them.
  const std::string root = rtrimCopy(modelRoot(call, find));
  const char c2 = root.size() > 1 ? root[1] : '\0', c3 = root.size() > 2 ? root[2] : '\0';
  // BY takes "BY" plus root characters 3 and 4, e.g. root "BY1AB" gives "BY1A".
  if (prefix == "BY") return "BY" + root.substr(2, 2);
  if (prefix == "K") return "";
  if (prefix == "KH6") return "HI";
  if (prefix == "KL7") return "AK";
  // Soviet prefixes and 4K roots take the first oblast key, in the map's sorted order, that begins
  // with the key modelOblastKey derives. They give "?" when no oblast matches.
  if (startsWith(prefix, "U") || startsWith(root, "4K")) {
    std::string key = modelOblastKey(call, find);
    for (const auto& [oprefix, zone] : tables().ozone)
      if (startsWith(oprefix, key)) return oprefix;
    return "?";
  }
  // The VO1/VO2 and VY1/VY2 forms are tested before the call-area digit. So "VO1AB" gives "NFLD",
  // while "VE7XY" goes through byArea to "BC". A c3 outside the map gives "?".
  if (prefix == "VE") {
    if (c2 == 'O' && c3 == '1') return "NFLD";
    if (c2 == 'O' && c3 == '2') return "LABR";
    if (c2 == 'Y' && c3 == '1') return "Y-NWT";
    if (c2 == 'Y' && c3 == '2') return "MAR";
    static const std::map<char, std::string> byArea = {{'1', "MAR"},  {'2', "QUE"}, {'3', "ONT"},
                                                       {'4', "MAN"},  {'5', "SASK"}, {'6', "ALB"},
                                                       {'7', "BC"},   {'8', "Y-NWT"}};
    auto it = byArea.find(c3);
    return it == byArea.end() ? "?" : it->second;
  }
  // VK plus the call-area digit, e.g. "VK6AB" gives "VK6".
  if (prefix == "VK") return "VK" + root.substr(2, 1);
  // The first listed start that the root begins with decides, so "VP8ABC" gives "*UK" and "K1ABC"
  // gives "*USA".
  if (prefix == "CE9") {
    for (auto [start, id] : {std::pair{"CE", "*CHIL"}, {"K", "*USA"}, {"LU", "*ARGN"},
                             {"VK", "*AUST"}, {"VP", "*UK"}, {"ZL", "*NWZL"}})
      if (startsWith(root, start)) return id;
    return "?";
  }
  return "?";
}

// "?" for a zone the operator must give, "" when none follows from the identifier.
std::string specialZone(const std::string& id, const std::string& prefix) {
  // "BY3G" to "BY3L" give 23 and other BY3 give 24. "BY9M" to "BY9S" give 24 and other BY9 give
  // 23. BY0 gives 23 and BY1, 2 and 4 to 8 give 24. c4 defaults to a blank, which lies outside
  // both letter ranges. An id of "?" falls through to "?".
  if (prefix == "BY") {
    std::string s = id.substr(0, 3);
    char c4 = id.size() > 3 ? id[3] : ' ';
    if (s == "BY0") return "23";
    if (s == "BY3") return c4 >= 'G' && c4 <= 'L' ? "23" : "24";
    if (s == "BY9") return c4 >= 'M' && c4 <= 'S' ? "24" : "23";
    if (s.size() == 3 && startsWith(s, "BY") && std::string("1245678").find(s[2]) != std::string::npos)
      return "24";
    return "?";
  }
  if (prefix == "K") return "?";  // a state typed by the operator decides it
  if (prefix == "KH6") return "31";
  if (prefix == "KL7") return "01";
  // When the id is "?", the zone falls back to the country's CZONES if that names one two-digit
  // zone. Otherwise it is the oblast's OZONE. "" means the id is not an oblast key, which the
  // caller answers by retrying with "?". The .at makes a prefix missing from countries.csv an
  // error rather than a quiet pass.
  if (startsWith(prefix, "U") ||
      (prefix == "CE9" && (startsWith(id, "U") || startsWith(id, "4J") || startsWith(id, "4K")))) {
    if (id == "?") {
      const std::string& z = tables().czones.at(prefix);
      return z.size() == 2 ? z : "?";
    }
    auto it = tables().ozone.find(id);
    return it == tables().ozone.end() ? "" : it->second;
  }
  if (prefix == "VE") {
    static const std::map<std::string, std::string> zones = {
        {"Y-NWT", "01"}, {"NECAN", "02"}, {"LABR", "02"}, {"BC", "03"},  {"ONT", "04"},
        {"MAN", "04"},   {"SASK", "04"},  {"ALB", "04"},  {"QUE", "05"}, {"MAR", "05"},
        {"NFLD", "05"}};
    auto it = zones.find(id);
    return it == zones.end() ? "?" : it->second;
  }
  // VK6 and VK8 give 29, VK1 to 5 and VK7 give 30, and any other id (e.g. "VK9") gives "?".
  if (prefix == "VK") {
    if (id == "VK6" || id == "VK8") return "29";
    if (id.size() == 3 && startsWith(id, "VK") && std::string("123457").find(id[2]) != std::string::npos)
      return "30";
    return "?";
  }
  if (prefix == "CE9") {
    static const std::map<std::string, std::string> zones = {
        {"*ARGN", "13"}, {"*AUST", "39"}, {"*CHIL", "12"}, {"*NWZL", "32"}, {"*UK", "13"}};
    auto it = zones.find(id);
    return it == zones.end() ? "?" : it->second;
  }
  return "";
}

TEST(ReferenceCallsignCases, ExpectationsAgreeWithTheRulesAndTables) {
  const auto cases = readCsv(std::string(TALVO_SOURCE_DIR) + "/tests/rules/callsign_cases.csv");
  // A floor on the row count stops a truncated or misread case file from passing with too few
  // rows.
  ASSERT_GE(cases.rows.size(), 300u);
  for (const auto& c : cases.rows) {
    SCOPED_TRACE("line " + std::to_string(c.line) + " '" + c["call"] + "'");
    const std::string prefix = modelFind(tables().entries, c["call"]).prefix;
    // ASSERT ends the whole test at the first row whose country disagrees, since nothing after it
    // can be meaningful for that row.
    ASSERT_EQ(prefix, c["prefix"]);
    if (prefix == "?") {
      EXPECT_EQ(c["special"], "?");
      EXPECT_EQ(c["zone"], "?");
      continue;
    }
    const std::string& czones = tables().czones.at(prefix);
    const bool soviet = startsWith(prefix, "U");
    // A country needs an identifier when CZONES lists more than one zone, when it is Soviet, or
    // when it is KH6 or KL7. "K" with "03,04,05" (eight characters) qualifies; "JA" with "25" does
    // not.
    const bool needsSpecial = czones.size() > 2 || soviet || prefix == "KH6" || prefix == "KL7";
    std::string id = needsSpecial ? special(prefix, c["call"]) : "";
    std::string zone;
    // Order matters here: a non-Soviet "?" identifier forces a "?" zone before the single-zone
    // shortcut is tried. Only multi-zone or Soviet countries reach specialZone.
    if (id == "?" && !soviet) {
      zone = "?";
    } else if (czones.size() <= 2 && !soviet) {
      zone = czones;
    } else {
      zone = specialZone(id, prefix);
      if (zone.empty()) {  // the form refills the identifier with "?" and checks again
        id = "?";
        zone = specialZone(id, prefix);
      }
    }
    EXPECT_EQ(c["special"], id);
    EXPECT_EQ(c["zone"], zone);
  }
}

}  // namespace
}  // namespace talvo::testing
