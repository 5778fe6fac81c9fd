// DXCC submissions: the due rules as a table, and whole runs over a station whose log has
// enough confirmed countries -- an accepted Mixed application records exactly its countries,
// award number and date; a declined Five Band after a chosen Mixed leaves nothing behind; a
// confirmed contact of a country no longer in the table is never a card.
#include "dxcc/dxcc_submit.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "data/layouts.h"
#include "data/station_files.h"
#include "platform/headless.h"
#include "printer/printed_file.h"
#include "support/screen_spy.h"
#include "support/station.h"

namespace talvo {
namespace {

using store::Date;
using store::Value;
using testing::Station;
using Qso = testing::LoggedContact;

struct StickerCase {
  bool second;
  long confirmed, submitted;
  int daysAgo;  // -1: never submitted
  bool due;
};

TEST(DxccSticker, TheStepsAndTheYearRule) {
  const Date today = Date::fromYmd(2026, 1, 1);
  const std::vector<StickerCase> cases = {
      {false, 105, 0, -1, true},   {false, 104, 0, -1, false},  {false, 125, 110, 10, true},
      {false, 124, 110, 10, false}, {false, 270, 260, 10, true}, {false, 269, 260, 10, false},
      {false, 261, 260, 400, true}, {false, 174, 160, 400, false}, {true, 130, 120, 10, true},
      {true, 129, 120, 10, false},  {true, 161, 160, 400, true},  {true, 161, 160, 10, false},
      {true, 205, 200, 10, true},   {true, 160, 160, 400, false}, {false, 305, 300, 10, true},
  };
  for (const StickerCase& c : cases) {
    const Date dated = c.daysAgo < 0 ? Date() : Date::fromJulian(today.julian() - c.daysAgo);
    const bool due = c.second ? STICKER2(c.confirmed, c.submitted, dated, today)
                              : STICKER1(c.confirmed, c.submitted, dated, today);
    EXPECT_EQ(due, c.due) << (c.second ? "STICKER2 " : "STICKER1 ") << c.confirmed << "/" << c.submitted << " "
                          << c.daysAgo;
  }
}

// 110 active countries of the shipped list, each confirmed on 80, 40, 20, 15 and 10 m SSB
// in 1990; one confirmed contact of a prefix no country has.
class DxccSubmitTest : public ::testing::Test {
 protected:
  // mode: of every card; first: contacts logged ahead of the cards.
  void start(const std::string& keys, const char* mode = "SSB", const std::vector<Qso>& first = {}) {
    station_ = std::make_unique<Station>(keys);
    App& a = app();
    a.settings.set("ZPRINT_IO", Value(6));
    a.settings.set("ZPRINTER", Value(1));
    store::Workspace& ws = a.ws;
    ws.select(kAreaCountry);
    ws.setFilter("( .NOT.Deleted)");
    std::vector<std::string> prefixes;
    for (ws.goTop(); !ws.eof() && prefixes.size() < 110; ws.skip()) prefixes.push_back(ws.fieldText("Prefix"));
    ws.setFilter("");
    std::vector<Qso> log = first;
    for (const std::string& p : prefixes)
      for (double band : {3.6, 7.05, 14.2, 21.2, 28.5})
        log.push_back({.call = std::string(store::trimRight(p)) + "1A", .precall = p, .band = band, .mode = mode,
                       .confirm = true, .date = Date::fromYmd(1990, 1, 1)});
    log.push_back({.call = "QQ1QQ", .precall = "QQ", .band = 14.2, .confirm = true});
    testing::logContacts(a, log);
    saveSettings(a);
  }
  App& app() { return station_->app; }
  long countriesFlagged(const char* flag) {
    app().ws.select(kAreaCountry);
    return static_cast<long>(app().ws.count(flag));
  }
  void run() {
    try {
      DSUBMIT(app());
    } catch (const platform::KeysExhausted&) {
      FAIL() << "the keys ran out";
    }
  }
  std::unique_ptr<Station> station_;
};

TEST_F(DxccSubmitTest, AcceptedMixedRecordsItsCountriesNumberAndDate) {
  // Statistics, Mixed, Complete and Exit, accept.
  start("{Enter}MXY{Enter}");
  run();
  EXPECT_EQ(countriesFlagged("Mixed"), 110);
  EXPECT_EQ(countriesFlagged("Phone"), 0);
  EXPECT_EQ(app().settings.text("ZAWARDNO"), "     ?");
  EXPECT_EQ(app().settings.find("ZSUBDATE")->date(), app().today());
  EXPECT_EQ(app().settings.text("ZAWARDNO5B").find('?'), std::string::npos);
  app().ws.select(kAreaQso);
  EXPECT_EQ(app().ws.count("Tagflag"), 110u);  // the contact of no country is no card
  EXPECT_FALSE(app().ws.hasRelation());
  EXPECT_EQ(app().ws.filter(), "");
  EXPECT_EQ(app().ws.indexCount(), app().MINIFILES ? 2 : 5);
  EXPECT_FALSE(app().ws.fileExists(app().files.XSCRAP));
  const std::string form = testing::renderPrinted(testing::readBytes(station_->headless.dir() / "REPORT1.PRN"));
  EXPECT_NE(form.find("DXCC AWARD APPLICATION"), std::string::npos);
  EXPECT_NE(form.find("8) Number of QSL cards enclosed is 110."), std::string::npos);
  EXPECT_NE(form.find("Page  1 of  3"), std::string::npos);
  EXPECT_NE(form.find("110   "), std::string::npos);
}

// A Mixed application chosen, a Five Band one printed and declined, then the Mixed one
// declined too: no award number, no date, no flag -- in memory or in the settings file.
TEST_F(DxccSubmitTest, DeclinedApplicationsRecordNothing) {
  start("{Enter}M5N{Enter}{Enter}XN{Enter}{Enter}");
  run();
  EXPECT_EQ(countriesFlagged("Mixed"), 0);
  for (const char* name : {"ZAWARDNO", "ZAWARDNO5B"}) {
    EXPECT_EQ(app().settings.text(name).find('?'), std::string::npos) << name;
  }
  const Value* date = app().settings.find("ZSUBDATE");
  EXPECT_TRUE(date == nullptr || !date->isDate() || date->date().empty());
  restoreSettings(app());
  EXPECT_EQ(app().settings.text("ZAWARDNO").find('?'), std::string::npos);
}

// Five Band accepted alone records its own number and date; Mixed, declined afterwards,
// records nothing although Five Band saved the settings.
TEST_F(DxccSubmitTest, FiveBandAcceptedMixedDeclined) {
  start("{Enter}M5Y{Enter}XN{Enter}{Enter}");
  run();
  EXPECT_EQ(app().settings.text("ZAWARDNO5B"), "     ?");
  EXPECT_EQ(app().settings.find("ZSUBDATE5B")->date(), app().today());
  EXPECT_EQ(app().settings.text("ZAWARDNO").find('?'), std::string::npos);
  EXPECT_EQ(countriesFlagged("Mixed"), 0);
  const std::string lists = testing::renderPrinted(testing::readBytes(station_->headless.dir() / "REPORT1.PRN"));
  EXPECT_NE(lists.find("5BDXCC Award Application form:"), std::string::npos);
  EXPECT_NE(lists.find("Band      :  10 Meters"), std::string::npos);
  // The 20 m card of the prefix without a country went nowhere.
  EXPECT_EQ(lists.find("QQ1QQ"), std::string::npos);
  app().ws.select(kAreaCountry);
  EXPECT_EQ(app().ws.count("TRIM(SCRATCHPAD) = \"QQ1QQ\""), 0u);
}

// The same log worked on FT8: the RTTY application takes its cards, and Mixed chooses the
// first card of a country on a band the award counts, never the 60 m card logged before it.
TEST_F(DxccSubmitTest, Ft8CardsMakeTheRttyApplicationAndSixtyMetresIsPassedOver) {
  start("{Enter}RMXY{Enter}", "FT8",
        {{.call = "SIXTY", .precall = "1A", .band = 5.357, .mode = "FT8", .confirm = true,
          .date = Date::fromYmd(1990, 1, 1)}});
  app().ws.select(kAreaCountry);
  ASSERT_TRUE(app().ws.seek(Value("1A   ")));  // the first country of the list has the 60 m card
  run();
  EXPECT_EQ(countriesFlagged("Rtty"), 110);
  EXPECT_EQ(countriesFlagged("Mixed"), 110);
  EXPECT_EQ(countriesFlagged("Phone"), 0);
  app().ws.select(kAreaQso);
  EXPECT_EQ(app().ws.count("Tagmode"), 110u);
  EXPECT_EQ(app().ws.count("(Tagflag .OR.Tagmode) .AND.(INT(Band)=5)"), 0u);
  const std::string form = testing::renderPrinted(testing::readBytes(station_->headless.dir() / "REPORT1.PRN"));
  EXPECT_EQ(form.find("SIXTY"), std::string::npos);
  EXPECT_NE(form.find("FT8"), std::string::npos);
}

TEST(DxccSubmitNothingDue, SaysSoAndLeavesEverythingAsItWas) {
  Station s("{Enter}{Enter}");
  s.app.settings.set("ZPRINT_IO", Value(6));
  DSUBMIT(s.app);
  EXPECT_TRUE(testing::RowContains(s.headless.screen(), 11, "You are not eligible for any DXCC submissions at this time."));
  s.app.ws.select(kAreaQso);
  EXPECT_EQ(s.app.ws.filter(), "");
}

}  // namespace
}  // namespace talvo
