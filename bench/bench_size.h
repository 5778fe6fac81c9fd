// How big a benchmark runs: the size given on its command line, else the full size of the
// goals it measures, or a tiny one when TALVO_BENCH_SMALL is set. The tests build and run
// every benchmark once at the tiny size, so a benchmark that no longer links or crashes fails
// them, while `make bench` keeps the full sizes.
#pragma once

#include <cstdlib>
#include <string>

namespace talvo::bench {

inline bool smallRun() {
  const char* small = std::getenv("TALVO_BENCH_SMALL");
  return small && *small && std::string(small) != "0";
}

inline long benchSize(int argc, char** argv, long full, long small) {
  if (argc > 1) return std::atol(argv[1]);
  return smallRun() ? small : full;
}

}  // namespace talvo::bench
