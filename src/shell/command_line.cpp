/*
 * Turns the program's arguments into a CommandLine, and answers Unix-style options before any
 * station or terminal is needed. answerOption returns nothing unless the first argument starts
 * with "--", so the caller can then fall through to parseCommandLine. That keeps the first
 * argument as typed, upper-cases it only for a QuickCheck, and recognises INSTALL in any case.
 */
#include "shell/command_line.h"

#include <cctype>

#include "data/app.h"

namespace talvo {
namespace {

std::string upper(std::string_view text) { return store::upperCase(text); }

}  // namespace

CommandLine parseCommandLine(const std::vector<std::string>& args) {
  CommandLine line;
  if (!args.empty()) line.COMMAND = args[0];
  // The INSTALL test comes first and needs at least two arguments, so three or more arguments
  // beginning with INSTALL still install and the extras are ignored. "INSTALL" alone is a
  // QuickCheck of that word.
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

namespace talvo {

std::string usageText() {
  return "Usage: talvo                 the logbook of the station installed here\n"
         "       talvo CALL            a QuickCheck, then end: CALL its country,\n"
         "                             *CALL the contacts with it, -CALL or #nnn an oblast\n"
         "       talvo INSTALL C:      install the station in this folder (run again over\n"
         "                             a station's files: convert them, keeping settings)\n"
         "       talvo --help | --version\n"
         "\n"
         "Environment:\n"
         "  TALVO_CALL          the station callsign (required); its suffix names files\n"
         "  TALVO_DRIVE_A ... TALVO_DRIVE_Z\n"
         "                      the folder of a drive letter (C: is this folder, A: the\n"
         "                      shipped tables beside the program)\n"
         "  TALVO_FREE_BYTES    free space reported for every drive\n"
         "  TALVO_LPT1 TALVO_LPT2 TALVO_COM1 TALVO_COM2 TALVO_PRN\n"
         "                      printer targets: a device, a file, or |command\n"
         "  VIDEO=MONO          monochrome colours\n"
         "  TALVO_KEYS TALVO_SCREEN TALVO_CLOCK TALVO_TONES\n"
         "                      headless runs for scripts and tests (see README.md)\n"
         "\n"
         "Exit status: 0 normal end, 1 a fatal fault (after its screen), 2 TALVO could not\n"
         "start or the installation failed, 3 a headless run's keys ran out.\n";
}

std::optional<OptionAnswer> answerOption(const std::vector<std::string>& args) {
  // rfind at position 0 tests for a prefix, so "-UA3ABC" with one dash returns nothing and stays a
  // QuickCheck; a bare "--" counts as an unknown option.
  if (args.empty() || args[0].rfind("--", 0) != 0) return std::nullopt;
  if (args[0] == "--help") return OptionAnswer{usageText(), false, 0};
  if (args[0] == "--version") return OptionAnswer{std::string("TALVO ") + kProgramVersion + "\n", false, 0};
  return OptionAnswer{"talvo: unknown option " + args[0] + "\n" + usageText(), true, 2};
}

}  // namespace talvo
