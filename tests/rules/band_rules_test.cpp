// Band membership, band codes, frequency labels, band names and mode categories.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "rules/band_rules.h"

namespace talvo {
namespace {

TEST(RulesFreq2Edge, BandEdgesAndIdentifiers) {
  struct Case {
    double f, edge;
  };
  const Case cases[] = {
      // each band's lower edge and an inside value
      {1.800, 1.8}, {1.999, 1.8}, {3.500, 3.5}, {3.999, 3.5}, {7.000, 7}, {7.299, 7},
      {10.100, 10}, {10.149, 10}, {14.000, 14}, {14.195, 14}, {18.068, 18}, {18.168, 18},
      {21.000, 21}, {21.450, 21}, {24.890, 24}, {24.990, 24}, {28.000, 28}, {29.699, 28},
      {50.000, 50}, {53.999, 50},
      // upper bounds: 160/80/40/30/10/6 m exclude theirs, 20/17/15/12 m include theirs
      {2.000, 0}, {4.000, 0}, {7.300, 0}, {10.150, 0}, {14.350, 14}, {14.351, 0},
      {18.169, 0}, {21.451, 0}, {24.991, 0}, {29.700, 0}, {54.000, 0},
      // just below the lower edges and out of every band
      {1.799, 0}, {18.067, 0}, {24.889, 0}, {0, 0}, {-14.2, 0}, {144.3, 0}, {5.0, 0}};
  for (const auto& c : cases) EXPECT_EQ(FREQ2EDGE(c.f), c.edge) << c.f;
}

TEST(RulesFreq2Edge, ValuesThatAreNotFrequenciesLieInNoBand) {
  EXPECT_EQ(FREQ2EDGE(std::numeric_limits<double>::quiet_NaN()), 0);
  EXPECT_EQ(FREQ2EDGE(std::numeric_limits<double>::infinity()), 0);
  EXPECT_EQ(FREQ2EDGE(1e300), 0);
}

TEST(RulesRndFreq, BandCodesKeepTenAndSixMetresTogether) {
  struct Case {
    double f;
    const char* code;
  };
  const Case cases[] = {{1.83, " 1"},   {3.795, " 3"},  {7.04, " 7"},   {10.12, "10"},
                        {14.195, "14"}, {18.1, "18"},   {21.3, "21"},   {24.95, "24"},
                        {28.5, "28"},   {29.65, "28"},  {29.999, "28"}, {50.0, "50"},
                        {51.0, "50"},   {53.9, "50"},   {144.0, "50"}};
  for (const auto& c : cases) EXPECT_EQ(RNDFREQ(c.f, -1), c.code) << c.f;
}

TEST(RulesRndFreq, ShortLabelsAndThreeDecimalFrequencies) {
  struct Case {
    double f;
    int decimals;
    const char* text;
  };
  const Case cases[] = {
      {3.795, 0, "3.8"},     {1.83, 0, "1.8"},      {7.04, 0, "7.0"},     {10.12, 0, " 10"},
      {14.195, 0, " 14"},    {29.6, 0, " 29"},      {50.125, 0, " 50"},   {14.195, 3, "14.195"},
      {3.795, 3, " 3.795"},  {50.125, 3, "50.125"}, {7.0, 3, " 7.000"},   {14.2, 1, "14.2"},
      // a stored value exactly half-way rounds up, as its decimal text reads
      {7.05, 0, "7.1"},      {3.75, 0, "3.8"},      {1.85, 0, "1.9"},
      // too wide for its field: asterisks, never a longer text
      {9.96, 0, "***"},      {1234.5, 3, "******"}, {-12.5, -1, "**"}};
  for (const auto& c : cases)
    EXPECT_EQ(RNDFREQ(c.f, c.decimals), c.text) << c.f << " " << c.decimals;
}

TEST(RulesRndFreq, OddDecimalCountsStillGiveAFieldOfFixedWidth) {
  EXPECT_EQ(RNDFREQ(14.195, -5), " 14");  // taken as no decimals, three characters wide
  EXPECT_EQ(RNDFREQ(14.195, 42), " 14");
  EXPECT_EQ(RNDFREQ(std::numeric_limits<double>::quiet_NaN(), 3), "******");
}

TEST(RulesBandFreq, BandNamesInMeters) {
  struct Case {
    const char* band;
    double f;
  };
  const Case cases[] = {{"160", 1.8}, {"80", 3.5},   {"40", 7.0},  {"30", 10.1},  {"20", 14.0},
                        {"17", 18.1}, {" 17 ", 18.1}, {"15", 21.0}, {"12", 24.9},  {"10", 28.0},
                        {"6", 50.0},  {"2", 0.0},     {"", 0.0},    {"   ", 0.0},  {"06", 0.0},
                        {"20m", 0.0}, {"1 60", 0.0}};
  for (const auto& c : cases) {
    EXPECT_EQ(BANDFREQ(c.band), c.f) << "'" << c.band << "'";
    if (c.f != 0.0) {
      EXPECT_NE(FREQ2EDGE(BANDFREQ(c.band)), 0) << "BANDFREQ lies in its band";
    }
  }
}

TEST(RulesMode2Fone, PhoneModesAndOthers) {
  struct Case {
    const char* mode;
    const char* category;
  };
  const Case cases[] = {{"SSB ", "Phone"}, {"SSB", "Phone"},   {"AM  ", "Phone"},
                        {"FM  ", "Phone"},  {"CW  ", "CW   "},  {"RTTY", "RTTY "},
                        {"ssb ", "ssb  "},  {" SSB", " SSB "},  {"", " "},
                        {"SSTV", "SSTV "}};
  for (const auto& c : cases) EXPECT_EQ(MODE2FONE(c.mode), c.category) << "'" << c.mode << "'";
}

}  // namespace
}  // namespace talvo
