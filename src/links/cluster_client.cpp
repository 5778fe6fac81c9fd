/*
 * Ties a StreamLink connection to a ClusterSession and a SpotStore. The link calls back connected,
 * received and closed; the session turns the bytes into lines and login output; take counts each
 * line and stores the spots. configure picks the node and call, closed sets retryAt_ from the
 * session's back-off, and wakeAt and wake let the key wait reconnect at that time. Two clocks meet
 * here: seconds_ in seconds for the session and the spots, and net_.now() in thousandths of a
 * second for retries.
 */
#include "links/cluster_client.h"

#include <algorithm>
#include <utility>

namespace talvo::links {

ClusterClient::ClusterClient(platform::NetSources& net, std::function<std::int64_t()> seconds)
    : net_(net), seconds_(std::move(seconds)), link_(net, *this) {}

void ClusterClient::configure(const std::optional<platform::HostPort>& node, const std::string& call, int spotMinutes) {
  // The lifetime is set on every call, even when nothing else changed, and never below one minute:
  // 0 gives 60 s.
  store_.setLifetime(std::max(1, spotMinutes) * std::int64_t{60});
  if (node == node_ && call == call_) return;
  link_.close();
  node_ = node;
  call_ = call;
  session_ = ClusterSession(call);
  retryAt_ = 0;
  problem_.clear();
  if (!node_) return;
  if (!ClusterSession::usableCall(call_)) {
    problem_ = "the login call \"" + call_ + "\" cannot be sent";
    return;
  }
  link_.connect(*node_);
}

std::string ClusterClient::status() const {
  if (!node_) return "No DX cluster is set up.";
  const std::string where = "Cluster " + node_->text() + ": ";
  if (!ClusterSession::usableCall(call_)) return where + problem_;
  if (link_.isConnected()) {
    if (session_.state() == ClusterSession::State::LoggedIn) return where + "logged in as " + call_;
    return where + "connected, waiting for the login prompt";
  }
  if (link_.isOpen()) return where + "connecting";
  // Rounds up to whole seconds: 1500 left shows as 2 s, and a retry time already past shows as 0.
  const std::int64_t wait = std::max<std::int64_t>(0, (retryAt_ - net_.now() + 999) / 1000);
  return where + (problem_.empty() ? "not connected" : problem_) + "; again in " + std::to_string(wait) + " s";
}

void ClusterClient::connected() {
  problem_.clear();
  session_.connected(seconds_());
}

void ClusterClient::received(std::string_view bytes) {
  session_.received(bytes, seconds_());
  if (const std::string out = session_.takeOutput(); !out.empty()) link_.send(out);
  // News is raised only when the store changed, so a batch of repeated spots raises none.
  const std::uint64_t before = store_.changes();
  for (const ClusterLine& line : session_.takeLines()) take(line);
  if (store_.changes() != before) net_.raiseNews();
}

void ClusterClient::closed(std::string_view why) {
  problem_ = std::string(why);
  const std::int64_t now = seconds_();
  session_.disconnected(now);
  // The session's next attempt, in seconds, becomes a deadline on the sources' clock: an attempt
  // 30 s from now sets retryAt_ to now() + 30000.
  retryAt_ = net_.now() + (session_.nextAttempt() - now) * 1000;
}

std::int64_t ClusterClient::wakeAt() const {
  // With no node, an open link or an unusable call, there is nothing to wake for.
  return node_ && !link_.isOpen() && ClusterSession::usableCall(call_) ? retryAt_ : platform::kNever;
}

void ClusterClient::wake() {
  if (node_ && !link_.isOpen() && net_.now() >= retryAt_) link_.connect(*node_);
}

bool ClusterClient::awaitingPeer() const {
  return link_.isConnected() && session_.state() == ClusterSession::State::AwaitingLogin;
}

void ClusterClient::take(const ClusterLine& line) {
  switch (line.kind) {
    case ClusterLineKind::Spot:
      ++counts_.spots;
      store_.add(line.spot, seconds_());
      break;
    case ClusterLineKind::Bulletin: ++counts_.bulletins; break;
    case ClusterLineKind::Announcement: ++counts_.announcements; break;
    case ClusterLineKind::Other: ++counts_.other; break;
  }
}

}  // namespace talvo::links
