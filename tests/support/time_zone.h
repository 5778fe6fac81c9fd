// The host's time zone for one test: TZ set (a POSIX rule such as "EST5" needs no zone
// files) and the previous value put back afterwards, so the host's own zone never decides a
// result.
#pragma once

#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>

namespace talvo::testing {

class TimeZone {
 public:
  explicit TimeZone(const char* rule) {
    if (const char* old = std::getenv("TZ")) previous_ = old;
    setenv("TZ", rule, 1);
    tzset();
  }
  ~TimeZone() {
    if (previous_) {
      setenv("TZ", previous_->c_str(), 1);
    } else {
      unsetenv("TZ");
    }
    tzset();
  }
  TimeZone(const TimeZone&) = delete;
  TimeZone& operator=(const TimeZone&) = delete;

 private:
  std::optional<std::string> previous_;
};

}  // namespace talvo::testing
