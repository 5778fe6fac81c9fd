// The telnet session with a cluster node, fed bytes and time: option bytes taken out and
// refused once, lines joined across reads, the login at either prompt, the listing asked for
// at the first command prompt, and the back-off between reconnections. And the spot list:
// one spot per call, band and mode, 100 Hz one frequency, the newest winning, expiry.
#include "links/cluster_session.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "links/cluster_spots.h"

namespace talvo::links {
namespace {

// These are the standard telnet command bytes IAC, DO and WILL. The session answers DO with WONT
// (0xFC) and WILL with DONT (0xFE).
const std::string kIac = "\xff";
const std::string kDo = "\xfd";
const std::string kWill = "\xfb";

std::vector<std::string> texts(const std::vector<ClusterLine>& lines) {
  std::vector<std::string> out;
  for (const ClusterLine& l : lines) out.push_back(l.text);
  return out;
}

// The login is sent at each of four prompt forms, whether capitalised or ended by a line end, and
// only once per connection. "SH/DX 30" is sent at the first command prompt only, and a later
// prompt sends nothing.
TEST(ClusterSession, LogsInAtEitherPromptOnceAndAsksForTheListingAtThePrompt) {
  for (const char* prompt : {"login: ", "Please enter your call: ", "LOGIN:", "please enter your callsign\r\n"}) {
    ClusterSession s("W1ABC");
    s.connected(100);
    s.received("Welcome to the node\r\n", 100);
    EXPECT_EQ(s.takeOutput(), "");
    s.received(prompt, 101);
    EXPECT_EQ(s.takeOutput(), "W1ABC\r\n") << prompt;
    EXPECT_EQ(s.state(), ClusterSession::State::LoggedIn);
    s.received("login: ", 102);  // a second prompt on the same connection is only text
    EXPECT_EQ(s.takeOutput(), "");
    s.received("\r\nW1ABC de GB7DJK  2-Feb-2024 1234Z dxspider >", 103);
    EXPECT_EQ(s.takeOutput(), "SH/DX 30\r\n");
    s.received("\r\nW1ABC de GB7DJK  2-Feb-2024 1235Z dxspider >", 104);
    EXPECT_EQ(s.takeOutput(), "");
  }
}

TEST(ClusterSession, OptionBytesAreTakenOutAndRefusedOncePerOption) {
  ClusterSession s("W1ABC");
  s.connected(0);
  // DO ECHO, WILL SGA, a sub-negotiation, a doubled IAC (a 0xFF byte), a NOP, split anywhere.
  const std::string stream = "Hel" + kIac + kDo + "\x01" + "lo" + kIac + kWill + "\x03" + kIac + "\xfa\x18\x01" +
                             kIac + "\xf0" + "!" + kIac + kIac + kIac + "\xf1" + "\r\n" + kIac + kDo + "\x01" +
                             "login:";
  // Feeding the stream one byte per read splits every option sequence across reads. Only the first
  // DO ECHO gets a WONT; the second, before "login:", is not answered again.
  for (char c : stream) s.received(std::string(1, c), 1);
  EXPECT_EQ(s.takeOutput(), kIac + "\xfc\x01" + kIac + "\xfe\x03" + "W1ABC\r\n");
  // The sub-negotiation and the NOP vanish, and the doubled IAC leaves one 0xFF byte in the text.
  // The unended "login:" is not yet a line.
  EXPECT_EQ(texts(s.takeLines()), std::vector<std::string>{"Hello!\xff"});
}

TEST(ClusterSession, LinesJoinAcrossReadsAndEndAtAnyLineEnd) {
  ClusterSession s("W1ABC");
  s.connected(0);
  s.received("login:", 0);
  s.takeOutput();
  s.received("DX de G4ABC:   14195.0  VP8L", 5);
  EXPECT_TRUE(s.takeLines().empty());
  // The spot's seen time is 6, the time of the read that ended it, not 5, when it began.
  s.received("P   up 5   0915Z\r", 6);
  // A line may end at a lone \r, a lone \n or \r\n. The empty lines between "second\r\r" and
  // "third\n\r\n" yield nothing, so the whole read gives four lines.
  s.received("\nfirst\nsecond\r\rthird\n\r\n", 7);
  const std::vector<ClusterLine> lines = s.takeLines();
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_EQ(lines[0].kind, ClusterLineKind::Spot);
  EXPECT_EQ(lines[0].spot.call, "VP8LP");
  EXPECT_EQ(lines[0].spot.seen, 6);
  EXPECT_EQ(texts({lines[1], lines[2], lines[3]}), (std::vector<std::string>{"first", "second", "third"}));
}

TEST(ClusterSession, AnEndlessLineIsCutAndNothingElseIsLost) {
  ClusterSession s("W1ABC");
  s.connected(0);
  // These 100000 bytes have no line end. They come out as one line cut to kMaxLine, and the spot
  // after them is still read whole.
  s.received(std::string(100000, 'x'), 0);
  s.received("\r\nDX de G4ABC: 14195.0 VP8LP up 0915Z\r\n", 0);
  const std::vector<ClusterLine> lines = s.takeLines();
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0].text.size(), ClusterSession::kMaxLine);
  EXPECT_EQ(lines[1].spot.call, "VP8LP");
}

