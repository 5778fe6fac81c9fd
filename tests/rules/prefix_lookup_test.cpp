// The prefix exception table and the country look-up over it: BUILDPFX on a handful of
// countries, FINDDXPX's passes, ranges, candidate lists and the filter it must put back, and
// the documented answers of the shipped country table.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "data/layouts.h"
#include "reference/csv_file.h"
#include "reference/prefix_model.h"
#include "rules/prefix_lookup.h"
#include "shell/helpers.h"
#include "support/screen_spy.h"
#include "support/station.h"

namespace talvo {
namespace {

using testing::Station;
using testing::CountryRow;
using testing::useCountries;

// DXPREFIX in key order, all entries, as "Testpfx DCPFX flags" (R range end, D old or
// deleted, I not for spotting).
std::vector<std::string> prefixEntries(App& app) {
  store::Workspace& ws = app.ws;
  ws.select(kAreaDxprefix);
  const std::string filter = ws.filter();
  ws.setFilter("");
  std::vector<std::string> entries;
  for (ws.goTop(); !ws.eof(); ws.skip()) {
    std::string e = std::string(store::trimRight(ws.fieldText("Testpfx"))) + " " +
                    std::string(store::trimRight(ws.fieldText("DCPFX"))) + " ";
    if (ws.field("RANGE").logical()) e += 'R';
    if (ws.field("Deletecall").logical()) e += 'D';
    if (ws.field("IGNORESPOT").logical()) e += 'I';
    entries.push_back(std::string(store::trimRight(e)));
  }
  ws.setFilter(filter);
  return entries;
}

std::vector<std::string> candidatePrefixes(const CountryCandidates& c) {
  std::vector<std::string> prefixes;
  for (int i = 0; i < c.MATCHES; ++i) prefixes.push_back(std::string(store::trimRight(c.PREFIXES[i].substr(0, 5))));
  return prefixes;
}

// A few countries that exercise every kind of entry. Record order is not prefix order, so a
// build that walks the records instead of the prefixes shows.
const std::vector<CountryRow> kSmallWorld = {
    {"K", "W,K,N,AA-AL,*WX,KA,!KZ", "United States"},
    {"JA", "JA-JS,KA", "Japan"},
    {"F", "F", "France"},
    {"FTw", "FT/W,*FB/W", "Crozet"},
    {"3D2r", "3D2", "Rotuma"},
    {"3D2", "3D2", "Fiji"},
    {"3D2c", "3D2", "Conway Reef"},
    {"ZZ", "ZZ", "Gone Away", true},
};

class SmallWorld : public ::testing::Test {
 protected:
  void SetUp() override { useCountries(s.app, kSmallWorld); }
  Station s;
};

TEST_F(SmallWorld, BuildWritesOneEntryPerElementEqualKeysInPrefixOrder) {
  const std::vector<std::string> expected = {
      "3D2 3D2", "3D2 3D2c", "3D2 3D2r", "AA K", "AL K R", "F F",  "FB/W FTw D", "FT/W FTw",
      "JA JA",   "JS JA R",  "K K",      "KA JA", "KA K",  "KZ K I", "N K",     "W K",
      "WX K D",  "ZZ ZZ D"};
  EXPECT_EQ(prefixEntries(s.app), expected);
}

TEST_F(SmallWorld, BuildShowsItsProgressAndKeepsTheFilter) {
  BUILDPFX(s.app);
  const platform::Screen& screen = s.headless.screen();
  EXPECT_EQ(testing::rowText(screen, 9), CENTER("TALVO is building Prefix Lists."));
  EXPECT_TRUE(testing::RowContains(screen, 12, "Checking country ZZ"));
  EXPECT_EQ(s.app.ws.selected(), kAreaDxprefix);
  EXPECT_EQ(s.app.ws.filter(), kDxprefixLiveFilter);
  EXPECT_EQ(prefixEntries(s.app).size(), 18u);  // emptied before it was refilled
}

TEST_F(SmallWorld, LookUpByLongestPrefixRangesAndPasses) {
  struct Case {
    const char* call;
    bool recognizeOld;
    bool tryHard;
    std::vector<std::string> candidates;  // empty: nothing matched
  };
  const std::vector<Case> cases = {
      {"W1AW", false, true, {"K"}},
      {"AB1ABC", false, true, {"K"}},  // inside AA-AL: the seek lands on AL, a range end
      {"AL7AB", false, true, {"K"}},   // the range end itself
      {"AM1AB", false, true, {}},      // past the range
      {"FT5WA", false, true, {"FTw"}},
      {"FB8WX", false, true, {"F"}},   // the old form FB/W loses to the current F
      {"FB8WX", true, true, {"FTw"}},  // all entries compete at once
      {"ZZ1AB", false, true, {"ZZ"}},  // deleted: found in the second pass
      {"ZZ1AB", false, false, {}},     // no second pass while importing
      {"ZZ1AB", true, true, {"ZZ"}},
      {"KA2AB", false, true, {"JA", "K", "?"}},
      {"3D2AB", false, true, {"3D2", "3D2c", "3D2r", "?"}},
      {"W1AW/", false, true, {}},  // an all-blank root
      {"", false, true, {}},
      {"w1aw", false, true, {}},
      {"#$%&/()=", false, true, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string("'") + c.call + "' old " + (c.recognizeOld ? "Y" : "N") + (c.tryHard ? "" : " import"));
    s.recognizeOldForms(c.recognizeOld);
    s.app.TRY_HARD = c.tryHard;
    const CountryCandidates found = FINDDXPX(s.app, c.call);
    EXPECT_EQ(candidatePrefixes(found), c.candidates);
    EXPECT_EQ(found.prefix, c.candidates.empty() ? "?" : c.candidates.front());
    EXPECT_EQ(s.app.ws.selected(), kAreaCountry);
  }
}

TEST_F(SmallWorld, CandidatesCarryNamesAndCountryStandsOnTheFirst) {
  const CountryCandidates found = FINDDXPX(s.app, "3D2AB");
  ASSERT_EQ(found.MATCHES, 4);
  // Prefix, one blank and the name as the 25-character field holds it.
  EXPECT_EQ(found.PREFIXES[0], "3D2   Fiji" + std::string(21, ' '));
  EXPECT_EQ(found.PREFIXES[1], "3D2c  Conway Reef" + std::string(14, ' '));
  EXPECT_EQ(found.PREFIXES[3], "?     Determine country later");
  EXPECT_EQ(s.app.ws.fieldText("Prefix"), "3D2  ");
}

TEST_F(SmallWorld, NothingFoundLeavesCountryWhereItWas) {
  store::Workspace& ws = s.app.ws;
  ws.select(kAreaCountry);
  ASSERT_TRUE(ws.seek(store::Value("F    ")));
  const CountryCandidates found = FINDDXPX(s.app, "AM1AB");
  EXPECT_EQ(found.MATCHES, 0);
  EXPECT_EQ(ws.fieldText("Prefix"), "F    ");
}

TEST_F(SmallWorld, SecondPassPutsTheFilterBackAndAnImportKeepsItsOwn) {
  store::Workspace& ws = s.app.ws;
  FINDDXPX(s.app, "ZZ1AB");
  ws.select(kAreaDxprefix);
  EXPECT_EQ(ws.filter(), kDxprefixLiveFilter);

  // An import keeps the filter whatever ZRECDEL says, and never lifts it.
  s.recognizeOldForms(true);
  ws.select(kAreaDxprefix);
  ws.setFilter(kDxprefixLiveFilter);
  s.app.TRY_HARD = false;
  EXPECT_EQ(FINDDXPX(s.app, "ZZ1AB").prefix, "?");
  ws.select(kAreaDxprefix);
  EXPECT_EQ(ws.filter(), kDxprefixLiveFilter);
}

TEST_F(SmallWorld, ACandidateWithoutItsCountryKeepsNoName) {
  store::Workspace& ws = s.app.ws;
  ws.select(kAreaCountry);
  ASSERT_TRUE(ws.seek(store::Value("F    ")));
  ws.replace("Prefix", store::Value("Fx"));  // the prefix table is not rebuilt
  const CountryCandidates found = FINDDXPX(s.app, "F5AB");
  ASSERT_EQ(found.MATCHES, 1);
  EXPECT_EQ(store::trimRight(found.PREFIXES[0]), "F");
}

TEST_F(SmallWorld, TenCountriesOnOnePrefixOfferTheFirstNine) {
  std::vector<CountryRow> crowded;
  static const char* const kPrefixes[] = {"X0", "X1", "X2", "X3", "X4", "X5", "X6", "X7", "X8", "X9"};
  for (const char* p : kPrefixes) crowded.push_back({p, "XX", "Crowded"});
  useCountries(s.app, crowded);
  const CountryCandidates found = FINDDXPX(s.app, "XX1A");
  EXPECT_EQ(candidatePrefixes(found),
            (std::vector<std::string>{"X0", "X1", "X2", "X3", "X4", "X5", "X6", "X7", "X8", "?"}));
}

// ---- the shipped country table ----

class ShippedWorld : public ::testing::Test {
 protected:
  Station s;
};

TEST_F(ShippedWorld, DocumentedCallsignsOfferTheDocumentedCountries) {
  const std::map<std::string, std::vector<std::string>> cases = {
      {"KA2AB", {"JA", "K", "?"}},
      {"3D2AB", {"3D2", "3D2c", "3D2r", "?"}},
      {"VP8ABC", {"CE9", "VP8", "VP8g", "VP8h", "VP8o", "VP8s", "?"}},
      {"4U1UN", {"4Uu"}},
      {"4U1ITU", {"4Ui"}},
      {"KH6ABC", {"KH6"}},
      {"W1AW", {"K"}},
  };
  for (const auto& [call, candidates] : cases) EXPECT_EQ(candidatePrefixes(FINDDXPX(s.app, call)), candidates) << call;
}

TEST_F(ShippedWorld, NoTestPrefixHasMoreCountriesThanVP8) {
  std::map<std::string, int> countries;
  for (const std::string& entry : prefixEntries(s.app)) ++countries[entry.substr(0, entry.find(' '))];
  int most = 0;
  for (const auto& [testpfx, n] : countries) most = std::max(most, n);
  EXPECT_EQ(most, 6);
  EXPECT_EQ(countries["VP8"], 6);
}

TEST_F(ShippedWorld, EqualHalvesAreComparedWithoutDisturbingTheAnswer) {
  EXPECT_EQ(PFXROOT(s.app, "W1ABC/KH6AB"), "KH6AB ");
  EXPECT_EQ(PFXROOT(s.app, "KH6AB/W1ABC"), "KH6AB ");
  // The halves' own look-ups (3D2 and JA/K) leave the outer candidates and COUNTRY alone.
  const CountryCandidates found = FINDDXPX(s.app, "3D2AB/KA2AB");
  EXPECT_EQ(candidatePrefixes(found), (std::vector<std::string>{"3D2", "3D2c", "3D2r", "?"}));
  EXPECT_EQ(s.app.ws.selected(), kAreaCountry);
  EXPECT_EQ(s.app.ws.fieldText("Prefix"), "3D2  ");
}

}  // namespace
}  // namespace talvo

