// The program's "now": host local time plus an offset in whole seconds. Moving the clock
// to GMT moves the offset; the host clock itself is never set.
#pragma once

#include <cstdint>

#include "platform/backend.h"

namespace talvo::platform {

struct ClockReading {
  int year, month, day, hour, minute, second, hundredths;
};

class Clock {
 public:
  explicit Clock(Backend& backend) : backend_(backend) {}

  ClockReading now() const;
  // Seconds since 1970-01-01 00:00:00 of the program's clock, one continuous count, so
  // shifting across midnight or a year end rolls the date over.
  std::int64_t nowSeconds() const;
  void shift(std::int64_t seconds) { offset_ += seconds; }
  std::int64_t offset() const { return offset_; }

  static ClockReading breakDown(std::int64_t millis);

  // Whole hours a clock on the host's local time must be set ahead to read GMT at the
  // moment `utcSeconds` (seconds since 1970-01-01 00:00 GMT), by the host's time-zone rules
  // (TZ): 0 on a host kept on UTC, 5 on US Eastern standard time, -1 in a central European
  // winter. Offsets of half and quarter hours round to the nearer hour.
  static int hoursBehindGmt(std::int64_t utcSeconds);
  // The same for this moment of the host's real clock.
  static int hoursBehindGmtNow();

 private:
  Backend& backend_;
  std::int64_t offset_ = 0;
};

}  // namespace talvo::platform
