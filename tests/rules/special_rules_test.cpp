// Special identifiers and the zones that follow from them, over the shipped country and
// oblast tables: oblast keys, the identifier of each country that has one, zones by
// identifier, states from ARRL sections.
#include <gtest/gtest.h>

#include <string>

#include "data/layouts.h"
#include "rules/prefix_lookup.h"
#include "rules/special_rules.h"
#include "support/station.h"

namespace talvo {
namespace {

using testing::Station;

// gtest builds a new fixture for each test, so each test starts with its own Station and none sees
// the area or record another one left selected.
class SpecialRules : public ::testing::Test {
 protected:
  Station s;
};

TEST_F(SpecialRules, OblastFromCallsign) {
  struct Case {
    const char* call;
    const char* oblast;
  };
  // Every answer is a five-character key padded with spaces, and "?    " means no oblast matched,
  // including for an empty call or a lone "/". Different prefixes of one region may share a key,
  // as UB5ABC, UT5AB and U5ABC all give "UB-A ".
  const Case cases[] = {
      {"UA3ABC", "UA3A "}, {"UB5ABC", "UB-A "}, {"UT5AB", "UB-A "},  {"UT4UA", "UT-U "},  {"UK2AAA", "UC-A "},
      {"UK2BAA", "UP-B "}, {"UK2PAA", "UP-B "}, {"UK2FAA", "UA2F "}, {"UK2RAA", "UR-R "}, {"EW1AA", "UC-A "},
      {"ES1AA", "UR-R "},  {"LY1AA", "UP-B "},  {"YL2AA", "UQ-G "},  {"4K2ABC", "UA1O "}, {"4K1ABC", "4K1- "},
      {"UA1BAA", "UA1A "}, {"UA9NAA", "UA9M "}, {"UA2ZZZ", "UA2F "}, {"RA3ABC", "UA3A "}, {"U5ABC", "UB-A "},
      {"UW3RAB", "UA3R "},  // Tambovskaya
      {"UA1XAA", "?    "},  // no oblast begins UA1X
      {"UA4", "?    "},     // the key "UA4 " must not find the deleted row "UA4-"
      {"UK2CAA", "?    "},  // a club call area of no oblast
      {"", "?    "},        {"/", "?    "},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(FINDOBL(s.app, c.call), c.oblast) << "'" << c.call << "'";
    // FINDOBL leaves the oblast area selected after each call, whatever its answer.
    EXPECT_EQ(s.app.ws.selected(), kAreaOblast);
  }
}

TEST_F(SpecialRules, IdentifierByCountry) {
  struct Case {
    const char* prefix;
    const char* call;
    const char* special;
  };
  // Blanks mean the country keeps no identifiers (K for W1AW), while "?    " means it does but the
  // call matched none. A portable digit decides, so VE3ABC/7 gives BC, and under CE9 the call's
  // own country picks the starred claimant.
  const Case cases[] = {
      {"BY", "BY1PK", "BY1P "},   {"K", "W1AW", "     "},    {"KH6", "KH6ABC", "HI   "}, {"KL7", "KL7AB", "AK   "},
      {"UA1", "UA3ABC", "UA3A "}, {"UA1", "UA3BAA", "UA3A "}, {"CE9", "4K1ABC", "4K1- "},  // a 4K root asks FINDOBL
      {"VE", "VO1AA", "NFLD "},   {"VE", "VO2AA", "LABR "},   {"VE", "VY1AA", "Y-NWT"},   {"VE", "VY2AA", "MAR  "},
      {"VE", "VE1AA", "MAR  "},   {"VE", "VE2AA", "QUE  "},   {"VE", "VE3ABC", "ONT  "},  {"VE", "VA4AA", "MAN  "},
      {"VE", "VE5AA", "SASK "},   {"VE", "VE6AA", "ALB  "},   {"VE", "VE7AA", "BC   "},   {"VE", "VE8AA", "Y-NWT"},
      {"VE", "VE0AA", "?    "},   {"VE", "VE3ABC/7", "BC   "}, {"VK", "VK2ABC", "VK2  "},  {"CE9", "CE9AA", "*CHIL"},
      {"CE9", "KC4AAA", "*USA "}, {"CE9", "LU1ZA", "*ARGN"},  {"CE9", "VK0AB", "*AUST"},  {"CE9", "VP8ABC", "*UK  "},
      {"CE9", "ZL5AA", "*NWZL"},  {"CE9", "4K1XX", "4K1- "},  {"CE9", "UA1ABC", "?    "}, {"G", "G3ABC", "?    "},
      {"K    ", "W1AW", "     "},  // the prefix as the five-character field holds it
  };
  for (const Case& c : cases) EXPECT_EQ(FINDSPCL(s.app, c.prefix, c.call), c.special) << c.prefix << " " << c.call;
}

TEST_F(SpecialRules, ZoneByIdentifier) {
  struct Case {
    const char* special;
    const char* prefix;
    const char* zone;
  };
  // There are three shapes of answer: a two-digit zone; "? " when the identifier is recognised but
  // yields no single zone; and "" where the rules give nothing, as for G. Padding of either
  // argument does not change the result ("*UK" and "*UK  "). An empty identifier under KH6 or KL7
  // still yields that country's zone.
  const Case cases[] = {
      {"BY0A ", "BY", "23"},    {"BY1P ", "BY", "24"},   {"BY3G ", "BY", "23"},   {"BY3M ", "BY", "24"},
      {"BY9M ", "BY", "24"},    {"BY9T ", "BY", "23"},   {"BY", "BY", "? "},      {"CA", "K", "03"},
      {"TX   ", "K", "04"},     {" NY  ", "K", "05"},    {"HI", "K", "? "},       {"A", "K", "? "},
      {"", "KH6", "31"},        {"", "KL7", "01"},       {"UA3R ", "UA1", "16"},  {"UA0Y ", "UA9", "23"},
      {"UA3X9", "UA1", ""},     {"UA3", "UA1", ""},      {"UA1A ", "CE9", "16"},  {"4K1- ", "CE9", "39"},
      {"12", "CE9", ""},        {"200", "CE9", ""},      {"201", "CE9", "? "},    {"*ARGN", "CE9", "13"},
      {"*AUST", "CE9", "39"},   {"*CHIL", "CE9", "12"},  {"*NWZL", "CE9", "32"},  {"*UK", "CE9", "13"},
      {"*UK  ", "CE9", "13"},   {"*USA ", "CE9", "? "},  {"Y-NWT", "VE", "01"},   {"NECAN", "VE", "02"},
      {"LABR ", "VE", "02"},    {"BC   ", "VE", "03"},   {"SASK ", "VE", "04"},   {"NFLD ", "VE", "05"},
      {"PEI  ", "VE", "? "},    {"VK6  ", "VK", "29"},   {"VK8", "VK", "29"},     {"VK3  ", "VK", "30"},
      {"VK9  ", "VK", "? "},    {"?    ", "G", ""},      {"HI   ", "KH6  ", "31"},
  };
  for (const Case& c : cases) EXPECT_EQ(FINDSPZONE(s.app, c.special, c.prefix), c.zone) << c.special << " " << c.prefix;
}

TEST_F(SpecialRules, UnknownOblastTakesTheCountrysOnlyZone) {
  store::Workspace& ws = s.app.ws;
  ws.select(kAreaCountry);
  // The country record is sought first. The expected answer is that country's single zone, or "? "
  // when it lists several.
  ASSERT_TRUE(ws.seek(store::Value("UC2  ")));  // White Russia: zone 16 alone
  EXPECT_EQ(FINDSPZONE(s.app, "?    ", "UC2"), "16");
  // The country area is selected again before the second seek, so that seek does not depend on
  // which area the first FINDSPZONE call left selected.
  ws.select(kAreaCountry);
  ASSERT_TRUE(ws.seek(store::Value("UA9  ")));  // Asiatic R.S.F.S.R.: five zones
  EXPECT_EQ(FINDSPZONE(s.app, "?    ", "UA9"), "? ");
}

TEST_F(SpecialRules, StateFromArrlSection) {
  struct Case {
    const char* section;
    const char* state;
  };
  // Trailing padding is ignored ("NM  "). A bare state that is not a section ("HI"), a partial or
  // lengthened code ("N", "NMX"), two sections together, and an empty string all give "".
  const Case cases[] = {{"WWA", "WA"}, {"EWA", "WA"}, {"NM", "NM"},  {"NM  ", "NM"}, {"DC", "DC"},  {"EMA", "MA"},
                        {"NLI", "NY"}, {"SNJ", "NJ"}, {"WPA", "PA"}, {"MDC", "MD"}, {"SFL", "FL"}, {"STX", "TX"},
                        {"SV", "CA"},  {"LAX", "CA"}, {"XYZ", ""},   {"HI", ""},    {"N", ""},     {"", ""},
                        {"NMX", ""},   {"CA AZ", ""}};
  // The section is quoted in the failure message so that any padding shows.
  for (const Case& c : cases) EXPECT_EQ(FINDSTATE(s.app, c.section), c.state) << "'" << c.section << "'";
}

}  // namespace
}  // namespace talvo
