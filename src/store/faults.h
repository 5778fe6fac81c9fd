// The faults the table store raises. Each carries what the fatal screens need: a short
// description (INFO) and, by class, the file name with the operating system's error number,
// the expression text, or the undefined name. The procedure name and line are filled in by
// whoever reports the fault (the store does not know which procedure called it).
#pragma once

#include <cerrno>
#include <stdexcept>
#include <string>

namespace talvo::store {

class StoreFault : public std::runtime_error {
 public:
  explicit StoreFault(const std::string& info) : std::runtime_error(info), info_(info) {}

  // The short description shown after "Procedure NAME line N, ".
  const std::string& info() const { return info_; }

  const std::string& procedure() const { return procedure_; }
  int line() const { return line_; }
  void setWhere(std::string procedure, int line) {
    procedure_ = std::move(procedure);
    line_ = line;
  }

 private:
  std::string info_;
  std::string procedure_;
  int line_ = 0;
};

// A file that cannot be opened, created, written or renamed.
class OpenFault : public StoreFault {
 public:
  OpenFault(std::string dosName, int osError, const std::string& info)
      : StoreFault(info + " " + dosName + " (" + std::to_string(osError) + ")"),
        dosName_(std::move(dosName)),
        osError_(osError) {}
  const std::string& dosName() const { return dosName_; }
  int osError() const { return osError_; }

 private:
  std::string dosName_;
  int osError_;
};

// The disk, or the user's share of it, has no room left: writing can go on once room is made.
inline bool noRoomLeft(int osError) { return osError == ENOSPC || osError == EDQUOT; }

// A write that failed part-way (disk full, device error, or an injected fault in tests).
// What was already saved stays intact; the operation that failed is not half-applied in a
// way that the next open would trust.
class WriteFault : public OpenFault {
 public:
  using OpenFault::OpenFault;
};

// A damaged table, index or settings file.
class DatabaseFault : public StoreFault {
 public:
  DatabaseFault(std::string dosName, const std::string& description)
      : StoreFault(dosName + ": " + description), dosName_(std::move(dosName)), description_(description) {}
  const std::string& dosName() const { return dosName_; }
  const std::string& description() const { return description_; }

 private:
  std::string dosName_;
  std::string description_;
};

// A key, filter or condition text that cannot be parsed or evaluated (wrong operand types).
class ExpressionFault : public StoreFault {
 public:
  ExpressionFault(std::string text, const std::string& description)
      : StoreFault(description + " in \"" + text + "\""), text_(std::move(text)), description_(description) {}
  const std::string& text() const { return text_; }
  const std::string& description() const { return description_; }

 private:
  std::string text_;
  std::string description_;
};

// A variable, field, alias or function name that does not exist.
class UndefinedFault : public StoreFault {
 public:
  explicit UndefinedFault(std::string name, const std::string& info = "undefined name")
      : StoreFault(info + " " + name), name_(std::move(name)) {}
  const std::string& name() const { return name_; }

 private:
  std::string name_;
};

}  // namespace talvo::store
