// The "needed" answer: the marks of a fixture log's spots, kept current as the log changes,
// the same whichever table is selected, prefixes marked "!" left out for spots, and on random
// logs every answer equal to what the DXCC, zone and oblast passes say of the same log.
#include "award/needed.h"

#include <gtest/gtest.h>

#include <map>
#include <random>
#include <string>
#include <vector>

#include "award/band_step.h"
#include "data/abandon.h"
#include "data/layouts.h"
#include "dxcc/dxcc_status.h"
#include "oblasts/oblast_status.h"
#include "rules/prefix_lookup.h"
#include "support/station.h"
#include "zones/zone_status.h"

namespace talvo {
namespace {

using store::Date;
using store::Value;
using testing::Station;
using Qso = testing::LoggedContact;

const Date kLogged = Date::fromYmd(2024, 6, 1);
const Date kToday = Date::fromYmd(2026, 1, 1);

Qso qso(const char* call, const char* precall, const char* special, const char* zone, double band, const char* mode,
        bool confirm) {
  return {.call = call, .precall = precall, .special = special, .zone = zone, .band = band, .mode = mode,
          .confirm = confirm, .date = kLogged};
}

const std::vector<Qso> kFixtureLog = {
    qso("DL1ABC", "DL", "", "14", 14.025, "CW", true),      qso("DL2XYZ", "DL", "", "14", 7.150, "SSB", false),
    qso("JA1ABC", "JA", "", "25", 14.200, "SSB", false),    qso("VE3ABC", "VE", "ONT", "04", 14.200, "SSB", true),
    qso("UA3ZAA", "UA1", "UA3Z", "16", 14.025, "CW", true), qso("K1ABC", "K", "MA", "05", 14.200, "SSB", true),
};

struct SpotCase {
  const char* call;
  double mhz;
  const char* mode;
  const char* prefix;
  const char* zone;
  const char* oblast;
  Need mark;
  const char* line;  // what the QSO form says
};

const std::vector<SpotCase> kSpots = {
    {"VK2ABC", 14.025, "CW", "VK", "30", "", Need::NEW, "NEW COUNTRY"},
    {"DL5AA", 21.025, "CW", "DL", "14", "", Need::BAND, "NEW BAND 15 m"},
    {"DL5AA", 50.110, "SSB", "DL", "14", "", Need::BAND, "NEW BAND 6 m"},
    {"DL5AA", 14.080, "RTTY", "DL", "14", "", Need::MODE, "NEW MODE DIGITAL"},
    {"DL5AA", 14.250, "SSB", "DL", "14", "", Need::QSL, "NEED QSL 20 m PHONE"},
    {"DL5AA", 14.025, "CW", "DL", "14", "", Need::None, ""},
    {"JA2XX", 14.200, "SSB", "JA", "25", "", Need::QSL, "NEED QSL 20 m PHONE"},
    {"JA2XX", 14.025, "CW", "JA", "25", "", Need::MODE, "NEW MODE CW"},
    {"VE7ABC", 14.200, "SSB", "VE", "03", "", Need::ZONE, "NEW ZONE 03 20 m"},
    {"VE3XYZ", 14.200, "SSB", "VE", "04", "", Need::None, ""},
    {"VE3XYZ", 29.600, "FM", "VE", "04", "", Need::BAND, "NEW BAND 10 m"},
    {"UA3YAA", 14.025, "CW", "UA1", "16", "UA3Y", Need::OBL, "NEW OBLAST UA3Y"},
    {"UA3ZBB", 14.025, "CW", "UA1", "16", "UA3Z", Need::None, ""},
    {"K2ABC", 14.200, "SSB", "K", "", "", Need::None, ""},
    {"W1AW", 144.300, "SSB", "K", "", "", Need::None, ""},   // no award band: nothing to need there
    {"W1AW", 144.300, "SSTV", "K", "", "", Need::None, ""},  // nor in a mode of no category
    {"1B9ABC", 14.025, "CW", "?", "", "", Need::None, ""},   // only a deleted country has it
    {"Q1ABC", 14.025, "CW", "?", "", "", Need::None, ""},
};

class NeededTest : public ::testing::Test {
 protected:
  NeededTest() : app(s.app), classifier(neededOf(app)) { testing::logContacts(app, kFixtureLog); }

