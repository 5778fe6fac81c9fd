// Memory variables by name: the settings (Z...), file names (X...) and the other program-wide
// values. Names are not case-sensitive and, as in dBASE, significant to ten characters, so
// composed names ("ZWAZ" + "160") find the same variable however they are spelt. Variables
// keep the order in which they were created (the settings file is written in that order).
#pragma once

#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "store/expression.h"
#include "store/value.h"

namespace talvo::store {

class MemoryVariables : public VariableSource {
 public:
  static constexpr std::size_t kNameLength = 10;
  // Upper case, cut to ten characters.
  static std::string normalize(std::string_view name);

  // Creates the variable or assigns it.
  void set(std::string_view name, Value value);
  bool has(std::string_view name) const { return find(name) != nullptr; }
  const Value* find(std::string_view name) const;
  // The value; throws UndefinedFault when there is no such variable.
  const Value& get(std::string_view name) const;
  void release(std::string_view name);
  std::size_t size() const { return entries_.size(); }

  // Names (normalized) matching a dBASE skeleton: * any run of characters, ? one character,
  // case ignored.
  std::vector<std::string> names(std::string_view pattern = "*") const;

  const Value* lookup(std::string_view upperName) const override { return find(upperName); }

 private:
  std::vector<std::pair<std::string, Value>> entries_;
  std::unordered_map<std::string, std::size_t> byName_;
};

// Does a name match a skeleton (* and ?, case ignored)?
bool matchesSkeleton(std::string_view name, std::string_view pattern);

}  // namespace talvo::store
