/*
 * Keeps a registry of network sources and drives them all from one poll() per key wait. The
 * keyboard descriptor and every watched socket are polled together, each ready socket is handed to
 * its source, and then each source whose wake-up time has come is woken. Time comes from a
 * monotonic clock, or from a headless run's virtual clock that wait() moves on by the time waited.
 * StreamLink goes from Closed through Resolving and Connecting to Connected and reports each
 * outcome to its listener. DatagramLink hands each datagram of a bound UDP socket to its listener.
 */
#include "platform/net_sources.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <ctime>

namespace talvo::platform {
namespace {

std::int64_t monotonicMillis() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  // tv_sec 5 and tv_nsec 250000000 give 5250 ms.
  return static_cast<std::int64_t>(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}

// How long a connection may take to be made, and how often a name being looked up is asked
// after. A peer on the same machine answers in well under a millisecond either way.
constexpr std::int64_t kConnectMillis = 1500;
constexpr std::int64_t kResolveMillis = 8000;
constexpr std::int64_t kResolveCheckMillis = 25;
// What one poll hands a source at most before the keyboard is looked at again.
constexpr int kReadChunks = 4;
constexpr std::size_t kChunk = 16384;
constexpr int kDatagramsPerWait = 256;
// A peer that stops reading does not make the program hold ever more of what it sends.
constexpr std::size_t kMaxQueued = 65536;

std::string errorText(int error) { return std::strerror(error); }

// A negative time becomes -1, which poll() treats as no limit. Any other value is capped at 2^30
// ms so it fits an int.
int clampTimeout(std::int64_t millis) {
  if (millis < 0) return -1;
  return static_cast<int>(std::min<std::int64_t>(millis, 1 << 30));
}

}  // namespace

// ---- addresses --------------------------------------------------------------------------

std::optional<HostPort> HostPort::parse(std::string_view text) {
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  HostPort hp;
  std::string_view portText;
  // The bracketed form needs "]:" right after the host, so "[::1]:4532" gives host "::1" and port
  // text "4532".
  if (!text.empty() && text.front() == '[') {
    const std::size_t close = text.find(']');
    if (close == std::string_view::npos || close + 1 >= text.size() || text[close + 1] != ':') return std::nullopt;
    hp.host = std::string(text.substr(1, close - 1));
    portText = text.substr(close + 2);
  } else {
    const std::size_t colon = text.rfind(':');
    // Without brackets exactly one colon is allowed, so a bare IPv6 address such as "::1:80" is
    // refused.
    if (colon == std::string_view::npos || text.find(':') != colon) return std::nullopt;
    hp.host = std::string(text.substr(0, colon));
    portText = text.substr(colon + 1);
  }
  // Five digits at most keeps stoi from overflowing. "65536" passes this check but fails the range
  // test below.
  if (hp.host.empty() || hp.host.find(' ') != std::string::npos || portText.empty() || portText.size() > 5)
    return std::nullopt;
  for (char c : portText)
    if (c < '0' || c > '9') return std::nullopt;
  hp.port = std::stoi(std::string(portText));
  if (hp.port < 1 || hp.port > 65535) return std::nullopt;
  return hp;
}

std::string HostPort::text() const {
  // A host containing a colon is bracketed again, so {"::1", 4532} gives "[::1]:4532" and parse()
  // reads it back the same.
  const bool v6 = host.find(':') != std::string::npos;
  return (v6 ? "[" + host + "]" : host) + ":" + std::to_string(port);
}

// Parsing and printing the address back yields its canonical form, for example "::0001" becomes
// "::1".
std::optional<std::string> canonicalAddress(std::string_view text) {
  const std::string t(text);
  char out[INET6_ADDRSTRLEN] = {};
  in_addr v4{};
  if (inet_pton(AF_INET, t.c_str(), &v4) == 1 && inet_ntop(AF_INET, &v4, out, sizeof out)) return std::string(out);
  in6_addr v6{};
  if (inet_pton(AF_INET6, t.c_str(), &v6) == 1 && inet_ntop(AF_INET6, &v6, out, sizeof out)) return std::string(out);
  return std::nullopt;
}

bool isLoopbackAddress(std::string_view address) {
  const std::string t(address);
  in_addr v4{};
  if (inet_pton(AF_INET, t.c_str(), &v4) == 1) return (ntohl(v4.s_addr) >> 24) == 127;
  in6_addr v6{};
  if (inet_pton(AF_INET6, t.c_str(), &v6) == 1) return IN6_IS_ADDR_LOOPBACK(&v6);
  return false;
}

// ---- the sources -----------------------------------------------------------------------

NetSource::NetSource(NetSources& net) : net_(net) { net_.add(this); }
NetSource::~NetSource() { net_.remove(this); }

NetSources::NetSources() = default;
NetSources::~NetSources() = default;

void NetSources::add(NetSource* source) { sources_.push_back(source); }

// Erases every entry equal to the pointer, so a source registered twice is removed fully.
void NetSources::remove(NetSource* source) {
  sources_.erase(std::remove(sources_.begin(), sources_.end(), source), sources_.end());
}

bool NetSources::registered(const NetSource* source) const {
  return std::find(sources_.begin(), sources_.end(), source) != sources_.end();
}

std::int64_t NetSources::now() const { return readVirtual_ ? readVirtual_() : monotonicMillis(); }

void NetSources::useVirtualClock(std::function<std::int64_t()> read, std::function<void(std::int64_t)> set) {
  readVirtual_ = std::move(read);
  setVirtual_ = std::move(set);
}

std::int64_t NetSources::nextWake() const {
  std::int64_t wake = kNever;
  // Each source's wakeAt() also includes its listener's time, so this is the earliest moment
  // anything wants a call.
  for (const NetSource* s : sources_) wake = std::min(wake, s->wakeAt());
  return wake;
}

bool NetSources::awaitingPeer() const {
  return std::any_of(sources_.begin(), sources_.end(), [](const NetSource* s) { return s->awaitingPeer(); });
}

void NetSources::serveDue() {
  // A source served may close or destroy others: each is asked only while still registered.
  const std::vector<NetSource*> snapshot = sources_;
  for (NetSource* s : snapshot)
    if (registered(s) && s->wakeAt() <= now()) s->wake();
}

// fds and owners run in parallel. A null owner marks the keyboard entry, which is always first
// when present.
bool NetSources::wait(int keyboardFd, std::int64_t maxMillis) {
  std::vector<pollfd> fds;
  std::vector<NetSource*> owners;
  if (keyboardFd >= 0) {
    fds.push_back({keyboardFd, POLLIN, 0});
    owners.push_back(nullptr);
  }
  for (NetSource* s : sources_) {
    if (s->fd() < 0 || s->events() == 0) continue;
    fds.push_back({s->fd(), s->events(), 0});
    owners.push_back(s);
  }
  const std::int64_t start = now();
  std::int64_t timeout = maxMillis;
  if (const std::int64_t wake = nextWake(); wake != kNever) {
    // The wait is cut to the next wake-up. With maxMillis -1 and a wake 300 ms ahead it lasts 300
    // ms; with maxMillis 50 it stays 50.
    const std::int64_t untilWake = std::max<std::int64_t>(0, wake - start);
    if (timeout < 0 || untilWake < timeout) timeout = untilWake;
  }
  if (timeout < 0 && fds.empty()) return false;  // nothing could ever end this wait

  const std::int64_t realStart = monotonicMillis();
  int n = ::poll(fds.data(), fds.size(), clampTimeout(timeout));
  // A failed poll counts as nothing ready. Every revents is still 0 from its initializer, so no
  // entry is served below.
  const bool interrupted = n < 0;
  if (interrupted) n = 0;
  if (setVirtual_) {
    // Virtual time moves by the time really waited; a poll that ran out waited exactly as
    // long as it was asked to, so the time-outs of a headless run fall on the same moments.
    std::int64_t target = start + (monotonicMillis() - realStart);
    // For example, start 1000 and timeout 200 with a poll that really took 203 ms sets the clock
    // to 1200, not 1203.
    if (n == 0 && !interrupted && timeout >= 0) target = start + timeout;
    // Never moves the virtual clock backwards.
    if (target > now()) setVirtual_(target);
  }
  bool keyboardReady = false;
  for (std::size_t i = 0; i < fds.size(); ++i) {
    if (fds[i].revents == 0) continue;
    NetSource* owner = owners[i];
    if (!owner) {
      keyboardReady = true;
      continue;
    }
    // A source served earlier in this loop may have destroyed or reopened another source. Events
    // therefore reach only a source still registered whose socket is the one polled.
    if (registered(owner) && owner->fd() == fds[i].fd) owner->ready(fds[i].revents);
  }
  // Runs after socket events, so a wake-up sees the bytes that arrived in the same poll.
  serveDue();
  return keyboardReady;
}

void NetSources::settle(std::int64_t capMillis) {
  const std::int64_t start = now();
  while (awaitingPeer()) {
    // Measured with now(), so under a virtual clock the cap counts the virtual time each wait
    // moved on.
    const std::int64_t left = capMillis - (now() - start);
    if (left <= 0) break;
    wait(-1, left);
  }
}

bool NetSources::awaitData(std::int64_t capMillis) {
  const std::uint64_t before = received_;
  // Real time is used here even under a virtual clock, because the cap bounds how long the
  // headless typist really waits.
  const std::int64_t realStart = monotonicMillis();
  while (received_ == before) {
    const std::int64_t left = capMillis - (monotonicMillis() - realStart);
    if (left <= 0) return false;
    // With keyboard descriptor -1, wait() never reports input, so the loop stops early exactly
    // when no source is left.
    if (!wait(-1, left) && sources_.empty()) return false;
  }
  return true;
}

// ---- TCP --------------------------------------------------------------------------------

// A host name looked up without waiting (getaddrinfo_a); the request block must stay where it
// is until the lookup has ended.
struct StreamLink::Resolution {
  std::string host;
  std::string port;
  addrinfo hints{};
  gaicb request{};
  // The lookup is handed this list, which points at request. The whole block must therefore keep
  // its address while the lookup runs.
  gaicb* list[1] = {&request};
  // deadline ends the whole lookup; checkAt is when its progress is asked next.
  std::int64_t deadline = kNever;
  std::int64_t checkAt = 0;
};

StreamLink::StreamLink(NetSources& net, StreamListener& listener) : NetSource(net), listener_(listener) {}

StreamLink::~StreamLink() { close(); }

void StreamLink::connect(const HostPort& peer) {
  close();
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  // A numeric host resolves at once without a lookup; only the first address found is tried.
  hints.ai_flags = AI_NUMERICHOST | AI_NUMERICSERV;
  addrinfo* found = nullptr;
  const std::string port = std::to_string(peer.port);
  if (getaddrinfo(peer.host.c_str(), port.c_str(), &hints, &found) == 0 && found) {
    // Called before freeaddrinfo, because the address points into the list.
    startConnect(found->ai_addr, found->ai_addrlen);
    freeaddrinfo(found);
    return;
  }
  // A name: looked up in the background, never on the key wait.
  auto r = std::make_unique<Resolution>();
  r->host = peer.host;
  r->port = port;
  r->hints.ai_family = AF_UNSPEC;
  r->hints.ai_socktype = SOCK_STREAM;
  r->hints.ai_flags = AI_NUMERICSERV;
  r->request.ar_name = r->host.c_str();
  r->request.ar_service = r->port.c_str();
  r->request.ar_request = &r->hints;
  // The lookup gets 8000 ms in all and is checked every 25 ms.
  r->deadline = net_.now() + kResolveMillis;
  r->checkAt = net_.now() + kResolveCheckMillis;
  if (getaddrinfo_a(GAI_NOWAIT, r->list, 1, nullptr) != 0) {
    fail("cannot look up " + peer.host);
    return;
  }
  resolution_ = std::move(r);
  // Resolving is set only once the background lookup has started.
  state_ = State::Resolving;
}

void StreamLink::startConnect(const void* address, unsigned addressLength) {
  const auto* sa = static_cast<const sockaddr*>(address);
  fd_ = ::socket(sa->sa_family, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  if (fd_ < 0) {
    fail(errorText(errno));
    return;
  }
  state_ = State::Connecting;
  connectDeadline_ = net_.now() + kConnectMillis;
  // A connect that completes at once (possible on loopback) is reported straight away. connected()
  // may close or reconnect the link, hence the state check before flushing.
  if (::connect(fd_, sa, addressLength) == 0) {
    state_ = State::Connected;
    connectDeadline_ = kNever;
    listener_.connected();
    if (state_ == State::Connected) flushOut();
    return;
  }
  // EINPROGRESS leaves the link Connecting; ready() finishes it when the socket becomes writable.
  if (errno != EINPROGRESS) fail(errorText(errno));
}

void StreamLink::send(std::string_view bytes) {
  // Bytes sent while Resolving or Connecting are queued and go out once connected.
  if (state_ == State::Closed) return;
  // For example, 60000 bytes queued plus 6000 new gives 66000, which is over 65536, so the link
  // closes and reports why.
  if (out_.size() + bytes.size() > kMaxQueued) {
    fail("the peer does not take what is sent");
    return;
  }
  out_.append(bytes);
  if (state_ == State::Connected) flushOut();
}

void StreamLink::close() {
  if (resolution_) {
    // A lookup that cannot be called off any more still writes into its block: the block is
    // left to it (a few hundred bytes, once per abandoned lookup of a name).
    const int rc = gai_cancel(&resolution_->request);
    if (rc == EAI_NOTCANCELED) {
      resolution_.release();
    } else {
      // A lookup that had already finished still owns its result list, which is freed here. A
      // cancelled one is simply dropped.
      if (rc == EAI_ALLDONE && resolution_->request.ar_result) freeaddrinfo(resolution_->request.ar_result);
      resolution_.reset();
    }
  }
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  out_.clear();
  state_ = State::Closed;
  connectDeadline_ = kNever;
}

// Closes first, so the listener sees the socket already closed and may call connect() from
// closed().
void StreamLink::fail(const std::string& why) {
  close();
  listener_.closed(why);
}

// No socket is watched while Resolving or Closed.
int StreamLink::fd() const { return state_ == State::Connecting || state_ == State::Connected ? fd_ : -1; }

short StreamLink::events() const {
  if (state_ == State::Connecting) return POLLOUT;
  // POLLOUT is asked for only while bytes wait to be written, so poll() does not return at once
  // for an idle writable socket.
  if (state_ == State::Connected) return static_cast<short>(POLLIN | (out_.empty() ? 0 : POLLOUT));
  return 0;
}

void StreamLink::ready(short revents) {
  if (state_ == State::Connecting) {
    int error = 0;
    socklen_t len = sizeof error;
    // SO_ERROR holds the outcome of the non-blocking connect.
    if (::getsockopt(fd_, SOL_SOCKET, SO_ERROR, &error, &len) != 0) error = errno;
    if (error != 0) {
      fail(errorText(error));
      return;
    }
    state_ = State::Connected;
    connectDeadline_ = kNever;
    listener_.connected();
    if (state_ == State::Connected) flushOut();
    return;
  }
  if (state_ != State::Connected) return;
  // Hang-ups and errors go through readIn, where recv returns 0 or an error and the link fails
  // with a reason.
  if (revents & (POLLIN | POLLHUP | POLLERR)) readIn();
  if (state_ == State::Connected && (revents & POLLOUT)) flushOut();
}

void StreamLink::readIn() {
  const int fd = fd_;
  char buffer[kChunk];
  // At most 4 × 16384 = 65536 bytes per call. Anything left keeps the socket readable for the next
  // poll, so the keyboard is looked at in between.
  for (int i = 0; i < kReadChunks; ++i) {
    const ssize_t n = ::recv(fd, buffer, sizeof buffer, MSG_DONTWAIT);
    if (n > 0) {
      net_.noteReceived();
      listener_.received(std::string_view(buffer, static_cast<std::size_t>(n)));
      if (state_ != State::Connected || fd_ != fd) return;  // the listener closed or moved on
      continue;
    }
    if (n == 0) {
      fail("the peer ended the connection");
      return;
    }
    // EINTR is handled like no data: the next poll tries again.
    if (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR) return;
    fail(errorText(errno));
    return;
  }
}

void StreamLink::flushOut() {
  while (!out_.empty()) {
    // MSG_NOSIGNAL makes a closed peer return an error instead of raising SIGPIPE.
    const ssize_t n = ::send(fd_, out_.data(), out_.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
    if (n > 0) {
      // A partial write drops only the bytes taken; the rest stays queued in order.
      out_.erase(0, static_cast<std::size_t>(n));
      continue;
    }
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)) return;
    fail(n < 0 ? errorText(errno) : "the connection does not take data");
    return;
  }
}

// The link's own deadline is combined with its listener's wake-up time, so one wake() serves both.
std::int64_t StreamLink::wakeAt() const {
  std::int64_t own = kNever;
  if (state_ == State::Resolving && resolution_) own = resolution_->checkAt;
  if (state_ == State::Connecting) own = connectDeadline_;
  return std::min(own, listener_.wakeAt());
}

void StreamLink::wake() {
  const std::int64_t now = net_.now();
  if (state_ == State::Resolving && resolution_ && now >= resolution_->checkAt) {
    const int rc = gai_error(&resolution_->request);
    if (rc == EAI_INPROGRESS) {
      if (now >= resolution_->deadline) {
        fail("no answer looking up " + resolution_->host);
        return;
      }
      resolution_->checkAt = now + kResolveCheckMillis;
    } else if (rc != 0 || !resolution_->request.ar_result) {
      // The host name is copied out because it lives in the block reset next.
      const std::string host = resolution_->host;
      if (resolution_->request.ar_result) freeaddrinfo(resolution_->request.ar_result);
      resolution_.reset();
      fail("unknown host " + host);
      return;
    } else {
      // The result is taken before the reset; the list is freed after startConnect has used its
      // address.
      addrinfo* found = resolution_->request.ar_result;
      resolution_.reset();
      startConnect(found->ai_addr, found->ai_addrlen);
      freeaddrinfo(found);
      // startConnect may already have failed and reported closed().
      if (state_ == State::Closed) return;
    }
  }
  if (state_ == State::Connecting && now >= connectDeadline_) {
    fail("no connection made in time");
    return;
  }
  // The listener is woken only when its own time has come, after the link has handled its
  // deadlines.
  if (listener_.wakeAt() <= now) listener_.wake();
}

bool StreamLink::awaitingPeer() const {
  return state_ == State::Resolving || state_ == State::Connecting || listener_.awaitingPeer();
}

// ---- UDP --------------------------------------------------------------------------------

DatagramLink::DatagramLink(NetSources& net, DatagramListener& listener) : NetSource(net), listener_(listener) {}

DatagramLink::~DatagramLink() { close(); }

// Accepts numeric addresses only. AI_PASSIVE lets an empty host mean every local address.
bool DatagramLink::bind(const HostPort& local, std::string* error) {
  close();
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_DGRAM;
  hints.ai_flags = AI_NUMERICHOST | AI_NUMERICSERV | AI_PASSIVE;
  addrinfo* found = nullptr;
  const std::string port = std::to_string(local.port);
  if (getaddrinfo(local.host.c_str(), port.c_str(), &hints, &found) != 0 || !found) {
    if (error) *error = local.host + " is not an IP address";
    return false;
  }
  const int fd = ::socket(found->ai_family, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  if (fd < 0 || ::bind(fd, found->ai_addr, found->ai_addrlen) != 0) {
    // errno is saved before close() can change it.
    const int e = errno;
    if (fd >= 0) ::close(fd);
    freeaddrinfo(found);
    if (error) *error = "cannot listen on " + local.text() + ": " + errorText(e);
    return false;
  }
  freeaddrinfo(found);
  fd_ = fd;
  return true;
}

void DatagramLink::close() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
}

// Reports the port the system chose for a port-0 bind; 0 when there is no socket or it cannot be
// read.
int DatagramLink::localPort() const {
  sockaddr_storage ss{};
  socklen_t len = sizeof ss;
  if (fd_ < 0 || ::getsockname(fd_, reinterpret_cast<sockaddr*>(&ss), &len) != 0) return 0;
  if (ss.ss_family == AF_INET) return ntohs(reinterpret_cast<sockaddr_in*>(&ss)->sin_port);
  if (ss.ss_family == AF_INET6) return ntohs(reinterpret_cast<sockaddr_in6*>(&ss)->sin6_port);
  return 0;
}

short DatagramLink::events() const { return fd_ >= 0 ? POLLIN : 0; }

void DatagramLink::ready(short) {
  // Room for the largest datagram there is, so none is ever cut short unseen.
  buffer_.resize(65536);
  const int fd = fd_;
  // At most 256 datagrams per poll. The loop also stops if the listener closes or rebinds the
  // link, which changes fd_.
  for (int i = 0; i < kDatagramsPerWait && fd_ == fd && fd >= 0; ++i) {
    sockaddr_storage from{};
    socklen_t fromLength = sizeof from;
    const ssize_t n = ::recvfrom(fd, buffer_.data(), buffer_.size(), MSG_DONTWAIT, reinterpret_cast<sockaddr*>(&from),
                                 &fromLength);
    // Any error, usually no more data waiting, ends the loop. A zero-length datagram is still
    // delivered, as empty bytes.
    if (n < 0) return;
    char host[NI_MAXHOST] = {};
    // A sender with no numeric form is reported with an empty address.
    if (getnameinfo(reinterpret_cast<sockaddr*>(&from), fromLength, host, sizeof host, nullptr, 0, NI_NUMERICHOST) != 0)
      host[0] = '\0';
    net_.noteReceived();
    listener_.datagram(std::string_view(buffer_.data(), static_cast<std::size_t>(n)), host);
  }
}

}  // namespace talvo::platform
