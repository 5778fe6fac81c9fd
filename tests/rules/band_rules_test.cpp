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
                        {51.0, "50"},   {53.9, "50"},   {99.0, "50"}};
  for (const auto& c : cases) EXPECT_EQ(RNDFREQ(c.f, -1), c.code) << c.f;
}

// The bands of today: each has a code of its own (a 4 m or 2 m contact under the 6 m code
// "50" would be taken for a 6 m card), its names, and no award band identifier.
TEST(RulesLoggedBands, BandsOfTodayAreLoggedWithTheirCodesAndNames) {
  struct Case {
    double f;
    const char* meters;  // nullptr: no band
    const char* adif;
    const char* code;
  };
  const Case cases[] = {
      {0.1357, "2200", "2190m", ".1"}, {0.136, "2200", "2190m", ".1"},  {0.1378, "2200", "2190m", ".1"},
      {0.1356, nullptr, "", ""},       {0.138, nullptr, "", ""},         {0.472, "630", "630m", ".4"},
      {0.479, "630", "630m", ".4"},    {0.480, nullptr, "", ""},         {5.060, "60", "60m", " 5"},
      {5.357, "60", "60m", " 5"},      {5.450, "60", "60m", " 5"},       {5.451, nullptr, "", ""},
      {70.000, "4", "4m", "70"},       {71.000, "4", "4m", "70"},        {71.001, nullptr, "", ""},
      {144.000, "2", "2m", "2m"},      {144.174, "2", "2m", "2m"},       {148.000, "2", "2m", "2m"},
      {148.001, nullptr, "", ""},      {14.195, "20", "20m", "14"},      {50.313, "6", "6m", "50"},
      {2.000, nullptr, "", ""},        {0, nullptr, "", ""}};
  for (const auto& c : cases) {
    const LoggedBand* band = bandOf(c.f);
    if (!c.meters) {
      EXPECT_EQ(band, nullptr) << c.f;
      continue;
    }
    ASSERT_NE(band, nullptr) << c.f;
    EXPECT_STREQ(band->meters, c.meters) << c.f;
    EXPECT_STREQ(band->adif, c.adif) << c.f;
    EXPECT_EQ(RNDFREQ(c.f, -1), c.code) << c.f;
    EXPECT_EQ(band->award, FREQ2EDGE(c.f) != 0) << "the awards count the ten bands only: " << c.f;
    EXPECT_EQ(bandNamed(c.meters), band);
    EXPECT_EQ(adifBandNamed(c.adif), band);
  }
  EXPECT_EQ(adifBandNamed(" 2190M "), bandNamed("2200"));
  EXPECT_EQ(adifBandNamed("560m"), nullptr);  // ADIF has it; nobody logs it here
  EXPECT_EQ(bandNamed("2m"), nullptr);
}

TEST(RulesLoggedBands, LabelsOfTheBandsOfToday) {
  struct Case {
    double f;
    int decimals;
    const char* text;
  };
  const Case cases[] = {{0.136, 3, " 0.136"}, {0.475, 0, "0.5"},  {5.357, 3, " 5.357"}, {5.357, 0, "5.4"},
                        {70.2, 3, "70.200"},  {70.2, 0, " 70"},   {144.174, 0, "144"},
                        // a 2 m frequency gives up its third decimal rather than print asterisks
                        {144.174, 3, "144.17"}, {147.995, 3, "148.00"}, {144.3, 3, "144.30"}};
  for (const auto& c : cases) EXPECT_EQ(RNDFREQ(c.f, c.decimals), c.text) << c.f << " " << c.decimals;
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
                        {"20m", 0.0}, {"1 60", 0.0},
                        // the contest logs' band names stay the ten bands'
                        {"60", 0.0},  {"2200", 0.0}};
  for (const auto& c : cases) {
    EXPECT_EQ(BANDFREQ(c.band), c.f) << "'" << c.band << "'";
    if (c.f != 0.0) {
      EXPECT_NE(FREQ2EDGE(BANDFREQ(c.band)), 0) << "BANDFREQ lies in its band";
    }
  }
}

// What the log's Band field keeps: three decimals below 100 MHz, two above, up to the top
// of 2 m.
TEST(RulesLoggedBands, TheBandFieldKeepsFrequenciesUpToTheTopOfTwoMetres) {
  const struct {
    double mhz;
    bool kept;
    double as;
  } cases[] = {{14.0746, true, 14.075}, {5.357, true, 5.357}, {99.9996, true, 100.0}, {144.174, true, 144.17},
               {148.0, true, 148.0},   {148.004, true, 148.0},  {148.01, false, 148.01},
               {432.1, false, 432.1},    {0, false, 0},          {-14.2, false, -14.2}};
  for (const auto& c : cases) {
    EXPECT_EQ(bandFieldKeeps(c.mhz), c.kept) << c.mhz;
    EXPECT_NEAR(keptFrequency(c.mhz), c.as, 1e-9) << c.mhz;
  }
  EXPECT_FALSE(bandFieldKeeps(std::numeric_limits<double>::quiet_NaN()));
  EXPECT_EQ(kHighestLoggedMHz, loggedBands().back().high);
}

TEST(RulesMode2Fone, PhoneModesAndOthers) {
  struct Case {
    const char* mode;
    const char* category;
  };
  const Case cases[] = {{"SSB ", "Phone"}, {"SSB", "Phone"},   {"AM  ", "Phone"},
                        {"FM  ", "Phone"},  {"CW  ", "CW   "},  {"RTTY", "RTTY "},
                        {"ssb ", "ssb  "},  {" SSB", " SSB "},  {"", " "},
                        {"SSTV", "SSTV "},
                        // of today's modes, the sidebands and digital voice are phone
                        {"USB ", "Phone"}, {"LSB", "Phone"}, {"C4FM", "Phone"}, {"DSTA", "Phone"},
                        {"FT8 ", "FT8  "}, {"PSK3", "PSK3 "}};
  for (const auto& c : cases) EXPECT_EQ(MODE2FONE(c.mode), c.category) << "'" << c.mode << "'";
}

}  // namespace
}  // namespace talvo
