// The country look-up answers from an in-memory copy of DXPREFIX and COUNTRY. Whatever it
// answers and leaves behind (candidates, COUNTRY's record and FOUND(), the DXPREFIX filter,
// the selected area) must be what the soft seeks through the work areas give, and the copy
// must follow every change of the tables and of the settings the look-up reads.
#include "rules/prefix_snapshot.h"

#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "data/layouts.h"
#include "rules/prefix_lookup.h"
#include "rules/today_prefixes.h"
#include "rules/today_table.h"
#include "store/faults.h"
#include "support/station.h"

namespace talvo {
namespace {

using testing::Station;
using testing::CountryRow;
using testing::useCountries;

// What a look-up tells and leaves behind.
struct Outcome {
  std::string prefix;
  int MATCHES = 0;
  std::array<std::string, CountryCandidates::kSize> PREFIXES;
  int selected = 0;
  std::uint32_t countryRecord = 0;
  bool countryFound = false, countryEof = false, countryBof = false;
  std::string prefixFilter;
  bool operator==(const Outcome&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Outcome& o) {
  out << "'" << o.prefix << "' " << o.MATCHES << " [";
  for (int i = 0; i < o.MATCHES; ++i) out << "'" << o.PREFIXES[static_cast<std::size_t>(i)] << "' ";
  return out << "] area " << o.selected << ", COUNTRY at " << o.countryRecord << (o.countryFound ? " found" : "")
             << (o.countryEof ? " eof" : "") << (o.countryBof ? " bof" : "") << ", filter '" << o.prefixFilter << "'";
}

Outcome outcomeOf(App& app, const CountryCandidates& c) {
  store::Workspace& ws = app.ws;
  Outcome o;
  o.prefix = c.prefix;
  o.MATCHES = c.MATCHES;
  o.PREFIXES = c.PREFIXES;
  o.selected = ws.selected();
  ws.select(kAreaCountry);
  o.countryRecord = ws.recno();
  o.countryFound = ws.found();
  o.countryEof = ws.eof();
  o.countryBof = ws.bof();
  ws.select(kAreaDxprefix);
  o.prefixFilter = ws.filter();
  ws.select(o.selected);
  return o;
}

// The caller's state before a look-up: the DXPREFIX filter, COUNTRY on a found record, at its
// end or before its top, and one of two selected areas.
void arrange(App& app, int variant, const std::string& filter) {
  store::Workspace& ws = app.ws;
  ws.select(kAreaDxprefix);
  if (ws.filter() != filter) ws.setFilter(filter);
  ws.select(kAreaCountry);
  switch (variant % 3) {
    case 0:
      ws.seek(store::Value("F    "));
      break;
    case 1:
      ws.goTo(ws.lastRec() + 1);
      break;
    default:
      ws.goTop();
      ws.skip(-1);
      break;
  }
  ws.select(variant % 2 ? kAreaQso : kAreaDxprefix);
}

// Looks `call` up through the seeks and through FINDDXPX from the same state.
void expectSameAsSeeks(App& app, const std::string& call, int variant, const std::string& filter) {
  arrange(app, variant, filter);
  const Outcome seeks = outcomeOf(app, lookUpCountryBySeeks(app, call));
  arrange(app, variant, filter);
  const Outcome copy = outcomeOf(app, FINDDXPX(app, call));
  EXPECT_EQ(copy, seeks) << "'" << call << "' variant " << variant;
}

// Every test prefix of the station's table, near misses around it and random calls, portable
// calls with equally long halves, and calls with bytes below the blank and above 127.
std::vector<std::string> callsFor(App& app) {
  store::Workspace& ws = app.ws;
  ws.select(kAreaDxprefix);
  const std::string filter = ws.filter();
  ws.setFilter("");
  std::vector<std::string> elements;
  for (ws.goTop(); !ws.eof(); ws.skip()) elements.emplace_back(store::trimRight(ws.fieldText("Testpfx")));
  ws.setFilter(filter);

  std::vector<std::string> calls;
  std::uint32_t seed = 11;
  auto next = [&seed](std::uint32_t n) { return (seed = seed * 1103515245u + 12345u) / 65536u % n; };
  for (const std::string& element : elements) {
    calls.push_back(element);
    calls.push_back(element + std::to_string(next(10)) + "AB");
    std::string nearby = element;
    nearby.back() = static_cast<char>(nearby.back() + (next(2) ? 1 : -1));
    calls.push_back(nearby + "XY");
  }
  const std::string characters = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789/";
  for (int i = 0; i < 800; ++i) {
    std::string call;
    for (std::uint32_t n = 1 + next(7); n > 0; --n)
      call += characters[next(static_cast<std::uint32_t>(characters.size()))];
    calls.push_back(call);
  }
  for (const char* odd :
       {"3D2AB/KA2AB", "W1ABC/KH6AB", "VP8ABC/ZZ9XX", "K\x01", "\x01W1AW", "3D2\x05", "AB\x1f", "W1\x7f",
        "\xe9"
        "A1B",
        "KA\xff", "ZZ", "ZZ1AB", "  ", "/", "W1AW/MM", "K\tA"})
    calls.push_back(odd);
  return calls;
}

struct Setting {
  const char* what;
  bool recognizeOld;  // ZRECDEL
  const char* filter;
  bool tryHard;
};

const Setting kSettings[] = {
    {"current entries first", false, kDxprefixLiveFilter, true},
    {"importing", false, kDxprefixLiveFilter, false},
    {"all entries at once", true, "", true},
    {"all entries, importing", true, "", false},
    {"ZRECDEL Y with the filter still on", true, kDxprefixLiveFilter, true},
};

// Runs `check` under each setting, the copy of the tables standing for the areas (otherwise
// the look-up would only be compared with the seeks it falls back on).
void underEverySetting(Station& s, const std::function<void(const Setting&)>& check) {
  for (const Setting& setting : kSettings) {
    SCOPED_TRACE(setting.what);
    s.recognizeOldForms(setting.recognizeOld);
    s.app.TRY_HARD = setting.tryHard;
    arrange(s.app, 0, setting.filter);
    ASSERT_NE(PrefixSnapshot::current(s.app.ws, s.app.prefixSnapshot), nullptr);
    check(setting);
  }
}

void expectSameAsSeeksForAll(Station& s, const std::vector<std::string>& calls) {
  underEverySetting(s, [&](const Setting& setting) {
    for (std::size_t i = 0; i < calls.size(); ++i)
      expectSameAsSeeks(s.app, calls[i], static_cast<int>(i), setting.filter);
  });
}

// The dated look-up leaves the lists' look-up out where they cannot offer a choice of
// countries. Whatever it answers and leaves behind must be what asking them always gives:
// every call of the lists and of today's table, the days the countries changed on, the
// years of the old lists and today, under every setting the look-up reads.
TEST(PrefixSnapshot, TheDatedLookUpAnswersAsAskingTheListsDoes) {
  Station s;
  std::vector<std::string> calls = callsFor(s.app);
  const std::vector<TodayRow>& rows = todayPrefixes(s.app).table().rows;
  for (std::size_t i = 0; i < rows.size(); i += 7) {
    if (rows[i].kind == 'P') calls.push_back(rows[i].call + (rows[i].call.back() <= '9' ? "ZZ" : "1ZZ"));
    if (rows[i].kind == 'X' || rows[i].kind == 'P') calls.push_back(rows[i].call);
  }
  for (const char* call : {"OK1ABC", "S51A", "9A1A", "E71A", "UR5A", "4O3A", "2E0ABC", "R1ANA", "KA2AB", "VP8ABC",
                           "3D2AB", "3D2CR", "KC4USV", "W1AW/4", "KH6/W1AW", "K0ABC/P", "PJ2T", "ZS9A"})
    calls.push_back(call);
  const store::Date days[] = {
      store::Date::fromYmd(1985, 6, 1),   store::Date::fromYmd(1991, 6, 25), store::Date::fromYmd(1991, 6, 26),
      store::Date::fromYmd(1991, 12, 26), store::Date::fromYmd(1993, 1, 1),  store::Date::fromYmd(2006, 6, 28),
      store::Date::fromYmd(2010, 10, 10), store::Date::fromYmd(2016, 3, 29), store::Date::fromYmd(2023, 5, 2),
      s.app.today(),                      store::Date::fromYmd(2026, 3, 1),
  };
  constexpr std::size_t kDays = std::size(days);
  underEverySetting(s, [&](const Setting& setting) {
    for (std::size_t i = 0; i < calls.size(); ++i)
      for (std::size_t k = 0; k < 3; ++k) {
        const store::Date& day = days[(i + k * 4) % kDays];
        const int variant = static_cast<int>(i + k);
        arrange(s.app, variant, setting.filter);
        const CountryCandidates asked = lookUpOnDayAskingTheLists(s.app, calls[i], day);
        const Outcome askedOutcome = outcomeOf(s.app, asked);
        arrange(s.app, variant, setting.filter);
        const CountryCandidates found = FINDDXPX(s.app, calls[i], day);
        EXPECT_EQ(outcomeOf(s.app, found), askedOutcome) << "'" << calls[i] << "' " << day.dtos();
        EXPECT_EQ(found.zone, asked.zone) << "'" << calls[i] << "' " << day.dtos();
      }
  });
}

TEST(PrefixSnapshot, ShippedTablesAnswerAsTheSeeksDo) {
  Station s;
  expectSameAsSeeksForAll(s, callsFor(s.app));
}

// COUNTRY that no longer has some of the countries DXPREFIX names (a first candidate, a later
// one, a single one) and has one prefix twice: the seek finds the first record of a key and
// leaves COUNTRY where a failed seek lands.
TEST(PrefixSnapshot, CountriesMissingOrTwiceAnswerAsTheSeeksDo) {
  Station s;
  store::Workspace& ws = s.app.ws;
  ws.select(kAreaCountry);
  for (const char* gone : {"3D2  ", "VP8g ", "F    ", "ZS   "}) {
    ASSERT_TRUE(ws.seek(store::Value(gone)));
    ws.replace("Prefix", store::Value(std::string("~") + gone));  // sorts after every country
  }
  ASSERT_TRUE(ws.seek(store::Value("K    ")));
  ws.appendBlank();
  ws.replace({{"Prefix", store::Value("K")}, {"NAME", store::Value("Second K")}});
  ws.appendBlank();
  ws.replace({{"Prefix", store::Value("JA")}, {"NAME", store::Value("Second JA")}});
  expectSameAsSeeksForAll(s, {"3D2AB", "VP8ABC", "F5AB", "ZS6AB", "W1AW", "KA2AB", "JA1AB", "TM5AB", "3D2AB/KA2AB"});
  s.recognizeOldForms(false);
  s.app.TRY_HARD = true;
  EXPECT_EQ(FINDDXPX(s.app, "W1AW").PREFIXES[0].substr(0, 20), "K     United States ");
}

// ---- the copy follows every change ----

// "Prefix name" of each candidate, trailing blanks removed.
std::vector<std::string> namedCandidates(const CountryCandidates& c) {
  std::vector<std::string> out;
  for (int i = 0; i < c.MATCHES; ++i) out.emplace_back(store::trimRight(c.PREFIXES[static_cast<std::size_t>(i)]));
  return out;
}

void replaceCountry(App& app, const char* prefix, const char* field, const store::Value& value) {
  app.ws.select(kAreaCountry);
  ASSERT_TRUE(app.ws.seek(store::Value(prefix)));
  app.ws.replace(field, value);
}

void onPrefixEntry(App& app, const char* testpfx, const std::function<void(store::Workspace&)>& change) {
  store::Workspace& ws = app.ws;
  ws.select(kAreaDxprefix);
  ASSERT_TRUE(ws.seek(store::Value(testpfx)));
  change(ws);
}

// Changes one record of a table in the scratch area, as another program might while the
// station's own area has the table closed.
void rewriteElsewhere(App& app, const std::string& file, const char* where, const char* field,
                      const store::Value& value) {
  store::Workspace& ws = app.ws;
  ws.select(kAreaScratch);
  ws.use(file, "ELSEWHERE");
  ASSERT_TRUE(ws.locate(where));
  ws.replace(field, value);
  ASSERT_FALSE(ws.continueLocate());
  ws.closeArea();
}

// Each step changes something and looks a call up right after a look-up answered from the
// copy as it was: an answer from a stale copy shows.
TEST(PrefixSnapshot, EveryChangeOfTheTablesOrSettingsIsSeenAtOnce) {
  Station s;
  App& app = s.app;
  useCountries(app, {{"K", "W,K,N", "United States"},
                     {"F", "F", "France"},
                     {"G", "G,M", "England"},
                     {"3D2", "3D2", "Fiji"},
                     {"3D2c", "3D2", "Conway Reef"},
                     {"ZZ", "ZZ", "Gone Away", true}});
  s.recognizeOldForms(false);

  struct Step {
    const char* what;
    std::function<void()> change;
    const char* call;
    std::vector<std::string> expected;
  };
  const std::vector<Step> steps = {
      {"as built", [] {}, "TM5AB", {}},
      {"a prefix list edited and DXPREFIX rebuilt",
       [&] {
         replaceCountry(app, "F", "PRELIST", store::Value("F,TM"));
         BUILDPFX(app);
       },
       "TM5AB",
       {"F     France"}},
      {"a country renamed",
       [&] { replaceCountry(app, "F", "NAME", store::Value("French Republic")); },
       "F5AB",
       {"F     French Republic"}},
      {"a country deleted: found on the second pass",
       [&] {
         replaceCountry(app, "K", "Deleted", store::Value(true));
         BUILDPFX(app);
       },
       "W1AW",
       {"K     United States"}},
      {"no second pass while importing", [&] { app.TRY_HARD = false; }, "W1AW", {}},
      {"old forms and deleted countries recognised",
       [&] { s.recognizeOldForms(true); },
       "W1AW",
       {"K     United States"}},
      {"hidden again",
       [&] {
         s.recognizeOldForms(false);
         app.TRY_HARD = true;
         replaceCountry(app, "K", "Deleted", store::Value(false));
         BUILDPFX(app);
       },
       "W1AW",
       {"K     United States"}},
      {"a country of several packed away",
       [&] {
         app.ws.select(kAreaCountry);
         ASSERT_TRUE(app.ws.seek(store::Value("3D2  ")));
         app.ws.deleteRecord();
         app.ws.pack();
       },
       "3D2AB",
       {"3D2", "3D2c  Conway Reef", "?     Determine country later"}},
      {"a country's prefix changed",
       [&] { replaceCountry(app, "3D2c", "Prefix", store::Value("3D2C")); },
       "3D2AB",
       {"3D2", "3D2c", "?     Determine country later"}},
      {"an entry's test prefix changed",
       [&] { onPrefixEntry(app, "G", [](store::Workspace& ws) { ws.replace("Testpfx", store::Value("GB")); }); },
       "G4ABC",
       {}},
      {"an entry made an old form",
       [&] { onPrefixEntry(app, "M", [](store::Workspace& ws) { ws.replace("Deletecall", store::Value(true)); }); },
       "M0ABC",
       {"G     England"}},
      {"and nothing on the second pass", [&] { app.TRY_HARD = false; }, "M0ABC", {}},
      {"an entry made to close a range",
       [&] {
         app.TRY_HARD = true;
         onPrefixEntry(app, "N", [](store::Workspace& ws) { ws.replace("RANGE", store::Value(true)); });
       },
       "MZ1AB",
       {"K     United States"}},
      {"an entry deleted and packed",
       [&] {
         onPrefixEntry(app, "W", [](store::Workspace& ws) {
           ws.deleteRecord();
           ws.pack();
         });
       },
       "W1AW",
       {}},
      {"an entry appended",
       [&] {
         app.ws.select(kAreaDxprefix);
         app.ws.appendBlank();
         app.ws.replace({{"Testpfx", store::Value("W")}, {"DCPFX", store::Value("F")}});
       },
       "W1AW",
       {"F     French Republic"}},
      {"a deleted mark recalled changes nothing",
       [&] {
         onPrefixEntry(app, "W", [](store::Workspace& ws) {
           ws.deleteRecord();
           ws.recall();
         });
       },
       "W1AW",
       {"F     French Republic"}},
      {"DXPREFIX zapped",
       [&] {
         app.ws.select(kAreaDxprefix);
         app.ws.zap();
       },
       "W1AW",
       {}},
      {"and rebuilt", [&] { BUILDPFX(app); }, "W1AW", {"K     United States"}},
      {"the filter lifted by hand",
       [&] {
         app.ws.select(kAreaDxprefix);
         app.ws.setFilter("");
         app.TRY_HARD = false;
       },
       "ZZ1AB",
       {"ZZ    Gone Away"}},
      {"COUNTRY closed, changed elsewhere and reopened",
       [&] {
         app.ws.select(kAreaCountry);
         app.ws.closeArea();
         rewriteElsewhere(app, app.files.XCTY, "Prefix = 'F'", "NAME", store::Value("France Again"));
         app.ws.select(kAreaCountry);
         app.ws.use(app.files.XCTY, "COUNTRY");
         app.ws.openIndexes({app.files.XCTYPFX});
       },
       "F5AB",
       {"F     France Again"}},
      {"DXPREFIX closed, changed elsewhere and reopened",
       [&] {
         app.ws.select(kAreaDxprefix);
         app.ws.closeArea();
         rewriteElsewhere(app, app.files.XDXPX, "Testpfx = 'F'", "Testpfx", store::Value("FX"));
         app.ws.select(kAreaDxprefix);
         app.ws.use(app.files.XDXPX, "DXPREFIX");
         app.ws.openIndexes({app.files.XDXPXI});
       },
       "F5AB",
       {}},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.what);
    step.change();
    app.ws.select(kAreaDxprefix);
    const std::string filter = app.ws.filter();
    const CountryCandidates found = FINDDXPX(app, step.call);
    EXPECT_EQ(namedCandidates(found), step.expected) << step.call;
    EXPECT_EQ(app.ws.selected(), kAreaCountry);
    if (found.found() && store::trimRight(found.PREFIXES[0]).size() > 5) {
      EXPECT_TRUE(app.ws.found());
      EXPECT_EQ(app.ws.fieldText("Prefix"), found.PREFIXES[0].substr(0, 5));
    }
    expectSameAsSeeks(app, step.call, 0, filter);
    expectSameAsSeeks(app, step.call, 1, filter);
  }
}

// When the work areas hold what the copy does not stand for, the look-up seeks, and says
// what the seeks say (an error included).
TEST(PrefixSnapshot, AreasTheCopyDoesNotStandForAreSought) {
  Station s;
  App& app = s.app;
  s.recognizeOldForms(false);
  struct Case {
    const char* what;
    std::function<void(store::Workspace&)> arrange, undo;
    bool fails;
  };
  const std::vector<Case> cases = {
      {"DXPREFIX with another filter",
       [](store::Workspace& ws) {
         ws.select(kAreaDxprefix);
         ws.setFilter("Testpfx <> 'K'");
       },
       [](store::Workspace& ws) {
         ws.select(kAreaDxprefix);
         ws.setFilter(kDxprefixLiveFilter);
       },
       false},
      {"COUNTRY with a filter",
       [](store::Workspace& ws) {
         ws.select(kAreaCountry);
         ws.setFilter("NAME <> 'Fiji'");
       },
       [](store::Workspace& ws) {
         ws.select(kAreaCountry);
         ws.setFilter("");
       },
       false},
      {"COUNTRY related to OBLAST",
       [](store::Workspace& ws) {
         ws.select(kAreaCountry);
         ws.setRelation("Prefix", "OBLAST");
       },
       [](store::Workspace& ws) {
         ws.select(kAreaCountry);
         ws.clearRelation();
       },
       false},
      {"DXPREFIX in record order",
       [](store::Workspace& ws) {
         ws.select(kAreaDxprefix);
         ws.setOrder(0);
       },
       [](store::Workspace& ws) {
         ws.select(kAreaDxprefix);
         ws.setOrder(1);
       },
       true},
      {"DXPREFIX closed",
       [](store::Workspace& ws) {
         ws.select(kAreaDxprefix);
         ws.closeArea();
       },
       [&app](store::Workspace& ws) {
         ws.select(kAreaDxprefix);
         ws.use(app.files.XDXPX, "DXPREFIX");
         ws.openIndexes({app.files.XDXPXI});
         ws.setFilter(kDxprefixLiveFilter);
       },
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    c.arrange(app.ws);
    EXPECT_EQ(PrefixSnapshot::current(app.ws, app.prefixSnapshot), nullptr);
    if (c.fails) {
      EXPECT_THROW(FINDDXPX(app, "W1AW"), store::StoreFault);
      EXPECT_THROW(lookUpCountryBySeeks(app, "W1AW"), store::StoreFault);
    } else {
      app.ws.select(kAreaDxprefix);
      const std::string filter = app.ws.filter();
      for (const char* call : {"W1AW", "KA2AB", "3D2AB", "ZZ1AB", "AM1AB", "VP8ABC"})
        expectSameAsSeeks(app, call, 0, filter);
    }
    c.undo(app.ws);
    EXPECT_NE(PrefixSnapshot::current(app.ws, app.prefixSnapshot), nullptr);
  }
}

}  // namespace
}  // namespace talvo
