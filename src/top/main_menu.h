// The main menu loop: the outermost recovery block of the program.
#pragma once

#include "data/app.h"
#include "spots/spots_screen.h"

namespace talvo {

// Runs the main menu until the operator chooses "X   Exit TALVO" (or an abandon reaches it).
// `spots`: the live links the spots screen shows ("S"); none set up by default.
void mainMenu(App& app, const SpotLinks& spots = {});

}  // namespace talvo
