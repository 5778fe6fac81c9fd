// DOS drive letters mapped to host directories. Names keep their DOS form inside the
// program ("B:HAMQSO.DBF") and are resolved here, case-insensitively against existing files.
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace talvo::platform {

class Drives {
 public:
  struct Config {
    std::map<char, std::filesystem::path> directories;  // upper-case letters
    char defaultDrive = 'C';
    std::optional<std::uint64_t> freeBytesOverride;     // TALVO_FREE_BYTES
  };

  explicit Drives(Config config);
  // C: the working directory, A: the shipped-files directory, TALVO_DRIVE_x for any letter.
  static Config configFromEnvironment(const std::filesystem::path& shippedDir);

  bool driveExists(char letter) const;
  std::optional<std::filesystem::path> directory(char letter) const;
  char defaultDrive() const { return config_.defaultDrive; }
  void setDefaultDrive(char letter);

  // The host path of a DOS file name. An existing file whose name differs only in letter
  // case is found; otherwise the name is used as written. A name on a drive that does not
  // exist resolves to nullopt.
  std::optional<std::filesystem::path> resolve(std::string_view dosName) const;
  // Drive letter a DOS name refers to (its own or the default).
  char driveOf(std::string_view dosName) const;

  // Free bytes: 0 the default drive, 1 A:, 2 B:, ...; 0 for a drive that does not exist.
  std::uint64_t freeBytes(int driveNumber) const;
  void setFreeBytesOverride(std::optional<std::uint64_t> bytes) { config_.freeBytesOverride = bytes; }

 private:
  Config config_;
};

}  // namespace talvo::platform
