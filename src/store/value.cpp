#include "store/value.h"

namespace talvo::store {

std::string_view trimRight(std::string_view text) {
  size_t end = text.find_last_not_of(' ');
  return end == std::string_view::npos ? std::string_view() : text.substr(0, end + 1);
}

std::string_view trimLeft(std::string_view text) {
  size_t begin = text.find_first_not_of(' ');
  return begin == std::string_view::npos ? std::string_view() : text.substr(begin);
}

std::string_view trim(std::string_view text) { return trimLeft(trimRight(text)); }

bool textEquals(std::string_view a, std::string_view b) { return trimRight(a) == trimRight(b); }

}  // namespace talvo::store
