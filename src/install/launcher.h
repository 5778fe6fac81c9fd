// The command that starts the program for an installed station: a small shell script in the
// station's data folder that names the station and starts the program there.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace talvo {

// The text as one single-quoted shell word: whatever it holds (blanks, quotes, $, new lines)
// reaches the program unchanged and is never run.
std::string shellQuote(std::string_view text);

// The script: changes to `dataFolder`, sets TALVO_CALL to `callsign` and runs `program` with
// the script's own arguments.
std::string launcherScript(std::string_view callsign, const std::filesystem::path& dataFolder,
                           const std::filesystem::path& program);

// Writes the script to `file` (through a temporary file renamed over any older one) and
// makes it executable. Throws store::OpenFault when it cannot.
void writeLauncher(const std::filesystem::path& file, const std::string& script);

}  // namespace talvo