  NeedAnswer spot(const char* call, double mhz, const char* mode) {
    return classifier.classifySpot(call, kToday, mhz, mode);
  }
  Need markOf(const char* call, double mhz, const char* mode) { return spot(call, mhz, mode).mark; }

  Station s;
  App& app;
  NeededClassifier& classifier;
};

TEST_F(NeededTest, MarksOfTheFixtureLogsSpots) {
  for (const SpotCase& c : kSpots) {
    const NeedAnswer a = spot(c.call, c.mhz, c.mode);
    const std::string what = std::string(c.call) + " " + std::to_string(c.mhz) + " " + c.mode;
    EXPECT_EQ(a.prefix, c.prefix) << what;
    EXPECT_EQ(a.zone, c.zone) << what;
    EXPECT_EQ(a.oblast, c.oblast) << what;
    EXPECT_EQ(a.mark, c.mark) << what;
    EXPECT_EQ(needLine(a), c.line) << what;
  }
  const std::vector<std::string_view> words = {"", "NEW", "BAND", "MODE", "QSL", "ZONE", "OBL"};
  for (Need n : {Need::None, Need::NEW, Need::BAND, Need::MODE, Need::QSL, Need::ZONE, Need::OBL})
    EXPECT_EQ(needWord(n), words[static_cast<std::size_t>(n)]);
}

TEST_F(NeededTest, TheFormsContactTakesTheChosenCountry) {
  // KA2AB could be Japan or the United States: the operator chose Japan.
  EXPECT_EQ(classifier.contactNeeds({"KA2AB", "JA   ", kToday, 14.2, "SSB "}), "NEED QSL 20 m PHONE");
  EXPECT_EQ(classifier.contactNeeds({"KA2AB", "K", kToday, 14.2, "SSB"}), "");
  EXPECT_EQ(classifier.contactNeeds({"KA2AB", "?", kToday, 14.2, "SSB"}), "");
  // No prefix yet: the call decides.
  EXPECT_EQ(classifier.contactNeeds({"VK2ABC", "", kToday, 7.01, "CW"}), "NEW COUNTRY");
  // A deleted country brings nothing on a day after its deletion, everything before it.
  EXPECT_EQ(classifier.contactNeeds({"1B9ABC", "1B9", kToday, 14.2, "SSB"}), "");
  EXPECT_EQ(classifier.contactNeeds({"1B9ABC", "1B9", Date::fromYmd(1970, 1, 1), 14.2, "SSB"}), "NEW COUNTRY");
}

TEST_F(NeededTest, DeletedCountriesStayMarklessWhenOldFormsAreRecognised) {
  s.recognizeOldForms(true);
  const NeedAnswer a = spot("1B9ABC", 14.025, "CW");
  EXPECT_EQ(a.prefix, "1B9");
  EXPECT_TRUE(a.deleted);
  EXPECT_EQ(a.mark, Need::None);
}

TEST_F(NeededTest, KeptCurrentAsContactsAreAddedEditedConfirmedAndRemoved) {
  EXPECT_EQ(markOf("DL5AA", 21.025, "CW"), Need::BAND);
  testing::logContacts(app, {qso("DL9ZZ", "DL", "", "14", 21.025, "CW", true)});
  EXPECT_EQ(markOf("DL5AA", 21.025, "CW"), Need::None);

  app.ws.select(kAreaQso);
  app.ws.goTo(app.ws.lastRec());
  app.ws.replace("Confirm", Value(false));  // the card turned out to be for another contact
  EXPECT_EQ(markOf("DL5AA", 21.025, "CW"), Need::QSL);
  app.ws.replace("Band", Value(24.9));
  EXPECT_EQ(markOf("DL5AA", 21.025, "CW"), Need::BAND);
  app.ws.replace("Precall", Value("JA"));
  EXPECT_EQ(markOf("JA2XX", 24.9, "CW"), Need::QSL);  // the contact went over to Japan

  app.ws.goTo(1);  // DL1ABC, DL's only contact on 20 m
  app.ws.deleteRecord();  // marked for deletion: still counted
  EXPECT_EQ(markOf("DL5AA", 14.025, "CW"), Need::None);
  app.ws.pack();
  EXPECT_EQ(markOf("DL5AA", 14.025, "CW"), Need::BAND);  // DL is left with a 40 m contact
  app.ws.zap();
  EXPECT_EQ(markOf("DL5AA", 14.025, "CW"), Need::NEW);
}

TEST_F(NeededTest, ACountrysRecordEditedAfterItsSpotsIsReadAgain) {
  EXPECT_EQ(spot("DL5AA", 14.025, "CW").zone, "14");
  app.ws.select(kAreaCountry);
  ASSERT_TRUE(app.ws.seek(Value("DL   ")));
  app.ws.replace("CZONES", Value("15"));
  const NeedAnswer moved = spot("DL5AA", 14.025, "CW");
  EXPECT_EQ(moved.zone, "15");
  EXPECT_EQ(moved.mark, Need::ZONE);
  app.ws.select(kAreaCountry);
  app.ws.replace({{"Deleted", Value(true)}, {"DELDATE", Value(Date::fromYmd(2025, 1, 1))}});
  const NeedAnswer gone = spot("DL5AA", 21.025, "CW");
  EXPECT_TRUE(gone.deleted);
  EXPECT_EQ(gone.mark, Need::None);
  // The day before the deletion still counts it.
  EXPECT_EQ(classifier.contactNeeds({"DL5AA", "DL", Date::fromYmd(2024, 12, 31), 21.025, "CW"}), "NEW BAND 15 m");
}

TEST_F(NeededTest, TheSelectedTableAndItsPlaceNeitherMatterNorMove) {
  const Need expected = markOf("UA3YAA", 14.025, "CW");
  store::Workspace& ws = app.ws;
  for (int area : {kAreaQso, kAreaCountry, kAreaOblast, kAreaDxprefix}) {
    ws.select(kAreaCountry);
    ws.goTo(7);
    ws.select(kAreaOblast);
    ws.goBottom();
    const std::uint32_t oblast = ws.recno();
    ws.select(kAreaDxprefix);
    ws.goTo(3);
    ws.select(area);
    EXPECT_EQ(markOf("UA3YAA", 14.025, "CW"), expected);
    EXPECT_EQ(classifier.contactNeeds({"UA3YAA", "UA1", kToday, 14.025, "CW"}), "NEW OBLAST UA3Y");
    EXPECT_EQ(ws.selected(), area);
    ws.select(kAreaCountry);
    EXPECT_EQ(ws.recno(), 7u);
    ws.select(kAreaOblast);
    EXPECT_EQ(ws.recno(), oblast);
    ws.select(kAreaDxprefix);
    EXPECT_EQ(ws.recno(), 3u);
  }
}

TEST(NeededSpots, PrefixesMarkedNotForSpottingNameNoSpotsCountry) {
  Station s;
  // Calls no country file knows, so the prefix lists decide.
  testing::useCountries(s.app, {{"K", "K,W,N,QQ", "United States"}, {"QQ1", "!QQ1", "Test Land"}});
  NeededClassifier& classifier = neededOf(s.app);
  EXPECT_EQ(FINDDXPX(s.app, "QQ1ABC").prefix, "QQ1");
  EXPECT_EQ(classifier.classifySpot("QQ1ABC", kToday, 14.2, "SSB").prefix, "K");
  EXPECT_EQ(classifier.classifyContact({"QQ1ABC", "", kToday, 14.2, "SSB"}).prefix, "QQ1");
  s.app.ws.select(kAreaDxprefix);
  EXPECT_EQ(s.app.ws.filter(), kDxprefixLiveFilter);
  EXPECT_EQ(FINDDXPX(s.app, "QQ1ABC").prefix, "QQ1");
}

TEST(NeededSlots, TheCountrysGridByBandAndCategory) {
  Station s;
  testing::logContacts(s.app, {qso("DL1ABC", "DL", "", "14", 14.025, "CW", true),
                               qso("DL2XYZ", "DL", "", "14", 14.200, "SSB", false),
                               qso("DL3X", "DL", "", "14", 50.1, "SSTV", true),
                               qso("DL4X", "DL", "", "14", 3.58, "RTTY", true)});
  const CountrySlots slots = neededOf(s.app).countrySlots("DL");
  EXPECT_EQ(slots.worked[4], 0b011);
  EXPECT_EQ(slots.confirmed[4], 0b010);
  EXPECT_EQ(slots.worked[1], 0b100);
  EXPECT_EQ(slots.confirmed[1], 0b100);
  EXPECT_EQ(slots.worked[9], 0);  // worked on 6 m, but in no category
  EXPECT_EQ(neededOf(s.app).countrySlots("JA").worked, (std::array<std::uint8_t, 10>{}));
}

// ---- against the award passes -------------------------------------------------------------

// What the three passes say of the log as it stands: each country's DXCC status, whether a
// zone has a contact on each band, and each oblast's status.
struct PassStatus {
  std::map<std::string, CountryStatus> countries;
  std::map<std::string, bool> oblastsWorked;
  std::array<std::array<bool, kZones + 1>, kZoneBands> zoneWorked{};
};

// Each record of the area in its controlling order, by the trimmed text of `field`; a text
// met twice keeps the first (the passes count a group for its first record only).
template <class Status>
void byKey(App& app, int area, const char* field, const std::vector<Status>& seen, std::map<std::string, Status>& out) {
  app.ws.select(area);
  std::size_t i = 0;
  for (app.ws.goTop(); !app.ws.eof() && i < seen.size(); app.ws.skip(), ++i)
    out.try_emplace(std::string(store::trimRight(app.ws.fieldText(field))), seen[i]);
}

PassStatus passStatus(App& app) {
  PassStatus p;
  store::Workspace& ws = app.ws;
  {
    DxccTally tally;
    std::vector<CountryStatus> seen;
    ws.select(kAreaQso);
    ws.setOrder(kOrderPrefix);
    CHKCTY(app, tally, nullptr, false, StatusRoute::Walk, &seen);
    byKey(app, kAreaCountry, "Prefix", seen, p.countries);
  }
  {
    OblastTally tally;
    std::vector<OblastStatus> seen;
    ws.select(kAreaQso);
    ws.setFilter(kOblastCountingRule);
    CHKOBLAST(app, tally, nullptr, false, OblastRoute::Walk, &seen);
    std::map<std::string, OblastStatus> statuses;
    byKey(app, kAreaOblast, "Oprefix", seen, statuses);
    for (const auto& [prefix, status] : statuses) p.oblastsWorked[prefix] = status.WKD;
  }
  for (int b = 0; b < kZoneBands; ++b) {
    ws.select(kAreaQso);
    ws.setFilter("(RNDFREQ(Band,-1)=\"" + std::string(kAwardBands[static_cast<std::size_t>(b)].code) + "\")");
    WazTally tally;
    std::vector<ZoneStatus> seen;
    try {
      CHKZONES(app, tally, nullptr, false, ZoneRoute::Walk, &seen);
    } catch (const Abandon&) {
      seen.clear();  // "No Zones!": none on this band
    }
    for (std::size_t z = 0; z < seen.size(); ++z) p.zoneWorked[static_cast<std::size_t>(b)][z + 1] = seen[z].WKD;
  }
  ws.select(kAreaQso);
  ws.setFilter("");
  ws.setOrder(kOrderCall);
  return p;
}

// The mark the passes give an answer's country, zone and oblast on its band and in its mode.
Need markByPasses(const PassStatus& p, const NeedAnswer& a) {
  if (a.prefix == "?" || a.deleted) return Need::None;
  const auto c = p.countries.find(a.prefix);
  if (c == p.countries.end() || !c->second.WKD) return Need::NEW;
  const CountryStatus& s = c->second;
  const bool worked[] = {s.WKDF, s.WKDCW, s.WKDRY};
  const bool confirmed[] = {s.CFMF, s.CFMCW, s.CFMRY};
  const char cell = a.band >= 0 ? s.cells[static_cast<std::size_t>(a.band)] : 'X';
  if (cell == ' ') return Need::BAND;
  if (a.mode >= 0 && !worked[a.mode]) return Need::MODE;
  if (!s.CFM || cell == '/' || (a.mode >= 0 && !confirmed[a.mode])) return Need::QSL;
  if (!a.zone.empty() && a.band >= 0 && a.band < kZoneBands &&
      !p.zoneWorked[static_cast<std::size_t>(a.band)][static_cast<std::size_t>(std::stoi(a.zone))])
    return Need::ZONE;
  if (!a.oblast.empty()) {
    const auto o = p.oblastsWorked.find(a.oblast);
    if (o == p.oblastsWorked.end() || !o->second) return Need::OBL;
  }
  return Need::None;
}

// One classifier lives through all rounds; between them the log is appended to, edited,
// packed and emptied, so its answers must follow every kind of change.
TEST(NeededAgainstThePasses, EveryAnswerEqualsThePassesOnRandomLogs) {
  Station s;
  App& app = s.app;
  NeededClassifier& classifier = neededOf(app);
  const char* calls[] = {"DL1ABC", "G3XYZ",  "JA1ABC", "VE3ABC", "VE7ABC", "VE2ZZ", "UA3ZAA", "UA3YAB",
                         "UA9ABC", "UA0ABC", "KH6ABC", "K1ABC",  "VK2ABC", "VK6AB", "ZS1ABC", "W1AW"};
  const char* precalls[] = {"DL", "G", "JA", "VE", "UA1", "UA9", "KH6", "K", "VK", "ZS", "?", "dl", "XX", "UA"};
  const char* specials[] = {"UA3Z", "UA3Y", "UA9A", "UA0A", "ONT", "BC", "HI", "?", "", "4K3A", "UA3"};
  const char* zones[] = {"14", "16", "17", "25", "03", "04", "05", "31", "30", "29", "38", "? ", "5", "  ", "41"};
  const double bands[] = {0, 1.83, 3.6, 5.3, 7.01, 10.12, 14.2, 18.1, 21.2, 24.9, 28.5, 29.8, 50.1, 99.0};
  const char* modes[] = {"SSB", "CW", "RTTY", "AM", "FM", "SSTV", "ssb", "FT8"};
  std::mt19937 random(20260101);
  auto pick = [&random](const auto& list) { return list[random() % std::size(list)]; };
  auto randomContact = [&] {
    Qso q = qso("X1X", pick(precalls), pick(specials), pick(zones), pick(bands), pick(modes), random() % 3 == 0);
    q.date = Date::fromYmd(1950 + static_cast<int>(random() % 76), 1 + static_cast<int>(random() % 12), 15);
    if (random() % 25 == 0) q.date = Date();
    return q;
  };
  auto randomLog = [&](int n) {
    std::vector<Qso> log;
    for (int i = 0; i < n; ++i) log.push_back(randomContact());
    return log;
  };

  store::Workspace& ws = app.ws;
  for (int round = 0; round < 6; ++round) {
    switch (round % 3) {
      case 0:
        ws.select(kAreaQso);
        ws.zap();
        testing::logContacts(app, randomLog(200));
        break;
      case 1: {  // edits: confirmations, bands, countries, zones and oblasts changed in place
        ws.select(kAreaQso);
        ws.setOrder(0);
        for (int i = 0; i < 60; ++i) {
          ws.goTo(1 + static_cast<std::uint32_t>(random() % ws.lastRec()));
          const Qso q = randomContact();
          ws.replace({{"Confirm", Value(random() % 2 == 0)}, {"Band", Value(q.band)}, {"Precall", Value(q.precall)},
                      {"Qzone", Value(q.zone)}, {"Special", Value(q.special)}, {"Mode", Value(q.mode)}});
        }
        testing::logContacts(app, randomLog(40));
        break;
      }
      case 2:  // some removed
        ws.select(kAreaQso);
        for (int i = 0; i < 30; ++i) {
          ws.goTo(1 + static_cast<std::uint32_t>(random() % ws.lastRec()));
          ws.deleteRecord();
        }
        ws.pack();
        break;
    }
    const PassStatus passes = passStatus(app);
    for (const char* call : calls) {
      for (double mhz : bands) {
        for (const char* mode : {"SSB", "CW", "RTTY", "FM", "SSTV"}) {
          for (const Date& date : {kToday, Date::fromYmd(1970, 1, 1)}) {
            const NeedAnswer a = classifier.classifySpot(call, date, mhz, mode);
            ASSERT_EQ(a.mark, markByPasses(passes, a))
                << "round " << round << ": " << call << " " << mhz << " " << mode << " " << date.dtos() << " ("
                << a.prefix << " zone " << a.zone << " oblast " << a.oblast << ")";
          }
        }
      }
    }
  }
}

}  // namespace
}  // namespace talvo
