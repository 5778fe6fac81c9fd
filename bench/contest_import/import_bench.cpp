// A contest log of 10,000 lines (a big contest weekend, CT 7 layout, CQ World Wide) imported
// into a log of 100,000 contacts as the operator does it: backup confirmed, version and
// contest chosen, the form, the status screen, "All Unconfirmed QSOs". Country, zone and
// special resolution and the needed-QSO tagging are included. Goal: under 2 seconds.
//
//   talvo_bench_contest_import [lines] [contacts] [categories]
//       (default 10,000, 100,000 and "A"; TALVO_BENCH_SMALL=1: 100 and 1,000; categories are
//        the keys of the needed-QSO menu, "DX" for instance)
//
// Prints raw figures, then RATIO contest_import_seconds_<lines>_into_<contacts>.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "bench_size.h"
#include "data/layouts.h"
#include "support/station.h"
#include "utility/import_files.h"

namespace {

using Clock = std::chrono::steady_clock;
namespace fs = std::filesystem;

double seconds(Clock::time_point a, Clock::time_point b) { return std::chrono::duration<double>(b - a).count(); }

std::string column(const std::string& text, std::size_t width) {
  std::string t = text.substr(0, std::min(width, text.size()));
  t.resize(width, ' ');
  return t;
}

// Calls of many countries (several zones, states, oblasts, a few of no country), six bands,
// CW and phone, over the 48 hours of the contest.
void writeContestLog(const fs::path& file, long lines) {
  const char* prefixes[] = {"DL", "G", "JA1", "W1", "K6", "VE3", "UA3", "UA9", "OH", "F", "I", "EA",
                            "PY", "LU", "VK2", "ZS", "KH6", "BY1", "KA2", "YU", "SM", "HA", "OK", "QQ"};
  const char* bands[] = {" 160", "  80", "  40", "  20", "  15", "  10"};
  std::ofstream out(file, std::ios::binary);
  std::uint32_t seed = 99;
  auto next = [&seed] { return seed = seed * 1103515245u + 12345u, (seed >> 16) & 0x7fff; };
  for (long i = 0; i < lines; ++i) {
    const long minute = i * 2880 / std::max(1L, lines);
    const int day = 27 + static_cast<int>(minute / 1440);
    char date[32], time[32];
    std::snprintf(date, sizeof date, "11/%02d/93", day);
    std::snprintf(time, sizeof time, "%02ld%02ld", minute % 1440 / 60, minute % 60);
    std::string call = prefixes[i % (sizeof prefixes / sizeof *prefixes)];
    if (call.back() < '0' || call.back() > '9') call += std::to_string(next() % 10);
    for (int k = 0; k < 3; ++k) call += static_cast<char>('A' + next() % 26);
    const bool cw = next() % 2 == 0;
    const std::string zone = std::to_string(1 + next() % 40);
    out << column(date, 9) << column(time, 4) << column(std::to_string(i + 1), 6) << bands[next() % 6]
        << column(cw ? "CW" : "SSB", 5) << column(call, 15) << column(cw ? "599" : "59", 4) << column(zone, 5)
        << "\r\n";
  }
}

}  // namespace

int main(int argc, char** argv) {
  const long lines = talvo::bench::benchSize(argc, argv, 10000, 100);
  const long contacts = argc > 2 ? std::atol(argv[2]) : talvo::bench::smallRun() ? 1000 : 100000;
  const std::string categories = argc > 3 ? argv[3] : "A";

  // Backup confirmed; CT 7; CQ World Wide; the file's name over the form's; labels yes; the
  // status screen; the needed categories.
  std::string keys = "Y{Enter}71BENCH.RES";
  for (int i = 9; i < 21; ++i) keys += "{Del}";
  keys += "{Enter}{Enter}{Enter}" + categories;
  talvo::testing::Station s(keys, talvo::testing::clockAt("1993-12-01 12:00:00"));
  talvo::App& app = s.app;
  const fs::path dir = s.headless.dir();
  for (const char* layout : {"DXCT6.DBF", "DXCT7.DBF", "DXNA.DBF"})
    fs::copy_file(fs::path(TALVO_SHIPPED_DIR) / layout, dir / layout, fs::copy_options::overwrite_existing);
  talvo::testing::fillSyntheticLog(app, static_cast<std::size_t>(contacts));
  writeContestLog(dir / "BENCH.RES", lines);
  app.ws.select(talvo::kAreaQso);
  app.ws.flush();

  bool qslOnly = false;
  bool ct = true;
  const auto t0 = Clock::now();
  talvo::IMPFILES(app, qslOnly, ct);
  const double import = seconds(t0, Clock::now());
  app.ws.select(talvo::kAreaQso);
  const long after = static_cast<long>(app.ws.lastRec());
  std::printf("contest lines %ld  log before %ld  after %ld  categories %s  import %.3f s\n", lines, contacts, after,
              categories.c_str(), import);
  if (after <= contacts && categories == "A") {
    std::printf("the import added nothing\n");
    return 1;
  }
  std::printf("RATIO contest_import_seconds_%ld_into_%ld %.3f\n", lines, contacts, import);
  return 0;
}
