// The DX-cluster link: the telnet session (links/cluster_session.h) on a connection the key
// wait serves (platform/net_sources.h), its spots kept in the spot list
// (links/cluster_spots.h). It connects to the node the station's settings name (or
// TALVO_CLUSTER), to no other, and after a failure or a drop connects again when the
// session's back-off says. Each spot not held before raises news, so a screen that shows the
// spots can look again; nothing here ever waits.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "links/cluster_session.h"
#include "links/cluster_spots.h"
#include "platform/net_sources.h"

namespace talvo::links {

// What the link counted since it started.
struct ClusterCounts {
  std::uint64_t spots = 0;          // spot lines read (new spots and repeats)
  std::uint64_t bulletins = 0;      // WWV and WCY
  std::uint64_t announcements = 0;  // "To ALL", "WX"
  std::uint64_t other = 0;          // prompts, greetings, noise
};

class ClusterClient final : private platform::StreamListener {
 public:
  // `seconds`: the program's clock, seconds since 1970 (spots are timed by it).
  ClusterClient(platform::NetSources& net, std::function<std::int64_t()> seconds);

  // The node to link and the call to log in with; a change of either starts afresh, none
  // closes the link. Spots live `spotMinutes`.
  void configure(const std::optional<platform::HostPort>& node, const std::string& call, int spotMinutes);

  SpotStore& spots() { return store_; }
  const ClusterCounts& counts() const { return counts_; }
  // One line: where the link stands ("Cluster 127.0.0.1:7300: logged in as W1ABC" ...).
  std::string status() const;

 private:
  void connected() override;
  void received(std::string_view bytes) override;
  void closed(std::string_view why) override;
  std::int64_t wakeAt() const override;
  void wake() override;
  // Until the node asked for the login: a headless run lets it answer before its next key.
  bool awaitingPeer() const override;

  void take(const ClusterLine& line);

  platform::NetSources& net_;
  std::function<std::int64_t()> seconds_;
  platform::StreamLink link_;
  ClusterSession session_{""};
  SpotStore store_;
  ClusterCounts counts_;
  std::optional<platform::HostPort> node_;
  std::string call_;
  std::string problem_;       // why the last connection ended, or why there is none
  std::int64_t retryAt_ = 0;  // when to connect again, on the sources' clock
};

}  // namespace talvo::links
