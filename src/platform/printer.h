// Printer ports LPT1, LPT2, COM1, COM2 and PRN mapped to a device, a file or "|command"
// (TALVO_LPT1, ...). Port 6 (print to disk) is handled above this layer through Drives.
#pragma once

#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <string_view>

namespace talvo::platform {

class PrinterSink {
 public:
  virtual ~PrinterSink() = default;
  // False when the target stopped taking data (the printer-error handler decides).
  virtual bool write(std::string_view bytes) = 0;
  virtual bool close() = 0;
};

class PrinterPorts {
 public:
  // Port name ("LPT1", "LPT2", "COM1", "COM2", "PRN") -> target.
  explicit PrinterPorts(std::map<std::string, std::string> targets) : targets_(std::move(targets)) {}
  static std::map<std::string, std::string> targetsFromEnvironment();

  // LPT1 is ready when its target can be opened for writing.
  bool ready(std::string_view port) const;
  // nullptr when the target cannot be opened; errnoOut gets the reason.
  std::unique_ptr<PrinterSink> open(std::string_view port, int* errnoOut = nullptr) const;
  // A plain file opened for appending (report files on disk).
  static std::unique_ptr<PrinterSink> openFile(const std::string& path, bool append, int* errnoOut = nullptr);

 private:
  std::string targetOf(std::string_view port) const;
  std::map<std::string, std::string> targets_;
};

}  // namespace talvo::platform
