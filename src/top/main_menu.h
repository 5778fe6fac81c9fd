// The main menu loop: the outermost recovery block of the program.
#pragma once

#include "data/app.h"

namespace talvo {

// Runs the main menu until the operator chooses "X   Exit TALVO" (or an abandon reaches it).
void mainMenu(App& app);

}  // namespace talvo
