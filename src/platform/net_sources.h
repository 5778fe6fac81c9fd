// Network sources: the sockets of the station's live links (a radio's control program, a
// digital-mode program, a spot cluster), served by the key wait beside the keyboard, so that
// a peer that hangs, answers half a line or goes away never holds a key.
//
// How it works
// * A source is a NetSource. It registers with the platform's NetSources when it is made and
//   leaves when it is destroyed. It tells the wait which socket to watch (fd(), events()),
//   the moment it wants to be called without socket news (wakeAt()), and whether it waits
//   for its peer right now (awaitingPeer(): a connection or a request under way).
// * Bytes: every key wait makes one poll() over the keyboard and all sources' sockets; a
//   ready socket is handed to its source (ready()). StreamLink (TCP, as a client) and
//   DatagramLink (UDP, listening) read their socket and give the bytes to a listener: the
//   protocol's state machine, which never touches a socket and so is tested without one.
// * Time: sources read the time from NetSources::now(), in milliseconds. On a terminal it is
//   a monotonic clock; in a headless run it is the virtual clock, and before a key of the
//   file is typed the sources settle: each one awaiting its peer gets the answer or its
//   time-out, waiting on the real sockets, and the virtual clock moves by the time waited.
//   Timed waits of a headless run step through the sources' wake-up times.
// * Writing: StreamLink::send queues the bytes and writes what the socket takes; the rest
//   goes out as the socket becomes writable. Nothing ever blocks.
// * Closing and reconnecting: the owner calls close(); a connection the peer refuses, resets
//   or ends reaches the listener as closed(why), once, with the socket already closed. The
//   listener decides when to connect again (a later connect() through its wake-up time).
// * News: a source that has something the program must act on at its next safe moment (a
//   contact to write) raises news; the keyboard then calls the program's news hook between
//   two waits, never inside a screen procedure's work.
#pragma once

#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace talvo::platform {

inline constexpr std::int64_t kNever = std::numeric_limits<std::int64_t>::max();

// A peer's address as the operator writes it: "127.0.0.1:4532", "[::1]:4532",
// "dxc.example.org:7300".
struct HostPort {
  std::string host;
  int port = 0;

  // nullopt when the text is not host:port with a port of 1 to 65535.
  static std::optional<HostPort> parse(std::string_view text);
  std::string text() const;
  friend bool operator==(const HostPort&, const HostPort&) = default;
};

// A numeric IP address ("127.0.0.1", "::1") in its canonical form; nullopt when the text is
// no address.
std::optional<std::string> canonicalAddress(std::string_view text);
// Is the numeric address one of this machine's loopback addresses?
bool isLoopbackAddress(std::string_view address);

class NetSources;

class NetSource {
 public:
  explicit NetSource(NetSources& net);
  virtual ~NetSource();
  NetSource(const NetSource&) = delete;
  NetSource& operator=(const NetSource&) = delete;

  virtual int fd() const { return -1; }         // -1: no socket to watch now
  virtual short events() const { return 0; }    // POLLIN, POLLOUT
  virtual void ready(short /*revents*/) {}
  virtual std::int64_t wakeAt() const { return kNever; }
  virtual void wake() {}
  virtual bool awaitingPeer() const { return false; }

 protected:
  NetSources& net_;
};

class NetSources {
 public:
  NetSources();
  ~NetSources();
  NetSources(const NetSources&) = delete;
  NetSources& operator=(const NetSources&) = delete;

  // ---- time ----
  std::int64_t now() const;
  // The headless run's virtual clock: `read` gives it, `set` moves it on.
  void useVirtualClock(std::function<std::int64_t()> read, std::function<void(std::int64_t)> set);
  bool virtualClock() const { return static_cast<bool>(setVirtual_); }

  bool empty() const { return sources_.empty(); }
  // The earliest wake-up time of any source (kNever when none).
  std::int64_t nextWake() const;
  bool awaitingPeer() const;

