// The reference CSV files are the source of the shipped country and oblast tables: every row
// must fit the table layouts and the prefix-list syntax, and the rows the documentation
// prints must be there exactly as printed.
#include <gtest/gtest.h>

#include <map>
#include <regex>
#include <set>

#include "reference/csv_file.h"
#include "store/date.h"

namespace talvo::testing {
namespace {

const CsvFile& countries() {
  // Parsed once per test binary and shared by every test here.
  static const CsvFile file = readCsv(referencePath("countries.csv"));
  return file;
}
const CsvFile& oblasts() {
  static const CsvFile file = readCsv(referencePath("oblasts.csv"));
  return file;
}

// The pattern checks the YYYY-MM-DD shape and ensures stoi sees only digits. store::Date::valid
// then judges the year, month and day.
bool validIsoDate(const std::string& text) {
  static const std::regex iso(R"((\d{4})-(\d{2})-(\d{2}))");
  std::smatch m;
  if (!std::regex_match(text, m, iso)) return false;
  return store::Date::valid(std::stoi(m[1]), std::stoi(m[2]), std::stoi(m[3]));
}

std::string where(const CsvRow& row) { return "line " + std::to_string(row.line); }

// Splits a prefix list the way the exception table is built: an element ends at a "-" (it
// then opens a range) when that comes before the next ",", else at the ",".
struct ListElement {
  std::string text;  // with its "*" or "!" mark
  bool opensRange = false;
};
// Splits with the rule buildEntries uses, but keeps the marks and any empty element between
// separators, so the element pattern can reject them. "VA-VG,VO" gives "VA" (opens), "VG" and
// "VO".
std::vector<ListElement> splitPrelist(std::string rest) {
  std::vector<ListElement> out;
  while (!rest.empty()) {
    size_t dash = rest.find('-'), comma = rest.find(',');
    bool opens = dash != std::string::npos && (comma == std::string::npos || dash < comma);
    size_t end = opens ? dash : comma;
    out.push_back({rest.substr(0, end), opens});
    rest = end == std::string::npos ? std::string() : rest.substr(end + 1);
  }
  return out;
}

TEST(ReferenceCountries, HasTheListOfTheEraInPrefixOrder) {
  const auto& rows = countries().rows;
  // The fixed row and deleted counts pin the table, so an added or dropped country fails here.
  EXPECT_EQ(rows.size(), 377u);
  int deleted = 0;
  std::set<std::string> seen;
  std::string previous;
  for (const auto& r : rows) {
    // Padding uses 5 minus at most 5, so a prefix longer than five characters cannot underflow the
    // size. The padded order matches the order buildEntries sorts by.
    std::string padded = r["prefix"] + std::string(5 - std::min<size_t>(5, r["prefix"].size()), ' ');
    EXPECT_TRUE(seen.insert(r["prefix"]).second) << "duplicate prefix " << r["prefix"];
    // Strictly increasing order, so out-of-order rows fail here as well as at 763.
    EXPECT_LT(previous, padded) << where(r) << ": rows must be in prefix order";
    previous = padded;
    deleted += r["deleted"] == "T";
  }
  EXPECT_EQ(deleted, 55);
}

TEST(ReferenceCountries, EveryFieldFitsTheCountryLayout) {
  // A prefix has one to five characters and may end in lower case, e.g. "3D2c". Zones are one to
  // seven two-digit numbers joined by commas, at most 20 characters.
  static const std::regex prefix(R"([0-9A-Z][0-9A-Z/]{0,3}[0-9A-Za-z]?)");
  static const std::regex zones(R"(\d\d(,\d\d){0,6})");
  for (const auto& r : countries().rows) {
    SCOPED_TRACE(where(r) + " " + r["prefix"]);
    EXPECT_TRUE(std::regex_match(r["prefix"], prefix));
    EXPECT_LE(r["prelist"].size(), 60u);
    EXPECT_FALSE(r["name"].empty());
    EXPECT_LE(r["name"].size(), 25u);
    EXPECT_TRUE(std::regex_match(r["czones"], zones)) << r["czones"];
    EXPECT_LE(r["czones"].size(), 20u);
    // Stepping by three reads each "NN," group, e.g. "03,04,05" gives 03, 04 and 05.
    for (size_t i = 0; i < r["czones"].size(); i += 3) {
      int zone = std::stoi(r["czones"].substr(i, 2));
      EXPECT_TRUE(zone >= 1 && zone <= 40) << zone;
    }
    // Latitude and longitude are magnitudes, with the hemisphere kept in ns and ew. A non-numeric
    // field makes stoi throw, which fails the test.
    int lat = std::stoi(r["lat"]), lon = std::stoi(r["lon"]);
    EXPECT_TRUE(lat >= 0 && lat <= 90);
    EXPECT_TRUE(lon >= 0 && lon <= 180);
    EXPECT_TRUE(r["ns"] == "N" || r["ns"] == "S");
    EXPECT_TRUE(r["ew"] == "E" || r["ew"] == "W");
    EXPECT_TRUE(r["deleted"] == "T" || r["deleted"] == "F");
    EXPECT_TRUE(validIsoDate(r["effdate"])) << r["effdate"];
    if (r["deleted"] == "T") {
      EXPECT_TRUE(validIsoDate(r["deldate"])) << r["deldate"];
      // Both dates have the checked ISO shape, so string order is date order.
      EXPECT_LT(r["effdate"], r["deldate"]);
    } else {
      EXPECT_EQ(r["deldate"], "");
    }
  }
}

TEST(ReferenceCountries, EveryPrefixListElementIsWellFormed) {
  // Elements are written as prefix roots come out: upper case, digits and "/" only.
  static const std::regex element(R"([*!]?[0-9A-Z][0-9A-Z/]{0,5})");
  for (const auto& r : countries().rows) {
    SCOPED_TRACE(where(r) + " " + r["prefix"]);
    auto elements = splitPrelist(r["prelist"]);
    std::set<std::string> seen;
    for (size_t i = 0; i < elements.size(); ++i) {
      const auto& e = elements[i];
      EXPECT_TRUE(std::regex_match(e.text, element)) << "'" << e.text << "'";
      // The set holds elements with their marks, so "*ZS1" beside "ZS1" is allowed.
      EXPECT_TRUE(seen.insert(e.text).second) << "element twice: " << e.text;
      if (!e.opensRange) continue;
      // A range opener needs a closer that opens nothing further. Neither end may be marked, both
      // ends must be the same length, and the opener must sort first: "VA-VG" passes, "VA-VGX"
      // does not.
      ASSERT_LT(i + 1, elements.size()) << "range without an end: " << e.text;
      const auto& close = elements[i + 1];
      EXPECT_FALSE(close.opensRange) << "chained range " << e.text << "-" << close.text;
      EXPECT_TRUE(e.text[0] != '*' && e.text[0] != '!' && close.text[0] != '*' &&
                  close.text[0] != '!')
          << "marked range end " << e.text << "-" << close.text;
      EXPECT_EQ(e.text.size(), close.text.size()) << e.text << "-" << close.text;
      EXPECT_LT(e.text, close.text);
    }
  }
}

TEST(ReferenceCountries, TellingRowsAreExactlyAsDocumented) {
  struct Row {
    const char* prefix;
    const char* prelist;
    const char* name;
    const char* czones;
    const char *lat, *ns, *lon, *ew, *effdate;
  };
  const Row expected[] = {
      {"K", "K,W,N,A,AC,KA,KA1,KB6,KC4,KG4,KG6,KJ6,KM6,KP6,KR6,KS4,KS6,KZ",
       "United States of America", "03,04,05", "38", "N", "99", "W", "1945-11-15"},
      {"VE", "VA-VG,VO,VX,VY,CF-CK,CY,CZ,XJ-XO,*3B,*3B6,*3B8,*3B9,*3C,*3C0", "Canada",
       "01,02,03,04,05", "45", "N", "76", "W", "1945-11-15"},
      {"JA", "JA-JD,JE-JS,7J,7K-7N,8J-8N,KA", "Japan", "25", "36", "N", "140", "E",
       "1945-11-15"},
      {"BY", "B,XS,3H-3U", "China", "23,24", "40", "N", "116", "E", "1945-11-15"},
      {"UA9", "UA9,UA0,4K,4K4", "Asiatic R.S.F.S.R.", "16,17,18,19,23", "55", "N", "83", "E",
       "1945-11-15"},
      {"ZS9", "ZS9,*ZS1,ZS1IS", "Walvis Bay", "38", "23", "S", "14", "E", "1977-09-01"},
  };
  std::map<std::string, const CsvRow*> byPrefix;
  for (const auto& r : countries().rows) byPrefix[r["prefix"]] = &r;
  for (const auto& e : expected) {
    SCOPED_TRACE(e.prefix);
    ASSERT_TRUE(byPrefix.count(e.prefix));
    const CsvRow& r = *byPrefix[e.prefix];
    EXPECT_EQ(r["prelist"], e.prelist);
    EXPECT_EQ(r["name"], e.name);
    EXPECT_EQ(r["czones"], e.czones);
    EXPECT_EQ(r["lat"], e.lat);
    EXPECT_EQ(r["ns"], e.ns);
    EXPECT_EQ(r["lon"], e.lon);
    EXPECT_EQ(r["ew"], e.ew);
    EXPECT_EQ(r["effdate"], e.effdate);
    // Every documented row is a current, undeleted country.
    EXPECT_EQ(r["deleted"], "F");
  }
}

TEST(ReferenceOblasts, EveryFieldFitsTheOblastLayout) {
  // "UA", call area, letter; two letters, "-", letter (a digit for a unit without a call
  // letter); "4K", digit, "-"; "UA4-" for the one Russian unit without a letter.
  static const std::regex key(R"(UA\d[A-Z]|U[A-Z]-[A-Z1]|4K\d-|UA\d-)");
  const auto& rows = oblasts().rows;
  EXPECT_EQ(rows.size(), 194u);
  std::set<std::string> keys;
  std::set<int> numbers;
  for (const auto& r : rows) {
    SCOPED_TRACE(where(r) + " " + r["oprefix"]);
    EXPECT_TRUE(std::regex_match(r["oprefix"], key));
    EXPECT_TRUE(keys.insert(r["oprefix"]).second) << "duplicate key";
    int number = std::stoi(r["onumber"]);
    // The round trip rejects leading zeros and trailing text, e.g. "07" reads as 7 and prints "7".
    EXPECT_EQ(std::to_string(number), r["onumber"]);
    EXPECT_TRUE(numbers.insert(number).second) << "duplicate number";
    EXPECT_FALSE(r["oname"].empty());
    EXPECT_LE(r["oname"].size(), 25u);
    int zone = std::stoi(r["ozone"]);
    EXPECT_EQ(r["ozone"].size(), 2u);
    EXPECT_TRUE(zone >= 1 && zone <= 40);
    EXPECT_TRUE(r["odeleted"] == "T" || r["odeleted"] == "F");
    EXPECT_LE(r["ocomments"].size(), 40u);
    EXPECT_FALSE(r["source"].empty()) << "every row says where its facts come from";
  }
  // Numbering starts at 1, which with the unique count and top value leaves no gap.
  EXPECT_EQ(*numbers.begin(), 1);
  EXPECT_EQ(*numbers.rbegin(), 194);  // with 194 unique numbers: no gaps
}

TEST(ReferenceOblasts, TellingRowsAreExactlyAsDocumented) {
  struct Row {
    const char *key, *number, *name, *zone, *deleted, *comment;
  };
  const Row expected[] = {
      {"UA3R", "157", "Tambovskaya", "16", "F", ""},
      {"UC-L", "5", "Brestskaya", "16", "F", ""},
      {"4K0-", "171", "Artic", "40", "T", "Deleted 1984"},
      {"UA3A", "170", "Moskva (gorod)", "16", "F", "Also UA3B"},
  };
  for (const auto& e : expected) {
    SCOPED_TRACE(e.key);
    const CsvRow* found = nullptr;
    // A plain scan; keys are unique by the previous test, so at most one row matches.
    for (const auto& r : oblasts().rows)
      if (r["oprefix"] == e.key) found = &r;
    ASSERT_NE(found, nullptr);
    EXPECT_EQ((*found)["onumber"], e.number);
    EXPECT_EQ((*found)["oname"], e.name);
    EXPECT_EQ((*found)["ozone"], e.zone);
    EXPECT_EQ((*found)["odeleted"], e.deleted);
    EXPECT_EQ((*found)["ocomments"], e.comment);
  }
}

}  // namespace
}  // namespace talvo::testing