namespace talvo {
namespace {

// The look-up leaves out searches it can prove useless; against the independent model of the
// six searches, over calls made from every element of the shipped lists and random ones, with
// old forms hidden and recognised, it must give the same countries in the same order.
TEST_F(ShippedWorld, AgreesWithTheIndependentModelOfTheSearches) {
  const std::vector<testing::ModelEntry> entries = testing::buildEntries(testing::referenceModelCountries());

  std::vector<std::string> calls;
  std::uint32_t seed = 7;
  auto next = [&seed](std::uint32_t n) { return (seed = seed * 1103515245u + 12345u) / 65536u % n; };
  const std::string characters = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789/";
  for (const testing::ModelEntry& e : entries) {
    const std::string element(store::trimRight(e.testpfx));
    calls.push_back(element);
    calls.push_back(element + std::to_string(next(10)) + "AB");
    std::string nearby = element;
    nearby.back() = static_cast<char>(nearby.back() + (next(2) ? 1 : -1));  // beside a range end
    calls.push_back(nearby + "XY");
  }
  for (int i = 0; i < 1500; ++i) {
    std::string call;
    for (std::uint32_t n = 1 + next(7); n > 0; --n) call += characters[next(static_cast<std::uint32_t>(characters.size()))];
    calls.push_back(call);
  }

  for (bool recognizeOld : {false, true}) {
    s.recognizeOldForms(recognizeOld);
    for (const std::string& call : calls) {
      const testing::ModelResult expected = testing::modelFind(entries, call, recognizeOld, true);
      std::vector<std::string> candidates = expected.candidates;
      if (candidates.size() > 1) candidates.push_back("?");
      EXPECT_EQ(candidatePrefixes(FINDDXPX(s.app, call)), candidates)
          << "'" << call << "' old " << (recognizeOld ? "Y" : "N");
    }
  }
}

}  // namespace
}  // namespace talvo
