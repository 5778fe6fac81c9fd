// The prefix lists of the reference country table, resolved by an independent model of the
// exception-table look-up: the documented examples hold, no test prefix is shared by more
// countries than the candidate list can take, and the table walk (soft seek, ranges, two
// passes) gives the same countries as a plain longest-prefix match over the lists.
#include <gtest/gtest.h>

#include <map>
#include <set>

#include "reference/csv_file.h"
#include "reference/prefix_model.h"

namespace talvo::testing {
namespace {

const std::vector<ModelEntry>& entries() {
  static const std::vector<ModelEntry> e = buildEntries(referenceModelCountries());
  return e;
}

std::string joined(const std::vector<std::string>& v) {
  std::string s;
  for (const auto& x : v) s += (s.empty() ? "" : " ") + x;
  return s;
}

TEST(ReferencePrefixLists, DocumentedCallsResolve) {
  struct Case {
    const char* call;
    const char* candidates;  // in offered order
  };
  const Case cases[] = {
      {"KA2AB", "JA K"},
      {"3D2AB", "3D2 3D2c 3D2r"},
      {"VP8ABC", "CE9 VP8 VP8g VP8h VP8o VP8s"},
      {"4U1UN", "4Uu"},
      {"4U1ITU", "4Ui"},
      {"KH6ABC", "KH6"},
      {"W1AW", "K"},
      {"VE3ABC", "VE"},
      {"UA3ABC", "UA1"},
      {"UA3BAA", "UA1"},
  };
  for (bool recognizeOld : {false, true}) {
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(c.call) + (recognizeOld ? " ZRECDEL Y" : " ZRECDEL N"));
      EXPECT_EQ(joined(modelFind(entries(), c.call, recognizeOld).candidates), c.candidates);
    }
  }
}

TEST(ReferencePrefixLists, NoTestPrefixIsSharedByMoreThanSixCountries) {
  // The candidate list holds nine countries and the "?" entry; the shipped data stays at six
  // (VP8), so operators never meet a cut list.
  std::map<std::string, std::set<std::string>> owners;
  for (const auto& e : entries()) owners[e.testpfx].insert(e.dcpfx);
  size_t most = 0;
  std::string where;
  for (const auto& [key, set] : owners)
    if (set.size() > most) most = set.size(), where = key;
  EXPECT_EQ(most, 6u);
  EXPECT_EQ(rtrimCopy(where), "VP8");
  for (const auto& [key, set] : owners)
    if (set.size() == 6) {
      EXPECT_EQ(rtrimCopy(key), "VP8");
    }
}

// Plain longest-prefix match over the lists as written: a single element matches a root
// beginning with it, a range matches a root whose first characters lie between its ends.
struct IdealList {
  std::string country;
  bool deleted;
  std::vector<std::pair<std::string, std::string>> spans;  // [from, to], equal for singles
  std::vector<bool> old;
};

std::vector<IdealList> idealLists() {
  std::vector<IdealList> out;
  for (const auto& c : referenceModelCountries()) {
    IdealList l{c.prefix, c.deleted, {}, {}};
    std::string rest = c.prelist;
    std::string pendingOpen;
    while (!rest.empty()) {
      size_t dash = rest.find('-'), comma = rest.find(',');
      bool opens = dash != std::string::npos && (comma == std::string::npos || dash < comma);
      size_t end = opens ? dash : comma;
      std::string e = rest.substr(0, end);
      rest = end == std::string::npos ? std::string() : rest.substr(end + 1);
      bool old = e[0] == '*';
      if (old || e[0] == '!') e = e.substr(1);
      if (opens) {
        pendingOpen = e;
        continue;
      }
      l.spans.push_back({pendingOpen.empty() ? e : pendingOpen, e});
      l.old.push_back(old);
      pendingOpen.clear();
    }
    out.push_back(l);
  }
  return out;
}

std::set<std::string> idealMatch(const std::vector<IdealList>& lists, const std::string& root,
                                 bool recognizeOld) {
  auto pass = [&](bool all) {
    std::string r = rtrimCopy(root);
    for (size_t len = std::min<size_t>(6, r.size()); len >= 1; --len) {
      std::string p = r.substr(0, len);
      std::set<std::string> found;
      for (const auto& l : lists)
        for (size_t i = 0; i < l.spans.size(); ++i) {
          if (!all && (l.deleted || l.old[i])) continue;
          const auto& [from, to] = l.spans[i];
          if (from.size() == len && from <= p && p <= to) found.insert(l.country);
        }
      if (!found.empty()) return found;
    }
    return std::set<std::string>();
  };
  auto found = pass(recognizeOld);
  if (found.empty() && !recognizeOld) found = pass(true);
  return found;
}