TEST(ClusterSession, BackOffGrowsToFiveMinutesAndASteadySessionStartsAgain) {
  ClusterSession s("W1ABC");
  std::vector<std::int64_t> waits;
  std::int64_t now = 0;
  for (int i = 0; i < 9; ++i) {
    s.connected(now);
    s.disconnected(now + 1);
    waits.push_back(s.nextAttempt() - (now + 1));
    now = s.nextAttempt();
  }
  // Each quick drop doubles the wait from 5 s up to a cap of 300 s, and nextAttempt is an absolute
  // time. A session that lasts kSteadySession puts the wait back to 5 s.
  EXPECT_EQ(waits, (std::vector<std::int64_t>{5, 10, 20, 40, 80, 160, 300, 300, 300}));
  s.connected(now);
  s.disconnected(now + ClusterSession::kSteadySession);
  EXPECT_EQ(s.nextAttempt() - (now + ClusterSession::kSteadySession), 5);
}

TEST(ClusterSession, OnlyPlainCallsAreSentAsLogins) {
  for (const char* call : {"W1ABC", "DL1ABC/P", "VE7CC-2"}) EXPECT_TRUE(ClusterSession::usableCall(call)) << call;
  // The rejected calls are an empty call, one as short as "W1", one with a line end that would
  // smuggle in a command, lower case, a space, and thirteen characters.
  for (const char* call : {"", "W1", "W1ABC\r\nSH/DX", "w1abc", "W1 ABC", "A234567890123"})
    EXPECT_FALSE(ClusterSession::usableCall(call)) << call;
}

Spot spotOf(const char* call, double khz, const char* mode, std::int64_t seen, const char* spotter = "W1AW") {
  Spot s;
  s.call = call;
  s.khz = khz;
  s.mode = mode;
  s.seen = seen;
  s.spotter = spotter;
  return s;
}

std::vector<std::string> calls(const SpotStore& store, bool byBand) {
  std::vector<std::string> out;
  // std::to_string prints six decimals, and seven characters of that show 14025.1 as "14025.1" and
  // 7025.0 as "7025.00".
  for (const HeldSpot* h : store.list(byBand)) out.push_back(h->spot.call + " " + std::to_string(h->spot.khz).substr(0, 7));
  return out;
}

