// The log exchange over a big log: the export of every contact to an ADIF file, and the
// import of that file into an empty station (the new log written, its indexes rebuilt).
// Goal: each under 2 seconds for 100,000 contacts. A second import of a file stripped of
// our own fields shows what the resolution of another program's contacts costs.
//
//   talvo_bench_exchange [contacts]     (default 100,000; TALVO_BENCH_SMALL=1: 1,000)
//
// Prints raw figures, then RATIO lines: exchange_export_seconds_<n>, exchange_import_seconds_<n>,
// exchange_foreign_import_seconds_<n>.
#include <chrono>
#include <ctime>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>

#include "bench_size.h"
#include "data/layouts.h"
#include "exchange/entity_numbers.h"
#include "exchange/exchange.h"
#include "support/station.h"
#include "support/temp_dir.h"

namespace {

using Clock = std::chrono::steady_clock;
namespace ex = talvo::exchange;

double seconds(Clock::time_point a, Clock::time_point b) { return std::chrono::duration<double>(b - a).count(); }

// Processor seconds of this process: on a machine busy with other work the wall clock
// measures the others too, so both are printed.
double cpuSeconds() { return static_cast<double>(std::clock()) / CLOCKS_PER_SEC; }

}  // namespace

int main(int argc, char** argv) {
  const long n = talvo::bench::benchSize(argc, argv, 100000, 1000);
  const ex::EntityNumbers entities =
      ex::EntityNumbers::read(std::filesystem::path(TALVO_SHIPPED_DIR) / "DXCCNUM.DBF");
  talvo::testing::TempDir dir;
  const std::filesystem::path file = dir.path() / "log.adi";

  talvo::testing::Station source;
  talvo::testing::fillSyntheticLog(source.app, static_cast<std::size_t>(n));
  source.app.ws.flush();
  const double c0 = cpuSeconds();
  const auto t0 = Clock::now();
  const ex::ExportSummary out = ex::exportLog(source.app, entities, file, std::nullopt, "W1HAM");
  const double exporting = seconds(t0, Clock::now());
  const double exportingCpu = cpuSeconds() - c0;

  talvo::testing::Station target;
  const double c1 = cpuSeconds();
  const auto t1 = Clock::now();
  const ex::ImportSummary in = ex::importFile(target.app, entities, file);
  const double importing = seconds(t1, Clock::now());
  const double importingCpu = cpuSeconds() - c1;

  // The same contacts as another program would write them: no APP_TALVO_ fields.
  std::string text;
  {
    std::ifstream f(file, std::ios::binary);
    std::stringstream s;
    s << f.rdbuf();
    text = std::regex_replace(s.str(), std::regex("<APP_TALVO_[A-Z]+:[0-9]+>[^ <]*"), "");
  }
  const std::filesystem::path foreign = dir.path() / "foreign.adi";
  std::ofstream(foreign, std::ios::binary) << text;
  talvo::testing::Station other;
  const double c2 = cpuSeconds();
  const auto t2 = Clock::now();
  const ex::ImportSummary fin = ex::importFile(other.app, entities, foreign);
  const double foreignImport = seconds(t2, Clock::now());
  const double foreignCpu = cpuSeconds() - c2;

  // The synthetic log may hold the same call at the same date and time twice: the second is
  // a duplicate, as the import's rule says.
  std::printf("contacts %ld  exported %ld in %.3f s (%.1f MB)  imported %ld (%ld duplicates) in %.3f s  foreign %ld in "
              "%.3f s\n",
              n, out.exported, exporting, std::filesystem::file_size(file) / 1e6, in.added, in.duplicates, importing,
              fin.added, foreignImport);
  std::printf("processor seconds: export %.3f  import %.3f  foreign import %.3f\n", exportingCpu, importingCpu,
              foreignCpu);
  std::printf("RATIO exchange_export_seconds_%ld %.3f\n", n, exporting);
  std::printf("RATIO exchange_import_seconds_%ld %.3f\n", n, importing);
  std::printf("RATIO exchange_foreign_import_seconds_%ld %.3f\n", n, foreignImport);
  return in.added + in.duplicates == n && out.exported == n ? 0 : 1;
}