std::vector<std::string> sampleRoots() {
  static const std::string kChars = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";
  static const char* kTails[] = {"", "1", "0AB", "1AB", "9ZZ", "AB", "ZZ"};
  std::set<std::string> roots;
  auto add = [&](const std::string& stem) {
    for (const char* t : kTails) roots.insert((stem + t).substr(0, std::min<size_t>(6, stem.size() + std::string(t).size())));
  };
  for (char a : kChars)
    for (char b : kChars) add(std::string{a, b});
  for (const auto& l : idealLists())
    for (const auto& [from, to] : l.spans) {
      add(from);
      add(to);
      // Members of a range that differ from its ends in the last character only.
      if (from.size() == to.size() && from.substr(0, from.size() - 1) == to.substr(0, to.size() - 1))
        for (char c = from.back(); c <= to.back(); ++c) add(from.substr(0, from.size() - 1) + c);
    }
  return {roots.begin(), roots.end()};
}

TEST(ReferencePrefixLists, TableWalkAgreesWithLongestPrefixMatch) {
  const auto lists = idealLists();
  const auto roots = sampleRoots();
  ASSERT_GT(roots.size(), 5000u);
  int failures = 0;
  for (bool recognizeOld : {false, true}) {
    for (const auto& root : roots) {
      auto got = modelLookupRoot(entries(), root, recognizeOld, true).candidates;
      std::set<std::string> gotSet(got.begin(), got.end());
      auto want = idealMatch(lists, root, recognizeOld);
      if (gotSet != want && ++failures <= 30)
        ADD_FAILURE() << "root '" << root << "' ZRECDEL " << (recognizeOld ? "Y" : "N")
                      << ": table walk gives {" << joined({gotSet.begin(), gotSet.end()})
                      << "}, lists say {" << joined({want.begin(), want.end()}) << "}";
    }
  }
  EXPECT_EQ(failures, 0);
}

TEST(ReferencePrefixLists, EveryElementIsReachableByItsOwnCountry) {
  // A list element no root can reach is dead weight and usually a typing slip. Current
  // elements must be reachable with old forms hidden, old ones with them recognised.
  static const char* kTails[] = {"", "AB", "1AB", "0AB", "9ZZ", "2", "ZZ"};
  for (const auto& l : idealLists())
    for (size_t i = 0; i < l.spans.size(); ++i)
      for (const std::string& end : {l.spans[i].first, l.spans[i].second}) {
        bool reached = false;
        for (const char* tail : kTails) {
          auto got = modelLookupRoot(entries(), end + tail, l.deleted || l.old[i], true).candidates;
          reached = reached || std::find(got.begin(), got.end(), l.country) != got.end();
        }
        EXPECT_TRUE(reached) << l.country << " element " << end;
      }
}

TEST(ReferencePrefixLists, SovietCallsReachAnOblastOfTheTable) {
  std::set<std::string> keys;
  std::set<std::string> liveKeys;
  for (const auto& r : readCsv(referencePath("oblasts.csv")).rows) {
    keys.insert(r["oprefix"]);
    if (r["odeleted"] == "F") liveKeys.insert(r["oprefix"]);
  }
  ModelFind find = [](std::string_view call) { return modelFind(entries(), call).prefix; };
  struct Case {
    const char* call;
    const char* key;
  };
  const Case cases[] = {
      {"UA3ABC", "UA3A"}, {"UA3BAA", "UA3A"}, {"UB5ABC", "UB-A"}, {"UT5AB", "UB-A"},
      {"UT4UA", "UT-U"},  {"UK2AAA", "UC-A"}, {"UK2BAA", "UP-B"}, {"UK2PAA", "UP-B"},
      {"UK2FAA", "UA2F"}, {"UK2RAA", "UR-R"}, {"EW1AA", "UC-A"},  {"ES1AA", "UR-R"},
      {"LY1AA", "UP-B"},  {"YL2AA", "UQ-G"},  {"4K2ABC", "UA1O"}, {"4K1ABC", "4K1-"},
      {"UA1BAA", "UA1A"}, {"UA9NAA", "UA9M"}, {"UA2ABC", "UA2F"}, {"RA3ABC", "UA3A"},
      {"UW3RA", "UA3R"},  {"UC2LAA", "UC-L"}, {"4K0ABC", "4K0-"},
  };
  for (const auto& c : cases) {
    std::string key = modelOblastKey(c.call, find);
    EXPECT_EQ(key, c.key) << c.call;
    EXPECT_TRUE(keys.count(key)) << c.call << " gives " << key << ", not in the oblast table";
  }
  // Every live oblast is reached by some callsign of its republic's usual forms.
  static const char* kStems[] = {"UA#", "UB5", "UC2", "UD6", "UF6", "UG6", "UH8", "UI8", "UJ8",
                                 "UL7", "UM8", "UO5", "UP2", "UQ2", "UR2", "UT5", "4K#"};
  std::set<std::string> reached;
  for (const char* stem : kStems)
    for (char digit = '0'; digit <= '9'; ++digit)
      for (char letter = 'A'; letter <= 'Z'; ++letter) {
        std::string call = stem;
        if (call.back() == '#') call.back() = digit;
        reached.insert(modelOblastKey(call + letter + "AA", find));
      }
  for (const auto& k : liveKeys) EXPECT_TRUE(reached.count(k)) << "no callsign reaches " << k;
}

}  // namespace
}  // namespace talvo::testing
