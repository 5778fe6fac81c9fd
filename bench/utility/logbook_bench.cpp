// The logbook (PRLOGBK) of a synthetic log printed to disk from the installation's resume
// point, so every contact is printed in date order (goal: 100,000 contacts in under a
// second), on the generic printer and on a compressed one; the QSO list by callsign (PRCALLS)
// of the same log beside it.
//
//   talvo_bench_utility [contacts]     (default 100,000; TALVO_BENCH_SMALL=1: 1,000)
//
// Prints raw figures (seconds, pages), then RATIO lines: logbook_seconds_<n>,
// logbook_compressed_seconds_<n>, call_list_seconds_<n>.
#include <chrono>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>

#include "bench_size.h"
#include "data/layouts.h"
#include "support/station.h"
#include "utility/logbook.h"

namespace {

using Clock = std::chrono::steady_clock;
using talvo::App;
using talvo::store::Value;

double seconds(Clock::time_point a, Clock::time_point b) { return std::chrono::duration<double>(b - a).count(); }

struct Run {
  double seconds;
  int pages;
};

// One printout on a fresh station with `n` contacts; `print` runs it.
template <class Print>
Run timed(long n, int printerType, const char* keys, Print print) {
  talvo::testing::Station s(keys);
  App& app = s.app;
  app.settings.set("ZPRINT_IO", Value(6));
  app.settings.set("ZPRINTER", Value(printerType));
  talvo::testing::fillSyntheticLog(app, static_cast<std::size_t>(n));
  app.ws.select(talvo::kAreaQso);
  app.ws.flush();
  const auto t0 = Clock::now();
  print(app);
  const double took = seconds(t0, Clock::now());
  std::ifstream report(s.headless.dir() / "REPORT1.PRN", std::ios::binary);
  int pages = 0;
  for (std::istreambuf_iterator<char> c(report), end; c != end; ++c) pages += *c == '\f';
  return {took, pages};
}

}  // namespace

int main(int argc, char** argv) {
  const long n = talvo::bench::benchSize(argc, argv, 100000, 1000);
  const Run logbook = timed(n, 1, "{CtrlW}", [](App& app) { talvo::PRLOGBK(app); });
  const Run compressed = timed(n, 3, "{CtrlW}", [](App& app) { talvo::PRLOGBK(app); });
  const Run calls = timed(n, 1, "", [](App& app) { talvo::PRCALLS(app); });
  std::printf("contacts %ld  logbook %.3f s (%d pages)  compressed %.3f s (%d pages)  call list %.3f s (%d pages)\n",
              n, logbook.seconds, logbook.pages, compressed.seconds, compressed.pages, calls.seconds, calls.pages);
  std::printf("RATIO logbook_seconds_%ld %.3f\n", n, logbook.seconds);
  std::printf("RATIO logbook_compressed_seconds_%ld %.3f\n", n, compressed.seconds);
  std::printf("RATIO call_list_seconds_%ld %.3f\n", n, calls.seconds);
  return 0;
}
