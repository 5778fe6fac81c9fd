// The oblast statistics (CHKOBLAST as the statistics screen runs it, under the counting
// rule) and the whole oblast reference report printed to disk, on a station installed from
// the shipped tables with a synthetic log, against the limit of the issue: a plain
// sequential read of the QSO table decoding the fields the statistics read (goal: the
// statistics within 3x). The merged walk (the route tagging takes) is timed too.
//
//   talvo_bench_oblasts [contacts]     (default 1,000,000; TALVO_BENCH_SMALL=1: 1,000)
//
// Prints raw figures, then RATIO lines: oblast_stat_vs_plain_read_<n>,
// oblast_reference_vs_plain_read_<n>, oblast_walk_vs_plain_read_<n>.
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "award/recovery.h"
#include "bench_size.h"
#include "plain_read.h"
#include "data/layouts.h"
#include "data/station_files.h"
#include "oblasts/oblast_awards.h"
#include "oblasts/oblast_status.h"
#include "support/station.h"

namespace {

using Clock = std::chrono::steady_clock;
using talvo::App;
namespace store = talvo::store;

double seconds(Clock::time_point a, Clock::time_point b) { return std::chrono::duration<double>(b - a).count(); }

std::string padded(std::string text, std::size_t width) {
  text.resize(width, ' ');
  return text;
}

// Half the log Soviet stations spread over the shipped oblasts (one in fifty of unknown
// oblast, some CE9 stations of 4K oblasts), the rest other countries; ten bands, five modes,
// dates 1950-2024, a third confirmed. Appended as a big import is: from a fixed-column text
// file with the indexes closed, then indexed once.
void fillLog(App& app, long count, const std::filesystem::path& dir) {
  std::vector<std::string> oblasts;
  app.ws.select(talvo::kAreaOblast);
  for (app.ws.goTop(); !app.ws.eof(); app.ws.skip()) oblasts.push_back(app.ws.fieldText("Oprefix"));
  const double bands[] = {1.83, 3.795, 7.01, 10.11, 14.025, 18.1, 21.2, 24.9, 28.5, 50.1};
  const char* modes[] = {"SSB", "CW", "RTTY", "FM", "SSTV"};
  const char* others[] = {"K", "DL", "JA", "G", "VK"};
  std::uint32_t seed = 4711;
  auto next = [&seed] { return seed = seed * 1103515245u + 12345u, (seed >> 16) & 0x7fff; };
  const std::filesystem::path sdf = dir / "BENCH.TXT";
  std::FILE* out = std::fopen(sdf.c_str(), "wb");
  char band[16];
  for (long i = 0; i < count; ++i) {
    std::string precall, special;
    if (i % 2 == 0) {
      special = i % 100 == 0 ? "?" : oblasts[static_cast<std::size_t>(next()) % oblasts.size()];
      precall = special.starts_with("4K") && i % 4 == 0 ? "CE9" : "UA";
    } else {
      precall = others[next() % 5];
    }
    const int date = (1950 + static_cast<int>(next() % 75)) * 10000 + (1 + static_cast<int>(next() % 12)) * 100 +
                     1 + static_cast<int>(next() % 28);
    std::snprintf(band, sizeof band, "%6.3f", bands[next() % 10]);
    const bool confirm = next() % 3 == 0;
    std::string line = padded(precall + "1ABC", 12) + padded(precall, 5) + padded(special, 5) + "16" +
                       std::to_string(date) + "1234" + band + padded(modes[next() % 5], 4) + "599579" +
                       (confirm ? "T" : "F") + "FF" + padded("", 60) + "FFF\r\n";
    std::fwrite(line.data(), 1, line.size(), out);
  }
  std::fclose(out);
  store::Workspace& ws = app.ws;
  ws.select(talvo::kAreaQso);
  ws.closeIndexes();
  ws.appendSdf("BENCH.TXT");
  std::filesystem::remove(sdf);
  talvo::reopenQsoIndexes(app);
  ws.flush();
}

void run(long count) {
  talvo::testing::Station station;
  App& app = station.app;
  const auto fillStart = Clock::now();
  fillLog(app, count, station.headless.dir());
  std::printf("contacts %ld (log built and indexed in %.3f s)\n", count, seconds(fillStart, Clock::now()));
  const std::string size = count % 1000000 == 0 ? std::to_string(count / 1000000) + "m"
                           : count % 1000 == 0  ? std::to_string(count / 1000) + "k"
                                                : std::to_string(count);

  app.ws.select(talvo::kAreaQso);
  // The limit: the fields the statistics read.
  const double plain = talvo::bench::plainRead(app.ws.table(), station.headless.dir() / "HAMQSO.DBF",
                                               {"Precall", "Special", "Band", "Mode", "Date", "Confirm"});

  // As the statistics screen runs the pass: QSO under the counting rule, OBLAST whole.
  auto timeStatus = [&](talvo::OblastRoute route, talvo::OblastTally& t) {
    talvo::AwardRecovery keep(app, {talvo::kAreaQso, talvo::kAreaOblast});
    app.ws.select(talvo::kAreaQso);
    app.ws.setFilter(talvo::kOblastCountingRule);
    const auto t0 = Clock::now();
    talvo::CHKOBLAST(app, t, nullptr, false, route);
    return seconds(t0, Clock::now());
  };
  talvo::OblastTally fast, walked;
  const double stat = timeStatus(talvo::OblastRoute::Best, fast);
  const double walk = timeStatus(talvo::OblastRoute::Walk, walked);
  if (!(fast == walked)) std::fprintf(stderr, "warning: the two routes disagree\n");

  app.settings.set("ZPRINT_IO", store::Value(6));
  app.settings.set("ZPRINTER", store::Value(1));
  const std::filesystem::path report = station.headless.dir() / "REPORT1.PRN";
  std::filesystem::remove(report);
  const auto r0 = Clock::now();
  talvo::PROREF(app);
  const double reference = seconds(r0, Clock::now());
  const auto reportBytes = std::filesystem::exists(report) ? std::filesystem::file_size(report) : 0;

  std::printf("  plain read %.4f s   statistics %.4f s (%ld oblasts worked, %ld confirmed)   merged walk %.4f s\n",
              plain, stat, fast.WKDTOT, fast.CFMTOT, walk);
  std::printf("  reference report %.4f s (%llu bytes)\n", reference, static_cast<unsigned long long>(reportBytes));
  std::printf("RATIO oblast_stat_vs_plain_read_%s %.3f\n", size.c_str(), stat / plain);
  std::printf("RATIO oblast_reference_vs_plain_read_%s %.3f\n", size.c_str(), reference / plain);
  std::printf("RATIO oblast_walk_vs_plain_read_%s %.3f\n", size.c_str(), walk / plain);
}

}  // namespace

int main(int argc, char** argv) {
  run(talvo::bench::benchSize(argc, argv, 1000000, 1000));
  return 0;
}
