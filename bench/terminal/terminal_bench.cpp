// A long printout in a real terminal against the same printout headless. The headless
// backend skips every wait, so a wait hidden in the terminal backend (an Esc check that
// sleeps for each printed line) shows only here.
//
//   talvo_bench_terminal [count]      (default 20000; TALVO_BENCH_SMALL: 500)
//
// The station (a synthetic log) is written once; then the built program is started in a
// pseudo-terminal of 80x25, the keys E (Edit QSOs) and L (Print QSO List by Country) are
// typed as the menus appear, and the time from L to the menu coming back is taken. The
// headless figure is the run to the end of the list less the run to the Edit QSO menu.
// Prints `RATIO terminal_qso_list <terminal/headless>` (goal: within 3).
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "bench_size.h"
#include "pty_terminal.h"
#include "data/station_files.h"
#include "support/station.h"

namespace {

namespace fs = std::filesystem;
using talvo::bench::Clock;
using talvo::bench::execProgram;
using talvo::bench::since;
using talvo::bench::Terminal;

// The environment of a run of the program on the station in `dir`.
std::vector<std::string> stationEnvironment(const fs::path& dir) {
  return {"TALVO_CALL=W1HAM", "TALVO_DRIVE_A=" TALVO_SHIPPED_DIR, "TALVO_LPT1=" + (dir / "printer.out").string(),
          "TERM=xterm", "PATH=/usr/bin:/bin", "HOME=" + dir.string()};
}

double terminalPrintout(const fs::path& dir) {
  Terminal t(dir, stationEnvironment(dir));
  t.waitFor("X   Exit TALVO", 0, 120);
  t.type("E");
  std::size_t at = t.waitFor("Print QSO List by Country");
  const auto start = Clock::now();
  t.type("L");
  at = t.waitFor("TALVO is printing a QSO List by Country.", at);
  t.waitFor("Print QSO List by Country", at);
  const double seconds = since(start);
  t.type("X");
  t.waitFor("X   Exit TALVO", t.drawn() > 4000 ? t.drawn() - 4000 : 0);
  t.type("X");
  t.waitExit(30);
  return seconds;
}

// Seconds of a headless run of the program with these keys (it ends when they run out).
double headlessRun(const fs::path& dir, const std::string& keys) {
  const fs::path keyFile = dir / "bench.keys";
  std::ofstream(keyFile) << keys;
  std::vector<std::string> environment = stationEnvironment(dir);
  environment.push_back("TALVO_KEYS=" + keyFile.string());
  const auto start = Clock::now();
  const pid_t pid = fork();
  if (pid == 0) {
    const int null = open("/dev/null", O_WRONLY);
    dup2(null, 1);
    dup2(null, 2);
    execProgram(dir, environment);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 3) throw std::runtime_error("the headless run did not end on its keys");
  return since(start);
}

template <typename F>
double best(int runs, F f) {
  double seconds = 1e9;
  for (int i = 0; i < runs; ++i) seconds = std::min(seconds, f());
  return seconds;
}

}  // namespace

int main(int argc, char** argv) {
  const auto count = static_cast<std::size_t>(talvo::bench::benchSize(argc, argv, 20000, 500));
  talvo::testing::Station station;
  talvo::App& app = station.app;
  talvo::testing::fillSyntheticLog(app, count);
  app.settings.set("ZVERSION", talvo::store::Value(std::string("1.86")));
  app.settings.set("ZPRINT_IO", talvo::store::Value(1));
  app.settings.set("ZPRINTER", talvo::store::Value(1));
  talvo::saveSettings(app);
  app.ws.closeAll();
  const fs::path dir = station.headless.dir();

  const int runs = talvo::bench::smallRun() ? 1 : 3;
  const double terminal = best(runs, [&] { return terminalPrintout(dir); });
  const double toMenu = best(runs, [&] { return headlessRun(dir, "E"); });
  const double withList = best(runs, [&] { return headlessRun(dir, "EL"); });
  const double headless = std::max(withList - toMenu, 1e-3);
  std::printf("contacts %zu: QSO list in a terminal %.3f s, headless %.3f s (run %.3f s less %.3f s to the menu)\n",
              count, terminal, headless, withList, toMenu);
  std::printf("RATIO terminal_qso_list %.2f\n", terminal / headless);
  return 0;
}
