// A whole App over the headless platform in a fresh temporary directory (drive C:), with
// the operator's keys typed from key-file text. Scenario tests build one per test:
//
//   HeadlessApp t("W1AW{Enter}");
//   t.app.forms.get(...); t.app.forms.read();
//   EXPECT_TRUE(RowContains(t.screen(), 7, "W1AW"));
#pragma once

#include <optional>

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "data/app.h"
#include "platform/headless.h"
#include "platform/platform.h"

#include "support/temp_dir.h"

namespace talvo::testing {

struct HeadlessAppOptions {
  std::string clock = "2026-01-01 00:00:00";
  bool colour = true;
  std::map<std::string, std::string> environment;
  // Further drives (C: is the temporary folder, A: the shipped-files folder of the build).
  std::map<char, std::filesystem::path> drives;
  std::optional<std::uint64_t> freeBytes;  // what every drive reports as free
};

// Options with the clock at this local time ("YYYY-MM-DD HH:MM:SS").
inline HeadlessAppOptions clockAt(const std::string& clock) {
  HeadlessAppOptions options;
  options.clock = clock;
  return options;
}

class HeadlessApp {
 public:
  explicit HeadlessApp(const std::string& keys = {}, HeadlessAppOptions options = {});

  platform::Screen& screen() { return host->screen; }
  platform::HeadlessBackend& backend() { return platform::headlessBackend(*host); }
  const std::vector<std::pair<int, int>>& tones() { return backend().tones(); }
  // Virtual seconds since the start (pauses and tones move the clock, nothing sleeps).
  double elapsedSeconds();
  const std::filesystem::path& dir() const { return dir_.path(); }

 private:
  TempDir dir_;
  std::int64_t startMillis_ = 0;

 public:
  std::unique_ptr<platform::Platform> host;
  App app;
};

}  // namespace talvo::testing
