// The cluster link against a node of the test's own on a loopback port: the node asks for
// the login, checks the call, then replays lines of several node programs in pieces, with
// option bytes and noise among them; a first connection it drops after the login, so the
// link must come back by itself. The sources' clock is virtual and runs fast, so the back-off
// passes quickly.
#include "links/cluster_client.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <set>
#include <string>
#include <vector>

#include "support/loopback_server.h"

namespace talvo::links {
namespace {

using testing::readLine;
using testing::writeAll;

const std::string kIac = "\xff";

// DXSpider, AR-Cluster and CC Cluster lines, a skimmer's, bulletins, an announcement, noise.
const std::string kFeed = std::string() +
                          "DX de DL8LAS-    14025.0  JA1ABC       CW 24 dB 28 WPM CQ             0713Z\r\n" +
                          "DX de W3LPL-2:     7004.1  ZS6ABC       599 tnx QSO                    0713Z\r\n" +
                          "WWV de W0MU <18>:   SFI=165, A=7, K=2, No Storms -> No Storms\r\n" + kIac + "\xf1" +
                          "DX de VE7CC-#:14074.0  K1ABC        FT8 -12 dB                     0714Z\r\n" +
                          "To ALL de SV5FRI: QSL via LoTW only\r\n" + "\x01\x02 line noise \xfe\r\n" +
                          "WCY de DK0WCY-1 <12> : K=2 expK=3 A=8 R=98 SFI=160 SA=act GMF=qui Au=no\r\n" +
                          "DX de G4ABC:      14195.0  VP8LP        up 5 loud                      0715Z IO91\r\n";
const std::string kPrompt = "W1HAM de TESTNODE 14-Dec-2026 0716Z dxspider >";
const std::string kListing = "\r\n 21025.0  3Y0J        14-Dec-2026 0700Z  CW pileup                  <OH2BH>\r\n";

// The node: its login, then the feed in small pieces and its prompt; the listing when asked
// for it. The first connection is dropped right after the login.
void node(int fd, int& connections) {
  ++connections;
  writeAll(fd, kIac + "\xfd\x01" + "Welcome to the test node\r\n" + kIac + "\xfb\x03" + "login: ");
  std::string line;
  if (!readLine(fd, &line)) return;
  // The call comes after the link's refusals of the two options.
  if (line != kIac + "\xfc\x01" + kIac + "\xfe\x03" + "W1HAM\r") {
    writeAll(fd, "Sorry, that call is not known here\r\n");
    return;
  }
  if (connections == 1) return;
  for (std::size_t i = 0; i < kFeed.size(); i += 23) {
    writeAll(fd, kFeed.substr(i, 23));
    ::usleep(500);
  }
  writeAll(fd, kPrompt);
  while (readLine(fd, &line))
    if (line == "SH/DX 30\r") writeAll(fd, kListing);
}

struct NodeRun {
  NodeRun() {
    net.useVirtualClock([this] { return millis; }, [this](std::int64_t t) { millis = t; });
  }
  // Serves the link until `done` or a few seconds of real time; the program's time runs a
  // dozen times faster, so waits of the back-off pass quickly.
  template <class Done>
  bool until(Done&& done) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!done() && std::chrono::steady_clock::now() < deadline) {
      net.wait(-1, 20);
      millis += 250;
    }
    return done();
  }
  std::int64_t millis = 1'797'000'000'000;  // 14 Dec 2026
  platform::NetSources net;
  ClusterClient client{net, [this] { return millis / 1000; }};
};

std::set<std::string> heldCalls(ClusterClient& c) {
  std::set<std::string> calls;
  for (const HeldSpot* h : c.spots().list(false)) calls.insert(h->spot.call);
  return calls;
}

TEST(ClusterClient, LogsInReadsTheFeedAndComesBackAfterADrop) {
  int connections = 0;
  testing::LoopbackServer server([&connections](int fd) { node(fd, connections); });
  NodeRun run;
  run.client.configure(platform::HostPort::parse(server.address()), "W1HAM", 15);
  const std::set<std::string> expected = {"JA1ABC", "ZS6ABC", "K1ABC", "VP8LP", "3Y0J"};
  ASSERT_TRUE(run.until([&] { return heldCalls(run.client) == expected; })) << run.client.status();
  EXPECT_EQ(run.client.counts().spots, 5u);
  EXPECT_EQ(run.client.counts().bulletins, 2u);
  EXPECT_EQ(run.client.counts().announcements, 1u);
  EXPECT_EQ(run.client.status(), "Cluster " + server.address() + ": logged in as W1HAM");
  EXPECT_TRUE(run.net.takeNews());
  // The drop cost the back-off's first wait, on the virtual clock.
  EXPECT_GE(run.millis, 1'797'000'000'000 + ClusterSession::kFirstRetry * 1000);
}

TEST(ClusterClient, ACallTheNodeRefusesLeavesItWaitingToTryAgain) {
  int connections = 0;
  testing::LoopbackServer server([&connections](int fd) { node(fd, connections); });
  NodeRun run;
  run.client.configure(platform::HostPort::parse(server.address()), "K1XYZ", 15);
  ASSERT_TRUE(run.until([&] { return run.client.status().find("again in") != std::string::npos; }));
  EXPECT_EQ(run.client.spots().size(), 0u);
  EXPECT_EQ(run.client.counts().other, 2u);  // the greeting and the refusal
  // No node, no link; a call that cannot be sent is never sent.
  run.client.configure(std::nullopt, "K1XYZ", 15);
  EXPECT_EQ(run.client.status(), "No DX cluster is set up.");
  run.client.configure(platform::HostPort::parse(server.address()), "K1XYZ\r\nSH/DX", 15);
  EXPECT_NE(run.client.status().find("cannot be sent"), std::string::npos);
}

TEST(ClusterClient, ANodeThatIsNotThereIsTriedAgainLater) {
  NodeRun run;
  run.client.configure(platform::HostPort::parse("127.0.0.1:" + std::to_string(testing::freeLoopbackPort())), "W1HAM",
                       15);
  ASSERT_TRUE(run.until([&] { return run.client.status().find("again in") != std::string::npos; }));
}

}  // namespace
}  // namespace talvo::links
