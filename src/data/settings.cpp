#include "data/settings.h"

namespace talvo {

store::Value& Settings::ref(std::string_view name) {
  if (!vars_.has(name)) vars_.set(name, store::Value());
  // The variables are ours; find() hands out a const view only because lookups are read-only.
  return const_cast<store::Value&>(*vars_.find(name));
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
