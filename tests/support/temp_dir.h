#pragma once

#include <filesystem>
#include <map>
#include <string>

namespace talvo::testing {

// A directory of the test's own, made with mkdtemp so test processes
// running side by side never share one; removed with everything in it.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

// The bytes of a file ("" when it cannot be read).
std::string fileBytes(const std::filesystem::path& path);

// Every file below a folder (its path relative to the folder) with its bytes: what "nothing
// changed" compares.
std::map<std::string, std::string> folderSnapshot(const std::filesystem::path& dir);

}  // namespace talvo::testing
