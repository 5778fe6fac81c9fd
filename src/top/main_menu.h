// The main menu loop: the outermost recovery block of the program.
#pragma once

#include "data/app.h"

namespace talvo {

// Runs the main menu until the operator chooses "X   Exit TALVO" (or an abandon reaches it).
void mainMenu(App& app);

// A choice whose procedures this version does not have yet: says so on row 24.
void notAvailable(App& app, const std::string& what);

}  // namespace talvo
