// Printer ports LPT1, LPT2, COM1, COM2 and PRN mapped to a device, a file or "|command"
// (TALVO_LPT1, ...). Port 6 (print to disk) is handled above this layer through Drives.
#pragma once

#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <system_error>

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
  // Moves a report file into `folder` (made when missing), named after the UTC date and time
  // it was last written and its own name ("20260301-141503Z-REPORT1.PRN"), with a counter
  // when that name is taken: never over another file. The new path, or empty with `ec` set.
  static std::filesystem::path keepReportFile(const std::filesystem::path& file, const std::filesystem::path& folder,
                                              std::error_code& ec);

 private:
  std::string targetOf(std::string_view port) const;
  std::map<std::string, std::string> targets_;
};

}  // namespace talvo::platform
