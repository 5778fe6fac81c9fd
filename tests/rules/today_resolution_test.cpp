// Resolution by the contact's date: the prefix lists for the calls of their era, the dated
// prefix table of today's country file from the first country the lists do not know; exact
// calls from the file's date; today's zones; the country file taken in and what it changed.
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <set>

#include "data/layouts.h"
#include "rules/country_file.h"
#include "rules/country_update.h"
#include "rules/prefix_lookup.h"
#include "rules/today_prefixes.h"
#include "support/station.h"

namespace talvo {
namespace {

using store::Date;

Date day(int y, int m, int d) { return Date::fromYmd(y, m, d); }

const std::string kFixtures = std::string(TALVO_SOURCE_DIR) + "/tests/rules/fixtures/";

TEST(TodayResolution, PrefixesThatMovedResolveByTheContactsDate) {
  testing::Station s;
  struct Case {
    const char* call;
    Date date;
    const char* prefix;
  };
  const Case cases[] = {
      {"OK1ABC", day(1985, 6, 1), "OK"},   {"OK1ABC", day(1992, 12, 31), "OK"}, {"OK1ABC", day(1993, 1, 1), "OKc"},
      {"OM2ABC", day(1992, 12, 31), "OK"}, {"OM2ABC", day(1993, 1, 1), "OM"},   {"OK1ABC", day(2026, 3, 1), "OKc"},
      {"UR5ABC", day(1991, 12, 25), "UR2"}, {"UR5ABC", day(1991, 12, 26), "UB5"},
      {"RT9ABC", day(1991, 12, 25), "UB5"}, {"RT9ABC", day(2026, 3, 1), "UA9"},
      {"RA3ABC", day(1985, 6, 1), "UA1"},   {"RA3ABC", day(2026, 3, 1), "UA1"},
      {"4O3A", day(2006, 6, 27), "YU"},      {"4O3A", day(2006, 6, 28), "4O"},   {"YU1ABC", day(2026, 3, 1), "YU"},
      {"PJ2T", day(2010, 10, 9), "PJ"},      {"PJ2T", day(2010, 10, 10), "PJ2"},
      {"PJ7AA", day(2010, 10, 9), "PJ5"},    {"PJ7AA", day(2010, 10, 10), "PJ7"},
      {"S51A", day(1991, 6, 26), "S5"},      {"9A1A", day(2026, 3, 1), "9A"},    {"E73A", day(1991, 10, 15), "E7"},
      {"Z81D", day(2011, 7, 14), "Z8"},      {"Z60A", day(2018, 1, 21), "Z6"},
      {"ZS9A", day(1994, 2, 28), "ZS9"},     {"ZS9A", day(1994, 3, 1), "ZS"},
      {"KH5K", day(2016, 3, 28), "KH5K"},    {"KH5K", day(2016, 3, 29), "KH5"},
      {"4J1FS", day(2012, 2, 17), "4J1"},    {"4J1FS", day(2012, 2, 18), "UD6"},
      {"ST0RM", day(1994, 12, 31), "ST0"},   {"ST0RM", day(1995, 1, 1), "ST"},
      {"2E0ABC", day(2026, 3, 1), "G"},      {"W1AW/4", day(2026, 3, 1), "K"},   {"KH6/W1AW", day(2026, 3, 1), "KH6"},
  };
  for (const Case& c : cases) {
    const CountryCandidates found = FINDDXPX(s.app, c.call, c.date);
    EXPECT_EQ(found.prefix, c.prefix) << c.call << " " << c.date.dtos();
  }
}

TEST(TodayResolution, ContactsBeforeTheFirstNewCountryResolveThroughTheListsAlone) {
  testing::Station s;
  for (const char* call : {"KA2AB", "VP8ABC", "3D2AB", "OK1ABC", "UR5ABC", "S51A", "W1AW/MM", "4U1ITU"}) {
    const CountryCandidates undated = FINDDXPX(s.app, call);
    const CountryCandidates dated = FINDDXPX(s.app, call, day(1991, 6, 25));
    EXPECT_EQ(dated.prefix, undated.prefix) << call;
    EXPECT_EQ(dated.MATCHES, undated.MATCHES) << call;
    EXPECT_EQ(dated.PREFIXES, undated.PREFIXES) << call;
    EXPECT_EQ(dated.zone, "") << call;
  }
}

TEST(TodayResolution, ExactCallsFromTheFilesDateWithTheirZones) {
  testing::Station s;
  // Conway Reef's exact call; before the country file's date the prefix gives Fiji.
  EXPECT_EQ(FINDDXPX(s.app, "3D2CR", day(2023, 5, 1)).prefix, "3D2");
  EXPECT_EQ(FINDDXPX(s.app, "3D2CR", day(2023, 5, 2)).prefix, "3D2c");
  // A prefix's own zone: K0 calls are in zone 4; K1 has none of its own (the rules decide).
  EXPECT_EQ(FINDDXPX(s.app, "K0ABC", day(2026, 3, 1)).zone, "04");
  EXPECT_EQ(FINDDXPX(s.app, "K1ABC", day(2026, 3, 1)).zone, "");
  // An exact call's own zone (a United States station in Antarctica).
  EXPECT_EQ(FINDDXPX(s.app, "KC4USV", day(2026, 3, 1)).zone, "30");
  // Several countries offered by the lists stay the operator's choice.
  EXPECT_EQ(FINDDXPX(s.app, "KA2AB", day(2026, 3, 1)).MATCHES, 3);
}

TEST(TodayResolution, DeletedCountriesAreNoAnswerAfterTheirDeletion) {
  testing::Station s;
  // A call the lists alone know, on a day its country was gone: the lists answer, and the
  // country's dates tell the form it was deleted.
  const CountryCandidates found = FINDDXPX(s.app, "OK1ABC", day(1993, 1, 1));
  EXPECT_EQ(found.prefix, "OKc");
  s.app.ws.select(kAreaCountry);
  ASSERT_TRUE(s.app.ws.seek(store::Value("OK   ")));
  EXPECT_FALSE(countryCountedOn(s.app, day(1993, 1, 1)));
  EXPECT_TRUE(countryCountedOn(s.app, day(1992, 12, 31)));
}

// Every exact call and every prefix of each entity of today's country file, and a call made
// from each prefix, resolved with today's date, must give the file's entity (its ADIF number).
TEST(TodayResolution, TodaysCallsGiveTheCountryFilesEntities) {
  testing::Station s;
  const CountryFile file = readCountryFile(std::string(TALVO_SOURCE_DIR) + "/reference/cty.dat");
  const CountryFile numbered = readCountryFile(std::string(TALVO_SOURCE_DIR) + "/reference/cty.csv");
  std::map<std::string, int> entityOf;
  for (const CountryFileEntity& e : numbered.entities) entityOf[e.primary] = e.dxcc;
  std::map<std::string, int> numberOf;
  for (const auto& [number, prefix] : numbersOf(todayPrefixes(s.app).table())) numberOf.emplace(prefix, number);
  std::size_t tried = 0, right = 0;
  std::vector<std::string> wrong;
  auto check = [&](const std::string& call, int entity) {
    ++tried;
    const CountryCandidates found = FINDDXPX(s.app, call, day(2026, 3, 1));
    auto it = numberOf.find(found.prefix);
    if (found.MATCHES == 1 && it != numberOf.end() && it->second == entity)
      ++right;
    else if (wrong.size() < 40)
      wrong.push_back(call + " -> " + found.prefix);
  };
  // A call made from a prefix must not begin with a longer prefix of the file (R9 and R9X
  // are of two countries): the first suffix that keeps it to its own prefix.
  std::set<std::string> prefixes;
  for (const CountryFileEntity& e : file.entities)
    for (const CountryFileAlias& a : e.aliases)
      if (!a.exact) prefixes.insert(a.text);
  auto madeFrom = [&](const std::string& prefix) {
    const bool endsInDigit = prefix.back() >= '0' && prefix.back() <= '9';
    for (const char* suffix : {"ZZZ", "QQQ", "AAA", "KKK", "WWW"}) {
      const std::string call = prefix + (endsInDigit ? "" : "1") + suffix;
      bool own = true;
      for (std::size_t length = prefix.size() + 1; length <= call.size() && own; ++length)
        own = !prefixes.count(call.substr(0, length));
      if (own) return call;
    }
    return prefix + (endsInDigit ? "" : "1") + "ZZZ";
  };
  for (const CountryFileEntity& e : file.entities)
    for (const CountryFileAlias& a : e.aliases) check(a.exact ? a.text : madeFrom(a.text), entityOf.at(e.primary));
  const double share = static_cast<double>(right) / static_cast<double>(tried);
  std::string sample;
  for (const std::string& w : wrong) sample += w + "; ";
  EXPECT_GE(share, 0.995) << right << " of " << tried << ": " << sample;
}

TEST(CountryFile, DamagedOrHostileFilesAreRefusedWithTheLine) {
  struct Case {
    const char* text;
    const char* why;
  };
  const Case cases[] = {
      {"", "empty"},
      {"Alphaland:  14:  27:  EU:  50.00:  -10.00:  -1.0:  AL:\n    AL,AM", "cut short"},
      {"Alphaland:  44:  27:  EU:  50.00:  -10.00:  -1.0:  AL:\n    AL;", "CQ zone"},
      {"Alphaland:  14:  27:  EU:  95.00:  -10.00:  -1.0:  AL:\n    AL;", "latitude"},
      {"Alphaland:  14:  27:  EU:  50.00:  -10.00:  -1.0:  AL:\n    AL,A#B;", "strange"},
      {"Alphaland:  14:  27:  EU:  50.00:  -10.00:  -1.0:  AL:\n    AL\x01;", "control character"},
      {"Alphaland:  14:  27:  EU:  50.00:  -10.00:  -1.0:  AL:\n    =ABCDEFGHIJKLMNOPQ;", "longer than"},
      {"Alphaland:  14:  27:  EU:  50.00:  -10.00:  -1.0:  AL:\n    AL,=VER20231399;", "not a date"},
      {"AL,Alphaland,0,EU,14,27,50.00,-10.00,-1.0,AL;", "entity number"},
      {"AL,Alphaland,1,EU,14,27,50.00,-10.00,-1.0,AL", "end with"},
  };
  for (const Case& c : cases) {
    try {
      parseCountryFile(c.text);
      ADD_FAILURE() << "taken: " << c.text;
    } catch (const CountryFileError& e) {
      EXPECT_NE(std::string(e.what()).find(c.why), std::string::npos) << e.what();
    }
  }
}

TEST(CountryFile, BothLayoutsReadTheSameFacts) {
  const CountryFile dat = parseCountryFile(
      "Alphaland:  14:  27:  EU:  50.00:  -10.00:  -1.0:  *AL:\n    AL,AM(15)[28],\n    =AL1XYZ/P,=VER20240101;\n");
  const CountryFile csv = parseCountryFile("*AL,Alphaland,7,EU,14,27,50.00,-10.00,-1.0,AL AM(15)[28] =AL1XYZ/P =VER20240101;\n");
  for (const CountryFile* f : {&dat, &csv}) {
    ASSERT_EQ(f->entities.size(), 1u);
    const CountryFileEntity& e = f->entities[0];
    EXPECT_TRUE(e.waeOnly);
    EXPECT_EQ(e.primary, "AL");
    EXPECT_DOUBLE_EQ(e.longitude, 10.0);
    ASSERT_EQ(e.aliases.size(), 3u);
    EXPECT_EQ(e.aliases[1].text, "AM");
    EXPECT_EQ(e.aliases[1].cqZone, 15);
    EXPECT_TRUE(e.aliases[2].exact);
    EXPECT_EQ(e.aliases[2].text, "AL1XYZ/P");
    EXPECT_EQ(f->version, "20240101");
  }
  EXPECT_EQ(csv.entities[0].dxcc, 7);
  EXPECT_EQ(dat.entities[0].dxcc, 0);
}

std::string countryOf(const CountryUpdateReport& r, const std::string& name) {
  for (const NewCountry& c : r.countriesAdded)
    if (c.name == name) return c.prefix;
  return "";
}

TEST(CountryUpdate, ReportsExactlyWhatANewerFileChangedAndDatesIt) {
  testing::Station s;
  CountryUpdateOptions force;
  force.force = true;
  const CountryUpdateReport first = updateCountries(s.app, readCountryFile(kFixtures + "cty_before.dat"), force);
  ASSERT_TRUE(first.taken());
  const std::string alpha = countryOf(first, "Alphaland");
  ASSERT_FALSE(alpha.empty());

  testing::logContacts(s.app, {{.call = "AN1ABC", .precall = alpha, .date = day(2025, 6, 1)},
                               {.call = "AN1ABC", .precall = alpha, .date = day(2024, 6, 1)},
                               {.call = "OK1ABC", .precall = "OK", .date = day(1985, 6, 1)}});
  CountryUpdateOptions recheck;
  recheck.recheck = true;
  const CountryUpdateReport second = updateCountries(s.app, readCountryFile(kFixtures + "cty_after.dat"), recheck);
  ASSERT_TRUE(second.taken()) << second.refusal;
  const std::string gamma = countryOf(second, "Gammaland");
  ASSERT_EQ(second.countriesAdded.size(), 1u);
  EXPECT_TRUE(second.countriesDropped.empty());
  ASSERT_EQ(second.prefixesMoved.size(), 1u);
  EXPECT_EQ(second.prefixesMoved[0].call, "AN");
  EXPECT_EQ(second.prefixesMoved[0].from, alpha);
  EXPECT_EQ(second.prefixesMoved[0].to, gamma);
  EXPECT_EQ(second.prefixesAdded, std::vector<std::string>{"GA"});
  EXPECT_TRUE(second.prefixesRemoved.empty());
  EXPECT_EQ(second.exactAdded, std::vector<std::string>{"BE1NEW"});
  EXPECT_EQ(second.exactRemoved, std::vector<std::string>{"AL1XYZ"});
  EXPECT_TRUE(second.exactMoved.empty());
  EXPECT_EQ(second.oldVersion, "20240101");
  EXPECT_EQ(second.newVersion, "20250101");
  EXPECT_FALSE(second.backups.empty());

  // The moved prefix by date; the removed exact call still answers for its days.
  EXPECT_EQ(FINDDXPX(s.app, "AN1ABC", day(2024, 12, 31)).prefix, alpha);
  const CountryCandidates moved = FINDDXPX(s.app, "AN1ABC", day(2025, 1, 1));
  EXPECT_EQ(moved.prefix, gamma);
  EXPECT_EQ(moved.zone, "33");
  // Only the contact of the new file's days was given another country.
  ASSERT_EQ(second.rechecked.size(), 1u);
  EXPECT_EQ(second.rechecked[0].date, "20250601");
  EXPECT_EQ(second.rechecked[0].to, gamma);
}

TEST(CountryUpdate, AFileDroppingCurrentCountriesOrOlderChangesNothing) {
  testing::Station s;
  const std::string before = todayPrefixes(s.app).table().version();
  const CountryUpdateReport r = updateCountries(s.app, readCountryFile(kFixtures + "cty_before.dat"), {});
  EXPECT_FALSE(r.taken());
  EXPECT_GT(r.countriesDropped.size(), 300u);
  EXPECT_TRUE(r.backups.empty());
  EXPECT_EQ(todayPrefixes(s.app).table().version(), before);
  EXPECT_EQ(FINDDXPX(s.app, "OK1ABC", day(2026, 3, 1)).prefix, "OKc");

  CountryFile older = readCountryFile(std::string(TALVO_SOURCE_DIR) + "/reference/cty.csv");
  older.version = "20200101";
  EXPECT_FALSE(updateCountries(s.app, older, {}).taken());
}

}  // namespace
}  // namespace talvo

