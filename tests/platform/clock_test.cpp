#include <gtest/gtest.h>

#include <filesystem>

#include "platform/platform.h"

namespace talvo::platform {
namespace {

struct ShiftCase {
  const char* start;
  long shiftHours;
  int year, month, day, hour;
};

// The offset is one continuous seconds count, so shifts roll days, months and years.
TEST(Clock, ShiftRollsTheCalendar) {
  const ShiftCase cases[] = {
      {"2026-12-31 20:30:00", 5, 2027, 1, 1, 1},
      {"2024-02-28 23:00:00", 2, 2024, 2, 29, 1},
      {"2026-03-01 02:00:00", -3, 2026, 2, 28, 23},
      {"2026-06-15 12:00:00", 0, 2026, 6, 15, 12},
  };
  for (const auto& c : cases) {
    HeadlessOptions options;
    options.clockStart = c.start;
    auto host = makeHeadlessPlatform(options, Drives::Config{});
    host->clock.shift(c.shiftHours * 3600);
    ClockReading r = host->clock.now();
    EXPECT_EQ(r.year, c.year) << c.start;
    EXPECT_EQ(r.month, c.month) << c.start;
    EXPECT_EQ(r.day, c.day) << c.start;
    EXPECT_EQ(r.hour, c.hour) << c.start;
    host->clock.shift(-c.shiftHours * 3600);
    EXPECT_EQ(host->clock.offset(), 0);
  }
}

}  // namespace
}  // namespace talvo::platform
