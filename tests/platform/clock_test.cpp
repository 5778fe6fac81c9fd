#include <gtest/gtest.h>

#include <filesystem>

#include "platform/platform.h"
#include "support/time_zone.h"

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

// The hours a clock on local time must be set ahead for GMT, by the zone's rules at that
// moment: summer time counts, half hours round to the nearer hour.
TEST(Clock, HoursBehindGmtFollowTheHostZoneAtThatMoment) {
  const std::int64_t january = 1767225600;  // 2026-01-01 00:00 GMT
  const std::int64_t july = 1782864000;     // 2026-07-01 00:00 GMT
  struct Case {
    const char* tz;
    std::int64_t when;
    int hours;
  } cases[] = {
      {"UTC0", january, 0},
      {"EST5EDT,M3.2.0,M11.1.0", january, 5},
      {"EST5EDT,M3.2.0,M11.1.0", july, 4},
      {"CET-1CEST,M3.5.0,M10.5.0/3", january, -1},
      {"CET-1CEST,M3.5.0,M10.5.0/3", july, -2},
      {"JST-9", july, -9},
      {"IST-5:30", january, -6},   // India: 5 1/2 hours ahead of GMT
      {"NST3:30", january, 4},     // Newfoundland: 3 1/2 hours behind
      {"HST10", july, 10},
  };
  for (const auto& c : cases) {
    testing::TimeZone zone(c.tz);
    EXPECT_EQ(Clock::hoursBehindGmt(c.when), c.hours) << c.tz << " at " << c.when;
  }
}

}  // namespace
}  // namespace talvo::platform
