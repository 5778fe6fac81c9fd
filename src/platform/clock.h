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

 private:
  Backend& backend_;
  std::int64_t offset_ = 0;
};

}  // namespace talvo::platform
