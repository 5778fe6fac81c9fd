// The radio's client as a state machine: fed its connection's events and the time by the
// test, talking through a port that only records what was sent.
#include <gtest/gtest.h>

#include "links/rig_client.h"

namespace talvo::links {
namespace {

using State = RigReading::State;

// The port never connects by itself: connect() only opens it and counts the attempt. The test
// decides when a connection is made, and reads `connects` to see when the client tried again.
class FakePort : public platform::StreamPort {
 public:
  void connect(const platform::HostPort&) override {
    open = true;
    connected = false;
    ++connects;
  }
  // Appends rather than replaces, so several requests pile up until sent() collects them.
  void send(std::string_view bytes) override { sent += bytes; }
  void close() override { open = connected = false; }
  bool isOpen() const override { return open; }
  bool isConnected() const override { return connected; }

  bool open = false;
  bool connected = false;
  int connects = 0;
  std::string sent;
};

class RigClientTest : public ::testing::Test {
 protected:
  // The client's clock reads the fixture's `now`, so time moves only when a test changes `now` or
  // calls pass().
  RigClientTest() : rig(port, [this] { return now; }) {}

  // The connection is made.
  void accept() {
    // Marks the port connected before the client hears of it, so the port already agrees with the
    // event.
    port.connected = true;
    rig.connected();
  }
  void startConnected() {
    rig.start({"127.0.0.1", 4532});
    accept();
  }
  // Time passes; the client is woken when its moment comes, as the key wait does.
  void pass(std::int64_t millis) {
    const std::int64_t end = now + millis;
    while (rig.wakeAt() <= end) {
      now = std::max(now, rig.wakeAt());
      rig.wake();
    }
    now = end;
  }
  // What was sent since the last look.
  std::string sent() {
    // Clears what it returns, so each check sees only the bytes sent since the previous call.
    std::string s = port.sent;
    port.sent.clear();
    return s;
  }
  // Feeds both answers in the order the client asks them, frequency first and then mode, each
  // ending with RPRT 0.
  void answerReading(const std::string& hz, const std::string& mode) {
    rig.received("get_freq:\nFrequency: " + hz + "\nRPRT 0\n");
    rig.received("get_mode:\nMode: " + mode + "\nPassband: 500\nRPRT 0\n");
  }

