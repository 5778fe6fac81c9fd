// The program-wide named variables: every Z... setting, looked up and assigned by name
// (composed names such as "ZWAZ" + "160" included), case-insensitively.
#pragma once

#include <map>
#include <string>
#include <string_view>

#include "store/value.h"

namespace talvo {

class Settings {
 public:
  bool has(std::string_view name) const;
  // The variable, created holding the logical false when it does not exist yet.
  store::Value& ref(std::string_view name);
  const store::Value* find(std::string_view name) const;
  void set(std::string_view name, store::Value value) { ref(name) = std::move(value); }

  // Typed readers; a missing variable or one of another type reads as empty / 0 / false.
  std::string text(std::string_view name) const;
  double number(std::string_view name) const;
  bool logical(std::string_view name) const;
  // A "Y"/"N" setting read as a flag (only "Y", any case, is true).
  bool yes(std::string_view name) const;

  const std::map<std::string, store::Value>& all() const { return vars_; }

  static std::string key(std::string_view name);  // the upper-case form names are kept in

 private:
  std::map<std::string, store::Value> vars_;
};

}  // namespace talvo
