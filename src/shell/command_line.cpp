#include "shell/command_line.h"

#include <cctype>

namespace talvo {
namespace {

std::string upper(std::string text) {
  for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return text;
}

}  // namespace

CommandLine parseCommandLine(const std::vector<std::string>& args) {
  CommandLine line;
  if (!args.empty()) line.COMMAND = args[0];
  if (args.size() >= 2 && upper(args[0]) == "INSTALL") {
    line.kind = CommandLine::Kind::Install;
    line.DRIVE = upper(args[1]);
  } else if (args.size() == 1) {
    line.kind = CommandLine::Kind::QuickCheck;
    line.COMMAND = upper(args[0]);
  }
  return line;
}

}  // namespace talvo
