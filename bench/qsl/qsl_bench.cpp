// Needed-QSL tagging with the four award categories (countries, zones, oblasts, never QSLed)
// over a synthetic log, against the limit of the issue: a plain sequential read of the QSO
// table decoding the fields tagging reads, as the other award benchmarks take it (goal:
// within 10x); the ratio to a raw read of the file's bytes is printed beside it. Then labels
// for 10,000 contacts with print requests, printed to a report file (goal: under a second).
//
//   talvo_bench_qsl [contacts]     (default 1,000,000; TALVO_BENCH_SMALL=1: 1,000)
//
// Prints raw figures, then RATIO lines: qsl_tagging_vs_plain_read_<n>, qsl_tagging_vs_raw_read_<n>,
// qsl_labels_seconds_<m>.
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "bench_size.h"
#include "plain_read.h"
#include "data/layouts.h"
#include "qsl/labels.h"
#include "qsl/tag_needed.h"
#include "support/station.h"

namespace {

using Clock = std::chrono::steady_clock;
using talvo::App;
namespace store = talvo::store;

double seconds(Clock::time_point a, Clock::time_point b) { return std::chrono::duration<double>(b - a).count(); }

// Every byte of the QSO table read once, front to back, nothing decoded: the floor.
double rawRead(const std::filesystem::path& file) {
  const auto t0 = Clock::now();
  std::FILE* in = std::fopen(file.c_str(), "rb");
  std::vector<char> buffer(1 << 20);
  unsigned long sink = 0;
  for (std::size_t got; (got = std::fread(buffer.data(), 1, buffer.size(), in)) > 0;) sink += got + buffer[got / 2];
  std::fclose(in);
  const double s = seconds(t0, Clock::now());
  if (sink == 1) std::printf("%lu\n", sink);
  return s;
}

}  // namespace

int main(int argc, char** argv) {
  const long n = talvo::bench::benchSize(argc, argv, 1000000, 1000);
  const long labels = talvo::bench::smallRun() ? 100 : 10000;

  // D, Z, O, Q: the four award categories, then complete.
  talvo::testing::Station s("DZOQX");
  App& app = s.app;
  talvo::testing::fillSyntheticLog(app, static_cast<std::size_t>(n));
  app.ws.select(talvo::kAreaQso);
  app.ws.flush();
  const std::filesystem::path table = app.ws.hostPath(app.files.XQSO);
  rawRead(table);  // warms the file cache for all three
  const double raw = rawRead(table);
  // The limit, as the other award benchmarks read it: the fields tagging looks at.
  const double plain = talvo::bench::plainRead(
      app.ws.table(), table,
      {"Call", "Precall", "Special", "Qzone", "Band", "Mode", "Date", "Confirm", "Sentqsl", "Tagflag"});
  const auto t0 = Clock::now();
  const std::string needType = talvo::TAGNEED(app, false);
  const double tagging = seconds(t0, Clock::now());
  const long tagged = static_cast<long>(app.ws.count("Tagflag"));
  std::printf("contacts %ld  raw read %.3f s  plain read %.3f s  tagging (%s) %.3f s  tagged %ld\n", n, raw, plain,
              needType.c_str(), tagging, tagged);

  talvo::testing::Station l("{Enter}N{Enter}");
  App& lapp = l.app;
  lapp.settings.set("ZPRINT_IO", store::Value(6));
  lapp.settings.set("ZLABELS", store::Value(1));
  talvo::testing::fillSyntheticLog(lapp, static_cast<std::size_t>(labels));
  lapp.ws.select(talvo::kAreaQso);
  lapp.ws.replaceAll("Printqsl", store::Value(true));
  const auto t1 = Clock::now();
  talvo::PRLABELS(lapp);
  const double printing = seconds(t1, Clock::now());
  std::printf("labels %ld  %.3f s\n", labels, printing);

  std::printf("RATIO qsl_tagging_vs_plain_read_%ld %.2f\n", n, tagging / plain);
  std::printf("RATIO qsl_tagging_vs_raw_read_%ld %.2f\n", n, tagging / raw);
  std::printf("RATIO qsl_labels_seconds_%ld %.3f\n", labels, printing);
  return 0;
}
