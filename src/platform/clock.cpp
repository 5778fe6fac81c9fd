/*
 * Turns millisecond counts into calendar readings and applies the program's clock offset. now()
 * and nowSeconds() both read the backend's host local millis and add offset_ seconds, so shifting
 * the clock never touches the host. breakDown floors toward minus infinity before splitting off
 * seconds and days, then civilFromDays turns the day count into a Gregorian date. hoursBehindGmt
 * negates the C library's offset east of GMT for a given moment.
 */
#include "platform/clock.h"

#include <cmath>
#include <ctime>

namespace talvo::platform {
namespace {

// Days since 1970-01-01 to a civil date (proleptic Gregorian).
void civilFromDays(std::int64_t z, int& y, int& m, int& d) {
  // Moves the epoch to 0000-03-01 so that each 400-year era starts in March and the leap day falls
  // at a year's end; 1970-01-01 (z = 0) becomes day 719468.
  z += 719468;
  const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const std::int64_t doe = z - era * 146097;
  const std::int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const std::int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const std::int64_t mp = (5 * doy + 2) / 153;
  d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
  // mp counts months from March, so mp 10 and 11 are January and February of the next civil year;
  // that is why the year gains 1 when m <= 2.
  m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  y = static_cast<int>(yoe + era * 400 + (m <= 2 ? 1 : 0));
}

}  // namespace

ClockReading Clock::breakDown(std::int64_t millis) {
  // Floor division: -1 ms gives secs -1 and ms 999, not secs 0 and ms -1.
  std::int64_t secs = millis >= 0 ? millis / 1000 : (millis - 999) / 1000;
  std::int64_t ms = millis - secs * 1000;
  // Floored the same way: secs -1 gives days -1 and inDay 86399, which is 23:59:59 on 1969-12-31.
  std::int64_t days = secs >= 0 ? secs / 86400 : (secs - 86399) / 86400;
  std::int64_t inDay = secs - days * 86400;
  ClockReading r{};
  civilFromDays(days, r.year, r.month, r.day);
  r.hour = static_cast<int>(inDay / 3600);
  r.minute = static_cast<int>(inDay / 60 % 60);
  r.second = static_cast<int>(inDay % 60);
  r.hundredths = static_cast<int>(ms / 10);
  return r;
}

std::int64_t Clock::nowSeconds() const {
  std::int64_t millis = backend_.hostLocalMillis();
  std::int64_t secs = millis >= 0 ? millis / 1000 : (millis - 999) / 1000;
  return secs + offset_;
}

int Clock::hoursBehindGmt(std::int64_t utcSeconds) {
  const std::time_t when = static_cast<std::time_t>(utcSeconds);
  std::tm local{};
  tzset();  // localtime_r alone may keep the rules of an earlier TZ
  // A moment the library cannot convert counts as GMT.
  if (!localtime_r(&when, &local)) return 0;
  // tm_gmtoff is seconds east of GMT: -18000 gives 5 and +3600 gives -1.
  return static_cast<int>(std::lround(-static_cast<double>(local.tm_gmtoff) / 3600.0));
}

int Clock::hoursBehindGmtNow() { return hoursBehindGmt(static_cast<std::int64_t>(std::time(nullptr))); }

// offset_ is in seconds, while the host reading is in milliseconds.
ClockReading Clock::now() const { return breakDown(backend_.hostLocalMillis() + offset_ * 1000); }

}  // namespace talvo::platform
