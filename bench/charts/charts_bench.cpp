// Each of the hunt's charts made and drawn on the screen (the figures from the award passes,
// then the 80x25 screen), on a station installed from the shipped tables with a synthetic
// log, against the limit of the issue: a plain sequential read of the QSO table decoding the
// fields that chart reads (goal: within 1.5x). The SVG picture of each is timed too.
//
//   talvo_bench_charts [contacts]     (default 1,000,000; TALVO_BENCH_SMALL=1: 1,000)
//
// Prints raw figures, then RATIO chart_<kind>_vs_plain_read_<n> for every kind.
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "bench_size.h"
#include "charts/chart.h"
#include "charts/chart_screen.h"
#include "charts/chart_svg.h"
#include "data/layouts.h"
#include "plain_read.h"
#include "support/station.h"

namespace {

using Clock = std::chrono::steady_clock;

double seconds(Clock::time_point a, Clock::time_point b) { return std::chrono::duration<double>(b - a).count(); }

// The fields each chart reads of every contact.
std::vector<const char*> fieldsOf(const std::string& kind) {
  if (kind == "progress-zones") return {"Qzone", "Band", "Date", "Confirm"};
  if (kind == "progress-oblasts") return {"Precall", "Special", "Band", "Mode", "Date", "Confirm"};
  if (kind == "activity") return {"Band", "Date"};
  if (kind == "activity-modes") return {"Mode", "Date"};
  return {"Precall", "Band", "Mode", "Date", "Confirm"};
}

void run(long count) {
  talvo::testing::Station station;
  talvo::App& app = station.app;
  const auto fillStart = Clock::now();
  talvo::testing::fillSyntheticLog(app, static_cast<std::size_t>(count));
  std::printf("contacts %ld (log built and indexed in %.3f s)\n", count, seconds(fillStart, Clock::now()));
  const std::string size = count % 1000000 == 0 ? std::to_string(count / 1000000) + "m"
                           : count % 1000 == 0  ? std::to_string(count / 1000) + "k"
                                                : std::to_string(count);
  const std::filesystem::path table = station.headless.dir() / "HAMQSO.DBF";
  for (const talvo::ChartKind& kind : talvo::chartKinds()) {
    app.ws.select(talvo::kAreaQso);
    // The best of three runs of each, so a burst of the machine's other work weighs less.
    double plain = 1e9, chart = 1e9, svg = 1e9;
    std::size_t bytes = 0;
    for (int round = 0; round < 3; ++round) {
      app.ws.select(talvo::kAreaQso);
      plain = std::min(plain, talvo::bench::plainRead(app.ws.table(), table, fieldsOf(kind.name)));
      const auto t0 = Clock::now();
      const talvo::Chart c = talvo::chartNamed(app, kind.name);
      talvo::drawChart(app, c, "Press any key to continue...");
      const auto t1 = Clock::now();
      bytes = talvo::svgOf(c).size();
      chart = std::min(chart, seconds(t0, t1));
      svg = std::min(svg, seconds(t1, Clock::now()));
    }
    std::printf("  %-17s plain read %.4f s   chart on screen %.4f s   SVG %.4f s (%zu bytes)\n", kind.name, plain,
                chart, svg, bytes);
    std::printf("RATIO chart_%s_vs_plain_read_%s %.3f\n", kind.name, size.c_str(), chart / plain);
  }
}

}  // namespace

int main(int argc, char** argv) {
  run(talvo::bench::benchSize(argc, argv, 1000000, 1000));
  return 0;
}
