// What the command line asks for: a normal run, a QuickCheck of one text, or an installation.
#pragma once

#include <string>
#include <vector>

namespace talvo {

struct CommandLine {
  enum class Kind { Normal, QuickCheck, Install };
  Kind kind = Kind::Normal;
  std::string COMMAND;  // first argument (upper case for a QuickCheck)
  std::string DRIVE;    // second argument of an installation, upper case
};

// Two arguments whose first is "INSTALL" in any case: installation on the second. Exactly one
// argument: QuickCheck of it in upper case. Anything else: the normal run (the drive is then
// found from the settings file, so a second argument is ignored).
CommandLine parseCommandLine(const std::vector<std::string>& args);

}  // namespace talvo
