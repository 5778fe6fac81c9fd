// What the command line asks for: a normal run, a QuickCheck of one text, or an installation.
#pragma once

#include <optional>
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

// What the program answers without a terminal or a station when the first argument is a
// Unix option: "--help" the usage, "--version" the version (both on standard output, exit
// status 0), any other "--..." a refusal and the usage (standard error, status 2). No
// callsign begins with "--", so no QuickCheck is lost; "-UA3ABC" stays an oblast look-up.
struct OptionAnswer {
  std::string text;
  bool toStandardError = false;
  int status = 0;
};
std::optional<OptionAnswer> answerOption(const std::vector<std::string>& args);

// The usage "--help" prints: the run, the QuickCheck, the installation, the environment and
// the exit statuses.
std::string usageText();

}  // namespace talvo