TEST(SpotStore, OnePerCallBandAndModeNewestWinsWithin100HzOneFrequency) {
  SpotStore store(900);
  EXPECT_TRUE(store.add(spotOf("JA1ABC", 14025.0, "CW", 10), 10));
  // This report is 100 Hz from the held CW spot, so it replaces that spot, taking the RTTY mode
  // and the DL1X spotter, and add returns false. The 14025.3 CW report that follows is 200 Hz away
  // and differs in mode, so it is held apart.
  EXPECT_FALSE(store.add(spotOf("JA1ABC", 14025.1, "RTTY", 20, "DL1X"), 20));  // 100 Hz: the same signal
  EXPECT_TRUE(store.add(spotOf("JA1ABC", 14025.3, "CW", 30), 30));             // another mode, further off
  EXPECT_FALSE(store.add(spotOf("JA1ABC", 14030.0, "CW", 40, "K1Y"), 40));     // the same mode moved
  EXPECT_TRUE(store.add(spotOf("JA1ABC", 7025.0, "CW", 50), 50));              // another band
  EXPECT_TRUE(store.add(spotOf("VP8LP", 14195.0, "SSB", 60), 60));
  EXPECT_EQ(store.size(), 4u);
  // Without byBand the list runs newest seen first (60, 50, 40, 20); with it, the list runs by
  // rising frequency.
  EXPECT_EQ(calls(store, false),
            (std::vector<std::string>{"VP8LP 14195.0", "JA1ABC 7025.00", "JA1ABC 14030.0", "JA1ABC 14025.1"}));
  EXPECT_EQ(calls(store, true),
            (std::vector<std::string>{"JA1ABC 7025.00", "JA1ABC 14025.1", "JA1ABC 14030.0", "VP8LP 14195.0"}));
  EXPECT_EQ(store.list(false)[2]->spot.spotter, "K1Y");
  EXPECT_EQ(store.list(false)[3]->spot.mode, "RTTY");
  // An older report of a held spot (a listing row) changes nothing.
  EXPECT_FALSE(store.add(spotOf("VP8LP", 14190.0, "SSB", 55), 60));
  EXPECT_EQ(store.list(false)[0]->spot.khz, 14195.0);
}

TEST(SpotStore, SpotsOlderThanTheLifetimeGoAndAreNotTakenIn) {
  SpotStore store(900);
  store.add(spotOf("JA1ABC", 14025.0, "CW", 0), 0);
  store.add(spotOf("VP8LP", 14195.0, "SSB", 500), 500);
  // The report was seen at 0 and is offered at 901, older than the 900 s lifetime, so it is
  // refused.
  EXPECT_FALSE(store.add(spotOf("ZS6X", 21025.0, "CW", 0), 901));  // listed 901 s ago
  const std::uint64_t before = store.changes();
  // An age of exactly the lifetime is kept; only at 901 is the spot seen at 0 dropped. Expiring
  // bumps changes().
  store.expire(900);
  EXPECT_EQ(store.size(), 2u);
  store.expire(901);
  EXPECT_EQ(calls(store, false), std::vector<std::string>{"VP8LP 14195.0"});
  EXPECT_GT(store.changes(), before);
  store.setLifetime(60);
  // VP8LP was seen at 500, so at 561 its age is 61 s, beyond the new 60 s lifetime.
  store.expire(561);
  EXPECT_EQ(store.size(), 0u);
}

TEST(SpotStore, AFloodKeepsTheNewestSpots) {
  SpotStore store(1000000);
  // There are 2500 distinct calls at rising seen times. With K500AA the oldest left, the first 500
  // added are the ones dropped.
  for (int i = 0; i < 2500; ++i) store.add(spotOf(("K" + std::to_string(i) + "AA").c_str(), 14000 + i, "CW", i), i);
  EXPECT_EQ(store.size(), SpotStore::kMostSpots);
  EXPECT_EQ(store.list(false).back()->spot.call, "K500AA");
}

TEST(SpotStore, BandKeys) {
  // Each frequency maps to the start of its band in kHz, including 5357 to 5000 and 144300 to
  // 144000.
  EXPECT_EQ(SpotStore::bandKey(14195), 14000);
  EXPECT_EQ(SpotStore::bandKey(3799), 3500);
  EXPECT_EQ(SpotStore::bandKey(50313), 50000);
  EXPECT_EQ(SpotStore::bandKey(5357), 5000);
  EXPECT_EQ(SpotStore::bandKey(144300), 144000);
}

}  // namespace
}  // namespace talvo::links
