// The main procedure: start-up, the command line, the title, the main menu and the exit.
#pragma once

#include <string>
#include <vector>

#include "data/app.h"

namespace talvo {

// Runs the program for the command-line arguments; returns the process exit status.
int TALVO(App& app, const std::vector<std::string>& args);

}  // namespace talvo
