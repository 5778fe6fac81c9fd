/*
 * Feeds each received byte through a telnet filter (byte) that strips negotiations and queues
 * refusals, gathers the remaining bytes into lines, and hands each finished line to endLine, which
 * turns it into a ClusterLine. After each read, received checks the unfinished line for a login or
 * command prompt. The state moves from Idle to AwaitingLogin on connected, to LoggedIn when login
 * sends the call, and back to Idle on disconnected, which also sets the next reconnect time.
 * Output and lines pile up until the caller takes them.
 */
#include "links/cluster_session.h"

#include <algorithm>
#include <cctype>
#include <utility>

namespace talvo::links {
namespace {

// The telnet command bytes that byte() recognises and refuse() answers with.
constexpr unsigned char kIac = 255;
constexpr unsigned char kDont = 254;
constexpr unsigned char kDo = 253;
constexpr unsigned char kWont = 252;
constexpr unsigned char kWill = 251;
constexpr unsigned char kSb = 250;
constexpr unsigned char kSe = 240;

std::string lowerCase(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

bool isLoginPrompt(std::string_view partial) {
  const std::string text = lowerCase(partial);
  return text.find("login:") != std::string::npos || text.find("please enter your call") != std::string::npos;
}

// A node's command prompt: "W1ABC de GB7DJK  2-Feb-2024 1234Z dxspider >", "W1ABC>" ...
bool isCommandPrompt(std::string_view partial) {
  while (!partial.empty() && partial.back() == ' ') partial.remove_suffix(1);
  return !partial.empty() && partial.back() == '>';
}

}  // namespace

ClusterSession::ClusterSession(std::string loginCall) : call_(std::move(loginCall)) {}

bool ClusterSession::usableCall(std::string_view call) {
  if (call.size() < 3 || call.size() > 12) return false;
  return std::all_of(call.begin(), call.end(), [](char c) {
    return (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '/' || c == '-';
  });
}

void ClusterSession::connected(std::int64_t now) {
  state_ = State::AwaitingLogin;
  telnet_ = Telnet::Data;
  lastWasCr_ = overlong_ = listingAsked_ = false;
  line_.clear();
  output_.clear();
  refused_.clear();
  connectedAt_ = now;
}

void ClusterSession::disconnected(std::int64_t now) {
  // A session that was up for at least kSteadySession resets the pause before it is used;
  // otherwise the doubled one stands. Three quick failures give waits of 5, 10 and 20 s, and the
  // pause never grows past 300 s. The Idle check keeps a disconnect without a connect from
  // resetting it.
  if (state_ != State::Idle && now - connectedAt_ >= kSteadySession) retry_ = kFirstRetry;
  nextAttempt_ = now + retry_;
  retry_ = std::min(retry_ * 2, kLongestRetry);
  state_ = State::Idle;
  line_.clear();
}

void ClusterSession::received(std::string_view bytes, std::int64_t now) {
  // Bytes that come while Idle (before connected or after disconnected) are ignored.
  if (state_ == State::Idle) return;
  for (char c : bytes) byte(static_cast<unsigned char>(c), now);
  watchPartialLine();
}

std::string ClusterSession::takeOutput() { return std::exchange(output_, {}); }

std::vector<ClusterLine> ClusterSession::takeLines() { return std::exchange(lines_, {}); }

void ClusterSession::refuse(unsigned char command, unsigned char option) {
  // Only DO and WILL are answered, with WONT and DONT; DONT and WONT get nothing. The key
  // command<<8|option is answered once per connection, since connected clears the set.
  const unsigned char answer = command == kDo ? kWont : command == kWill ? kDont : 0;
  if (!answer || !refused_.insert(command << 8 | option).second) return;
  output_ += static_cast<char>(kIac);
  output_ += static_cast<char>(answer);
  output_ += static_cast<char>(option);
}

void ClusterSession::byte(unsigned char c, std::int64_t now) {
  switch (telnet_) {
    case Telnet::Iac:
      if (c == kIac) break;  // a doubled IAC is the byte itself
      if (c >= kWill && c <= kDont) {
        command_ = c;
        telnet_ = Telnet::Option;
      } else {
        // Any other command is dropped; SB starts a sub-negotiation whose bytes are skipped up to
        // IAC SE.
        telnet_ = c == kSb ? Telnet::Sub : Telnet::Data;
      }
      return;
    case Telnet::Option:
      refuse(command_, c);
      telnet_ = Telnet::Data;
      return;
    case Telnet::Sub:
      if (c == kIac) telnet_ = Telnet::SubIac;
      return;
    case Telnet::SubIac:
      // Inside a sub-negotiation, IAC followed by anything but SE stays in it.
      telnet_ = c == kSe ? Telnet::Data : Telnet::Sub;
      return;
    case Telnet::Data:
      if (c == kIac) {
        telnet_ = Telnet::Iac;
        return;
      }
      break;
  }
  // Reached only by a plain data byte or by the second byte of IAC IAC.
  telnet_ = Telnet::Data;
  if (c == '\r' || c == '\n') {
    // CR LF (and LF CR) end one line, not two.
    const bool pair = lastWasCr_ && c == '\n';
    // After LF, a CR ends an empty line, which endLine drops, so LF CR yields one line.
    lastWasCr_ = c == '\r';
    if (!pair) endLine(now);
    return;
  }
  lastWasCr_ = false;
  // Bytes past kMaxLine are dropped until the line ends; overlong_ also keeps the cut text from
  // being taken for a prompt.
  if (line_.size() < kMaxLine)
    line_ += static_cast<char>(c);
  else
    overlong_ = true;
}

void ClusterSession::endLine(std::int64_t now) {
  // A login prompt that does come with a line end is answered here and not passed on as a line.
  if (state_ == State::AwaitingLogin && !overlong_ && isLoginPrompt(line_)) {
    login();
    return;
  }
  if (!line_.empty()) {
    ClusterLine line = readClusterLine(line_);
    if (!line.text.empty()) {
      // A listing row counts as seen at its listed time, so the store ranks and expires it by when
      // it was spotted; a live line gets its arrival time.
      line.spot.seen = line.spot.listedAt >= 0 ? line.spot.listedAt : now;
      lines_.push_back(std::move(line));
    }
  }
  line_.clear();
  overlong_ = false;
}

void ClusterSession::login() {
  output_ += call_ + "\r\n";
  // LoggedIn keeps a repeated prompt from sending the call a second time on this connection.
  state_ = State::LoggedIn;
  line_.clear();
}

// Runs once per read, after all its bytes, so a prompt split across reads is seen when its last
// piece arrives.
void ClusterSession::watchPartialLine() {
  if (line_.empty() || overlong_) return;
  if (state_ == State::AwaitingLogin && isLoginPrompt(line_)) {
    login();
    return;
  }
  // listingAsked_ is cleared only by connected, so "SH/DX 30" goes once per connection, at the
  // first partial line ending in '>' after the login.
  if (state_ == State::LoggedIn && !listingAsked_ && isCommandPrompt(line_)) {
    output_ += "SH/DX 30\r\n";
    listingAsked_ = true;
  }
}

}  // namespace talvo::links
