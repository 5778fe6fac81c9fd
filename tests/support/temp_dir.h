#pragma once

#include <filesystem>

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

}  // namespace talvo::testing
