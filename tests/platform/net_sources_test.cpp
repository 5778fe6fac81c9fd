// The key wait's network sources on real loopback sockets: connections made, refused and
// ended, datagrams with their senders, and how a headless run settles peers and news.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include "platform/headless.h"
#include "platform/keys.h"
#include "platform/net_sources.h"
#include "platform/platform.h"
#include "support/loopback_server.h"

namespace talvo::platform {
namespace {

// Accepted forms have a host and a port from 1 to 65535, with surrounding blanks allowed and IPv6
// hosts in brackets. A missing port, a port of 0, 65536 or with trailing letters, an unbracketed
// IPv6 host and a host with a blank are all refused.
TEST(HostPort, ReadsHostAndPortAsOperatorsWriteThem) {
  struct Case {
    const char* text;
    const char* host;  // nullptr: refused
    int port;
  } cases[] = {
      {"127.0.0.1:4532", "127.0.0.1", 4532}, {" dxc.example.org:7300 ", "dxc.example.org", 7300},
      {"[::1]:2237", "::1", 2237},           {"localhost:1", "localhost", 1},
      {"127.0.0.1", nullptr, 0},             {"127.0.0.1:", nullptr, 0},
      {":4532", nullptr, 0},                 {"host:0", nullptr, 0},
      {"host:65536", nullptr, 0},            {"host:45x", nullptr, 0},
      {"::1:4532", nullptr, 0},              {"two words:80", nullptr, 0},
  };
  for (const Case& c : cases) {
    const std::optional<HostPort> hp = HostPort::parse(c.text);
    // An ASSERT here stops the whole test at the first case whose acceptance differs from the
    // table.
    ASSERT_EQ(hp.has_value(), c.host != nullptr) << c.text;
    if (!hp) continue;
    EXPECT_EQ(hp->host, c.host);
    EXPECT_EQ(hp->port, c.port);
    // Writing the parsed value back out with text() and parsing it again must give an equal value,
    // brackets included for IPv6.
    EXPECT_EQ(HostPort::parse(hp->text()), hp) << c.text;
  }
  // A dotted quad with padded zeros is refused instead of normalised, while an IPv6 text is
  // reduced to its shortest form.
  EXPECT_EQ(canonicalAddress("127.000.0.1"), std::nullopt);
  EXPECT_EQ(canonicalAddress("0:0::1"), "::1");
  EXPECT_TRUE(isLoopbackAddress("127.1.2.3"));
  EXPECT_FALSE(isLoopbackAddress("192.168.1.5"));
}

// A stream listener that writes down what happened to it.
struct Recorder : StreamListener {
  void connected() override { events += "connected;"; }
  void received(std::string_view bytes) override { data += bytes; }
  void closed(std::string_view why) override { events += "closed:" + std::string(why) + ";"; }
  std::string events;
  std::string data;
};

// Serves the sources until `done` or two seconds passed.
template <class Done>
void serveUntil(NetSources& net, Done done) {
  // Up to 200 waits of 10 each give the two-second bound; the loop ends early once the condition
  // holds.
  for (int i = 0; i < 200 && !done(); ++i) net.wait(-1, 10);
}

TEST(StreamLink, ConnectsReceivesSendsAndHearsThePeerLeave) {
  testing::LoopbackServer echo([](int fd) {
    std::string line;
    while (testing::readLine(fd, &line)) testing::writeAll(fd, "you said " + line + "\n");
  });
  NetSources net;
  Recorder r;
  StreamLink link(net, r);
  // The echo server's address comes in host:port form, so parsing it cannot fail here.
  link.connect(*HostPort::parse(echo.address()));
  serveUntil(net, [&] { return link.isConnected(); });
  ASSERT_EQ(r.events, "connected;");
  link.send("73\n");
  // "you said 73\n" is exactly 12 bytes, so the wait ends once the whole reply has come.
  serveUntil(net, [&] { return r.data.size() >= 12; });
  EXPECT_EQ(r.data, "you said 73\n");
  link.close();
  EXPECT_FALSE(link.isOpen());
  // The recorder's events are unchanged: a close requested by the link's owner is not reported to
  // its listener.
  EXPECT_EQ(r.events, "connected;");  // closing by its owner is no event
}

TEST(StreamLink, ARefusalAndAnEndAreToldOnce) {
  NetSources net;
  Recorder refused;
  StreamLink link(net, refused);
  // A free loopback port has nothing listening on it, so the connection is refused and the link
  // closes itself.
  link.connect({"127.0.0.1", testing::freeLoopbackPort()});
  serveUntil(net, [&] { return !link.isOpen(); });
  EXPECT_EQ(refused.events, "closed:Connection refused;");

  // This server returns at once, ending each connection it accepts, so the link first connects and
  // then hears the end.
  testing::LoopbackServer hangUp([](int) {});
  Recorder ended;
  StreamLink second(net, ended);
  second.connect(*HostPort::parse(hangUp.address()));
  serveUntil(net, [&] { return ended.events.find("closed") != std::string::npos; });
  EXPECT_EQ(ended.events, "connected;closed:the peer ended the connection;");
  EXPECT_FALSE(second.isOpen());
}

struct Datagrams : DatagramListener {
  void datagram(std::string_view bytes, const std::string& from) override {
    got += std::string(bytes) + "@" + from + ";";
  }
  std::string got;
};

TEST(DatagramLink, ReceivesEachDatagramWithItsSender) {
  NetSources net;
  Datagrams d;
  DatagramLink link(net, d);
  std::string error;
  // Port 0 lets the system pick a port, which localPort() then reports for the senders below.
  ASSERT_TRUE(link.bind({"127.0.0.1", 0}, &error)) << error;
  testing::sendDatagram(link.localPort(), "one");
  // A 60000-byte datagram must come through as one piece, so the wait runs until more than 60000
  // bytes are recorded.
  testing::sendDatagram(link.localPort(), std::string(60000, 'x'));
  serveUntil(net, [&] { return d.got.size() > 60000; });
  EXPECT_EQ(d.got, "one@127.0.0.1;" + std::string(60000, 'x') + "@127.0.0.1;");

  DatagramLink taken(net, d);
  // A second bind to the port already in use fails, with the system's reason left in error.
  EXPECT_FALSE(taken.bind({"127.0.0.1", link.localPort()}, &error));
  EXPECT_NE(error.find("Address already in use"), std::string::npos) << error;
  // Binding takes only numeric addresses; a host name is refused before any socket call.
  EXPECT_FALSE(taken.bind({"not-an-address", 2237}, &error));
  EXPECT_EQ(error, "not-an-address is not an IP address");
}

// A source of the test's own: awaits its peer until its deadline, then gives up.
struct Silent : NetSource {
  explicit Silent(NetSources& net, std::int64_t deadline) : NetSource(net), deadline_(deadline) {}
  // While waiting, the source asks to be woken at its deadline; once it has given up it asks for
  // no wake-up at all.
  std::int64_t wakeAt() const override { return waiting ? deadline_ : kNever; }
  void wake() override {
    waiting = false;
    // Records the time at which the wake came, taken from the shared clock, so the test can check
    // it against the deadline.
    gaveUpAt = net_.now();
  }
  bool awaitingPeer() const override { return waiting; }
  bool waiting = true;
  std::int64_t gaveUpAt = 0;
  std::int64_t deadline_;
};

std::unique_ptr<Platform> headless(const std::string& keys) {
  HeadlessOptions options;
  options.keys = keys;
  Drives::Config drives;
  drives.directories['C'] = std::filesystem::temp_directory_path();
  return makeHeadlessPlatform(options, drives);
}

// The typist waits for a peer's answer or its time-out, which falls on the virtual clock.
TEST(HeadlessSources, APeerIsWaitedForUntilItsTimeOutBeforeTheNextKey) {
  auto host = headless("a");
  const std::int64_t start = host->net.now();
  // The deadline is 300 past the start on the sources' clock, which in the headless run is
  // virtual.
  Silent silent(host->net, start + 300);
  EXPECT_EQ(host->keyboard.waitKey(), 'a');
  EXPECT_FALSE(silent.waiting);
  EXPECT_EQ(silent.gaveUpAt, start + 300);
  // The clock has been moved at least as far as the deadline before the key 'a' is handed over.
  EXPECT_GE(host->net.now(), start + 300);
}

// A source's news runs the program's hook between two waits; the key still comes.
TEST(HeadlessSources, NewsRunsTheHookAndTheKeyStillComes) {
  // The {await} mark runs the await hook set below, which sends the datagram before 'b' is taken.
  auto host = headless("{await}b");
  struct Newsy : DatagramListener {
    NetSources& net;
    std::string got;
    explicit Newsy(NetSources& n) : net(n) {}
    void datagram(std::string_view bytes, const std::string&) override {
      got += bytes;
      // Raising news from inside the listener is what runs the keyboard's news hook between two
      // waits.
      net.raiseNews();
    }
  } newsy(host->net);
  DatagramLink news(host->net, newsy);
  ASSERT_TRUE(news.bind({"127.0.0.1", 0}, nullptr));
  int hookRuns = 0;
  host->keyboard.setNewsHook([&] { ++hookRuns; });
  // Sends to the bound port, so the datagram arrives during the key wait, not before it.
  headlessBackend(*host).setAwaitHook([&] { testing::sendDatagram(news.localPort(), "CQ"); });
  EXPECT_EQ(host->keyboard.waitKey(), 'b');
  EXPECT_EQ(newsy.got, "CQ");
  EXPECT_EQ(hookRuns, 1);
  // Each news hook run clears the news flag; it is seen once and then reset.
  EXPECT_FALSE(host->net.news());
}

// Timed waits step through the sources' wake-up times on their way.
TEST(HeadlessSources, TimedWaitsWakeSourcesOnTheWay) {
  auto host = headless("");
  const std::int64_t start = host->net.now();
  struct Ticker : NetSource {
    using NetSource::NetSource;
    std::int64_t next = 0;
    std::vector<std::int64_t> ticks;
    std::int64_t wakeAt() const override { return next; }
    void wake() override {
      ticks.push_back(net_.now());
      next += 500;
    }
  } ticker(host->net);
  // Each wake moves the next wake-up 500 later, so a two-second wait, 2000 on this clock, takes
  // four wakes.
  ticker.next = start + 500;
  EXPECT_EQ(host->keyboard.waitKeyFor(2), key::kNone);
  // The wake at exactly start + 2000 still falls inside the wait, which makes four ticks and not
  // three.
  EXPECT_EQ(ticker.ticks, (std::vector<std::int64_t>{start + 500, start + 1000, start + 1500, start + 2000}));
  EXPECT_EQ(host->net.now(), start + 2000);
}

}  // namespace
}  // namespace talvo::platform
