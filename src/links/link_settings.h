// Where the station's live links go, from the station's settings and the environment's
// overrides (scripts and tests): TALVO_RIG=HOST:PORT links the radio, TALVO_WSJTX=PORT (or
// ADDRESS:PORT) listens for WSJT-X, TALVO_CLUSTER=HOST:PORT links the spot cluster.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/net_sources.h"

namespace talvo {
class Settings;
}

namespace talvo::links {

struct LinkSettings {
  std::optional<platform::HostPort> rig;      // rigctld; none: no radio
  std::optional<platform::HostPort> wsjtx;    // where to listen; none: not listening
  std::string wsjtxSender;                    // the one sender address taken
  std::optional<platform::HostPort> cluster;  // the cluster node; none: no spots
  std::string clusterCall;                    // the login call
  int spotMinutes = 15;                       // how long a spot lives
  // Why a link that is on cannot go where it is told (a line for the status page each).
  std::vector<std::string> problems;

  friend bool operator==(const LinkSettings&, const LinkSettings&) = default;
};

using Environment = std::function<std::string(const std::string&)>;

LinkSettings linkSettings(const Settings& settings, const Environment& env, const std::string& stationCall);

// The checks of the settings page: an address of a peer (host:port); a numeric address to
// listen on ("localhost" is 127.0.0.1); an allowed sender (a numeric address).
bool peerAddressOk(std::string_view text);
std::optional<std::string> listenAddress(std::string_view text);
std::optional<std::string> senderAddress(std::string_view text);

}  // namespace talvo::links
