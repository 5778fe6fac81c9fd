// How long a key takes to show on the QSO form while the live links are busy: the radio read
// every 0.75 s through rigctld (Hamlib's dummy radio, or a stand-in answering as it does) and
// 100 WSJT-X datagrams a second arriving; then 100 DX-cluster spots a second arriving; each
// against the same program with no links.
//
//   talvo_bench_links [keys]      (default 400 keys; TALVO_BENCH_SMALL: 24)
//
// The built program runs in a pseudo-terminal of 80x25 (the terminal backend, real time);
// the QSO form is opened and letters are typed into the callsign field one at a time, each
// timed from its write to its echo (Ctrl-U empties the field every eight). The three ways of
// running take turns over three rounds of a third of the keys each (one round when small). Prints the median echo of
// each, then `RATIO live_links_key_echo <with links/without>` and `RATIO
// cluster_spots_key_echo <with spots/without>` (goals: within 1.2).
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "bench_size.h"
#include "data/station_files.h"
#include "pty_terminal.h"
#include "support/loopback_server.h"
#include "support/station.h"
#include "support/wsjtx_datagrams.h"

namespace {

namespace fs = std::filesystem;
using talvo::bench::Clock;
using talvo::bench::since;
using talvo::bench::Terminal;

// Letters that no escape sequence of the terminal and no other text of the form holds, so
// their echo is told apart from everything else drawn.
constexpr const char* kLetters = "QVYZNOUE";

// Hamlib's dummy radio when it is installed, otherwise a stand-in that answers as rigctld does.
std::string radioAddress(talvo::testing::Rigctld& rigctld, std::unique_ptr<talvo::testing::LoopbackServer>& standIn) {
  if (rigctld.running()) {
    rigctld.command("F 14025000");
    rigctld.command("M CW 0");
    return rigctld.address();
  }
  standIn = std::make_unique<talvo::testing::LoopbackServer>([](int fd) {
    std::string line;
    while (talvo::testing::readLine(fd, &line)) {
      if (line == "+f") talvo::testing::writeAll(fd, "get_freq:\nFrequency: 14025000\nRPRT 0\n");
      if (line == "+m") talvo::testing::writeAll(fd, "get_mode:\nMode: CW\nPassband: 500\nRPRT 0\n");
    }
  });
  return standIn->address();
}

// A child that sends WSJT-X's status message to the port 100 times a second until stopped.
class DatagramStream {
 public:
  explicit DatagramStream(int port) {
    pid_ = fork();
    if (pid_ != 0) return;
    alarm(600);
    const std::string status = talvo::testing::Datagram::header(1).u64(14074000).text("FT8").text("K1ABC").bytes;
    for (;;) {
      talvo::testing::sendDatagram(port, status);
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
  }
  ~DatagramStream() {
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
  }

 private:
  pid_t pid_ = -1;
};

// A cluster node on a loopback port: it takes the login, then sends 100 spots a second, each
// of another call, until stopped.
std::unique_ptr<talvo::testing::LoopbackServer> spotStream() {
  return std::make_unique<talvo::testing::LoopbackServer>([](int fd) {
    talvo::testing::writeAll(fd, "login: ");
    std::string line;
    if (!talvo::testing::readLine(fd, &line)) return;
    for (long i = 0;; ++i) {
      char spot[128];
      std::snprintf(spot, sizeof spot, "DX de W3LPL:     %7.1f  K%ldAB%c        CW 599                         1200Z\r\n",
                    14000.0 + static_cast<double>(i % 300), i % 10, static_cast<char>('A' + i % 26));
      talvo::testing::writeAll(fd, spot);
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
  });
}

std::vector<std::string> environment(const fs::path& dir, const std::vector<std::string>& links) {
  std::vector<std::string> env = {"TALVO_CALL=W1HAM", "TALVO_DRIVE_A=" TALVO_SHIPPED_DIR, "TERM=xterm",
                                  "PATH=/usr/bin:/bin", "HOME=" + dir.string()};
  env.insert(env.end(), links.begin(), links.end());
  return env;
}

// The seconds from each key to its echo, `keys` keys typed on a new contact's form.
std::vector<double> echoTimes(const fs::path& dir, const std::vector<std::string>& links, long keys) {
  Terminal t(dir, environment(dir, links));
  std::size_t at = t.waitFor("X   Exit TALVO", 0, 120);
  t.type("E");
  at = t.waitFor("Add QSOs", at);
  t.type("A");
  t.waitFor("QSO Input Screen", at);
  t.drain(0.5);
  std::vector<double> echoes;
  const std::string letters = kLetters;
  for (long i = 0; i < keys; ++i) {
    const std::string key(1, letters[static_cast<std::size_t>(i) % letters.size()]);
    const std::size_t from = t.drawn();
    const auto start = Clock::now();
    t.type(key);
    t.waitFor(key, from, 30);
    echoes.push_back(since(start));
    if (i % letters.size() == letters.size() - 1) {
      t.type("\x15");  // Ctrl-U: the field empty again
      t.drain(0.02);
    }
  }
  t.type("\x1b");
  t.drain(0.2);
  t.type("X");
  t.drain(0.2);
  t.type("X");
  t.waitExit(30);
  return echoes;
}

double median(std::vector<double> values) {
  std::nth_element(values.begin(), values.begin() + static_cast<long>(values.size() / 2), values.end());
  return values[values.size() / 2];
}

// The median echo of each way of running the program, the ways taking turns over a few rounds,
// so what the other work on a shared machine does meanwhile falls on all of them alike.
std::vector<double> medianEchoes(const fs::path& dir, const std::vector<std::vector<std::string>>& ways, long keys) {
  const int kRounds = talvo::bench::smallRun() ? 1 : 3;
  std::vector<std::vector<double>> echoes(ways.size());
  for (int round = 0; round < kRounds; ++round) {
    for (std::size_t w = 0; w < ways.size(); ++w) {
      const std::vector<double> more = echoTimes(dir, ways[w], (keys + kRounds - 1) / kRounds);
      echoes[w].insert(echoes[w].end(), more.begin(), more.end());
    }
  }
  std::vector<double> medians;
  for (const std::vector<double>& e : echoes) medians.push_back(median(e));
  return medians;
}

}  // namespace

int main(int argc, char** argv) {
  const long keys = talvo::bench::benchSize(argc, argv, 400, 24);
  talvo::testing::Station station;
  station.app.settings.set("ZVERSION", talvo::store::Value(std::string("1.86")));
  talvo::saveSettings(station.app);
  station.app.ws.closeAll();
  const fs::path dir = station.headless.dir();

  talvo::testing::Rigctld rigctld;
  std::unique_ptr<talvo::testing::LoopbackServer> standIn;
  const std::string radio = radioAddress(rigctld, standIn);
  const int wsjtxPort = talvo::testing::freeLoopbackPort();
  DatagramStream datagrams(wsjtxPort);
  const std::unique_ptr<talvo::testing::LoopbackServer> node = spotStream();
  const std::vector<double> medians = medianEchoes(
      dir,
      {{}, {"TALVO_RIG=" + radio, "TALVO_WSJTX=" + std::to_string(wsjtxPort)}, {"TALVO_CLUSTER=" + node->address()}},
      keys);
  const double without = medians[0], with = medians[1], spots = medians[2];

  std::printf("%ld keys: median echo %.3f ms without links, %.3f ms with the radio polled (%s) and 100 datagrams/s\n",
              keys, without * 1e3, with * 1e3, rigctld.running() ? "rigctld" : "a stand-in");
  std::printf("RATIO live_links_key_echo %.2f\n", with / std::max(without, 1e-6));
  std::printf("%ld keys: median echo %.3f ms with 100 cluster spots/s arriving\n", keys, spots * 1e3);
  std::printf("RATIO cluster_spots_key_echo %.2f\n", spots / std::max(without, 1e-6));
  return 0;
}
