// Beam headings stored in COUNTRY: the documented headings of the shipped rows, hemisphere
// letters, one country or all, and the progress screen.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "data/layouts.h"
#include "rules/beam_heading.h"
#include "shell/helpers.h"
#include "support/screen_spy.h"
#include "support/station.h"

namespace talvo {
namespace {

using testing::Station;

// Each test gets a fresh Station, and both helpers below work on it through the workspace.
// headingOf selects the COUNTRY area and seeks the prefix, so the record pointer stays on that row
// afterwards. A failed seek is only reported, and the heading is still read.
class BeamHeadings : public ::testing::Test {
 protected:
  int headingOf(const char* prefix) {
    store::Workspace& ws = s.app.ws;
    ws.select(kAreaCountry);
    EXPECT_TRUE(ws.seek(store::Value(prefix))) << prefix;
    return static_cast<int>(ws.field("HEADING").number());
  }
  // ASSERT_TRUE inside a void helper returns from the helper, so a missing prefix leaves every row
  // unwritten. replace writes the four position fields to the row the seek made current.
  void placeCountry(const char* prefix, int lat, const char* ns, int lon, const char* ew) {
    store::Workspace& ws = s.app.ws;
    ws.select(kAreaCountry);
    ASSERT_TRUE(ws.seek(store::Value(prefix)));
    ws.replace({{"LATITUDE", store::Value(lat)},
                {"NORTHSOUTH", store::Value(ns)},
                {"LONGITUDE", store::Value(lon)},
                {"EASTWEST", store::Value(ew)}});
  }
  Station s;
};

TEST_F(BeamHeadings, InstallationGivesTheDocumentedHeadingsFromFortyNorthSeventyFiveWest) {
  const std::map<const char*, int> documented = {{"K", 272}, {"VE", 352}, {"JA", 333},
                                                 {"BY", 352}, {"UA9", 12}, {"ZS9", 108}};
  for (const auto& [prefix, heading] : documented) EXPECT_EQ(headingOf(prefix), heading) << prefix;
}

TEST_F(BeamHeadings, StationInTheOtherHemispheres) {
  // The mirror image of the K row: the course from north becomes 180 less it, and the
  // heading's side turns over.
  s.app.settings.set("ZNORTSOUTH", store::Value("S"));
  s.app.settings.set("ZEASTWEST", store::Value("E"));
  // After this seek the K row is current, which is the row the single-country call below
  // recomputes.
  placeCountry("K", 38, "S", 99, "E");
  // With false, only the current COUNTRY record is recomputed. The next-but-one test shows this,
  // and shows that no progress screen appears.
  NEWHEADING(s.app, false);
  EXPECT_EQ(headingOf("K"), 91);
}

TEST_F(BeamHeadings, BlankHemispheresCountAsSouthAndEast) {
  // The expected 108 is the installed ZS9 heading from the first test. Blank letters must give the
  // same result as the hemispheres they count as.
  placeCountry("ZS9", 23, " ", 14, " ");
  NEWHEADING(s.app, false);
  EXPECT_EQ(headingOf("ZS9"), 108);
}

TEST_F(BeamHeadings, OneCountryChangesOnlyThatCountry) {
  store::Workspace& ws = s.app.ws;
  ws.select(kAreaCountry);
  // Clearing every heading first means any non-zero value afterwards was written by the call under
  // test.
  ws.replaceAll("HEADING", store::Value(0));
  ASSERT_TRUE(ws.seek(store::Value("JA")));
  NEWHEADING(s.app, false);
  EXPECT_EQ(headingOf("JA"), 333);
  EXPECT_EQ(headingOf("K"), 0);
  // Row 9 carries the progress title only when all countries are computed, so with false it stays
  // blank.
  EXPECT_TRUE(testing::RowIsBlank(s.headless.screen(), 9));

  // Moving past the last record leaves no current country. The test only requires that the call
  // does not throw.
  ws.goTo(ws.lastRec() + 1);  // no current country: nothing to compute
  EXPECT_NO_THROW(NEWHEADING(s.app, false));
}

TEST_F(BeamHeadings, AllCountriesBehindAProgressScreen) {
  store::Workspace& ws = s.app.ws;
  ws.select(kAreaCountry);
  // These are the countries whose installed heading is exactly 0. If any other row were skipped,
  // it would keep the 0 set below, and the count at the end would rise.
  const std::size_t dueNorth = ws.count("HEADING = 0");  // as installation computed them
  ws.replaceAll("HEADING", store::Value(0));
  ASSERT_TRUE(ws.seek(store::Value("ZS9")));
  // A row marked for deletion is still recomputed: ZS9 must get its 108 back.
  ws.deleteRecord();  // marked for deletion, still a country
  NEWHEADING(s.app, true);
  EXPECT_EQ(headingOf("ZS9"), 108);
  // The run must leave COUNTRY as the selected area, since the helpers and later code depend on
  // it.
  EXPECT_EQ(s.app.ws.selected(), kAreaCountry);
  const platform::Screen& screen = s.headless.screen();
  EXPECT_EQ(testing::rowText(screen, 9), CENTER("TALVO is calculating beam headings."));
  EXPECT_TRUE(testing::RowContains(screen, 12, "Checking country "));
  EXPECT_EQ(ws.count("HEADING = 0"), dueNorth);
}

TEST_F(BeamHeadings, AnEmptyCountryTableShowsOnlyTheTitle) {
  s.app.ws.select(kAreaCountry);
  s.app.ws.zap();
  // With no rows, only the title row is drawn; row 12, where "Checking country" would appear,
  // stays blank.
  NEWHEADING(s.app, true);
  EXPECT_EQ(testing::rowText(s.headless.screen(), 9), CENTER("TALVO is calculating beam headings."));
  EXPECT_TRUE(testing::RowIsBlank(s.headless.screen(), 12));
}

}  // namespace
}  // namespace talvo
