// The demo station of "make run", made in-process as the demo tool makes it, and read back
// contact by contact against the facts of the amateur bands and of the countries' DXCC lives.
#include "demo_station.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>

#include "data/layouts.h"
#include "data/station_files.h"
#include "rules/band_rules.h"
#include "rules/prefix_lookup.h"
#include "rules/rule_functions.h"
#include "support/headless_app.h"

namespace talvo {
namespace {

namespace fs = std::filesystem;
using store::Date;

fs::path makeDemo(const fs::path& folder, int contacts, unsigned seed) {
  std::string error;
  EXPECT_EQ(demo::makeDemoStation(folder, "W3DEMO", TALVO_SHIPPED_DIR, "/opt/talvo/bin/talvo", contacts, seed, &error),
            0)
      << error;
  return folder;
}

std::string readFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// The band plan as a DX hunter of the time knew it: where CW and RTTY end, where phone may
// start, and the last year the band was still closed to amateurs.
struct BandFacts {
  double edge;
  double telegraphyTop;  // CW and RTTY below this
  double phoneFrom;      // 0: no phone on the band
  int closedUntil;
};

const std::map<double, BandFacts> kBandFacts = {
    {1.8, {1.8, 1.850, 1.840, 0}},     {3.5, {3.5, 3.600, 3.600, 0}},  {7, {7, 7.100, 7.040, 0}},
    {10, {10, 10.150, 0, 1982}},       {14, {14, 14.100, 14.100, 0}},  {18, {18, 18.110, 18.110, 1989}},
    {21, {21, 21.150, 21.150, 0}},     {24, {24, 24.930, 24.930, 1985}}, {28, {28, 28.300, 28.300, 0}},
    {50, {50, 50.100, 50.100, 0}},
};

// Call area prefix, one area digit, one to three suffix letters: no second digit, no prefix
// glued to a complete call.
const std::regex kCallForm("^([A-Z]{1,2}|[0-9][A-Z]{1,2}|[A-Z][0-9])[0-9][A-Z]{1,3}$");

TEST(DemoStation, EveryContactOfTheWholeLogIsPlausible) {
  testing::HeadlessApp t;
  makeDemo(t.dir() / "demo", demo::kDefaultContacts, demo::kDefaultSeed);
  testing::HeadlessAppOptions options;
  options.drives['C'] = t.dir() / "demo";
  testing::HeadlessApp reader("", options);
  App& app = reader.app;
  registerRuleFunctions(app);
  app.USERCALL = "W3DEMO";
  app.USERSUFFIX = "DEM";
  DEFINENVR(app);
  openStationFiles(app);

  struct Country {
    Date from, deleted;
  };
  std::map<std::string, Country> countries;
  app.ws.select(kAreaCountry);
  for (app.ws.goTop(); !app.ws.eof(); app.ws.skip(1))
    countries[std::string(store::trimRight(app.ws.fieldText("PREFIX")))] = {
        app.ws.field("EFFDATE").date(), app.ws.field("DELETED").logical() ? app.ws.field("DELDATE").date() : Date()};

  struct Logged {
    std::string call, precall, mode;
    Date date;
    double frequency;
  };
  std::vector<Logged> log;
  app.ws.select(kAreaQso);
  for (app.ws.goTop(); !app.ws.eof(); app.ws.skip(1))
    log.push_back({std::string(store::trimRight(app.ws.fieldText("CALL"))),
                   std::string(store::trimRight(app.ws.fieldText("PRECALL"))),
                   std::string(store::trimRight(app.ws.fieldText("MODE"))), app.ws.field("DATE").date(),
                   app.ws.field("BAND").number()});
  ASSERT_EQ(log.size(), static_cast<std::size_t>(demo::kDefaultContacts));

  std::set<int> years;
  std::set<double> bands;
  std::set<std::string> modes, countriesWorked;
  std::map<std::string, std::set<double>> bandsOfCall;
  std::map<std::string, int> contactsOfCall;
  int onCqWwWeekends = 0;
  for (const Logged& c : log) {
    const std::string what = c.call + " " + c.date.dtos() + " " + std::to_string(c.frequency) + " " + c.mode;
    const double edge = FREQ2EDGE(c.frequency);
    ASSERT_TRUE(kBandFacts.count(edge)) << what;
    const BandFacts& band = kBandFacts.at(edge);
    bands.insert(edge);
    years.insert(c.date.year());
    modes.insert(c.mode);

    EXPECT_GT(c.date.year(), band.closedUntil) << "band not yet open: " << what;
    const bool phone = c.mode == "SSB" || c.mode == "AM" || c.mode == "FM";
    if (phone) {
      EXPECT_GT(band.phoneFrom, 0) << "phone on a band without phone: " << what;
      EXPECT_GE(c.frequency, band.phoneFrom) << "phone in the telegraphy segment: " << what;
      if (c.mode == "FM") {
        EXPECT_TRUE(edge == 50 || c.frequency >= 29.5) << what;
      }
    } else {
      EXPECT_TRUE(c.mode == "CW" || c.mode == "RTTY") << what;
      EXPECT_LT(c.frequency, band.telegraphyTop) << "telegraphy in the phone segment: " << what;
    }

    EXPECT_TRUE(std::regex_match(c.call, kCallForm)) << "callsign form: " << what;
    EXPECT_EQ(FINDDXPX(app, c.call).prefix, c.precall) << what;
    ASSERT_TRUE(countries.count(c.precall)) << what;
    const Country& country = countries.at(c.precall);
    countriesWorked.insert(c.precall);
    EXPECT_FALSE(c.date < country.from) << "before the country counted: " << what;
    EXPECT_TRUE(country.deleted.empty() || c.date < country.deleted) << "after the country was deleted: " << what;
    EXPECT_FALSE(c.date < Date::fromYmd(1978, 1, 1)) << what;
    EXPECT_FALSE(Date::fromYmd(1992, 6, 30) < c.date) << "after the installation: " << what;

    // CQ WW: the last full weekends of October (phone) and November (CW).
    const int month = c.date.month();
    const int dow = c.date.dayOfWeek();
    const Date sunday = dow == 6 ? c.date.plusDays(1) : c.date;
    if ((month == 10 || month == 11) && (dow == 6 || dow == 0) && sunday.month() == month &&
        sunday.plusDays(7).month() != month)
      ++onCqWwWeekends;
    bandsOfCall[c.call].insert(edge);
    ++contactsOfCall[c.call];
  }
  // A log of fifteen years, every band, the usual modes and a good part of the DXCC list.
  EXPECT_EQ(years.size(), 15u);
  EXPECT_EQ(bands.size(), kBandFacts.size());
  for (const char* mode : {"SSB", "CW", "RTTY"}) EXPECT_TRUE(modes.count(mode)) << mode;
  EXPECT_GT(countriesWorked.size(), 200u);
  // Contest weekends and DXpedition pile-ups show: the same rare call on several bands.
  EXPECT_GT(onCqWwWeekends, static_cast<int>(log.size() / 20));
  int expeditions = 0;
  for (const auto& [call, worked] : bandsOfCall)
    if (worked.size() >= 3 && contactsOfCall[call] >= 5) ++expeditions;
  EXPECT_GE(expeditions, 10);
}

TEST(DemoStation, TheSameSeedGivesTheSameLog) {
  testing::HeadlessApp t;
  const std::string first = readFile(makeDemo(t.dir() / "a", 150, 7) / "DEMQSO.DBF");
  const std::string again = readFile(makeDemo(t.dir() / "b", 150, 7) / "DEMQSO.DBF");
  const std::string other = readFile(makeDemo(t.dir() / "c", 150, 8) / "DEMQSO.DBF");
  ASSERT_GT(first.size(), 150u * 50);
  EXPECT_EQ(first, again);
  EXPECT_NE(first, other);
}

// The demo machine has no printer: its reports go to disk ("None"), where they can be read,
// instead of to a first parallel port that is never ready.
TEST(DemoStation, PrintsToDisk) {
  testing::HeadlessApp t;
  makeDemo(t.dir() / "demo", 10, 1);
  testing::HeadlessAppOptions options;
  options.drives['C'] = t.dir() / "demo";
  testing::HeadlessApp reader("", options);
  reader.app.USERSUFFIX = "DEM";
  DEFINENVR(reader.app);
  EXPECT_EQ(reader.app.settings.number("ZPRINT_IO"), 6);
}

// Calls made from a prefix-list element take the area digit only where the element has none
// and never run past three suffix letters.
TEST(DemoStation, CallsFromPrefixElementsHaveTheFormsStationsUsed) {
  struct Case {
    const char* element;
    const char* form;
  } cases[] = {
      {"4U1ITU", "^4U1ITU$"},   {"UK2F", "^UK2F[A-Z]{1,2}$"}, {"VP2E", "^VP2E[A-Z]{1,2}$"},
      {"3DA", "^3DA[0-9][A-Z]{1,3}$"}, {"4X", "^4X[0-9][A-Z]{1,3}$"}, {"A6", "^A6[0-9][A-Z]{1,3}$"},
      {"T32", "^T32[A-Z]{1,3}$"}, {"KH6", "^KH6[A-Z]{1,3}$"}, {"G", "^G[0-9][A-Z]{1,3}$"},
      {"K4", "^K4[A-Z]{1,3}$"},  {"9M6", "^9M6[A-Z]{1,3}$"},
  };
  std::mt19937 rng(1);
  auto pick = [&rng](int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng); };
  for (const auto& c : cases)
    for (int i = 0; i < 50; ++i) {
      const std::string call = demo::callFromElement(c.element, pick);
      EXPECT_TRUE(std::regex_match(call, std::regex(c.form))) << c.element << " gave " << call;
    }
}

}  // namespace
}  // namespace talvo
