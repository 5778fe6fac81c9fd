// QuickCheck's country page with the country's slots: a grid by band and mode category over
// the spec's lines, and the legend of the letter case, kept on every page.
#include <gtest/gtest.h>

#include <string>

#include "award/needed.h"
#include "quickcheck/quickcheck.h"
#include "support/screen_spy.h"
#include "support/station.h"

namespace talvo {
namespace {

using testing::LoggedContact;
using testing::Station;

const char* const kBands = "Band  160   80   40   30   20   17   15   12   10    6";
const char* const kLegend = "Capitals: confirmed, small letters: worked only.  P phone, C CW, R RTTY/digital";

// Pads to centre on an 80-column row: the 54-character band header gets 40 - 27 = 13 spaces; for
// odd lengths the half rounds down.
std::string centred(const std::string& text) { return std::string(40 - text.size() / 2, ' ') + text; }

// KeysExhausted is swallowed because these stations have no scripted keys to leave the screen; the
// screen is returned as the look-up left it.
const platform::Screen& quickCheck(Station& s, const std::string& lookup) {
  try {
    QUICKCHECK(s.app, lookup);
  } catch (const platform::KeysExhausted&) {
  }
  return s.app.host.screen;
}

// Each band column holds three slots, P, C and R as the legend says, with capitals for confirmed.
// The unconfirmed SSB contact on 7.150 gives p.. under 40, and on 20 the confirmed CW and
// worked-only RTTY give .Cr. neededOf has to run before the look-up for the grid to appear.
TEST(QuickCheckSlots, TheCountrysGridAndTheLegend) {
  Station s;
  LoggedContact cw{.call = "DL1ABC", .precall = "DL", .zone = "14", .band = 14.025, .mode = "CW", .confirm = true};
  LoggedContact ssb{.call = "DL2XYZ", .precall = "DL", .zone = "14", .band = 7.150, .mode = "SSB"};
  LoggedContact rtty{.call = "DL3AA", .precall = "DL", .zone = "14", .band = 14.085, .mode = "RTTY"};
  testing::logContacts(s.app, {cw, ssb, rtty});
  neededOf(s.app);
  const platform::Screen& screen = quickCheck(s, "DL1ABC");
  EXPECT_EQ(testing::rowText(screen, 4), centred(kBands));
  EXPECT_EQ(testing::rowText(screen, 5), centred("PCR   ...  ...  p..  ...  .Cr  ...  ...  ...  ...  ..."));
  EXPECT_EQ(testing::rowText(screen, 22), centred(kLegend));
  EXPECT_TRUE(testing::RowContains(screen, 9, "DL1ABC"));  // the spec's lines stay
  EXPECT_TRUE(testing::RowContains(screen, 6, "Call         Zone"));
}

TEST(QuickCheckSlots, ACountryNeverWorkedShowsAnEmptyGrid) {
  Station s;
  neededOf(s.app);
  const platform::Screen& screen = quickCheck(s, "VK2ABC");
  EXPECT_TRUE(testing::RowContains(screen, 11, "No contacts have been made with this country."));
  EXPECT_EQ(testing::rowText(screen, 5), centred("PCR   ...  ...  ...  ...  ...  ...  ...  ...  ...  ..."));
  EXPECT_EQ(testing::rowText(screen, 22), centred(kLegend));
}

// Without neededOf the band header row and the legend row stay blank.
TEST(QuickCheckSlots, NoGridWithoutTheNeededAnswers) {
  Station s;
  const platform::Screen& screen = quickCheck(s, "VK2ABC");
  EXPECT_TRUE(testing::RowIsBlank(screen, 4));
  EXPECT_TRUE(testing::RowIsBlank(screen, 22));
}

}  // namespace
}  // namespace talvo
