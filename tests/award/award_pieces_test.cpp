// The pieces every award walk and submission shares: the band step, the recovery guard, the
// extra and scratch indexes, OKAWARD and the card choice of a submission.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "data/abandon.h"
#include "data/layouts.h"
#include "data/station_files.h"
#include "award/band_step.h"
#include "award/indexes.h"
#include "award/recovery.h"
#include "award/submission.h"
#include "support/screen_spy.h"
#include "support/station.h"

namespace talvo {
namespace {

using store::Date;
using store::Value;
using testing::Station;
using Qso = testing::LoggedContact;

// Country table for the fixture; no row has the prefix "DX", so DX1ZZ's confirmed contact belongs
// to no country.
const std::vector<testing::CountryRow> kCountries = {
    {"DL", "DL", "Germany"}, {"G", "G", "England"}, {"K", "K", "United States"}};

// Germany: an imported contact of unknown band (0), one between the bands, then 80 m and
// 20 m contacts.
const std::vector<Qso> kLog = {
    {.call = "DL1AA", .precall = "DL", .band = 0},
    {.call = "DL1BB", .precall = "DL", .band = 3.6},
    {.call = "DL1CC", .precall = "DL", .band = 5.3},
    {.call = "DL1DD", .precall = "DL", .band = 14.2, .confirm = true},
    {.call = "DL1EE", .precall = "DL", .band = 14.1},
    {.call = "G3XX", .precall = "G", .band = 14.2},
    {.call = "DX1ZZ", .precall = "DX", .band = 14.2, .confirm = true},  // no such country
};

class AwardPiecesTest : public ::testing::Test {
 protected:
  // Each test starts on the QSO area in prefix order, so the contacts of one Precall sit together
  // (DL, then DX, then G) and a band step can walk one group.
  explicit AwardPiecesTest(const std::string& keys = {}) : s(keys), app(s.app) {
    testing::useCountries(app, kCountries);
    testing::logContacts(app, kLog);
    app.ws.select(kAreaQso);
    app.ws.setOrder(kOrderPrefix);
  }
  Station s;
  App& app;
};

TEST_F(AwardPiecesTest, BandStepPassesOverContactsOnNoBandAndCountsTheRest) {
  store::Workspace& ws = app.ws;
  ws.goTop();
  BandStep step(ws, "Precall");
  std::vector<std::string> seen;
  // Ten runs over the "DL   " group, one per award band; DL1AA (band 0) and DL1CC (5.3 MHz) map to
  // no band, so only DL1BB on 80 m and DL1DD, DL1EE on 20 m reach the callback.
  for (int band = 0; band < 10; ++band)
    step.run("DL   ", band, [&] { seen.push_back(ws.fieldText("Call").substr(0, 5) + kAwardBands[band].meters); });
  EXPECT_EQ(seen, (std::vector<std::string>{"DL1BB80", "DL1DD20", "DL1EE20"}));
  // The step stopped at the next group.
  EXPECT_EQ(ws.fieldText("Precall"), "DX   ");
}

TEST_F(AwardPiecesTest, BandStepPassesOverBandsTheWalkDoesNotCount) {
  app.ws.goTop();
  std::array<bool, 10> noEighty = BandStep::allBands();
  // Index 1 is 80 m (3.6 MHz lands in band 1, as the test above shows); clearing it leaves the
  // other nine bands counted.
  noEighty[1] = false;
  BandStep step(app.ws, "Precall", noEighty);
  int twenty = 0;
  // Band 4 is 20 m, where DL has DL1DD and DL1EE, hence two calls; the unpadded "DL" group key is
  // accepted here too.
  step.run("DL", 4, [&] { ++twenty; });
  EXPECT_EQ(twenty, 2);
}

TEST(AwardBandOf, TheTenBandsAndNone) {
  // Edge cases: 7.299 still falls in 40 m, while 5.0, 29.8, 144.3 and 0 fall outside every award
  // band and give -1.
  const std::vector<std::pair<double, int>> cases = {{1.83, 0}, {3.5, 1}, {7.299, 2}, {10.12, 3}, {14.35, 4},
                                                     {18.1, 5}, {21.2, 6}, {24.95, 7}, {29.6, 8}, {50.1, 9},
                                                     {0, -1},   {5.0, -1}, {29.8, -1}, {144.3, -1}};
  for (const auto& [frequency, band] : cases) EXPECT_EQ(awardBandOf(frequency), band) << frequency;
}

TEST_F(AwardPiecesTest, RecoveryPutsBackFilterOrderRelationAndPrintingOnAbandon) {
  store::Workspace& ws = app.ws;
  ws.select(kAreaCountry);
  const std::string colour = app.forms.colours().text();
  // Every change is made inside the guard's scope and then an Abandon unwinds it; the checks below
  // show the guard restoring the selected area, both filters, QSO's order and relation, the print
  // device and the colours.
  EXPECT_THROW(
      {
        AwardRecovery keep(app, {kAreaQso, kAreaCountry});
        ws.setFilter("( .NOT.Deleted)");
        ws.select(kAreaQso);
        ws.setOrder(kOrderCall);
        ws.setFilter("Confirm");
        ws.setRelation("Precall", "COUNTRY");
        app.printer.DEV_PRINT = true;
        app.forms.setColour(app.colours.CLRPRINT);
        throw Abandon();
      },
      Abandon);
  EXPECT_EQ(ws.selected(), kAreaCountry);
  // The filter set on COUNTRY inside the guard is gone as well, not only QSO's.
  EXPECT_EQ(ws.filter(), "");
  ws.select(kAreaQso);
  EXPECT_EQ(ws.filter(), "");
  EXPECT_EQ(ws.order(), kOrderPrefix);
  EXPECT_FALSE(ws.hasRelation());
  EXPECT_FALSE(app.printer.DEV_PRINT);
  EXPECT_EQ(app.forms.colours().text(), colour);
}

TEST_F(AwardPiecesTest, ScratchIndexGoesAndThePermanentSetComesBack) {
  store::Workspace& ws = app.ws;
  {
    // While the scratch index lives it is the only open index and its file exists; leaving the
    // scope deletes the file and reopens the permanent set, two indexes under MINIFILES and five
    // otherwise.
    ScratchQsoIndex scratch(app);
    scratch.build("Precall", true);
    EXPECT_EQ(ws.indexCount(), 1);
    EXPECT_TRUE(ws.fileExists(app.files.XSCRAP));
  }
  EXPECT_FALSE(ws.fileExists(app.files.XSCRAP));
  EXPECT_EQ(ws.indexCount(), app.MINIFILES ? 2 : 5);
}

TEST_F(AwardPiecesTest, ExtraIndexOfTheReducedSetIsBuiltKeptCurrentAndDeleted) {
  store::Workspace& ws = app.ws;
  // With the reduced set only two indexes are open, and the zone index file is deleted so
  // ExtraQsoIndex has to build it, becoming the third order; its destructor closes it and removes
  // the file.
  app.MINIFILES = true;
  reopenQsoIndexes(app);
  ws.deleteFile(app.files.XQSOZONE);
  {
    ExtraQsoIndex zone(app, kOrderZone, kKeyQsoZone, app.files.XQSOZONE);
    EXPECT_EQ(zone.order(), 3);
    EXPECT_EQ(ws.order(), 3);
    EXPECT_EQ(ws.indexCount(), 3);
    EXPECT_TRUE(ws.fileExists(app.files.XQSOZONE));
  }
  EXPECT_EQ(ws.indexCount(), 2);
  EXPECT_FALSE(ws.fileExists(app.files.XQSOZONE));
}

TEST_F(AwardPiecesTest, ExtraIndexOfTheFullSetIsOnlySelected) {
  // In the full set the zone index is already one of the five, so nothing is built and the count
  // stays five.
  ExtraQsoIndex zone(app, kOrderZone, kKeyQsoZone, app.files.XQSOZONE);
  EXPECT_EQ(app.ws.order(), kOrderZone);
  EXPECT_EQ(app.ws.indexCount(), 5);
}

// One card per country; the confirmed contact of a country not in the table is no card.
TEST_F(AwardPiecesTest, CardsAreOnePerCountryAndNeverOfAMissingCountry) {
  store::Workspace& ws = app.ws;
  {
    SubmissionRun run(app, "Precall", "COUNTRY");
    // The key groups contacts by prefix and confirm flag, and the filter takes confirmed contacts
    // of known, non-Mixed countries; only DL1DD qualifies, because G3XX is unconfirmed and DX1ZZ
    // has no COUNTRY record.
    EXPECT_EQ(run.chooseCards("(Precall+IF(Confirm,\"T\",\"F\"))",
                              "(Confirm .AND.(Precall<>\"?    \") .AND.( .NOT.COUNTRY->Mixed))", "Tagflag"),
              1u);
  }
  ws.select(kAreaQso);
  // After the run's scope ends, QSO has no relation left and exactly one record carries Tagflag.
  EXPECT_FALSE(ws.hasRelation());
  EXPECT_EQ(ws.count("Tagflag"), 1u);
  EXPECT_TRUE(ws.locate("Tagflag"));
  EXPECT_EQ(ws.fieldText("Call").substr(0, 5), "DL1DD");
}

struct OkAwardCase {
  const char* keys;
  bool accepted;
};

class OkAwardTest : public ::testing::TestWithParam<OkAwardCase> {};

TEST_P(OkAwardTest, OnlyYesReturnsAndRecords) {
  // The keys are the station's typed answers: only "Y" accepts, while "N" or a bare Enter throws
  // Abandon, leaves ZAWARDNO unstored, shows the not-processed message on row 9 and never calls
  // the record callback.
  Station s(GetParam().keys);
  App& app = s.app;
  testing::useCountries(app, kCountries);
  bool recorded = false;
  auto submit = [&] {
    SubmissionRun run(app, "Precall", "COUNTRY");
    run.accept({{"ZAWARDNO", Value("     ?")}}, [&] { recorded = true; });
  };
  if (GetParam().accepted) {
    submit();
    EXPECT_EQ(app.settings.text("ZAWARDNO"), "     ?");
  } else {
    EXPECT_THROW(submit(), Abandon);
    EXPECT_NE(app.settings.text("ZAWARDNO"), "     ?");
    EXPECT_TRUE(testing::RowContains(s.headless.screen(), 9, "Your award submission has not been processed."));
  }
  EXPECT_EQ(recorded, GetParam().accepted);
}

INSTANTIATE_TEST_SUITE_P(Answers, OkAwardTest,
                         ::testing::Values(OkAwardCase{"Y{Enter}", true}, OkAwardCase{"N{Enter}{Enter}", false},
                                           OkAwardCase{"{Enter}{Enter}", false}));

}  // namespace
}  // namespace talvo
