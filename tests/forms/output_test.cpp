/*
 * Checks the output side of the forms layer: how transform formats values through their pictures,
 * how say, clear, box and clearRect draw text and colours, that a saved screen comes back whole,
 * and how acceptLine types a line at the cursor. Each test builds its own HeadlessApp and reads
 * the result back from its screen through TextAt, AttrAt and rowText.
 */
#include <gtest/gtest.h>

#include "forms/forms.h"
#include "forms/picture.h"
#include "support/headless_app.h"
#include "support/screen_spy.h"

namespace talvo::forms {
namespace {

using store::Date;
using store::Value;
using testing::TextAt;

TEST(FormsPicture, SaysValuesThroughTheirPictures) {
  // With these flags 1 February 2026 is shown as 01/02/26, day first with a two-digit year; the
  // {false, true} format at the end gives 02/01/2026, month first with four digits.
  const store::DateFormat dmy{true, false};
  struct Case {
    Value value;
    const char* picture;
    const char* shown;
  } cases[] = {
      {Value("1234 "), "@R 9999Z", "1234Z"},        // literal inserted, fifth character not shown
      {Value("w1aw"), "@!", "W1AW"},
      {Value("abc"), "", "abc"},
      {Value("03,04"), "99X##", "03,04"},
      {Value(14.195), "#9.999", "14.195"},
      {Value(1.8), "#9.999", " 1.800"},
      {Value(-5.0), "#99", " -5"},
      {Value(40.0), "###", " 40"},
      {Value(1234.0), "##9", "***"},                 // does not fit
      {Value(true), "@! Y", "Y"},
      {Value(false), "Y", "N"},
      {Value(Date::fromYmd(2026, 2, 1)), "@D", "01/02/26"},
      {Value(Date()), "", "  /  /  "},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(transform(c.value, c.picture, dmy), c.shown) << c.picture;
  }
  // A 60-character value behind a 40-column @S window shows only its first 40 characters, and the
  // ! template upper-cases them.
  const std::string scroll = "@S40 " + std::string(60, '!');
  EXPECT_EQ(transform(Value(std::string(60, 'k')), scroll, dmy), std::string(40, 'K'));
  EXPECT_EQ(transform(Value(Date::fromYmd(2026, 2, 1)), "@D", {false, true}), "02/01/2026");
}

TEST(FormsOutput, SayClearAndBoxDrawInTheStandardColour) {
  testing::HeadlessApp t;
  Forms& forms = t.app.forms;
  forms.setColour("B/W, W+/B");
  forms.clear();
  // say returns the column after the text: five characters written from column 5 end at 10.
  EXPECT_EQ(forms.say(3, 5, "Hello"), 10);
  EXPECT_TRUE(TextAt(t.screen(), 3, 5, "Hello"));
  // The attribute check spans all 80 columns of row 3, so cells beyond the five written characters
  // also carry the standard colour.
  EXPECT_TRUE(testing::AttrAt(t.screen(), 3, 0, 80, 0x71));

  const std::string frame = "\xDA\xC4\xBF\xB3\xD9\xC4\xC0\xB3 ";
  forms.say(11, 20, "xxxxxxxxxx");
  // The box covers rows 10 to 12 and columns 15 to 40, so it overwrites the x's already on row 11
  // with its ninth frame character.
  forms.box(10, 15, 12, 40, frame);
  EXPECT_TRUE(TextAt(t.screen(), 10, 15, "\xDA\xC4\xC4"));
  EXPECT_TRUE(TextAt(t.screen(), 11, 15, "\xB3     "));  // filled with the ninth character
  EXPECT_TRUE(TextAt(t.screen(), 11, 40, "\xB3"));
  EXPECT_TRUE(TextAt(t.screen(), 12, 38, "\xC4\xC4\xD9"));
  // rowText renders the frame bytes as box-drawing characters; the top edge holds 24 of them
  // between the corners at columns 15 and 40.
  EXPECT_EQ(t.screen().rowText(10), std::string(15, ' ') + "┌" + [] {
              std::string s;
              for (int i = 0; i < 24; ++i) s += "─";
              return s;
            }() + "┐");

  forms.say(5, 0, "keep");
  forms.say(6, 0, "gone gone");
  // Both corners are inclusive: columns 0 to 3 of row 6 are blanked, column 4 was already a blank,
  // and row 5 is untouched.
  forms.clearRect(6, 0, 6, 3);
  EXPECT_TRUE(TextAt(t.screen(), 5, 0, "keep"));
  EXPECT_TRUE(TextAt(t.screen(), 6, 0, "     gone"));
}

TEST(FormsOutput, SavedScreensComeBackWhole) {
  testing::HeadlessApp t;
  Forms& forms = t.app.forms;
  forms.say(0, 0, "before");
  auto saved = forms.saveScreen();
  forms.clear();
  forms.say(0, 0, "after");
  forms.restoreScreen(saved);
  EXPECT_EQ(t.screen().rowText(0), "before");
}

}  // namespace
}  // namespace talvo::forms

namespace talvo::forms {
namespace {

TEST(AcceptLine, TypesAtTheCursorWithBackspaceAndStopsAtItsLength) {
  testing::HeadlessApp t("abX{Bksp}cdefg{Enter}");
  t.app.forms.moveCursor(5, 10);
  // acceptLine(4) keeps at most four characters: Bksp removes the X, and the e, f and g typed
  // after abcd are dropped.
  EXPECT_EQ(t.app.forms.acceptLine(4), "abcd");
  // The typed characters are echoed from the cursor at column 10.
  EXPECT_EQ(t.screen().rowText(5), "          abcd");
}

}  // namespace
}  // namespace talvo::forms
