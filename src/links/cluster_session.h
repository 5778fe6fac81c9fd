// One telnet session with a DX-cluster node, as a state machine fed bytes and time: the
// socket side (connecting, reading, writing) belongs to the caller, so every rule here is
// tested without a network.
//
//   ClusterSession s("W1ABC");
//   s.connected(now);                  // the connection is up
//   s.received(bytes, now);            // whatever arrived, in pieces of any size
//   send(s.takeOutput());              // the login, telnet refusals, the listing request
//   for (ClusterLine& l : s.takeLines()) ...
//   s.disconnected(now);               // dropped or refused: retry at s.nextAttempt()
//
// Telnet: option negotiations (IAC DO/DONT/WILL/WONT, sub-negotiations) are taken out of
// the stream and every option is refused, once per option; IAC IAC is a 0xFF byte. Lines end
// at CR, LF or both and are joined across reads; a line longer than kMaxLine is cut there
// (the rest up to its end is dropped) so a node that never ends a line cannot fill memory.
// The login prompt ("login:" or "Please enter your call", in any letter case) comes without
// a line end: the call is sent when it appears, once per connection. At the node's first
// command prompt after the login (a partial line ending in ">"), the last spots are asked
// for once (SH/DX), so the list is not empty until the next spot.
//
// Reconnecting backs off: 5 s after the first failure, doubling up to 5 minutes; a session
// that stayed up for a minute starts again from 5 s.
#pragma once

#include <cstdint>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "links/cluster_lines.h"

namespace talvo::links {

class ClusterSession {
 public:
  static constexpr std::size_t kMaxLine = 512;
  static constexpr std::int64_t kFirstRetry = 5;
  static constexpr std::int64_t kLongestRetry = 300;
  static constexpr std::int64_t kSteadySession = 60;

  enum class State { Idle, AwaitingLogin, LoggedIn };

  // `loginCall`: the call to log in with (upper case, letters, digits, "/" and "-" only).
  explicit ClusterSession(std::string loginCall);

  void connected(std::int64_t now);
  void received(std::string_view bytes, std::int64_t now);
  void disconnected(std::int64_t now);

  // When to connect again after a failure (0 before any).
  std::int64_t nextAttempt() const { return nextAttempt_; }
  State state() const { return state_; }

  std::string takeOutput();
  std::vector<ClusterLine> takeLines();

  // A login call the session can send: 3 to 12 characters of letters, digits, "/" and "-".
  static bool usableCall(std::string_view call);

 private:
  enum class Telnet { Data, Iac, Option, Sub, SubIac };
  void byte(unsigned char c, std::int64_t now);
  void endLine(std::int64_t now);
  void watchPartialLine();
  void login();
  void refuse(unsigned char command, unsigned char option);

  std::string call_;
  State state_ = State::Idle;
  Telnet telnet_ = Telnet::Data;
  unsigned char command_ = 0;
  bool lastWasCr_ = false;
  bool overlong_ = false;
  bool listingAsked_ = false;
  std::string line_;
  std::string output_;
  std::vector<ClusterLine> lines_;
  std::set<int> refused_;
  std::int64_t connectedAt_ = 0;
  std::int64_t retry_ = kFirstRetry;
  std::int64_t nextAttempt_ = 0;
};

}  // namespace talvo::links
