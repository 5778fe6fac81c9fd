#include "data/settings.h"

#include <cctype>

namespace talvo {

std::string Settings::key(std::string_view name) {
  std::string k(name);
  for (char& c : k) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return k;
}

bool Settings::has(std::string_view name) const { return vars_.count(key(name)) > 0; }

store::Value& Settings::ref(std::string_view name) { return vars_[key(name)]; }

const store::Value* Settings::find(std::string_view name) const {
  auto it = vars_.find(key(name));
  return it == vars_.end() ? nullptr : &it->second;
}

std::string Settings::text(std::string_view name) const {
  const store::Value* v = find(name);
  return v && v->isText() ? v->text() : std::string();
}

double Settings::number(std::string_view name) const {
  const store::Value* v = find(name);
  return v && v->isNumber() ? v->number() : 0.0;
}

bool Settings::logical(std::string_view name) const {
  const store::Value* v = find(name);
  return v && v->isLogical() && v->logical();
}

bool Settings::yes(std::string_view name) const {
  std::string t = text(name);
  return !t.empty() && (t[0] == 'Y' || t[0] == 'y');
}

}  // namespace talvo
