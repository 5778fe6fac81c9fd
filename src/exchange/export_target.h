// Where `talvo-exchange export` may write. An export replaces its target whole (written
// beside it and renamed over it), so the target is checked first: never a file of the
// station (a table, an index, the settings, the launcher, a scratch file or anything in the
// backup folder), never a device, FIFO, socket or folder; a link is followed to the file it
// names; an existing file is replaced only when the operator said --force. "-" is standard
// output.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace talvo::exchange {

struct ExportTarget {
  bool standardOutput = false;
  std::filesystem::path file;  // the file written (links followed)
};

// Throws ExchangeRefusal, saying why, for a target that must not be written.
// `stationFolder` holds the station's files, `suffix` names them.
ExportTarget exportTarget(const std::filesystem::path& given, const std::filesystem::path& stationFolder,
                          const std::string& suffix, bool force);

// Writes `bytes` to a checked target: to standard output, or the file replaced whole (written
// beside it and renamed over it, a temporary file an earlier run left removed first).
// Throws ExchangeError, in the system's words, when it cannot.
void writeToTarget(const ExportTarget& target, std::string_view bytes);

}  // namespace talvo::exchange
