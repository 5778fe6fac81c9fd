/*
 * Maps DOS drive letters to host directories and turns DOS file names into host paths. Letters are
 * upper-cased on every way in, so map keys and the default drive stay upper-case.
 * configFromEnvironment seeds C: and A:, and TALVO_DRIVE_x variables replace or add any letter.
 * resolve takes the drive from the name or the default, splits the rest on either slash, and
 * matches each part case-insensitively against what exists.
 */
#include "platform/drives.h"

#include <sys/statvfs.h>

#include <cctype>
#include <cstdlib>
#include <vector>

namespace talvo::platform {
namespace {

std::string upper(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return out;
}

bool hasDrive(std::string_view dosName) {
  // Needs a letter and then a colon: "B:HAMQSO.DBF" has a drive, while "HAMQSO.DBF" and ":X" do
  // not.
  return dosName.size() >= 2 && dosName[1] == ':' && std::isalpha(static_cast<unsigned char>(dosName[0]));
}

}  // namespace

Drives::Drives(Config config) : config_(std::move(config)) {
  config_.defaultDrive = static_cast<char>(std::toupper(static_cast<unsigned char>(config_.defaultDrive)));
}

Drives::Config Drives::configFromEnvironment(const std::filesystem::path& shippedDir) {
  Config config;
  std::error_code ec;
  config.directories['C'] = std::filesystem::current_path(ec);
  config.directories['A'] = shippedDir;
  for (char letter = 'A'; letter <= 'Z'; ++letter) {
    std::string name = std::string("TALVO_DRIVE_") + letter;
    // An empty variable is ignored, so a set but empty TALVO_DRIVE_C keeps the working directory.
    if (const char* dir = std::getenv(name.c_str()); dir && *dir) config.directories[letter] = dir;
  }
  if (const char* free = std::getenv("TALVO_FREE_BYTES"); free && *free) {
    char* end = nullptr;
    unsigned long long bytes = std::strtoull(free, &end, 10);
    // Only a wholly numeric value counts: in "100MB", end stops at 'M' and the override stays
    // unset.
    if (end && *end == '\0') config.freeBytesOverride = bytes;
  }
  return config;
}

bool Drives::driveExists(char letter) const {
  return config_.directories.count(static_cast<char>(std::toupper(static_cast<unsigned char>(letter)))) > 0;
}

std::optional<std::filesystem::path> Drives::directory(char letter) const {
  auto it = config_.directories.find(static_cast<char>(std::toupper(static_cast<unsigned char>(letter))));
  if (it == config_.directories.end()) return std::nullopt;
  return it->second;
}

void Drives::setDefaultDrive(char letter) {
  config_.defaultDrive = static_cast<char>(std::toupper(static_cast<unsigned char>(letter)));
}

char Drives::driveOf(std::string_view dosName) const {
  if (hasDrive(dosName)) return static_cast<char>(std::toupper(static_cast<unsigned char>(dosName[0])));
  return config_.defaultDrive;
}

namespace {

// The entry of `dir` named `name` in any letter case, or `name` as written when none is.
std::filesystem::path entryOf(const std::filesystem::path& dir, const std::string& name) {
  std::filesystem::path exact = dir / name;
  std::error_code ec;
  // The exact name is tried first, which avoids reading the directory. If the directory cannot be
  // read, ec ends the scan and the name is used as written.
  if (std::filesystem::exists(exact, ec)) return exact;
  const std::string wanted = upper(name);
  for (auto it = std::filesystem::directory_iterator(dir, ec); !ec && it != std::filesystem::directory_iterator();
       it.increment(ec)) {
    if (upper(it->path().filename().string()) == wanted) return it->path();
  }
  return exact;
}

}  // namespace

std::optional<std::filesystem::path> Drives::resolve(std::string_view dosName) const {
  auto dir = directory(driveOf(dosName));
  if (!dir) return std::nullopt;
  std::string_view rest = hasDrive(dosName) ? dosName.substr(2) : dosName;
  // Folders below the drive's directory are found as DOS found them ("C:\LOGS\CQWW.RES",
  // typed for an import); "." and ".." would lead off the drive and are no name.
  std::vector<std::string> parts;
  std::string part;
  // The appended backslash flushes the last part. Empty parts from leading or doubled slashes are
  // dropped, so "\LOGS\\CQWW.RES" gives LOGS and CQWW.RES.
  for (char c : std::string(rest) + '\\') {
    if (c != '\\' && c != '/') {
      part += c;
      continue;
    }
    if (part == "." || part == "..") return std::nullopt;
    if (!part.empty()) parts.push_back(part);
    part.clear();
  }
  // A bare drive such as "B:" names no file.
  if (parts.empty()) return std::nullopt;
  std::filesystem::path path = *dir;
  // Each part is looked up inside the entry found for the part before it, so later parts follow
  // the real case of earlier folders.
  for (const std::string& p : parts) path = entryOf(path, p);
  return path;
}

std::uint64_t Drives::freeBytes(int driveNumber) const {
  // Numbering is 1-based for letters: 2 gives 'B'.
  char letter = driveNumber == 0 ? config_.defaultDrive : static_cast<char>('A' + driveNumber - 1);
  auto dir = directory(letter);
  if (!dir) return 0;
  // The override applies only after the drive is found, so a missing drive still reports 0.
  if (config_.freeBytesOverride) return *config_.freeBytesOverride;
  struct statvfs info {};
  if (statvfs(dir->c_str(), &info) != 0) return 0;
  // Blocks available to unprivileged users times the fragment size.
  return static_cast<std::uint64_t>(info.f_bavail) * info.f_frsize;
}

}  // namespace talvo::platform
