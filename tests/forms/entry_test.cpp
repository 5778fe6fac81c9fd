// Every picture the screens use, typed into a one-field read through the headless keyboard.
#include <gtest/gtest.h>

#include "forms/forms.h"
#include "platform/keys.h"
#include "support/headless_app.h"
#include "support/screen_spy.h"

namespace talvo::forms {
namespace {

using store::Date;
using store::Value;

Value edit(const std::string& picture, Value initial, const std::string& keys, store::DateFormat dates = {}) {
  testing::HeadlessApp t(keys);
  t.app.forms.setDateFormat(dates);
  t.app.forms.get(5, 10, initial, picture);
  t.app.forms.read();
  return initial;
}

struct Case {
  const char* picture;
  Value initial;
  const char* keys;
  Value expected;
};

void runCases(const std::vector<Case>& cases) {
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string("picture \"") + c.picture + "\" keys " + c.keys);
    EXPECT_EQ(edit(c.picture, c.initial, c.keys), c.expected);
  }
}

TEST(FormsEntry, TextPicturesTakeOnlyWhatTheirTemplateAllows) {
  runCases({
      {"@!", Value("      "), "w1aw{Enter}", Value("W1AW  ")},
      {"!", Value(" "), "n{Enter}", Value("N")},
      {"@! Y", Value("N"), "x{Enter}", Value("N")},  // only Y or N
      {"@! Y", Value("N"), "y{Enter}", Value("Y")},
      {"Y", Value("Y"), "n{Enter}", Value("N")},
      {"X", Value(" "), "%{Enter}", Value("%")},
      {"9", Value(" "), "a5{Enter}", Value("5")},
      {"#", Value(" "), "-{Enter}", Value("-")},
      {"A", Value(" "), "1b{Enter}", Value("b")},
      {"XXXXX", Value("     "), "3d2r{Enter}", Value("3d2r ")},  // small letters kept
      {"!!!!X", Value("     "), "ua1ab{Enter}", Value("UA1Ab")},
      {"X#", Value("  "), "1a5{Enter}", Value("15")},
      {"@! AAXX", Value("    "), "c1w{Enter}", Value("CW  ")},
      {"99#", Value("   "), "5a9{Enter}", Value("59 ")},
      {"##9", Value("   "), " 12{Enter}", Value(" 12")},
      {"!!#!X", Value("     "), "uaa9ax{Enter}", Value("UA9Ax")},
      {"!XXXXXXXXXXXXXXXXXXXXXXXX", Value(std::string(25, ' ')), "moscow{Enter}",
       Value("Moscow" + std::string(19, ' '))},
      {"99X##X##X##X##X##X##", Value(std::string(20, ' ')), "03,04,05{Enter}", Value("03,04,05" + std::string(12, ' '))},
      {"#####!", Value("      "), "     ?{Enter}", Value("     ?")},
      {"####!", Value("     "), "1234x{Enter}", Value("1234X")},
      {"X9", Value("  "), "?{Enter}", Value("? ")},
      {"!!!!", Value("    "), "ssb{Enter}", Value("SSB ")},
      {"", Value("abc"), "xY{Enter}", Value("xYc")},  // no picture: any character, as typed
  });
}

TEST(FormsEntry, ShorterTemplatesEditTheLeadingPartAndKeepTheRest) {
  runCases({
      // Eleven places of a twelve-character callsign; the twelfth is kept, more typing refused.
      {"@! XXXXXXXXXXX", Value(std::string(12, ' ')), "abcdefghijkl{Enter}", Value("ABCDEFGHIJK ")},
      // The time shows a literal Z that is not stored; the fifth character stays as it was.
      {"@R 9999Z", Value("0930Z"), "1a745{Enter}", Value("1745Z")},
      {"@R 9999Z", Value("     "), "1234{Enter}", Value("1234 ")},
  });
}

TEST(FormsEntry, NumbersAreTypedAfreshAndTheDecimalPointAlignsThem) {
  runCases({
      {"#9.999", Value(14.2), "7.025{Enter}", Value(7.025)},
      {"#9.999", Value(14.2), "21{Enter}", Value(21.0)},
      {"#9.999", Value(0.0), "14.195{Enter}", Value(14.195)},
      {"#9.999", Value(14.2), "{Right}{Right}{Right}5{Enter}", Value(14.25)},  // over the digits shown
      {"#9.999", Value(14.2), "{Enter}", Value(14.2)},
      {"###", Value(40.0), "52{Enter}", Value(52.0)},
      {"###", Value(40.0), "-5{Enter}", Value(-5.0)},
      {"#99", Value(0.0), "-5{Enter}", Value(-5.0)},
      {"###", Value(40.0), ".{Enter}", Value(40.0)},  // no decimals to move to: refused
      {"", Value(3.0), "42{Enter}", Value(42.0)},
      // What a check's fill types: as many deletes as the fill has characters, then the fill.
      {"#9.999", Value(0.0), "{Del}{Del}{Del}{Del}{Del}{Del}14.200{Enter}", Value(14.2)},
      {"#9.999", Value(16.0), "{Del}{Del}{Del}1.8{Enter}", Value(1.8)},
      {"#9.999", Value(40.0), "{Del}7{Enter}", Value(7.0)},
      {"#9.999", Value(30.0), "{Del}{Del}{Del}{Del}10.1{Enter}", Value(10.1)},
  });
}

