#include "data/app.h"

namespace talvo {

App::App(platform::Platform& host)
    : host(host), forms(host), colours(ColourSet::choose(host.backend().hasColour(), host.env("VIDEO"))) {}

store::Date App::today() const {
  platform::ClockReading now = host.clock.now();
  return store::Date::fromYmd(now.year, now.month, now.day);
}

}  // namespace talvo
