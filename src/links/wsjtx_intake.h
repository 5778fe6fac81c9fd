// Contacts from WSJT-X taken into the log: the UDP listener, the one sender it believes, the
// pairing of the two messages WSJT-X sends for each contact, the contacts waiting for a safe
// moment, and their writing through the import's own conversion, resolution and duplicate
// rule, each as one record, with a one-line notice ("FT8 K1ABC 14.074 logged").
#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "exchange/entity_numbers.h"
#include "links/wsjtx.h"
#include "platform/net_sources.h"

namespace talvo {
class App;
}

namespace talvo::links {

// What the listener counted since it began.
struct WsjtxCounts {
  std::uint64_t logged = 0;
  std::uint64_t duplicates = 0;   // the log held the contact already
  std::uint64_t unreadable = 0;   // a contact the log could not take
  std::uint64_t overflow = 0;     // came while too many waited already (a sender gone wild)
  std::uint64_t foreign = 0;      // from another sender than the one allowed
  std::uint64_t malformed = 0;    // not WSJT-X's format, cut short, wrong magic number ...
  std::uint64_t other = 0;        // WSJT-X's other messages (status, decodes ...)
};

class WsjtxIntake final : public platform::DatagramListener {
 public:
  explicit WsjtxIntake(App& app);

  // Listens on the address for datagrams of the one sender; false with why in *problem.
  bool listen(const platform::HostPort& local, const std::string& sender, std::string* problem);

  // Writes the contacts that waited (at a safe moment only); the notice of the last one
  // written, "" when none waited.
  std::string writeWaiting();

  const WsjtxCounts& counts() const { return counts_; }
  std::size_t waiting() const { return waiting_.size(); }
  std::vector<std::string> statusLines() const;

  // A datagram and its sender (the listener's own socket hands them over).
  void datagram(std::string_view bytes, const std::string& fromAddress) override;

 private:
  void take(const WsjtxContact& contact);
  const exchange::EntityNumbers& entities();

  App& app_;
  std::unique_ptr<platform::DatagramLink> link_;
  platform::HostPort local_;
  std::string sender_;
  std::deque<WsjtxContact> waiting_;
  std::deque<std::string> written_;  // keys of contacts written lately (the pair's other message)
  WsjtxCounts counts_;
  std::string lastMalformed_;
  std::optional<exchange::EntityNumbers> entities_;
};

}  // namespace talvo::links
