// The installation: a station's own files made from the shipped tables on the chosen drive,
// or the files of an earlier version converted to the current layouts; every index file and
// the prefix table built; the station setup; and the command that starts the program.
#pragma once

#include <filesystem>
#include <string>

#include "install/launcher.h"
#include "platform/platform.h"

namespace talvo {

class App;

// A file of the station on `drive`, whose folder the station lock holds (the settings file:
// it need not exist yet).
inline std::string stationLockFile(const std::string& drive, const std::string& suffix) {
  return drive + suffix + ".MEM";
}

// Exit status of an installation that ended on its failure screen.
inline constexpr int kInstallFailedStatus = 2;

// Runs the whole installation for DRIVE, USERCALL and USERSUFFIX as the command line and
// TALVO_CALL set them, and returns the exit status the program ends with: 0 after the
// success screen, kInstallFailedStatus after the failure screen. A file that cannot be read
// or written on the way throws the store's fault for the fatal screen.
//
// The shipped files come from the program disk, drive A: (the shipped-files folder), which
// holds TALDATA.EXE; they are copied onto the data drive before anything else is changed.
// The launcher written at the end starts `program`.
int INSTALLDX(App& app, const std::filesystem::path& program = platform::runningProgram());

}  // namespace talvo
