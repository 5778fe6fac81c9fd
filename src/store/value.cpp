/*
 * Text and value helpers that follow dBASE's blank padding. Trimming removes spaces only,
 * comparison treats the shorter text as padded with spaces, and equality ignores trailing spaces.
 */
#include "store/value.h"

#include <algorithm>
#include <cctype>

namespace talvo::store {

std::string_view trimRight(std::string_view text) {
  size_t end = text.find_last_not_of(' ');
  // A text of spaces only yields an empty view, while other whitespace such as tabs is kept.
  return end == std::string_view::npos ? std::string_view() : text.substr(0, end + 1);
}

std::string_view trimLeft(std::string_view text) {
  size_t begin = text.find_first_not_of(' ');
  return begin == std::string_view::npos ? std::string_view() : text.substr(begin);
}

std::string_view trim(std::string_view text) { return trimLeft(trimRight(text)); }

// A negative count gives an empty string instead of a huge length.
std::string blanks(int count) { return std::string(static_cast<std::size_t>(std::max(count, 0)), ' '); }

std::string padded(std::string_view text, std::size_t width) {
  std::string out(text);
  // A text longer than width is never cut; fitted below cuts and pads to exactly width.
  if (out.size() < width) out.append(width - out.size(), ' ');
  return out;
}

std::string fitted(std::string_view text, std::size_t width) {
  std::string out(text.substr(0, width));
  out.resize(width, ' ');
  return out;
}

bool allDigits(std::string_view text) {
  // An empty text does not count as all digits.
  return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

bool isTrue(char letter) { return letter == 'T' || letter == 't' || letter == 'Y' || letter == 'y'; }

bool isEmpty(const Value& value) {
  switch (value.type()) {
    case ValueType::Character: return trim(value.text()).empty();
    case ValueType::Numeric: return value.number() == 0;
    case ValueType::Date: return value.date().empty();
    case ValueType::Logical: return !value.logical();
  }
  // Reached only for a type value outside the four cases, which is then treated as empty.
  return true;
}

std::string upperCase(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return out;
}

std::string lowerCase(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

bool caselessEquals(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (std::toupper(static_cast<unsigned char>(a[i])) != std::toupper(static_cast<unsigned char>(b[i]))) return false;
  return true;
}

int compareText(std::string_view a, std::string_view b) {
  std::size_t n = std::max(a.size(), b.size());
  for (std::size_t i = 0; i < n; ++i) {
    // Padding the shorter side with spaces makes "AB" equal "AB  ". A character below space sorts
    // the longer text first: "AB" against "AB" plus a tab compares space with tab and returns 1.
    unsigned char x = i < a.size() ? static_cast<unsigned char>(a[i]) : ' ';
    unsigned char y = i < b.size() ? static_cast<unsigned char>(b[i]) : ' ';
    if (x != y) return x < y ? -1 : 1;
  }
  return 0;
}

// Only trailing spaces are ignored, so leading spaces still make two texts differ.
bool textEquals(std::string_view a, std::string_view b) { return trimRight(a) == trimRight(b); }

}  // namespace talvo::store
