/*
 * Checks that colour pairs become attribute bytes: the background fills the high four bits, the
 * foreground the low four, and "+" sets 0x08, so "GR+/BG" is 0x3E. Letter case and surrounding
 * spaces do not matter, an empty pair is 0x00, and an unknown colour throws. Colour strings set
 * the settings in order and leave out any they do not name.
 */
#include <gtest/gtest.h>

#include "forms/colour.h"
#include "forms/forms.h"
#include "support/headless_app.h"

namespace talvo::forms {
namespace {

TEST(FormsColour, PairsReadForegroundBrightAndBackground) {
  struct Case {
    const char* pair;
    Attr attr;
  } cases[] = {
      {"B/W", 0x71},   {"W+/B", 0x1F}, {"GR+/BG", 0x3E}, {"N", 0x00},  {"R+", 0x0C},
      {"RB/W", 0x75},  {"w+/r", 0x4F}, {" N/W ", 0x70},  {"", 0x00},   {"GR+/G", 0x2E},
  };
  for (const Case& c : cases) EXPECT_EQ(parseColourPair(c.pair), c.attr) << c.pair;
  EXPECT_THROW(parseColourPair("Q/W"), std::invalid_argument);
}

TEST(FormsColour, StringsSetFiveSettingsAndKeepWhatTheyLeaveOut) {
  Colours colours;
  // The fifth pair sets unselected, 0x1F here.
  colours.apply("B/W, W+/B, N, N, W+/B");
  EXPECT_EQ(colours.standard, 0x71);
  EXPECT_EQ(colours.enhanced, 0x1F);
  EXPECT_EQ(colours.unselected, 0x1F);

  // unselected keeps the 0x1F set before.
  colours.apply("N/W, W+/N");  // a monochrome string names only two settings
  EXPECT_EQ(colours.standard, 0x70);
  EXPECT_EQ(colours.enhanced, 0x0F);
  EXPECT_EQ(colours.unselected, 0x1F);
}

TEST(FormsColour, SelectingReturnsThePreviousStringWhichSelectsThemAgain) {
  testing::HeadlessApp t;
  Forms& forms = t.app.forms;
  forms.setColour("W+/B, GR+/BG, N, N, W+/BG");
  const Colours edit = forms.colours();
  const std::string previous = forms.setColour("W+/R, W+/R, N, N, W+/R");
  EXPECT_EQ(forms.colours().standard, 0x4F);
  forms.setColour(previous);
  EXPECT_EQ(forms.colours(), edit);
}

}  // namespace
}  // namespace talvo::forms
