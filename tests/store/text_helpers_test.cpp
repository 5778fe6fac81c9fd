// The text helpers of fixed columns: what each does at the edges its callers lean on (a
// negative count, a text longer than its width, no digits at all, the letters of other
// dBASE writers).
#include <gtest/gtest.h>

#include <string>

#include "store/value.h"

namespace talvo::store {
namespace {

TEST(TextHelpers, WidthsAtTheEdges) {
  struct Case {
    const char* text;
    std::size_t width;
    const char* padded;  // never cut
    const char* fitted;  // always exactly `width`
  } cases[] = {
      {"W1AW", 6, "W1AW  ", "W1AW  "},
      {"W1AW", 4, "W1AW", "W1AW"},
      {"VP2E/W1ABCDEFG", 12, "VP2E/W1ABCDEFG", "VP2E/W1ABCDE"},
      {"", 3, "   ", "   "},
      {"59", 0, "59", ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(padded(c.text, c.width), c.padded) << c.text << " in " << c.width;
    EXPECT_EQ(fitted(c.text, c.width), c.fitted) << c.text << " in " << c.width;
  }
  EXPECT_EQ(blanks(3), "   ");
  EXPECT_EQ(blanks(0), "");
  EXPECT_EQ(blanks(-2), "");  // a column laid out past its place gives no blanks, not a fault
}

TEST(TextHelpers, DigitsAndLogicalLetters) {
  EXPECT_TRUE(allDigits("19910305"));
  EXPECT_FALSE(allDigits(""));
  EXPECT_FALSE(allDigits("1991 305"));
  EXPECT_FALSE(allDigits("-1"));
  for (char c : {'T', 't', 'Y', 'y'}) EXPECT_TRUE(isTrue(c)) << c;
  for (char c : {'F', 'f', 'N', 'n', ' ', '?', '\0'}) EXPECT_FALSE(isTrue(c)) << c;
}

}  // namespace
}  // namespace talvo::store
