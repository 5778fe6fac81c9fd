// The built program in a pseudo-terminal of 80x25, as an operator's terminal runs it: what it
// drew so far, and keys typed into it. For the benchmarks that must see the terminal backend
// (real time, real key waits) rather than the headless one.
#pragma once

#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

namespace talvo::bench {

using Clock = std::chrono::steady_clock;

inline double since(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

// Runs the program in `dir` with exactly this environment (in the child of a fork).
[[noreturn]] inline void execProgram(const std::filesystem::path& dir, const std::vector<std::string>& environment) {
  if (chdir(dir.c_str()) != 0) _exit(127);
  std::vector<char*> envp;
  for (const std::string& e : environment) envp.push_back(const_cast<char*>(e.c_str()));
  envp.push_back(nullptr);
  char* argv[] = {const_cast<char*>(TALVO_BINARY), nullptr};
  execve(TALVO_BINARY, argv, envp.data());
  _exit(127);
}

class Terminal {
 public:
  Terminal(const std::filesystem::path& dir, const std::vector<std::string>& environment) {
    winsize size{};
    size.ws_row = 25;
    size.ws_col = 80;
    pid_ = forkpty(&master_, nullptr, nullptr, &size);
    if (pid_ < 0) throw std::runtime_error("forkpty failed");
    if (pid_ == 0) execProgram(dir, environment);
  }
  ~Terminal() {
    if (pid_ > 0) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
    close(master_);
  }
  Terminal(const Terminal&) = delete;
  Terminal& operator=(const Terminal&) = delete;

  // Waits until `text` appears in what was drawn after `from` (an offset of the output);
  // returns the offset just past it.
  std::size_t waitFor(const std::string& text, std::size_t from = 0, double timeoutSeconds = 600) {
    const auto start = Clock::now();
    for (;;) {
      if (auto at = output_.find(text, from); at != std::string::npos) return at + text.size();
      if (since(start) > timeoutSeconds) throw std::runtime_error("the terminal never showed \"" + text + "\"");
      readSome();
    }
  }
  void type(const std::string& keys) {
    if (write(master_, keys.data(), keys.size()) != static_cast<ssize_t>(keys.size())) throw std::runtime_error("write");
  }
  std::size_t drawn() const { return output_.size(); }
  // Reads what comes for `seconds`.
  void drain(double seconds) {
    const auto start = Clock::now();
    while (since(start) < seconds) readSome(5);
  }
  // Waits for the program to end (it is killed after the time-out).
  void waitExit(double timeoutSeconds) {
    const auto start = Clock::now();
    while (since(start) < timeoutSeconds) {
      readSome(50);
      if (waitpid(pid_, nullptr, WNOHANG) == pid_) {
        pid_ = -1;
        return;
      }
    }
  }

 private:
  void readSome(int timeoutMillis = 1000) {
    pollfd p{master_, POLLIN, 0};
    if (poll(&p, 1, timeoutMillis) <= 0) return;
    char buffer[65536];
    const ssize_t n = read(master_, buffer, sizeof buffer);
    if (n > 0) output_.append(buffer, static_cast<std::size_t>(n));
  }

  int master_ = -1;
  pid_t pid_ = -1;
  std::string output_;
};

}  // namespace talvo::bench
