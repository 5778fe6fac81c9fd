/*
 * Maps port names to printer targets and opens sinks that take the printed bytes. A target
 * starting with '|' is run as a command whose standard input receives the bytes; any other target
 * is a file opened for appending. FileSink wraps either kind of stream and flushes each write, so
 * a failed write shows up on that call. PRN falls back to LPT1's target when it has none of its
 * own. keepReportFile moves a finished report into a folder under a name built from its UTC
 * last-write time, choosing a name no other file holds.
 */
#include "platform/printer.h"

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>

namespace talvo::platform {
namespace {

class FileSink : public PrinterSink {
 public:
  // The sink owns the stream; `pipe` picks pclose over fclose, so for a command the command's exit
  // status decides what close returns.
  FileSink(std::FILE* file, bool pipe) : file_(file), pipe_(pipe) {}
  ~FileSink() override { close(); }
  bool write(std::string_view bytes) override {
    if (!file_) return false;
    // True only when every byte was written and the flush succeeded; once closed, writes return
    // false.
    return std::fwrite(bytes.data(), 1, bytes.size(), file_) == bytes.size() && std::fflush(file_) == 0;
  }
  bool close() override {
    if (!file_) return true;
    // Clearing file_ makes a second close, such as the destructor's, return true without touching
    // the stream.
    int rc = pipe_ ? pclose(file_) : std::fclose(file_);
    file_ = nullptr;
    return rc == 0;
  }

 private:
  std::FILE* file_;
  bool pipe_;
};

// When the file was last written, in UTC: "20260301-141503Z".
std::string writtenAt(const std::filesystem::path& file, std::error_code& ec) {
  const auto written = std::filesystem::last_write_time(file, ec);
  if (ec) return {};
  // file_clock has no direct time_t conversion, so the time passes through system_clock.
  const std::time_t seconds = std::chrono::system_clock::to_time_t(std::chrono::file_clock::to_sys(written));
  std::tm utc{};
  gmtime_r(&seconds, &utc);
  char text[32];
  std::strftime(text, sizeof text, "%Y%m%d-%H%M%SZ", &utc);
  return text;
}

// symlink_status lets a dangling link count as taken; any lookup failure other than not-found also
// counts as taken, so the loop moves on to the next name.
bool taken(const std::filesystem::path& path) {
  std::error_code ec;
  return std::filesystem::symlink_status(path, ec).type() != std::filesystem::file_type::not_found;
}

}  // namespace

std::map<std::string, std::string> PrinterPorts::targetsFromEnvironment() {
  std::map<std::string, std::string> targets;
  for (const char* port : {"LPT1", "LPT2", "COM1", "COM2", "PRN"}) {
    std::string name = std::string("TALVO_") + port;
    // An empty variable counts as unset, leaving the port without a target.
    if (const char* value = std::getenv(name.c_str()); value && *value) targets[port] = value;
  }
  return targets;
}

std::string PrinterPorts::targetOf(std::string_view port) const {
  auto it = targets_.find(std::string(port));
  if (it != targets_.end()) return it->second;
  // PRN is DOS's name for the first parallel port.
  if (port == "PRN") return targetOf("LPT1");
  return {};
}

bool PrinterPorts::ready(std::string_view port) const {
  std::string target = targetOf(port);
  if (target.empty()) return false;
  // A command is only run by open, so a command target always counts as ready.
  if (target[0] == '|') return true;
  // Append mode with an immediate close: a missing file is created, and an existing one is not
  // truncated.
  std::FILE* f = std::fopen(target.c_str(), "ab");
  if (!f) return false;
  std::fclose(f);
  return true;
}

std::unique_ptr<PrinterSink> PrinterPorts::open(std::string_view port, int* errnoOut) const {
  std::string target = targetOf(port);
  if (target.empty()) {
    if (errnoOut) *errnoOut = ENODEV;
    return nullptr;
  }
  if (target[0] == '|') {
    // The operator configured this command as the printer; running it is the job.
    std::FILE* pipe = popen(target.c_str() + 1, "w");
    if (!pipe) {
      if (errnoOut) *errnoOut = errno;
      return nullptr;
    }
    return std::make_unique<FileSink>(pipe, true);
  }
  return openFile(target, true, errnoOut);
}

std::unique_ptr<PrinterSink> PrinterPorts::openFile(const std::string& path, bool append, int* errnoOut) {
  std::FILE* f = std::fopen(path.c_str(), append ? "ab" : "wb");
  if (!f) {
    if (errnoOut) *errnoOut = errno;
    return nullptr;
  }
  return std::make_unique<FileSink>(f, false);
}

std::filesystem::path PrinterPorts::keepReportFile(const std::filesystem::path& file, const std::filesystem::path& folder,
                                                   std::error_code& ec) {
  namespace fs = std::filesystem;
  // The stamp is read before anything moves, so a file whose time cannot be read stays where it
  // is.
  const std::string stamp = writtenAt(file, ec);
  if (ec) return {};
  fs::create_directories(folder, ec);
  if (ec) return {};
  const std::string base = stamp + "-" + file.stem().string();
  fs::path kept = folder / (base + file.extension().string());
  // E.g. REPORT1.PRN stamped S becomes S-REPORT1.PRN; when that is taken, S-REPORT1-2.PRN, then
  // S-REPORT1-3.PRN.
  for (int n = 2; taken(kept); ++n) kept = folder / (base + "-" + std::to_string(n) + file.extension().string());
  fs::rename(file, kept, ec);
  if (ec == std::errc::cross_device_link) {
    // reports/ leads to another file system: a copy, and the report goes once it is there.
    fs::copy_file(file, kept, ec);
    // The original is removed only after the copy succeeded.
    if (!ec) fs::remove(file, ec);
  }
  if (ec) return {};
  return kept;
}

}  // namespace talvo::platform
