/*
 * Checks that DTOHAM renders a Date as a nine-character "DD Mon YY" label, with a blank-padded
 * day, and that a default Date gives nine blanks.
 */
#include <gtest/gtest.h>

#include "rules/date_label.h"

namespace talvo {
namespace {

TEST(RulesDtoHam, LabelDates) {
  using store::Date;
  struct Case {
    Date date;
    const char* label;
  };
  // Only the last two digits of the year appear, so 2000 gives "00" and 1945 gives "45";
  // single-digit days such as 5 are padded to " 5".
  const Case cases[] = {{Date::fromYmd(1991, 8, 5), " 5 Aug 91"},
                        {Date::fromYmd(1990, 12, 25), "25 Dec 90"},
                        {Date::fromYmd(1945, 11, 15), "15 Nov 45"},
                        {Date::fromYmd(2000, 1, 1), " 1 Jan 00"},
                        {Date::fromYmd(2024, 2, 29), "29 Feb 24"},
                        {Date(), "         "}};
  for (const auto& c : cases) EXPECT_EQ(DTOHAM(c.date), c.label);
}

}  // namespace
}  // namespace talvo
