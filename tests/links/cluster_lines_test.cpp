// Reading the lines of a DX-cluster node: the "DX de" lines of several node programs, SH/DX
// listing rows, bulletins and announcements kept apart, and noise read as nothing.
#include "links/cluster_lines.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace talvo::links {
namespace {

struct SpotCase {
  const char* name;
  const char* line;
  double khz;
  const char* call;
  const char* spotter;
  const char* comment;
  int hhmm;
  const char* locator;
  bool skimmer;
  const char* mode;
};

const std::vector<SpotCase> kSpots = {
    // DXSpider: the spotter field cut to seven characters, so a skimmer's loses "#:".
    {"DxSpiderSkimmerCut", "DX de DL8LAS-:    14025.0  JA1ABC       CW 24 dB 28 WPM CQ             1234Z JO62",
     14025.0, "JA1ABC", "DL8LAS-", "CW 24 dB 28 WPM CQ", 1234, "JO62", true, "CW"},
    {"DxSpiderSevenCharsNoColon", "DX de DL8LAS-    14025.0  JA1ABC       CW 24 dB 28 WPM CQ             1234Z",
     14025.0, "JA1ABC", "DL8LAS-", "CW 24 dB 28 WPM CQ", 1234, "", true, "CW"},
    {"DxSpiderPhone", "DX de G4ABC:      14195.0  VP8LP        up 5 loud                      0915Z IO91",
     14195.0, "VP8LP", "G4ABC", "up 5 loud", 915, "IO91", false, "SSB"},
    // AR-Cluster and CC Cluster print the spotter whole.
    {"WideSpotter", "DX de W3LPL-2:     7004.1  ZS6ABC       599 tnx QSO                    2359Z", 7004.1,
     "ZS6ABC", "W3LPL-2", "599 tnx QSO", 2359, "", false, "CW"},
    {"SkimmerColonIntoFrequency", "DX de VE7CC-#:14074.0  K1ABC        FT8 -12 dB                     0001Z", 14074.0,
     "K1ABC", "VE7CC-#", "FT8 -12 dB", 1, "", true, "FT8"},
    {"NoTimeNoComment", "DX de OH2BH:  21030.0 3Y0J", 21030.0, "3Y0J", "OH2BH", "", -1, "", false, "CW"},
    {"SmallLettersAndTabs", "dx de k1abc:\t28495.0\tpy2xyz\tusb big signal\t1200z", 28495.0, "PY2XYZ", "K1ABC",
     "usb big signal", 1200, "", false, "SSB"},
    {"PortableCall", "DX de EA5XX:      18080.0  KH6/W1AW     rtty                           1010Z", 18080.0,
     "KH6/W1AW", "EA5XX", "rtty", 1010, "", false, "RTTY"},
    {"ModeFromTheBandPlan", "DX de N1XX:       14080.5  UA9AB        cq                             1111Z", 14080.5,
     "UA9AB", "N1XX", "cq", 1111, "", false, "FT4"},
    // SH/DX listing rows (DXSpider, and one whose comment runs into the spotter).
    {"ListingRow", " 14025.0  JA1ABC      24-Feb-2024 1234Z  CW 20 dB                      <DL8LAS-#>", 14025.0,
     "JA1ABC", "DL8LAS-#", "CW 20 dB", 1234, "", true, "CW"},
    {"ListingRowCommentAgainstSpotter", "  7074.0 K1ABC        1-Mar-2024 0005Z FT8 loud here today thanks ok<W1AW>",
     7074.0, "K1ABC", "W1AW", "FT8 loud here today thanks ok", 5, "", false, "FT8"},
};

class ClusterSpotLine : public ::testing::TestWithParam<SpotCase> {};

// ASSERT rather than EXPECT on the kind, so a line that is not read as a spot stops here before
// its spot fields, which would then hold nothing meaningful, are compared.
TEST_P(ClusterSpotLine, ReadsEveryPart) {
  const SpotCase& c = GetParam();
  const ClusterLine line = readClusterLine(c.line);
  ASSERT_EQ(line.kind, ClusterLineKind::Spot) << c.line;
  EXPECT_DOUBLE_EQ(line.spot.khz, c.khz);
  EXPECT_EQ(line.spot.call, c.call);
  EXPECT_EQ(line.spot.spotter, c.spotter);
  EXPECT_EQ(line.spot.comment, c.comment);
  EXPECT_EQ(line.spot.hhmm, c.hhmm);
  EXPECT_EQ(line.spot.locator, c.locator);
  EXPECT_EQ(line.spot.skimmer, c.skimmer);
  EXPECT_EQ(line.spot.mode, c.mode);
}

// Each row's name becomes the test's name suffix, so gtest needs it unique and made only of
// letters, digits and underscores; a new row needs a fresh name of that form.
INSTANTIATE_TEST_SUITE_P(Nodes, ClusterSpotLine, ::testing::ValuesIn(kSpots),
                         [](const ::testing::TestParamInfo<SpotCase>& i) { return std::string(i.param.name); });

// A listing row's date and time give listedAt in seconds since 1970 UTC. For example, 2024-02-29
// 00:00 is 1709164800, and one minute later is 1709164860. The date 29 February 2023 does not
// exist, so it gives -1.
TEST(ClusterListingRow, CarriesItsOwnDateAndTime) {
  const ClusterLine line = readClusterLine(" 14025.0  JA1ABC      24-Feb-2024 1234Z  CW 20 dB   <DL8LAS-#>");
  EXPECT_EQ(line.spot.listedAt, utcSeconds(2024, 2, 24, 12, 34));
  EXPECT_EQ(utcSeconds(1970, 1, 1, 0, 0), 0);
  EXPECT_EQ(utcSeconds(2024, 2, 29, 0, 1), 1709164860);
  EXPECT_EQ(utcSeconds(2023, 2, 29, 0, 0), -1);
}

struct OtherCase {
  const char* line;
  ClusterLineKind kind;
};

// Several kinds of line must not come out as spots. These are the node's own command prompt, a
// frequency that is no number, a call that cannot be read, a "DX de" with nothing after it,
// control bytes, and a listing row whose month is unknown. "WWV" and "WCY" lines are bulletins,
// while "To ALL", "To LOCAL" and "WX" lines are announcements.
TEST(ClusterOtherLines, BulletinsAnnouncementsAndNoise) {
  const OtherCase cases[] = {
      {"WWV de W0MU <18>:   SFI=165, A=7, K=2, No Storms -> No Storms", ClusterLineKind::Bulletin},
      {"WCY de DK0WCY-1 <12> : K=2 expK=3 A=8 R=98 SFI=160 SA=act GMF=qui Au=no", ClusterLineKind::Bulletin},
      {"To ALL de SV5FRI: QSL via LoTW only", ClusterLineKind::Announcement},
      {"To LOCAL de GB7DJK <1234Z> : node restarts at 1300", ClusterLineKind::Announcement},
      {"WX de K1ABC: snow", ClusterLineKind::Announcement},
      {"W1ABC de GB7DJK  2-Feb-2024 1234Z dxspider >", ClusterLineKind::Other},
      {"DX de W1AW: not-a-frequency JA1ABC 1234Z", ClusterLineKind::Other},
      {"DX de W1AW: 14025.0 ??? 1234Z", ClusterLineKind::Other},
      {"DX de W1AW:", ClusterLineKind::Other},
      {"\x01\x02\x7f garbage \xfe\xff", ClusterLineKind::Other},
      {"14025.0 JA1ABC 31-Foo-2024 1234Z x <W1AW>", ClusterLineKind::Other},
      {"", ClusterLineKind::Other},
  };
  for (const OtherCase& c : cases) EXPECT_EQ(readClusterLine(c.line).kind, c.kind) << c.line;
  // A line's text keeps its printable characters only, so the 0x01 and 0x07 bytes vanish and the
  // words close up around them.
  EXPECT_EQ(readClusterLine("\x01WWV\x07 de W0MU: SFI=1").text, "WWV de W0MU: SFI=1");
}

// A mode word in the comment beats the frequency, so "CW up 1" at 14195 kHz gives CW and "FT8," at
// 14030 gives FT8 despite the comma. With an empty comment the band plan decides. Frequencies the
// plan has no mode for, 5357 and 144300 here, give "".
TEST(SpotMode, CommentFirstThenTheBandPlan) {
  struct Case {
    const char* comment;
    double khz;
    const char* mode;
  };
  const Case cases[] = {
      {"CW up 1", 14195, "CW"}, {"lsb", 7150, "SSB"},   {"FT8,", 14030, "FT8"}, {"", 1810, "CW"},
      {"", 3790, "SSB"},        {"", 10138, "FT8"},     {"", 10145, "RTTY"},    {"", 29600, "FM"},
      {"", 50313.5, "FT8"},     {"", 5357, ""},         {"", 144300, ""},       {"PSK31", 14070, "PSK3"},
  };
  for (const Case& c : cases) EXPECT_EQ(spotMode(c.comment, c.khz), c.mode) << c.comment << " " << c.khz;
}

}  // namespace
}  // namespace talvo::links