// A frequency field's point floats (@F): 2 m in the six columns of "#9.999".
TEST(FormsEntry, AFloatingPointTakesPlacesFromTheDecimals) {
  runCases({
      {"@F #9.999", Value(14.2), "144.17{Enter}", Value(144.17)},
      {"@F #9.999", Value(14.2), "145.5{Enter}", Value(145.5)},
      {"@F #9.999", Value(14.2), "144.{Enter}", Value(144.0)},
      {"@F #9.999", Value(14.2), "14074{Enter}", Value(14.074)},  // digits flow over the point as before
      {"@F #9.999", Value(14.2), "7.05{Enter}", Value(7.05)},
      {"@F #9.999", Value(14.2), "14.074{Enter}", Value(14.074)},
      {"@F #9.999", Value(14.2), "144.1.7{Enter}", Value(144.17)},  // a second point is refused
      {"@F #9.999", Value(144.17), "{Enter}", Value(144.17)},
      {"@F #9.999", Value(144.17), "7.025{Enter}", Value(7.025)},  // typed afresh over a floated point
      // What the band check's fill of "2" types.
      {"@F #9.999", Value(2.0), "{Del}{Del}{Del}{Del}144.{Enter}", Value(144.0)},
      // Without @F a number too wide shows as asterisks; left untouched it keeps its value.
      {"#9.999", Value(144.17), "{Enter}", Value(144.17)},
  });
}

TEST(FormsEntry, AFloatingPointShowsANumberTooWideWithFewerDecimals) {
  const struct {
    const char* picture;
    double value;
    const char* shown;
  } cases[] = {
      {"@F #9.999", 14.074, "14.074"}, {"@F #9.999", 144.17, "144.17"}, {"@F #9.999", 144.174, "144.17"},
      {"@F #9.999", 1234.5, "1234.5"}, {"@F #9.999", 99999.0, " 99999"}, {"@F #9.999", 1234567.0, "**.***"},
      {"#9.999", 144.17, "**.***"},    {"@F #9.999", 7.0, " 7.000"},
  };
  for (const auto& c : cases) EXPECT_EQ(transform(Value(c.value), c.picture, {}), c.shown) << c.picture << " " << c.value;
}

TEST(FormsEntry, DatesAndLogicalsEditByType) {
  runCases({
      {"@D", Value(Date()), "010226{Enter}", Value(Date::fromYmd(2026, 2, 1))},
      {"@D", Value(Date()), "01/02/26{Enter}", Value(Date::fromYmd(2026, 2, 1))},  // separators pass over
      {"", Value(Date()), "311299{Enter}", Value(Date::fromYmd(1999, 12, 31))},   // the century window
      {"", Value(Date()), "010145{Enter}", Value(Date::fromYmd(1945, 1, 1))},    // the year the country list starts
      {"", Value(Date()), "311244{Enter}", Value(Date::fromYmd(2044, 12, 31))},
      {"", Value(Date::fromYmd(2026, 2, 1)), "        {Enter}", Value(Date())},
      {"Y", Value(false), "y{Enter}", Value(true)},
      {"@! Y", Value(true), "n{Enter}", Value(false)},
      {"", Value(false), "Y{Enter}", Value(true)},
      {"", Value(false), "q{Enter}", Value(false)},
  });
  EXPECT_EQ(edit("@D", Value(Date()), "020126{Enter}", {false, false}), Value(Date::fromYmd(2026, 2, 1)));
  EXPECT_EQ(edit("@D", Value(Date()), "01022026{Enter}", {true, true}), Value(Date::fromYmd(2026, 2, 1)));
}

TEST(FormsEntry, EditingKeysWorkInsideTheField) {
  runCases({
      {"@!", Value("ABCDEF"), "{Del}{Enter}", Value("BCDEF ")},
      {"@!", Value("ABC   "), "{Ins}x{Enter}", Value("XABC  ")},
      {"@!", Value("ABCDEF"), "{Ins}x{Enter}", Value("ABCDEF")},  // would push F off the end
      {"@!", Value("ABC   "), "{End}{Bksp}{Enter}", Value("AB    ")},
      {"@!", Value("ABC   "), "{End}d{Home}z{Enter}", Value("ZBCD  ")},
      {"@!", Value("ABC"), "{Right}x{Left}{Left}y{Enter}", Value("YXC")},
      {"@!", Value("ABC"), "xyz{CtrlU}{Enter}", Value("ABC")},
      {"@!", Value("   "), "abcd{Enter}", Value("ABC")},       // typing past the end stays in the field
      {"@!", Value("   "), "abc{Bksp}d{Enter}", Value("ABD")},  // ...and Backspace takes the last one back
      {"@!", Value("ABC"), "xy{Esc}", Value("ABC")},            // Esc drops the field's edit
      {"", Value(""), "x{Del}{Bksp}{End}{Left}{Enter}", Value("")},  // nothing to edit, nothing breaks
  });
}

TEST(FormsEntry, ScrollingFieldShowsFortyColumnsAroundTheCursor) {
  testing::HeadlessApp t(std::string(45, 'k') + "{dump}{Enter}");
  Value prelist(std::string(60, ' '));
  t.app.forms.get(7, 29, prelist, "@S40 " + std::string(60, '!'));
  t.app.forms.read();
  EXPECT_EQ(prelist, Value(std::string(45, 'K') + std::string(15, ' ')));
  const std::string& during = t.backend().dumps().at(0);
  EXPECT_NE(during.find("\n" + std::string(29, ' ') + std::string(39, 'K') + "\n"), std::string::npos) << during;
  EXPECT_TRUE(testing::TextAt(t.screen(), 7, 29, std::string(40, 'K')));  // left at the start again
}

}  // namespace
}  // namespace talvo::forms
