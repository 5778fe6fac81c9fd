// Beam headings: documented bearings, the headings shipped with the reference countries, the
// guards for poles, equal longitudes and coincident or antipodal points.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <map>

#include "reference/csv_file.h"
#include "rules/bearing.h"

namespace talvo {
namespace {

// Signed degrees as the callers pass them: north and west positive.
double lat(int degrees, char hemisphere) { return hemisphere == 'N' ? degrees : -degrees; }
double lon(int degrees, char hemisphere) { return hemisphere == 'W' ? degrees : -degrees; }

// C_BEARING takes the destination latitude and longitude first, then the station's. In the signed
// form, 40, 75 is 40 N 75 W.
TEST(RulesCBearing, FromTheInstallationDefaultStation) {
  struct Case {
    double latTo, lonTo;
    int heading;
  };
  const Case cases[] = {{lat(52, 'N'), lon(0, 'E'), 49},
                        {lat(36, 'N'), lon(140, 'E'), 333},
                        {lat(34, 'S'), lon(58, 'W'), 165}};
  for (const auto& c : cases)
    EXPECT_EQ(C_BEARING(c.latTo, c.lonTo, 40, 75), c.heading) << c.latTo << " " << c.lonTo;
}

// countries.csv is read directly. Only the six documented prefixes are checked, and the final
// count of 6 catches a row that is missing or appears twice.
TEST(RulesCBearing, ReferenceCountriesGetTheDocumentedHeadings) {
  const std::map<std::string, int> documented = {{"K", 272},  {"VE", 352}, {"JA", 333},
                                                 {"BY", 352}, {"UA9", 12}, {"ZS9", 108}};
  int checked = 0;
  for (const auto& r : testing::readCsv(testing::referencePath("countries.csv")).rows) {
    auto it = documented.find(r["prefix"]);
    if (it == documented.end()) continue;
    ++checked;
    // Degrees are whole numbers, and only the first letter of each hemisphere column is used. lat
    // and lon above turn them into signed values.
    EXPECT_EQ(C_BEARING(lat(std::stoi(r["lat"]), r["ns"][0]), lon(std::stoi(r["lon"]), r["ew"][0]),
                        40, 75),
              it->second)
        << r["prefix"];
  }
  EXPECT_EQ(checked, 6);
}

// A point on the station's own parallel: 75 - degrees lies east, 75 + degrees west. The great
// circle toward it starts north of due east or west, so east lies strictly between 0 and 90 and
// west above 270.
TEST(RulesCBearing, GreatCircleLeavesNorthOfTheParallel) {
  for (int degrees : {5, 20, 60, 100}) {
    int east = C_BEARING(40, 75 - degrees, 40, 75);
    int west = C_BEARING(40, 75 + degrees, 40, 75);
    EXPECT_LT(east, 90) << degrees;
    EXPECT_GT(east, 0) << degrees;
    EXPECT_GT(west, 270) << degrees;
  }
}

// Poles, equal points, antipodes, longitudes at ±180 and nonsense like 999 must each give a
// heading in 0..359. No particular value is required.
TEST(RulesCBearing, AwkwardPositionsStillGiveAHeading) {
  struct Case {
    double latTo, lonTo, latFrom, lonFrom;
  };
  const Case cases[] = {
      {90, 0, 40, 75},      {-90, 0, 40, 75},    {40, 75, 90, 0},     {40, 75, -90, 0},
      {40, 75, 40, 75},     {0, 0, 0, 0},        {-40, -105, 40, 75}, {0, -180, 0, 0},
      {0, 180, 0, 0},       {90, 75, 90, 75},    {-90, 10, 90, 10},   {89.999, 0, -89.999, 180},
      {999, 999, -999, 0},  {12, 34, 12, 34.00001}};
  for (const auto& c : cases) {
    int heading = C_BEARING(c.latTo, c.lonTo, c.latFrom, c.lonFrom);
    EXPECT_GE(heading, 0) << c.latTo << " " << c.lonTo << " " << c.latFrom << " " << c.lonFrom;
    EXPECT_LE(heading, 359) << c.latTo << " " << c.lonTo << " " << c.latFrom << " " << c.lonFrom;
  }
}

TEST(RulesCBearing, DueNorthOnTheStationsMeridianIsShownAs359) {
  // Equal longitudes nudge the country a hair west of north: 360 - 0, which is never shown.
  EXPECT_EQ(C_BEARING(60, 75, 40, 75), 359);
  EXPECT_EQ(C_BEARING(90, 75, 40, 75), 359);  // the pole counts as 89.99 N
}

// NaN or infinity in any coordinate gives 0, not a range error or a garbage heading.
TEST(RulesCBearing, NumbersThatAreNotPositionsGiveZero) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  EXPECT_EQ(C_BEARING(nan, 0, 40, 75), 0);
  EXPECT_EQ(C_BEARING(0, inf, 40, 75), 0);
  EXPECT_EQ(C_BEARING(0, 0, -inf, 75), 0);
}

}  // namespace
}  // namespace talvo
