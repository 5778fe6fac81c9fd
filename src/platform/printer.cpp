#include "platform/printer.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>

namespace talvo::platform {
namespace {

class FileSink : public PrinterSink {
 public:
  FileSink(std::FILE* file, bool pipe) : file_(file), pipe_(pipe) {}
  ~FileSink() override { close(); }
  bool write(std::string_view bytes) override {
    if (!file_) return false;
    return std::fwrite(bytes.data(), 1, bytes.size(), file_) == bytes.size() && std::fflush(file_) == 0;
  }
  bool close() override {
    if (!file_) return true;
    int rc = pipe_ ? pclose(file_) : std::fclose(file_);
    file_ = nullptr;
    return rc == 0;
  }

 private:
  std::FILE* file_;
  bool pipe_;
};

}  // namespace

std::map<std::string, std::string> PrinterPorts::targetsFromEnvironment() {
  std::map<std::string, std::string> targets;
  for (const char* port : {"LPT1", "LPT2", "COM1", "COM2", "PRN"}) {
    std::string name = std::string("TALVO_") + port;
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
  if (target[0] == '|') return true;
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

}  // namespace talvo::platform
