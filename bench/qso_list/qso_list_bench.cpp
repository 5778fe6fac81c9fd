// The QSO list by country (PRQSOS, full list) of a station installed from the shipped tables
// with a synthetic log, printed to disk (REPORT1.PRN), on the generic printer and on a
// compressed one.
//
//   talvo_bench_qso_list [count]      (default 100000)
//
// The log: testing::fillSyntheticLog. Prints the raw figures: contacts, seconds, bytes and
// pages of the report.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "bench_size.h"
#include "data/layouts.h"
#include "data/station_files.h"
#include "qso_list/qso_list.h"
#include "support/station.h"

namespace {

using Clock = std::chrono::steady_clock;
using talvo::store::Value;

int pagesOf(const std::string& bytes) {
  int pages = 0;
  for (char c : bytes) pages += c == '\f';
  return pages;
}

}  // namespace

int main(int argc, char** argv) {
  const auto count = static_cast<std::size_t>(talvo::bench::benchSize(argc, argv, 100000, 1000));
  talvo::testing::Station station;
  talvo::App& app = station.app;
  const auto fillStart = Clock::now();
  talvo::testing::fillSyntheticLog(app, count);
  std::printf("contacts %zu (log built and indexed in %.3f s)\n", count,
              std::chrono::duration<double>(Clock::now() - fillStart).count());
  app.settings.set("ZPRINT_IO", Value(6));
  for (int type : {1, 3}) {
    const std::filesystem::path report = station.headless.dir() / "REPORT1.PRN";
    std::filesystem::remove(report);
    app.settings.set("ZPRINTER", Value(type));
    const auto start = Clock::now();
    talvo::PRQSOS(app, false);
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    std::FILE* f = std::fopen(report.c_str(), "rb");
    std::string bytes;
    if (f) {
      char buffer[65536];
      for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, f)) > 0;) bytes.append(buffer, n);
      std::fclose(f);
    }
    std::printf("%s printer: %.3f s, %zu bytes, %d pages\n", type == 1 ? "generic   " : "compressed", seconds,
                bytes.size(), pagesOf(bytes));
  }
  return 0;
}
