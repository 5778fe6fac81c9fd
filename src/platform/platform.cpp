/*
 * Builds the platform object that owns the backend and wires the keyboard, clock, drives and
 * printers to it, and offers process-level helpers: local time text, the running executable's
 * path, the environment as a map, and a headless platform built from options.
 */
#include "platform/platform.h"

#include <ctime>

#include "platform/headless.h"

extern char** environ;

namespace talvo::platform {

std::string hostLocalTimeText() {
  std::time_t t = std::time(nullptr);
  std::tm local{};
  localtime_r(&t, &local);
  char buf[32];
  // Gives 19 characters, date then time with zero padding, well within the 32-byte buffer.
  std::strftime(buf, sizeof buf, "%Y-%m-%d %H:%M:%S", &local);
  return buf;
}

Platform::Platform(std::unique_ptr<Backend> backend, Drives::Config drivesConfig,
                   std::map<std::string, std::string> environment,
                   std::map<std::string, std::string> printerTargets)
    : keyboard(*backend, screen, net),
      clock(*backend),
      drives(std::move(drivesConfig)),
      printers(std::move(printerTargets)),
      backend_(std::move(backend)),
      environment_(std::move(environment)) {
  // The backend is given the network sources so its key waits can poll them.
  backend_->attachSources(net);
}

Platform::~Platform() { backend_->shutdown(screen); }

std::string Platform::env(const std::string& name) const {
  auto it = environment_.find(name);
  // A missing name and a name set to empty both give an empty string.
  return it == environment_.end() ? std::string() : it->second;
}

const std::filesystem::path& runningProgram() {
  // Computed once on first call; falls back to "talvo" when /proc/self/exe cannot be read.
  static const std::filesystem::path program = [] {
    std::error_code ec;
    std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    return ec ? std::filesystem::path("talvo") : exe;
  }();
  return program;
}

std::map<std::string, std::string> processEnvironment() {
  std::map<std::string, std::string> env;
  for (char** e = environ; e && *e; ++e) {
    std::string entry(*e);
    size_t eq = entry.find('=');
    // Entries without '=' are skipped; a later duplicate name overwrites an earlier one.
    if (eq != std::string::npos) env[entry.substr(0, eq)] = entry.substr(eq + 1);
  }
  return env;
}

std::unique_ptr<Platform> makeHeadlessPlatform(const HeadlessOptions& options, Drives::Config drives,
                                               std::map<std::string, std::string> environment) {
  auto backend = std::make_unique<HeadlessBackend>(options.keys, options.screenFile, options.tonesFile,
                                                   HeadlessBackend::parseClock(options.clockStart), options.colour);
  std::map<std::string, std::string> printers;
  for (const char* port : {"LPT1", "LPT2", "COM1", "COM2", "PRN"}) {
    // A printer port gets a target only when TALVO_ plus its name is set, for example TALVO_LPT1.
    auto it = environment.find(std::string("TALVO_") + port);
    if (it != environment.end()) printers[port] = it->second;
  }
  return std::make_unique<Platform>(std::move(backend), std::move(drives), std::move(environment), std::move(printers));
}

// The reference dynamic_cast throws std::bad_cast if the backend is not a HeadlessBackend.
HeadlessBackend& headlessBackend(Platform& platform) { return dynamic_cast<HeadlessBackend&>(platform.backend()); }

}  // namespace talvo::platform