namespace talvo {
namespace {

// A station installed before the dated prefix table: no table, none of the countries since,
// Czechoslovakia still current. It resolves through the lists alone, then takes the shipped
// ones in.
TEST(CountryUpdate, AStationOfTheOldListTakesTheShippedCountries) {
  testing::Station s;
  store::Workspace& ws = s.app.ws;
  ws.select(kAreaCountry);
  ASSERT_TRUE(ws.seek(store::Value("S5   ")));
  ws.deleteRecord();
  ws.pack();
  ASSERT_TRUE(ws.seek(store::Value("OK   ")));
  ws.replace({{"Deleted", store::Value(false)}, {"DELDATE", store::Value(Date())}});
  ws.deleteFile(s.app.files.today);
  forgetTodayPrefixes(s.app);
  EXPECT_EQ(FINDDXPX(s.app, "S51A", day(2026, 3, 1)).prefix, "?");
  EXPECT_EQ(FINDDXPX(s.app, "OK1ABC", day(2026, 3, 1)).prefix, "OK");
  EXPECT_EQ(shownCountryFileVersion(s.app), "none");

  ws.select(kAreaCountry);
  takeShippedCountries(s.app, TALVO_SHIPPED_DIR);
  EXPECT_EQ(FINDDXPX(s.app, "S51A", day(2026, 3, 1)).prefix, "S5");
  EXPECT_EQ(FINDDXPX(s.app, "OK1ABC", day(2026, 3, 1)).prefix, "OKc");
  EXPECT_EQ(FINDDXPX(s.app, "OK1ABC", day(1985, 6, 1)).prefix, "OK");
  ws.select(kAreaCountry);
  ASSERT_TRUE(ws.seek(store::Value("OK   ")));
  EXPECT_TRUE(ws.field("Deleted").logical());
  EXPECT_EQ(ws.field("DELDATE").date(), day(1993, 1, 1));
  EXPECT_EQ(shownCountryFileVersion(s.app), "2023-05-02");
}

}  // namespace
}  // namespace talvo
