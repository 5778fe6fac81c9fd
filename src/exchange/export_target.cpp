#include "exchange/export_target.h"

#include <cerrno>
#include <cstring>
#include <iostream>

#include "exchange/exchange_errors.h"
#include "exchange/log_files.h"
#include "store/faults.h"
#include "store/file_io.h"
#include "store/value.h"

namespace talvo::exchange {

namespace fs = std::filesystem;

namespace {

// Enough for any honest chain of links; a loop ends here.
constexpr int kMostLinks = 40;

// The path a chain of links ends at (itself when it is no link). A dangling link ends at
// the file it names, which the export then creates.
fs::path followLinks(const fs::path& given) {
  fs::path path = given;
  for (int hop = 0; hop < kMostLinks; ++hop) {
    std::error_code ec;
    if (!fs::is_symlink(fs::symlink_status(path, ec))) return path;
    const fs::path target = fs::read_symlink(path, ec);
    if (ec) throw ExchangeError("TALVO cannot read the link " + given.string() + ": " + ec.message() + ".");
    path = target.is_absolute() ? target : path.parent_path() / target;
  }
  throw ExchangeRefusal(given.string() + " is a chain of links that does not end; nothing was written.");
}

bool sameFolder(const fs::path& a, const fs::path& b) {
  std::error_code ec;
  return fs::equivalent(a, b, ec) && !ec;
}

// The names the program keeps in a station's folder: tables, indexes, settings files,
// scratch files (in any letter case: the program finds its files whatever their case), and
// the station's launcher.
bool stationName(const fs::path& file, const std::string& suffix) {
  const std::string name = store::upperCase(file.filename().string());
  if (name == suffix + "LOG") return true;
  if (name.size() >= 5 && name.substr(name.size() - 5) == ".~TMP") return true;
  const std::string extension = store::upperCase(file.extension().string());
  for (const char* ours : {".DBF", ".IND", ".MEM", ".TMP", ".NDX", ".NTX"})
    if (extension == ours) return true;
  return false;
}

const char* whatItIs(fs::file_type type) {
  switch (type) {
    case fs::file_type::directory: return "a folder";
    case fs::file_type::block:
    case fs::file_type::character: return "a device";
    case fs::file_type::fifo: return "a FIFO";
    case fs::file_type::socket: return "a socket";
    default: return "no plain file";
  }
}

}  // namespace

ExportTarget exportTarget(const fs::path& given, const fs::path& stationFolder, const std::string& suffix,
                          bool force) {
  if (given == "-") return {true, {}};
  const fs::path file = followLinks(given);
  const std::string named = file == given ? given.string() : given.string() + " (a link to " + file.string() + ")";
  fs::path folder = file.parent_path();
  if (folder.empty()) folder = ".";
  if (sameFolder(folder, stationFolder / "backup") ||
      (sameFolder(folder, stationFolder) && stationName(file, suffix)))
    throw ExchangeRefusal(named + " is a file of the station; its tables, indexes, settings and backups are "
                          "never written over. Nothing was written.");
  std::error_code ec;
  const fs::file_status status = fs::symlink_status(file, ec);
  if (status.type() == fs::file_type::not_found) return {false, file};
  if (ec) throw ExchangeError("TALVO cannot look at " + named + ": " + ec.message() + ".");
  if (status.type() != fs::file_type::regular)
    throw ExchangeRefusal(named + " is " + whatItIs(status.type()) +
                          ", not a file: the export goes to a file or to standard output (-). Nothing was written.");
  if (!force) throw ExchangeRefusal(named + " exists; add --force to replace it. Nothing was written.");
  return {false, file};
}

void writeToTarget(const ExportTarget& target, std::string_view bytes) {
  if (target.standardOutput) {
    std::cout.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!std::cout.flush()) {
      const int error = errno;
      throw ExchangeError(std::string("TALVO cannot write to standard output: ") + std::strerror(error) + ".");
    }
    return;
  }
  writeWhole(target.file, bytes);
}

}  // namespace talvo::exchange
