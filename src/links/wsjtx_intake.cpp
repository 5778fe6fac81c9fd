#include "links/wsjtx_intake.h"

#include <algorithm>
#include <cstdio>
#include <exception>

#include "data/app.h"
#include "exchange/exchange.h"

namespace talvo::links {
namespace {

// Contacts written lately whose other message (WSJT-X sends two for each) may still come.
constexpr std::size_t kWrittenKept = 64;
// More contacts than an operator makes in a day wait at the most; a sender that sends more
// while a form is open cannot fill the memory.
constexpr std::size_t kMostWaiting = 2000;

std::string pairKey(const WsjtxContact& c) { return c.call + "|" + c.date + "|" + c.time; }

// "FT8 K1ABC 14.074"
std::string contactName(const WsjtxContact& c) {
  std::string name = (c.mode.empty() ? "" : c.mode + " ") + (c.call.empty() ? "?" : c.call);
  if (c.mhz > 0) {
    char mhz[32];
    std::snprintf(mhz, sizeof mhz, " %.3f", c.mhz);
    name += mhz;
  }
  return name;
}

// A sender's address as the allowed one is written: an IPv4 sender reaching a socket that
// listens on IPv6 reads "::ffff:a.b.c.d".
std::string plainSender(const std::string& from) {
  constexpr std::string_view kMapped = "::ffff:";
  if (from.size() > kMapped.size() && from.compare(0, kMapped.size(), kMapped) == 0 &&
      from.find('.') != std::string::npos)
    return from.substr(kMapped.size());
  return from;
}

}  // namespace

WsjtxIntake::WsjtxIntake(App& app) : app_(app) {}

bool WsjtxIntake::listen(const platform::HostPort& local, const std::string& sender, std::string* problem) {
  link_ = std::make_unique<platform::DatagramLink>(app_.host.net, *this);
  if (!link_->bind(local, problem)) {
    link_.reset();
    return false;
  }
  local_ = local;
  sender_ = sender;
  return true;
}

void WsjtxIntake::datagram(std::string_view bytes, const std::string& fromAddress) {
  if (plainSender(fromAddress) != sender_) {
    ++counts_.foreign;
    return;
  }
  const WsjtxMessage message = decodeWsjtx(bytes);
  switch (message.kind) {
    case WsjtxMessage::Kind::Contact: take(message.contact); break;
    case WsjtxMessage::Kind::Other: ++counts_.other; break;
    case WsjtxMessage::Kind::Malformed:
      ++counts_.malformed;
      lastMalformed_ = message.why;
      break;
  }
}

// WSJT-X sends each contact twice, "QSO Logged" then "Logged ADIF": the log keeps the ADIF
// record, or the other when that is all that came.
void WsjtxIntake::take(const WsjtxContact& contact) {
  const std::string key = pairKey(contact);
  if (std::find(written_.begin(), written_.end(), key) != written_.end()) return;
  const auto same = std::find_if(waiting_.begin(), waiting_.end(),
                                 [&key](const WsjtxContact& c) { return pairKey(c) == key; });
  if (same != waiting_.end()) {
    if (same->fallback && !contact.fallback) *same = contact;
    return;
  }
  if (waiting_.size() >= kMostWaiting) {
    ++counts_.overflow;
    return;
  }
  waiting_.push_back(contact);
  app_.host.net.raiseNews();
}

std::string WsjtxIntake::writeWaiting() {
  if (waiting_.empty()) return "";
  std::vector<std::string> records;
  for (const WsjtxContact& c : waiting_) records.push_back(c.adif);
  std::vector<exchange::ContactOutcome> outcomes;
  try {
    outcomes = exchange::addContacts(app_, entities(), records);
  } catch (const std::exception& fault) {
    // They stay in memory for the next safe moment; the operator hears why.
    return "WSJT-X contacts wait: " + std::string(fault.what());
  }
  std::string notice;
  for (std::size_t i = 0; i < outcomes.size(); ++i) {
    const WsjtxContact& c = waiting_[i];
    switch (outcomes[i].kind) {
      case exchange::ContactOutcome::Kind::Added:
        ++counts_.logged;
        notice = contactName(c) + " logged";
        break;
      case exchange::ContactOutcome::Kind::Duplicate:
        ++counts_.duplicates;
        notice = contactName(c) + " is in the log already";
        break;
      case exchange::ContactOutcome::Kind::Unreadable:
        ++counts_.unreadable;
        notice = "WSJT-X contact not logged: " + outcomes[i].why;
        break;
    }
    written_.push_back(pairKey(c));
    if (written_.size() > kWrittenKept) written_.pop_front();
  }
  if (outcomes.size() > 1) notice += " (and " + std::to_string(outcomes.size() - 1) + " more)";
  waiting_.clear();
  return notice;
}

// The entity numbers help the resolution where a call alone cannot tell the country; without
// the shipped table, contacts are resolved by their calls.
const exchange::EntityNumbers& WsjtxIntake::entities() {
  if (!entities_) {
    entities_.emplace();
    try {
      if (app_.ws.fileExists("A:DXCCNUM.DBF")) *entities_ = exchange::EntityNumbers::read(app_.ws.hostPath("A:DXCCNUM.DBF"));
    } catch (const std::exception&) {
      *entities_ = exchange::EntityNumbers();
    }
  }
  return *entities_;
}

std::vector<std::string> WsjtxIntake::statusLines() const {
  std::string ignored = "WSJT-X ignored: " + std::to_string(counts_.foreign) + " from other senders, " +
                        std::to_string(counts_.malformed) + " malformed";
  if (counts_.overflow > 0) ignored += ", " + std::to_string(counts_.overflow) + " beyond " +
                                       std::to_string(kMostWaiting) + " waiting";
  if (!lastMalformed_.empty()) ignored += " (last: " + lastMalformed_ + ")";
  return {
      "WSJT-X: listening on " + local_.text() + ", taking datagrams from " + sender_,
      "WSJT-X contacts: " + std::to_string(counts_.logged) + " logged, " + std::to_string(counts_.duplicates) +
          " in the log already, " + std::to_string(waiting_.size()) + " waiting, " +
          std::to_string(counts_.unreadable) + " unreadable",
      ignored,
  };
}

}  // namespace talvo::links
