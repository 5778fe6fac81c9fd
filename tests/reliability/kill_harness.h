// Kills a piece of the program part-way, as a crash or a power cut of the program would:
// the operation runs in a child process whose store is sent SIGKILL just before its nth
// write (a write, a truncation or a rename), and the test then looks at what is on disk.
#pragma once

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <string>
#include <vector>

#include "store/file_io.h"

namespace talvo::testing {

struct KillRun {
  bool killed = false;            // false: the operation ran to its end before write n
  std::vector<std::string> told;  // what the child reported through report() before it died
};

// Lines the child sends to the parent (a contact saved, ...) while it runs.
class KillReport {
 public:
  explicit KillReport(int fd) : fd_(fd) {}
  void operator()(const std::string& line) const {
    std::string text = line + "\n";
    (void)!::write(fd_, text.data(), text.size());
  }

 private:
  int fd_;
};

// Runs `operation` in a child killed at its nth write through `faults` (n = 0: never).
inline KillRun runKilledAt(store::FaultInjector& faults, long n,
                           const std::function<void(const KillReport&)>& operation) {
  int pipeFds[2];
  KillRun run;
  if (::pipe(pipeFds) != 0) {
    ADD_FAILURE() << "no pipe";
    return run;
  }
  pid_t child = ::fork();
  if (child == 0) {
    ::close(pipeFds[0]);
    if (n > 0) faults.killAtWrite(n);
    const KillReport report(pipeFds[1]);
    try {
      operation(report);
    } catch (const std::exception& e) {
      report(std::string("fault: ") + e.what());
      ::_exit(1);
    }
    ::_exit(0);
  }
  ::close(pipeFds[1]);
  std::string text;
  char buffer[4096];
  for (ssize_t got; (got = ::read(pipeFds[0], buffer, sizeof buffer)) > 0;) text.append(buffer, static_cast<std::size_t>(got));
  ::close(pipeFds[0]);
  int status = 0;
  ::waitpid(child, &status, 0);
  run.killed = WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
  EXPECT_TRUE(run.killed || (WIFEXITED(status) && WEXITSTATUS(status) == 0)) << text;
  for (std::size_t start = 0; start < text.size();) {
    std::size_t end = text.find('\n', start);
    run.told.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  return run;
}

// How many writes the operation makes when nothing stops it (counted in a child, so the
// files stay as they are).
inline long writesOf(store::FaultInjector& faults, const std::function<void()>& operation) {
  KillRun run = runKilledAt(faults, 0, [&](const KillReport& report) {
    const long before = faults.writes();
    operation();
    report(std::to_string(faults.writes() - before));
  });
  return run.told.empty() ? 0 : std::stol(run.told.back());
}

// `count` kill points spread over writes 1..total, the first and the last among them.
inline std::vector<long> killPoints(long total, int count) {
  std::vector<long> points;
  if (total <= 0) return points;
  for (int i = 0; i < count; ++i) {
    long n = 1 + (total - 1) * i / std::max(1, count - 1);
    if (points.empty() || points.back() != n) points.push_back(n);
  }
  return points;
}

}  // namespace talvo::testing