  // Starts at 1000 rather than zero, so the pauses in pass() are measured from a moment the client
  // has seen.
  std::int64_t now = 1000;
  FakePort port;
  RigClient rig;
};

TEST_F(RigClientTest, AsksFrequencyThenModeOneRequestAtATime) {
  startConnected();
  rig.readNow();
  EXPECT_EQ(sent(), "+f\n");  // the mode waits for the frequency's answer
  // True while the frequency request still waits for its answer.
  EXPECT_TRUE(rig.awaitingPeer());
  rig.received("get_freq:\nFrequency: 14025000\nRPRT 0\n");
  EXPECT_EQ(sent(), "+m\n");
  rig.received("get_mode:\nMode: CW\nPassband: 500\nRPRT 0\n");
  EXPECT_TRUE(rig.reading().answering());
  EXPECT_EQ(rig.reading().hz, 14025000);
  EXPECT_EQ(rig.reading().mode, "CW");
  EXPECT_FALSE(rig.readingPending());
  EXPECT_FALSE(rig.awaitingPeer());
}

TEST_F(RigClientTest, AnswersSplitAnywhereAreJoined) {
  startConnected();
  rig.readNow();
  // The frequency answer comes in five pieces, with a \r\n line end and a fractional value.
  // 7074000.000000 must still read as 7074000 Hz.
  for (const char* part : {"get_fr", "eq:\r\nFrequency: 7", "074000.000000\n", "RP", "RT 0\n"}) rig.received(part);
  for (const char* part : {"get_mode:\nMo", "de: PKTUSB\nPassband: 3000\nRPRT 0", "\n"}) rig.received(part);
  EXPECT_EQ(rig.reading().hz, 7074000);
  EXPECT_EQ(rig.reading().mode, "PKTUSB");
  EXPECT_EQ(rig.garbage(), 0u);
}

// What a rigctld may answer instead of a frequency, and where each leaves the client.
TEST_F(RigClientTest, AnswersThatAreNoReadingAreToldApart) {
  // An error report keeps the connection and its code. Silence or half an answer for 300 ms gives
  // NoAnswer and drops the connection. Unreadable answers count one garbage each; only a bad value
  // before RPRT 0 keeps the connection.
  struct Case {
    const char* name;
    std::string answer;      // to "+f"
    std::int64_t silence;    // milliseconds then passing without more
    State state;
    bool stillConnected;
    std::uint64_t garbage;
  } cases[] = {
      {"error report", "get_freq:\nRPRT -11\n", 0, State::Error, true, 0},
      {"no answer", "", 300, State::NoAnswer, false, 0},
      {"half an answer", "get_freq:\nFreq", 300, State::NoAnswer, false, 0},
      {"no value before RPRT 0", "get_freq:\nFrequency: abc\nRPRT 0\n", 0, State::Garbage, true, 1},
      {"a report that is no number", "RPRT zero\n", 0, State::Garbage, false, 1},
      {"a positive report", "RPRT 3\n", 0, State::Garbage, false, 1},
      {"an endless line", std::string(5000, 'x'), 0, State::Garbage, false, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case gets its own port, a clock starting at 0 and its own client, so no case inherits
    // another's state.
    FakePort fresh;
    std::int64_t t = 0;
    RigClient r(fresh, [&t] { return t; });
    r.start({"127.0.0.1", 4532});
    fresh.connected = true;
    r.connected();
    r.readNow();
    r.received(c.answer);
    t += c.silence;
    // The client is woken once, and only if its moment has come by `t`. The 300 ms cases rely on
    // this wake to reach NoAnswer.
    if (r.wakeAt() <= t) r.wake();
    EXPECT_EQ(r.reading().state, c.state);
    EXPECT_EQ(fresh.connected, c.stillConnected);
    EXPECT_EQ(r.garbage(), c.garbage);
    EXPECT_FALSE(r.readingPending());
    if (c.state == State::Error) {
      EXPECT_EQ(r.reading().code, -11);
    }
  }
}

TEST_F(RigClientTest, WordsNobodyAskedForAreCountedAndDropped) {
  startConnected();
  // A line arriving while nothing was asked counts as garbage. The following reading still
  // succeeds.
  rig.received("Frequency: 1\n");
  EXPECT_EQ(rig.garbage(), 1u);
  rig.readNow();
  answerReading("21074000", "USB");
  EXPECT_TRUE(rig.reading().answering());
}

TEST_F(RigClientTest, ADroppedConnectionIsMadeAgainAfterGrowingPauses) {
  startConnected();
  rig.readNow();
  rig.closed("the peer ended the connection");
  EXPECT_EQ(rig.reading().state, State::NoAnswer);
  EXPECT_EQ(rig.reading().why, "the peer ended the connection");
  EXPECT_EQ(port.connects, 1);
  pass(999);
  EXPECT_EQ(port.connects, 1);
  pass(1);
  EXPECT_EQ(port.connects, 2);  // after one second
  rig.closed("Connection refused");
  // The second drop comes at now 2000, so with the doubled pause the next attempt is due at 4000.
  pass(1999);
  EXPECT_EQ(port.connects, 2);
  pass(1);
  EXPECT_EQ(port.connects, 3);  // after two more
  // An answer puts the pause back to one second.
  accept();
  rig.readNow();
  answerReading("14025000", "CW");
  rig.closed("reset");
  // After a good reading the pause is back to 1000 ms.
  pass(1000);
  EXPECT_EQ(port.connects, 4);
}

TEST_F(RigClientTest, PollsOnlyWhilePollingIsOn) {
  startConnected();
  pass(5000);
  EXPECT_EQ(sent(), "");
  rig.setPolling(true);
  // With polling on, the first frequency request goes out within 750 ms.
  pass(750);
  EXPECT_EQ(sent(), "+f\n");
  answerReading("14025000", "CW");
  EXPECT_EQ(sent(), "+m\n");
  pass(750);
  EXPECT_EQ(sent(), "+f\n");
  answerReading("14026000", "CW");
  // Discards the mode request, so the next check sees only what follows.
  sent();
  rig.setPolling(false);
  pass(5000);
  EXPECT_EQ(sent(), "");
  EXPECT_EQ(rig.reading().hz, 14026000);
}

TEST_F(RigClientTest, ARadioKnownNotToAnswerIsNotAskedBeforeItsNextAttempt) {
  rig.start({"127.0.0.1", 4532});
  // The connection is refused before it was ever made. A reading asked now, before the next
  // attempt is due, is not kept pending.
  rig.closed("Connection refused");
  rig.readNow();
  EXPECT_FALSE(rig.readingPending());
  EXPECT_EQ(port.connects, 1);
  now += 1000;
  rig.readNow();  // the next attempt is due: made at once, the reading asked when connected
  EXPECT_EQ(port.connects, 2);
  EXPECT_TRUE(rig.readingPending());
  accept();
  EXPECT_EQ(sent(), "+f\n");
}

TEST_F(RigClientTest, TuningSetsFrequencyAndModeThenReadsTheRadio) {
  startConnected();
  rig.tune(14074000, "PKTUSB");
  EXPECT_EQ(sent(), "+F 14074000\n");
  rig.received("set_freq: 14074000\nRPRT 0\n");
  // The mode is set with a passband of 0, and only after the frequency is acknowledged. The
  // reading follows the mode's acknowledgement.
  EXPECT_EQ(sent(), "+M PKTUSB 0\n");
  rig.received("set_mode: PKTUSB 0\nRPRT 0\n");
  EXPECT_EQ(sent(), "+f\n");
}

TEST_F(RigClientTest, AModeThatIsNoNameIsNeverSent) {
  startConnected();
  // A mode holding a newline, or a negative frequency, makes tune() send nothing at all.
  rig.tune(14074000, "CW\n+F 1");
  rig.tune(-5, "CW");
  EXPECT_EQ(sent(), "");
}

TEST(RigModes, RadioModesAsTheLogNamesThem) {
  const std::string digital = digitalLogMode();
  EXPECT_EQ(digital, "FT8");
  const std::pair<const char*, std::string> cases[] = {
      {"USB", "SSB"}, {"LSB", "SSB"}, {"CW", "CW"},    {"CWR", "CW"},       {"RTTY", "RTTY"},
      {"RTTYR", "RTTY"}, {"AM", "AM"}, {"FM", "FM"},   {"WFM", "FM"},       {"pktusb", digital},
      {"PKTLSB", digital}, {"FAX", ""}, {"", ""},
  };
  // Lower-case "pktusb" maps as "PKTUSB" does. Modes without a log name, and the empty string,
  // give "".
  for (const auto& [rig, log] : cases) EXPECT_EQ(logModeOfRig(rig), log) << rig;
}

TEST(RigModes, LogModesAsTheRadioNamesThem) {
  struct Case {
    const char* log;
    double mhz;
    const char* rig;
  } cases[] = {
      {"SSB", 3.790, "LSB"},     {"SSB", 5.357, "USB"},   {"SSB", 14.195, "USB"},  {"CW ", 7.010, "CW"},
      {"FT8", 14.074, "PKTUSB"}, {"JT65", 14.076, "PKTUSB"}, {"RTTY", 14.080, "RTTY"}, {"AM", 3.885, "AM"},
      {"LSB", 7.150, "LSB"},     {"SSTV", 14.230, ""},    {"XYZ", 14.2, ""},
  };
  // SSB depends on the frequency: LSB at 3.790 MHz, USB at 5.357 and 14.195. "CW " with a trailing
  // space still gives CW. SSTV and unknown modes give "".
  for (const Case& c : cases) EXPECT_EQ(rigModeOfLog(c.log, c.mhz), c.rig) << c.log << " " << c.mhz;
}

}  // namespace
}  // namespace talvo::links
