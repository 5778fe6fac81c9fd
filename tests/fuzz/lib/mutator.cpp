#include "fuzz/lib/mutator.h"

#include <algorithm>
#include <array>
#include <cctype>

namespace talvo::fuzz {
namespace {

// Values that sit on the edges readers get wrong: zero, one, the largest of each width and
// its sign bit, a page, a length just past a field.
constexpr std::array<std::uint64_t, 12> kInteresting = {0,      1,          0x7F,       0x80,     0xFF,
                                                          0x7FFF, 0x8000,     0xFFFF,     4096,     0x7FFFFFFF,
                                                          0x80000000, 0xFFFFFFFF};
constexpr std::array<const char*, 10> kDecimals = {"0", "1", "-1", "9", "99999999999", "4294967296", "1e308",
                                                   "-0", "0.000001", "2147483648"};

}  // namespace

std::string Mutator::mutate(const std::string& input, const std::string& other) {
  std::string s = input;
  const std::size_t edits = 1 + below(4);
  for (std::size_t i = 0; i < edits; ++i) editOnce(s, other);
  if (s.size() > maxSize_) s.resize(maxSize_);
  return s;
}

void Mutator::editOnce(std::string& s, const std::string& other) {
  const std::size_t at = below(s.size() + 1);
  switch (below(10)) {
    case 0:  // a bit
      if (!s.empty()) s[at % s.size()] = static_cast<char>(s[at % s.size()] ^ (1 << below(8)));
      break;
    case 1:  // a byte
      if (!s.empty()) s[at % s.size()] = static_cast<char>(below(256));
      break;
    case 2: {  // a range cut out
      const std::size_t n = below(std::min<std::size_t>(s.size() - std::min(at, s.size()), 64) + 1);
      s.erase(std::min(at, s.size()), n);
      break;
    }
    case 3:  // a byte repeated
      s.insert(at, 1 + below(32), s.empty() ? ' ' : s[below(s.size())]);
      break;
    case 4: {  // a range copied elsewhere
      if (s.empty()) break;
      const std::size_t from = below(s.size());
      const std::string piece = s.substr(from, 1 + below(std::min<std::size_t>(s.size() - from, 256)));
      s.insert(at, piece);
      break;
    }
    case 5:  // a word of the format put in
    case 6:  // ... or written over what was there
      if (tokens_.empty()) break;
      if (const std::string& t = tokens_[below(tokens_.size())]; below(2) == 0)
        s.insert(at, t);
      else
        s.replace(std::min(at, s.size()), t.size(), t);
      break;
    case 7:  // the start of this input and the rest of another
      s = s.substr(0, at) + other.substr(below(other.size() + 1));
      break;
    case 8:
      setNumber(s);
      break;
    default:
      setDecimal(s);
      break;
  }
}

// A binary number of 1, 2, 4 or 8 bytes (little-endian) set to an edge value, or nudged.
void Mutator::setNumber(std::string& s) {
  const std::size_t width = std::size_t{1} << below(4);
  if (s.size() < width) return;
  const std::size_t at = below(s.size() - width + 1);
  std::uint64_t v = kInteresting[below(kInteresting.size())];
  if (below(3) == 0) {
    v = 0;
    for (std::size_t i = 0; i < width; ++i) v |= static_cast<std::uint64_t>(static_cast<unsigned char>(s[at + i])) << (8 * i);
    v += below(2) ? 1 : static_cast<std::uint64_t>(-1);
  }
  for (std::size_t i = 0; i < width; ++i) s[at + i] = static_cast<char>(v >> (8 * i));
}

// A run of digits written in the text (a field length, a frequency, a date) replaced by
// another number.
void Mutator::setDecimal(std::string& s) {
  if (s.empty()) return;
  std::size_t start = below(s.size());
  const std::size_t digit = s.find_first_of("0123456789", start);
  if (digit == std::string::npos) return;
  std::size_t end = digit;
  while (end < s.size() && std::isdigit(static_cast<unsigned char>(s[end]))) ++end;
  const std::string number =
      below(2) ? kDecimals[below(kDecimals.size())] : std::to_string(below(2) ? below(100) : random_());
  s.replace(digit, end - digit, number);
}

}  // namespace talvo::fuzz
