#include "fuzz/lib/coverage.h"

#include <cstdint>
#include <cstring>

namespace {

unsigned char hits[talvo::fuzz::Coverage::kSize];
std::uintptr_t previous = 0;

// Hit counts in the classes whose change counts as new.
unsigned char bucket(unsigned char hitCount) {
  if (hitCount <= 3) return static_cast<unsigned char>(1u << hitCount >> 1);  // 0, 1, 2, 4
  unsigned char b = 8;
  for (unsigned n = 8; n <= hitCount && b != 0x80; n <<= 1) b = static_cast<unsigned char>(b << 1);
  return b;
}

}  // namespace

// Called by the instrumented code at every edge. The pair of this place and the one before
// marks the edge, as the fuzzers of the AFL family count them.
extern "C" void __sanitizer_cov_trace_pc() {
  const auto pc = reinterpret_cast<std::uintptr_t>(__builtin_return_address(0));
  const std::uintptr_t here = (pc * 0x9E3779B97F4A7C15ull) >> 48;
  unsigned char& h = hits[(here ^ previous) % talvo::fuzz::Coverage::kSize];
  if (h != 0xFF) ++h;
  previous = here >> 1;
}

namespace talvo::fuzz {

void Coverage::clear() {
  std::memset(hits, 0, sizeof hits);
  previous = 0;
}

bool Coverage::takeNew() {
  bool fresh = false;
  for (std::size_t i = 0; i < kSize; ++i) {
    if (hits[i] == 0) continue;
    const unsigned char b = bucket(hits[i]);
    if ((seen_[i] & b) == 0) {
      if (seen_[i] == 0) ++edges_;
      seen_[i] |= b;
      fresh = true;
    }
  }
  return fresh;
}

}  // namespace talvo::fuzz
