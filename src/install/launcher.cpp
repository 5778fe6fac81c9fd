/*
 * Builds and writes the shell script that starts the program for a station. shellQuote makes each
 * inserted piece one literal shell word, launcherScript puts them into the script, and
 * writeLauncher writes the script to a temporary sibling file, makes it executable and renames it
 * over the target.
 */
#include "install/launcher.h"

#include <cerrno>
#include <fstream>

#include "store/faults.h"
#include "store/file_io.h"

namespace talvo {

namespace fs = std::filesystem;

std::string shellQuote(std::string_view text) {
  std::string out = "'";
  for (char c : text) {
    // Inside single quotes only the quote itself is special, so each quote closes the word, adds
    // an escaped quote and reopens it: it's becomes 'it'\''s'.
    if (c == '\'')
      out += "'\\''";
    else
      out += c;
  }
  return out + "'";
}

std::string launcherScript(std::string_view callsign, const fs::path& dataFolder, const fs::path& program) {
  return "#!/bin/sh\n"
         "# Starts TALVO for this station on its files in this folder.\n"
         "cd " + shellQuote(dataFolder.string()) + " || exit 1\n"
         "TALVO_CALL=" + shellQuote(callsign) + "\n"
         "export TALVO_CALL\n"
         "exec " + shellQuote(program.string()) + " \"$@\"\n";
}

void writeLauncher(const fs::path& file, const std::string& script) {
  const std::string name = file.filename().string();
  const fs::path tmp = store::siblingTempPath(file);
  {
    std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
    out << script;
    if (!out.flush()) {
      std::error_code ignored;
      fs::remove(tmp, ignored);
      throw store::OpenFault(name, errno ? errno : EIO, "cannot write");
    }
  }
  std::error_code ec;
  fs::permissions(tmp,
                  fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec | fs::perms::others_read |
                      fs::perms::others_exec,
                  ec);
  // The rename replaces the old file only after the permissions are set, so the launcher never
  // appears without its execute bits.
  if (!ec) fs::rename(tmp, file, ec);
  if (ec) {
    std::error_code ignored;
    fs::remove(tmp, ignored);
    throw store::OpenFault(name, ec.value(), "cannot write");
  }
}

}  // namespace talvo