  // One poll over the sources' sockets and `keyboardFd` (-1: none) for at most maxMillis
  // (-1: until a socket or a wake-up time), then every ready source and every due wake-up is
  // served. True when the keyboard has input. A virtual clock moves by the real time the poll
  // took, or to the wake-up time it waited for.
  bool wait(int keyboardFd, std::int64_t maxMillis);
  // Serves until no source awaits its peer, at most capMillis of its clock.
  void settle(std::int64_t capMillis);
  // Serves until some source has taken in data, at most capMillis of real time (the headless
  // typist waiting for the network). True when data came.
  bool awaitData(std::int64_t capMillis);
  // Serves whatever is ready and due at this moment, without waiting.
  void serveNow() { wait(-1, 0); }

  // ---- what sources report ----
  void noteReceived() { ++received_; }
  std::uint64_t received() const { return received_; }
  void raiseNews() { news_ = true; }
  bool news() const { return news_; }
  bool takeNews() {
    const bool had = news_;
    news_ = false;
    return had;
  }

 private:
  friend class NetSource;
  void add(NetSource* source);
  void remove(NetSource* source);
  bool registered(const NetSource* source) const;
  void serveDue();

  std::vector<NetSource*> sources_;
  std::function<std::int64_t()> readVirtual_;
  std::function<void(std::int64_t)> setVirtual_;
  std::uint64_t received_ = 0;
  bool news_ = false;
};

// ---- TCP, as a client ------------------------------------------------------------------

// What a protocol client needs of its connection (a test gives it a fake).
class StreamPort {
 public:
  virtual ~StreamPort() = default;
  // Starts connecting (closing any earlier connection); the outcome comes back to the
  // listener as connected() or closed(why).
  virtual void connect(const HostPort& peer) = 0;
  virtual void send(std::string_view bytes) = 0;
  virtual void close() = 0;
  virtual bool isOpen() const = 0;       // connecting or connected
  virtual bool isConnected() const = 0;
};

// The events of a connection, and the listener's own timing.
class StreamListener {
 public:
  virtual ~StreamListener() = default;
  virtual void connected() = 0;
  virtual void received(std::string_view bytes) = 0;
  virtual void closed(std::string_view why) = 0;
  virtual std::int64_t wakeAt() const { return kNever; }
  virtual void wake() {}
  virtual bool awaitingPeer() const { return false; }
};

class StreamLink final : public NetSource, public StreamPort {
 public:
  StreamLink(NetSources& net, StreamListener& listener);
  ~StreamLink() override;

  void connect(const HostPort& peer) override;
  void send(std::string_view bytes) override;
  void close() override;
  bool isOpen() const override { return state_ != State::Closed; }
  bool isConnected() const override { return state_ == State::Connected; }

  int fd() const override;
  short events() const override;
  void ready(short revents) override;
  std::int64_t wakeAt() const override;
  void wake() override;
  bool awaitingPeer() const override;

 private:
  enum class State { Closed, Resolving, Connecting, Connected };
  struct Resolution;

  void startConnect(const void* address, unsigned addressLength);
  void fail(const std::string& why);
  void flushOut();
  void readIn();

  StreamListener& listener_;
  State state_ = State::Closed;
  int fd_ = -1;
  std::string out_;
  std::unique_ptr<Resolution> resolution_;  // a host name being looked up
  std::int64_t connectDeadline_ = kNever;
};

// ---- UDP, listening ------------------------------------------------------------------

class DatagramListener {
 public:
  virtual ~DatagramListener() = default;
  // One datagram and the numeric address of its sender.
  virtual void datagram(std::string_view bytes, const std::string& fromAddress) = 0;
};

class DatagramLink final : public NetSource {
 public:
  DatagramLink(NetSources& net, DatagramListener& listener);
  ~DatagramLink() override;

  // Listens on a numeric local address and port (port 0: one the system picks). False with
  // the reason in *error.
  bool bind(const HostPort& local, std::string* error);
  void close();
  bool isOpen() const { return fd_ >= 0; }
  int localPort() const;

  int fd() const override { return fd_; }
  short events() const override;
  void ready(short revents) override;

 private:
  DatagramListener& listener_;
  int fd_ = -1;
  std::string buffer_;
};

}  // namespace talvo::platform
