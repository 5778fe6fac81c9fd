// Entry point: chooses the host backend (a terminal, or headless when TALVO_KEYS names a key
// file), builds the App and runs the program. Exit status: 0 normal end, 1 a fatal fault,
// 2 the program could not start, 3 a headless run whose keys ran out.
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstring>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "data/app.h"
#include "platform/headless.h"
#include "platform/platform.h"
#include "shell/command_line.h"
#include "top/talvo.h"

namespace {

namespace fs = std::filesystem;

// The shipped tables live beside the program: <bin>/../share/talvo (TALVO_SHIPPED overrides).
fs::path shippedDirectory() {
  if (const char* dir = std::getenv("TALVO_SHIPPED"); dir && *dir) return dir;
  const fs::path& exe = talvo::platform::runningProgram();
  if (!exe.has_parent_path()) return fs::current_path();
  return (exe.parent_path() / TALVO_SHIPPED_RELATIVE).lexically_normal();
}

std::string envOr(const char* name, const std::string& fallback) {
  const char* v = std::getenv(name);
  return v && *v ? v : fallback;
}


constexpr std::uintmax_t kMaxKeyFileBytes = 16u << 20;

std::unique_ptr<talvo::platform::Platform> makePlatform(std::string* error) {
  auto drives = talvo::platform::Drives::configFromEnvironment(shippedDirectory());
  const char* keysFile = std::getenv("TALVO_KEYS");
  if (!keysFile || !*keysFile) return talvo::platform::makeTerminalPlatform(drives, error);

  // A folder or a device (/dev/zero) is no key file: refused before it is read.
  std::error_code ec;
  if (!fs::is_regular_file(keysFile, ec)) {
    *error = std::string("TALVO_KEYS must name a key file; ") + keysFile + " is not one.";
    return nullptr;
  }
  if (fs::file_size(keysFile, ec) > kMaxKeyFileBytes) {
    *error = std::string("The key file ") + keysFile + " is too large (more than 16 MB).";
    return nullptr;
  }
  std::ifstream in(keysFile, std::ios::binary);
  if (!in) {
    *error = std::string("TALVO cannot read the key file ") + keysFile + ".";
    return nullptr;
  }
  std::stringstream text;
  text << in.rdbuf();
  talvo::platform::HeadlessOptions options;
  options.keys = text.str();
  options.screenFile = envOr("TALVO_SCREEN", "");
  // The screens are written at the end of the run: a file that cannot be written is told now.
  if (!options.screenFile.empty() && !std::ofstream(options.screenFile, std::ios::app)) {
    *error = "TALVO cannot write the screen file " + options.screenFile + ": " + std::strerror(errno) + ".";
    return nullptr;
  }
  options.tonesFile = envOr("TALVO_TONES", "");
  options.clockStart = envOr("TALVO_CLOCK", talvo::platform::hostLocalTimeText());
  try {
    return talvo::platform::makeHeadlessPlatform(options, drives, talvo::platform::processEnvironment());
  } catch (const std::invalid_argument& e) {
    *error = e.what();
    return nullptr;
  }
}

}  // namespace

int main(int argc, char** argv) {
  // A printer command that ends early must reach the printer-error screen, not end TALVO.
  std::signal(SIGPIPE, SIG_IGN);
  std::vector<std::string> args(argv + 1, argv + argc);
  // --help and --version need neither a terminal nor a station.
  if (auto answer = talvo::answerOption(args)) {
    std::fputs(answer->text.c_str(), answer->toStandardError ? stderr : stdout);
    return answer->status;
  }
  std::string error;
  auto host = makePlatform(&error);
  if (!host) {
    std::fprintf(stderr, "%s\n", error.c_str());
    return 2;
  }
  int status = 0;
  try {
    talvo::App app(*host);
    status = talvo::TALVO(app, args);
  } catch (const talvo::platform::KeysExhausted&) {
    status = 3;
  }
  host.reset();  // leaves the terminal as it was found (or writes the final headless screen)
  return status;
}
