// The program-wide named variables: every Z... setting, looked up and assigned by name
// (composed names such as "ZWAZ" + "160" included), case-insensitively. They are kept as
// memory variables, in the order they were created, which is the order the settings file
// is written in.
#pragma once

#include <string>
#include <string_view>

#include "store/memory_variables.h"
#include "store/value.h"

namespace talvo {

class Settings {
 public:
  bool has(std::string_view name) const { return vars_.has(name); }
  // The variable, created holding the logical false when it does not exist yet.
  store::Value& ref(std::string_view name);
  const store::Value* find(std::string_view name) const { return vars_.find(name); }
  void set(std::string_view name, store::Value value) { vars_.set(name, std::move(value)); }
  void release(std::string_view name) { vars_.release(name); }

  // Typed readers; a missing variable or one of another type reads as empty / 0 / false.
  std::string text(std::string_view name) const;
  double number(std::string_view name) const;
  bool logical(std::string_view name) const;
  // A "Y"/"N" setting read as a flag (only "Y", any case, is true).
  bool yes(std::string_view name) const;

  store::MemoryVariables& variables() { return vars_; }
  const store::MemoryVariables& variables() const { return vars_; }

  static std::string key(std::string_view name) { return store::MemoryVariables::normalize(name); }

 private:
  store::MemoryVariables vars_;
};

}  // namespace talvo
