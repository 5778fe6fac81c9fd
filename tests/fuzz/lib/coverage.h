// Which edges of the program an input ran through, as the compiler's -fsanitize-coverage=
// trace-pc instrumentation reports them (a fuzz build instruments the program's libraries;
// elsewhere nothing calls in and every map stays empty).
#pragma once

#include <cstddef>

namespace talvo::fuzz {

class Coverage {
 public:
  static constexpr std::size_t kSize = 1 << 16;
  // Forgets what the last input ran through.
  static void clear();
  // Takes in what the last input ran through; true when that includes an edge, or a count of
  // passes over an edge (1, 2, 3, 4-7, 8-15, ...), that no input before it reached.
  bool takeNew();
  std::size_t edges() const { return edges_; }

 private:
  unsigned char seen_[kSize] = {};
  std::size_t edges_ = 0;
};

}  // namespace talvo::fuzz
