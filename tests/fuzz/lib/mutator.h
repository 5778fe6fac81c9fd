// The changes the fuzz loop makes to an input: the small random edits of the coverage-guided
// fuzzers (bits, bytes, numbers, ranges cut, copied or spliced from another input) and the
// words of the input's format. Seeded, so a run can be repeated exactly.
#pragma once

#include <cstddef>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

namespace talvo::fuzz {

class Mutator {
 public:
  Mutator(std::uint64_t seed, std::vector<std::string> tokens, std::size_t maxSize)
      : random_(seed), tokens_(std::move(tokens)), maxSize_(maxSize) {}

  // One to four edits of `input`; `other` is another input of the corpus to splice from.
  std::string mutate(const std::string& input, const std::string& other);
  std::size_t below(std::size_t n) { return n == 0 ? 0 : random_() % n; }

 private:
  void editOnce(std::string& s, const std::string& other);
  void setNumber(std::string& s);
  void setDecimal(std::string& s);

  std::mt19937_64 random_;
  std::vector<std::string> tokens_;
  std::size_t maxSize_;
};

}  // namespace talvo::fuzz
