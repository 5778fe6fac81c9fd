#include "support/loopback_server.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <stdexcept>
#include <thread>

extern char** environ;

namespace talvo::testing {
namespace {

// A child left behind by a test that died stops by itself after this long.
constexpr int kChildSeconds = 120;
constexpr int kReadMillis = 5000;

sockaddr_in loopback(int port) {
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_port = htons(static_cast<std::uint16_t>(port));
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  return a;
}

// After a bind to port 0, getsockname reports the port the kernel chose.
int boundPort(int fd) {
  sockaddr_in a{};
  socklen_t len = sizeof a;
  ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
  return ntohs(a.sin_port);
}

int connectTo(int port) {
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in a = loopback(port);
  if (::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0) return fd;
  ::close(fd);
  return -1;
}

// waitpid reaps the child so no zombie is left; setting pid to -1 makes a second call, such as the
// destructor after stop(), do nothing.
void stopChild(pid_t& pid, int signal) {
  if (pid <= 0) return;
  ::kill(pid, signal);
  int status = 0;
  ::waitpid(pid, &status, 0);
  pid = -1;
}

}  // namespace

LoopbackServer::LoopbackServer(std::function<void(int fd)> serve) {
  const int listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in a = loopback(0);
  if (listener < 0 || ::bind(listener, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || ::listen(listener, 8) != 0)
    throw std::runtime_error("the test cannot listen on 127.0.0.1");
  port_ = boundPort(listener);
  pid_ = ::fork();
  // The child never leaves this loop: it ends by SIGALRM after kChildSeconds or by the
  // destructor's SIGKILL, so the code after it runs only in the parent.
  if (pid_ == 0) {
    ::alarm(kChildSeconds);
    for (;;) {
      const int fd = ::accept(listener, nullptr, nullptr);
      if (fd < 0) continue;
      serve(fd);
      ::close(fd);
    }
  }
  ::close(listener);
}

LoopbackServer::~LoopbackServer() { stopChild(pid_, SIGKILL); }

bool readLine(int fd, std::string* line) {
  line->clear();
  for (;;) {
    pollfd p{fd, POLLIN, 0};
    // A poll timeout of kReadMillis or a poll error both read as the peer going away. Reading one
    // byte at a time leaves anything after the newline unread.
    if (::poll(&p, 1, kReadMillis) <= 0) return false;
    char c;
    if (::read(fd, &c, 1) != 1) return false;
    if (c == '\n') return true;
    *line += c;
  }
}

void writeAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    // MSG_NOSIGNAL makes a closed peer return an error instead of raising SIGPIPE, and the loop
    // then stops with the rest unsent.
    const ssize_t n = ::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
    if (n <= 0) return;
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
}

int freeLoopbackPort() {
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in a = loopback(0);
  ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
  const int port = boundPort(fd);
  ::close(fd);
  return port;
}

Rigctld::Rigctld() {
  port_ = freeLoopbackPort();
  const std::string seconds = std::to_string(kChildSeconds);
  const std::string port = std::to_string(port_);
  const char* argv[] = {"timeout", seconds.c_str(), "rigctld", "-m", "1", "-T", "127.0.0.1", "-t", port.c_str(), nullptr};
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  // Without rigctld on the PATH, timeout ends at once with status 127.
  const bool spawned =
      posix_spawnp(&pid_, "timeout", &actions, nullptr, const_cast<char* const*>(argv), environ) == 0;
  posix_spawn_file_actions_destroy(&actions);
  if (!spawned) {
    pid_ = -1;
    return;
  }
  // Up to 150 tries 20 ms apart, about three seconds: if the child exits, for instance with
  // rigctld missing, running() becomes false; the first accepted connection means it is ready.
  for (int i = 0; i < 150; ++i) {
    int status = 0;
    if (::waitpid(pid_, &status, WNOHANG) == pid_) {
      pid_ = -1;
      return;
    }
    if (const int fd = connectTo(port_); fd >= 0) {
      ::close(fd);
      return;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  // Neither happened in time, so it is terminated and running() reports false.
  stop();
}

Rigctld::~Rigctld() { stop(); }

void Rigctld::stop() { stopChild(pid_, SIGTERM); }

std::string Rigctld::command(const std::string& line) {
  const int fd = connectTo(port_);
  if (fd < 0) return "";
  // Each command uses a fresh connection. The reply is collected until a line starting with "RPRT"
  // or until readLine times out; with no connection the answer is empty.
  writeAll(fd, "+" + line + "\n");
  std::string answer, got;
  while (readLine(fd, &got)) {
    answer += got + "\n";
    if (got.rfind("RPRT", 0) == 0) break;
  }
  ::close(fd);
  return answer;
}

void sendDatagram(int port, std::string_view bytes) {
  const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
  sockaddr_in a = loopback(port);
  ::sendto(fd, bytes.data(), bytes.size(), 0, reinterpret_cast<sockaddr*>(&a), sizeof a);
  ::close(fd);
}

}  // namespace talvo::testing
