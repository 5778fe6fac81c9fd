/*
 * Builds LinkSettings from Settings and the Environment lookup: the rig and cluster links go
 * through peer, and the WSJT-X listener goes through wsjtxListening. A link that is asked for but
 * cannot be resolved leaves a line in problems and stays unset. A non-blank environment override
 * wins over the settings and turns its link on whatever the on setting says.
 */
#include "links/link_settings.h"

#include <cmath>

#include "data/settings.h"
#include "store/value.h"

namespace talvo::links {
namespace {

using platform::HostPort;

std::string trimmed(std::string_view text) { return std::string(store::trim(text)); }

// A link is on by its setting, or by its environment variable, which also says where.
std::optional<HostPort> peer(const Settings& settings, const Environment& env, const char* on, const char* address,
                             const char* variable, const char* what, std::vector<std::string>& problems) {
  const std::string override = trimmed(env(variable));
  // A non-blank override that does not parse never falls back to the settings: the link stays off
  // and a problem is reported.
  if (!override.empty()) {
    if (auto hp = HostPort::parse(override)) return hp;
    problems.push_back(std::string(variable) + " is not host:port: " + override);
    return std::nullopt;
  }
  // With no override and the switch off, nothing is reported, even for a bad address.
  if (!settings.logical(on)) return std::nullopt;
  const std::string text = trimmed(settings.text(address));
  if (auto hp = HostPort::parse(text)) return hp;
  problems.push_back(std::string(what) + (text.empty() ? " has no address" : " address is not host:port: " + text));
  return std::nullopt;
}

std::optional<HostPort> wsjtxListening(const Settings& settings, const Environment& env,
                                       std::vector<std::string>& problems) {
  const std::string override = trimmed(env("TALVO_WSJTX"));
  std::string host = trimmed(settings.text("ZWSJT_ADDR"));
  double port = settings.number("ZWSJT_PORT");
  // The override may replace both host and port, or, as bare digits, only the port, keeping the
  // host from the settings.
  if (!override.empty()) {
    if (auto hp = HostPort::parse(override)) {
      host = hp->host;
      port = hp->port;
    } else if (override.find_first_not_of("0123456789") == std::string::npos && override.size() <= 5) {
      port = std::stod(override);
    } else {
      problems.push_back("TALVO_WSJTX is neither a port nor address:port: " + override);
      return std::nullopt;
    }
  } else if (!settings.logical("ZWSJT_ON")) {
    return std::nullopt;
  }
  // A blank host listens on 127.0.0.1.
  const std::optional<std::string> address = listenAddress(host.empty() ? "127.0.0.1" : host);
  if (!address) {
    problems.push_back("WSJT-X: " + host + " is not an IP address of this machine to listen on");
    return std::nullopt;
  }
  // The port must be whole and within 1 to 65535; 2237.5 and 0 are both refused.
  if (!(port >= 1 && port <= 65535 && std::floor(port) == port)) {
    problems.push_back("WSJT-X: no UDP port to listen on");
    return std::nullopt;
  }
  return HostPort{*address, static_cast<int>(port)};
}

}  // namespace

bool peerAddressOk(std::string_view text) { return HostPort::parse(text).has_value(); }

std::optional<std::string> listenAddress(std::string_view text) {
  const std::string t = trimmed(text);
  if (store::upperCase(t) == "LOCALHOST") return std::string("127.0.0.1");
  return platform::canonicalAddress(t);
}

std::optional<std::string> senderAddress(std::string_view text) { return platform::canonicalAddress(trimmed(text)); }

LinkSettings linkSettings(const Settings& settings, const Environment& env, const std::string& stationCall) {
  LinkSettings s;
  s.rig = peer(settings, env, "ZRIG_ON", "ZRIG_ADDR", "TALVO_RIG", "The rig", s.problems);
  s.wsjtx = wsjtxListening(settings, env, s.problems);
  if (s.wsjtx) {
    const std::string from = trimmed(settings.text("ZWSJT_FROM"));
    // No sender named: only programs on this machine.
    const std::optional<std::string> sender = senderAddress(from.empty() ? "127.0.0.1" : from);
    if (sender) {
      s.wsjtxSender = *sender;
    } else {
      s.problems.push_back("WSJT-X: the sender " + from + " is not an IP address");
      // A sender that is not an IP address turns the listener off as well.
      s.wsjtx.reset();
    }
  }
  s.cluster = peer(settings, env, "ZCLU_ON", "ZCLU_ADDR", "TALVO_CLUSTER", "The cluster", s.problems);
  // The call is upper-cased here; a blank setting falls back to the station's call.
  s.clusterCall = store::upperCase(trimmed(settings.text("ZCLU_CALL")));
  if (s.clusterCall.empty()) s.clusterCall = stationCall;
  const double minutes = settings.number("ZSPOT_MIN");
  // Values outside 1 to 999 give 15 minutes; a fraction is cut off, so 20.7 gives 20.
  s.spotMinutes = minutes >= 1 && minutes <= 999 ? static_cast<int>(minutes) : 15;
  return s;
}

}  // namespace talvo::links
