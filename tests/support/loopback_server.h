// Servers of the tests' own on free loopback ports, each in a child process that the test
// stops by its process id (and that stops by itself after a while should the test not).
//
//   LoopbackServer silent([](int fd) { readLines(fd); });   // a peer that never answers
//   env["TALVO_RIG"] = "127.0.0.1:" + std::to_string(silent.port());
//
//   Rigctld rig;                        // the dummy radio of Hamlib, when installed
//   if (!rig.running()) GTEST_SKIP();
//   rig.command("F 14025000");
#pragma once

#include <sys/types.h>

#include <functional>
#include <string>
#include <string_view>

namespace talvo::testing {

class LoopbackServer {
 public:
  // `serve` runs in the child for each connection accepted, one after another, with the
  // connection's socket; the connection is closed when it returns.
  explicit LoopbackServer(std::function<void(int fd)> serve);
  ~LoopbackServer();
  LoopbackServer(const LoopbackServer&) = delete;
  LoopbackServer& operator=(const LoopbackServer&) = delete;

  int port() const { return port_; }
  std::string address() const { return "127.0.0.1:" + std::to_string(port_); }

 private:
  int port_ = 0;
  pid_t pid_ = -1;
};

// Reads the connection until the peer sends a whole line; the line without its end, or
// nothing when the peer went away.
bool readLine(int fd, std::string* line);
void writeAll(int fd, std::string_view bytes);

// A port on 127.0.0.1 nobody listens on right now.
int freeLoopbackPort();

// Hamlib's rigctld with its dummy radio (model 1) on a free loopback port.
class Rigctld {
 public:
  Rigctld();
  ~Rigctld();
  Rigctld(const Rigctld&) = delete;
  Rigctld& operator=(const Rigctld&) = delete;

  bool running() const { return pid_ > 0; }
  int port() const { return port_; }
  std::string address() const { return "127.0.0.1:" + std::to_string(port_); }
  // One plain command ("F 14025000"); its answer.
  std::string command(const std::string& line);
  // Stops it now (the port then refuses connections).
  void stop();

 private:
  int port_ = 0;
  pid_t pid_ = -1;
};

// Sends one UDP datagram from 127.0.0.1 to the port.
void sendDatagram(int port, std::string_view bytes);

}  // namespace talvo::testing
