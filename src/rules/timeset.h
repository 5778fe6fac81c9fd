// Moving the program's clock to GMT and back. The host clock is never set: the move is an
// offset of the program's own clock, so every date and time the program reads is GMT while it
// runs, and other programs on the machine are not disturbed.
#pragma once

#include "data/app.h"

namespace talvo {

// Moves the clock by whole hours (fractions dropped): positive ahead, negative back.
void TIMESET(App& app, double hours);

}  // namespace talvo
