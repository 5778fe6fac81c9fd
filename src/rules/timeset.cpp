/*
 * Shifts the program's clock by the whole hours only, in seconds: 2.7 gives 7200 and -1.5 gives
 * -3600.
 */
#include "rules/timeset.h"

#include <cmath>

namespace talvo {

void TIMESET(App& app, double hours) {
  app.host.clock.shift(static_cast<std::int64_t>(std::trunc(hours)) * 3600);
}

}  // namespace talvo
