// Needed-QSL tagging: each category over a small log, categories adding up after the first
// clears, the never-QSLed pick of one contact per call, band and mode, print requests, and
// the filters and indexes left behind for the next category and the rest of the program.
#include "qsl/tag_needed.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "data/layouts.h"
#include "data/station_files.h"
#include "oblasts/oblast_fixture.h"
#include "support/station.h"

namespace talvo {
namespace {

using store::Date;
using store::Value;
using testing::LoggedContact;
using testing::Station;

const std::vector<testing::CountryRow> kCountries = {{"DL", "DL", "Germany"}, {"G", "G", "England"}};

LoggedContact contact(const char* call, const char* precall, double band, const char* mode, bool confirm,
                      bool sent = false) {
  LoggedContact c;
  c.call = call;
  c.precall = precall;
  c.band = band;
  c.mode = mode;
  c.confirm = confirm;
  c.sentqsl = sent;
  c.date = Date::fromYmd(1999, 6, 1);
  return c;
}

LoggedContact oblast(const char* call, const char* special, bool confirm) {
  LoggedContact c = testing::oblastContact(special, std::string(call).find("NOBAND") != std::string::npos ? 0 : 14.2, "SSB", confirm);
  c.call = call;
  c.date = Date::fromYmd(1999, 6, 1);
  return c;
}

// The calls whose contact carries `flag`, in table order.
std::vector<std::string> flagged(App& app, const char* flag) {
  store::Workspace& ws = app.ws;
  ws.select(kAreaQso);
  std::vector<std::string> calls;
  for (std::uint32_t r = 1; r <= ws.lastRec(); ++r) {
    ws.goTo(r);
    if (ws.field(flag).logical()) calls.push_back(std::string(store::trimRight(ws.fieldText("Call"))));
  }
  return calls;
}

// DL is confirmed on 20 m SSB; G is worked only; UA oblast UA0A is confirmed, UA0B is not.
const std::vector<LoggedContact> kLog = {
    contact("DL1CFM", "DL", 14.2, "SSB", true, true),
    contact("DL2SSB", "DL", 14.25, "SSB", false),  // band and Phone confirmed: not needed by D
    contact("DL3FORTY", "DL", 7.05, "SSB", false), // band needed
    contact("G1NEW", "G", 21.2, "SSB", false),     // country needed
    contact("G2NOBAND", "G", 0, "SSB", false),     // on no band: needed all the same
    contact("Q1UNK", "?", 21.2, "SSB", false),     // unknown country
    oblast("UA1CFM", "UA0A", true),
    oblast("UA2SAME", "UA0A", false),
    oblast("UA3NEED", "UA0B", false),
    contact("DL4NOBAND", "DL", 0, "SSB", false),  // on no band in a confirmed country
    oblast("UA4NOBAND", "UA0A", false),
};

struct CategoryCase {
  const char* name;
  const char* keys;
  const char* needType;
  std::vector<std::string> tagged;
};

const CategoryCase kCategoryCases[] = {
    {"AllUnconfirmed", "A", "All QSOs",
     {"DL2SSB", "DL3FORTY", "G1NEW", "G2NOBAND", "Q1UNK", "UA2SAME", "UA3NEED", "DL4NOBAND", "UA4NOBAND"}},
    {"NothingChosenKeepsEarlierTags", "X", "No QSOs", {"DL1CFM"}},
    // UA has no country record here: its contacts are no country's.
    {"Countries", "DX", "Countries", {"DL3FORTY", "G1NEW", "G2NOBAND", "Q1UNK", "DL4NOBAND", "UA4NOBAND"}},
    // The oblast filter goes with its category: D after O still sees every contact.
    {"OblastsThenCountries", "ODX", "Oblasts & Countries", {"DL3FORTY", "G1NEW", "G2NOBAND", "Q1UNK", "UA3NEED", "DL4NOBAND", "UA4NOBAND"}},
    {"OblastsOnly", "OX", "Oblasts", {"UA3NEED", "UA4NOBAND"}},
    // Esc inside O: "Aborted!", not named, and its filter is gone all the same.
    {"EscInOblastsLeavesNoFilter", "O{timed}{Esc}DX", "Countries", {"DL3FORTY", "G1NEW", "G2NOBAND", "Q1UNK", "DL4NOBAND", "UA4NOBAND"}},
    {"Zones", "ZX", "Zones", {"DL3FORTY", "G1NEW", "G2NOBAND", "DL4NOBAND", "UA4NOBAND"}},
    {"ChosenTwiceNamedTwice", "OOX", "Oblasts & Oblasts", {"UA3NEED", "UA4NOBAND"}},
    {"EscInTheMenuAsksAgain", "{Esc}OX", "Oblasts", {"UA3NEED", "UA4NOBAND"}},
};

class TagNeededCategories : public ::testing::TestWithParam<CategoryCase> {};

TEST_P(TagNeededCategories, TagsAndNames) {
  for (bool reduced : {false, true}) {
    SCOPED_TRACE(reduced ? "reduced index set" : "full index set");
    Station s(GetParam().keys);
    App& app = s.app;
    app.MINIFILES = reduced;
    reopenQsoIndexes(app);
    testing::useCountries(app, kCountries);
    testing::useOblasts(app, testing::manyOblasts(2));
    testing::logContacts(app, kLog);
    app.ws.goTo(1);
    app.ws.replace("Tagflag", Value(true));  // left by an earlier run
    EXPECT_EQ(TAGNEED(app, false), GetParam().needType);
    EXPECT_EQ(flagged(app, "Tagflag"), GetParam().tagged);
    EXPECT_TRUE(flagged(app, "Printqsl").empty());
    store::Workspace& ws = app.ws;
    EXPECT_EQ(ws.selected(), kAreaQso);
    EXPECT_EQ(ws.filter(), "");
    EXPECT_EQ(ws.indexCount(), reduced ? 2 : 5);
    EXPECT_FALSE(ws.fileExists(app.files.XSCRAP));
  }
}

INSTANTIATE_TEST_SUITE_P(, TagNeededCategories, ::testing::ValuesIn(kCategoryCases),
                         [](const auto& info) { return std::string(info.param.name); });

struct NeverCase {
  const char* name;
  std::vector<LoggedContact> log;
  std::vector<std::string> tagged;
};

const NeverCase kNeverCases[] = {
    {"FirstOfThreeUnsent",
     {contact("K1AAA", "K", 14.2, "SSB", false), contact("K1AAA", "K", 14.25, "SSB", false),
      contact("K1AAA", "K", 14.3, "SSB", false)},
     {"K1AAA"}},
    {"OneSentAmongThemTagsNone",
     {contact("K1AAA", "K", 14.2, "SSB", false), contact("K1AAA", "K", 14.25, "SSB", false, true),
      contact("K1AAA", "K", 14.3, "SSB", false)},
     {}},
    // The last entry of the ordering has no partner after it and is tagged like any other;
    // a confirmed contact counts: this category looks only at cards sent.
    {"LastCallAndConfirmedTagged",
     {contact("K1AAA", "K", 14.2, "SSB", false, true), contact("ZZ9ZZ", "K", 14.2, "SSB", true)},
     {"ZZ9ZZ"}},
    {"EachBandAndModeOnItsOwn",
     {contact("K1AAA", "K", 14.2, "SSB", false, true), contact("K1AAA", "K", 14.2, "CW", false),
      contact("K1AAA", "K", 7.05, "SSB", false), contact("K1BBB", "K", 14.2, "SSB", false)},
     {"K1AAA", "K1AAA", "K1BBB"}},
};

class TagNeededNeverQsled : public ::testing::TestWithParam<NeverCase> {};

TEST_P(TagNeededNeverQsled, OneContactPerCallBandAndMode) {
  Station s("QX");
  App& app = s.app;
  testing::logContacts(app, GetParam().log);
  EXPECT_EQ(TAGNEED(app, false), "Never QSLed");
  EXPECT_EQ(flagged(app, "Tagflag"), GetParam().tagged);
}

INSTANTIATE_TEST_SUITE_P(, TagNeededNeverQsled, ::testing::ValuesIn(kNeverCases),
                         [](const auto& info) { return std::string(info.param.name); });

// The unique setting belongs to the never-QSLed build alone: the indexes reopened afterwards
// and a later category's ordering keep every contact.
TEST(TagNeeded, UniqueOrderingDoesNotOutliveItsBuild) {
  for (bool reduced : {false, true}) {
    SCOPED_TRACE(reduced ? "reduced index set" : "full index set");
    Station s("QDX");
    App& app = s.app;
    app.MINIFILES = reduced;
    reopenQsoIndexes(app);
    testing::useCountries(app, kCountries);
    testing::logContacts(app, {contact("G1AAA", "G", 14.2, "SSB", false), contact("G1AAA", "G", 14.2, "SSB", false)});
    EXPECT_EQ(TAGNEED(app, false), "Never QSLed & Countries");
    EXPECT_EQ(flagged(app, "Tagflag"), (std::vector<std::string>{"G1AAA", "G1AAA"}));
    store::Workspace& ws = app.ws;
    ws.select(kAreaQso);
    ws.setOrder(kOrderCall);
    int entries = 0;
    for (ws.goTop(); !ws.eof(); ws.skip()) ++entries;
    EXPECT_EQ(entries, 2);
  }
}

// Print requests go to the tagged contacts no card was sent to; earlier ones stay.
TEST(TagNeeded, LabelTagTurnsTagsIntoPrintRequests) {
  Station s("A");
  App& app = s.app;
  testing::logContacts(app, {contact("K1SENT", "K", 14.2, "SSB", false, true),
                             contact("K2UNSENT", "K", 14.2, "SSB", false),
                             contact("K3CFM", "K", 14.2, "SSB", true)});
  app.ws.goTo(3);
  app.ws.replace("Printqsl", Value(true));
  EXPECT_EQ(TAGNEED(app, true), "All QSOs");
  EXPECT_EQ(flagged(app, "Tagflag"), (std::vector<std::string>{"K1SENT", "K2UNSENT"}));
  EXPECT_EQ(flagged(app, "Printqsl"), (std::vector<std::string>{"K2UNSENT", "K3CFM"}));
}

// A contact on a band of today (2200, 630, 60 m, 4 m) is tagged as one on no band is: no award
// counts it, and an import keeps only what is tagged.
TEST(TagNeeded, BandsOfTodayAreTaggedAsContactsOnNoBand) {
  for (double band : {0.136, 0.475, 5.357, 70.2}) {
    std::vector<std::vector<std::string>> results;
    for (double f : {band, 0.0}) {
      SCOPED_TRACE(std::to_string(f));
      Station s("ADXZXOX");
      App& app = s.app;
      testing::useCountries(app, kCountries);
      testing::useOblasts(app, testing::manyOblasts(2));
      std::vector<LoggedContact> log = kLog;
      log.push_back(contact("DL5TODAY", "DL", f, "FT8", false));
      LoggedContact ua = testing::oblastContact("UA0A", f, "FT8", false);
      ua.call = "UA5TODAY";
      log.push_back(ua);
      testing::logContacts(app, log);
      std::vector<std::string> tags;
      for (int run = 0; run < 4; ++run) {
        TAGNEED(app, false);
        const std::vector<std::string> calls = flagged(app, "Tagflag");
        tags.insert(tags.end(), calls.begin(), calls.end());
        tags.push_back("|");
      }
      results.push_back(tags);
    }
    EXPECT_EQ(results[0], results[1]) << band;
    EXPECT_NE(std::find(results[0].begin(), results[0].end(), "DL5TODAY"), results[0].end()) << band;
  }
}

// Random logs with every awkward value a field can hold (no country, "?" and lower-case
// prefixes, zones and oblasts unknown or malformed, bands off the award bands, modes no award
// knows, missing and early dates, cards sent and received at random, tags left from before):
// the read route tags exactly the contacts the walk tags, category by category and together.
TEST(TagNeeded, ReadRouteTagsWhatTheWalkTags) {
  const char* prefixes[] = {"DL", "G", "K", "KH6", "UA", "UA9", "CE9", "?", "ZZ", "dl"};
  const char* specials[] = {"", "?", "UA0A", "UA0B", "UA0C", "4K0A", "MA", "UA0Z", "?    x"};
  const char* zones[] = {"05", "14", "16", "? ", "00", "41", " 5", "", "40", "01"};
  const double bands[] = {0, 1.83, 3.6, 5.3, 7.01, 10.12, 14.2, 18.1, 21.2, 24.9, 28.5, 29.8, 50.1, 99.0, 0.136, 70.2};
  const char* modes[] = {"SSB", "CW", "RTTY", "AM", "FM", "FT8", "ssb", "USB", "PSK3", "C4FM"};
  const char* calls[] = {"DL1AA", "DL2BB", "G3CC", "K4DD", "UA5EE", "UA9FF", "CE9GG", "W6HH"};
  std::mt19937 random(20261214);
  auto pick = [&](const auto& list) { return list[random() % std::size(list)]; };
  for (int round = 0; round < 3; ++round) {
    std::vector<LoggedContact> log;
    for (int i = 0; i < 300; ++i) {
      LoggedContact c = contact(pick(calls), pick(prefixes), pick(bands), pick(modes), random() % 3 == 0,
                                random() % 4 == 0);
      c.special = pick(specials);
      c.zone = pick(zones);
      c.date = random() % 15 == 0 ? Date() : Date::fromYmd(1960 + static_cast<int>(random() % 60), 1 + random() % 12, 1);
      log.push_back(c);
    }
    std::vector<bool> tagsBefore;
    for (std::size_t i = 0; i < log.size(); ++i) tagsBefore.push_back(random() % 5 == 0);
    for (const char* keys : {"DX", "ZX", "OX", "QX", "QODZX"}) {
      SCOPED_TRACE(std::string("round ") + std::to_string(round) + ", keys " + keys);
      std::vector<std::vector<std::string>> results;
      for (TagRoute route : {TagRoute::Walk, TagRoute::Best}) {
        Station s(keys);
        App& app = s.app;
        app.MINIFILES = round % 2 == 1;
        reopenQsoIndexes(app);
        testing::useCountries(app, {{"DL", "DL", "Germany"},
                                    {"G", "G", "England"},
                                    {"K", "K", "United States"},
                                    {"KH6", "KH6", "Hawaii"},
                                    {"UA", "UA", "European Russia"},
                                    {"UA9", "UA9", "Asiatic Russia"},
                                    {"CE9", "CE9", "Antarctica", true}});
        testing::useOblasts(app, testing::manyOblasts(3));
        testing::logContacts(app, log);
        store::Workspace& ws = app.ws;
        ws.select(kAreaQso);
        for (std::uint32_t r = 1; r <= tagsBefore.size(); ++r) {
          ws.goTo(r);
          ws.replace("Tagflag", Value(tagsBefore[r - 1]));
        }
        TAGNEED(app, false, route);
        std::vector<std::string> tagged;
        ws.select(kAreaQso);
        for (std::uint32_t r = 1; r <= ws.lastRec(); ++r) {
          ws.goTo(r);
          if (ws.field("Tagflag").logical()) tagged.push_back(std::to_string(r));
        }
        results.push_back(tagged);
      }
      EXPECT_EQ(results[1], results[0]);
      EXPECT_FALSE(results[0].empty());
    }
  }
}

}  // namespace
}  // namespace talvo
