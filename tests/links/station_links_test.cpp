// The station's live links in whole headless runs of the program: the radio read through
// rigctld (Hamlib's own dummy radio, or a server of the test's that misbehaves), and
// contacts sent by "WSJT-X" (datagrams made by the test) while the program stands in the
// main menu or in the middle of a form.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "data/layouts.h"
#include "support/headless_app.h"
#include "support/loopback_server.h"
#include "support/screen_spy.h"
#include "support/station.h"
#include "support/wsjtx_datagrams.h"
#include "top/talvo.h"

namespace talvo {
namespace {

using testing::dumpRow;
using testing::HeadlessApp;

// Main menu "E", "A", the callsign, and Enter through the fills down to the QSL fields.
const std::string kLogKH6ABC = "EAKH6ABC{Enter}{Enter}{Enter}{Enter}{Enter}{Enter}{Enter}";

struct Logged {
  std::string call, precall;
  double band;
  std::string mode;
  friend bool operator==(const Logged&, const Logged&) = default;
};

void PrintTo(const Logged& l, std::ostream* out) {
  *out << l.call << " " << l.precall << " " << l.band << " " << l.mode;
}

// A whole run on a freshly installed station (after `prepare`), with the links the
// environment names.
class LinkedRun {
 public:
  LinkedRun(const std::string& keys, std::map<std::string, std::string> env,
            const std::function<void(App&)>& prepare = {}) {
    testing::HeadlessAppOptions options = testing::clockAt("2026-03-01 12:00:00");
    testing::plantStation(dir_.path(), prepare, options);
    options.environment = std::move(env);
    options.environment["TALVO_CALL"] = "W1HAM";
    options.drives['C'] = dir_.path();
    t_ = std::make_unique<HeadlessApp>(keys, options);
  }

  int run() { return TALVO(t_->app, {}); }
  App& app() { return t_->app; }
  platform::HeadlessBackend& backend() { return t_->backend(); }
  const std::vector<std::string>& dumps() { return t_->backend().dumps(); }

  std::vector<Logged> log() {
    store::Workspace& ws = app().ws;
    ws.select(kAreaQso);
    std::vector<Logged> out;
    for (std::uint32_t r = 1; r <= ws.lastRec(); ++r) {
      ws.goTo(r);
      out.push_back({std::string(store::trim(ws.field("Call").text())), std::string(store::trim(ws.field("Precall").text())),
                     ws.field("Band").number(), std::string(store::trim(ws.field("Mode").text()))});
    }
    return out;
  }

 private:
  testing::TempDir dir_;
  std::unique_ptr<HeadlessApp> t_;
};

// ---- the radio ------------------------------------------------------------------------

TEST(RigLink, ANewContactTakesTheRadiosFrequencyAndMode) {
  testing::Rigctld rig;
  if (!rig.running()) GTEST_SKIP() << "rigctld (Debian package libhamlib-utils) is not installed";
  ASSERT_NE(rig.command("F 14025000").find("RPRT 0"), std::string::npos);
  ASSERT_NE(rig.command("M CW 0").find("RPRT 0"), std::string::npos);
  LinkedRun r(kLogKH6ABC + "{dump}{CtrlW}XX", {{"TALVO_RIG", rig.address()}});
  ASSERT_EQ(r.run(), 0);
  EXPECT_EQ(r.log(), (std::vector<Logged>{{"KH6ABC", "KH6", 14.025, "CW"}}));
  ASSERT_EQ(r.dumps().size(), 1u);
  EXPECT_EQ(dumpRow(r.dumps()[0], 23), std::string(20, ' ') + "Rig 14.02500 MHz CW");
}

// What the program logs without a radio: the last frequency and the mode of that frequency.
const Logged kWithoutRadio{"KH6ABC", "KH6", 14.2, "SSB"};

TEST(RigLink, WithTheRigStoppedTheContactIsLoggedAsWithoutOne) {
  testing::Rigctld rig;
  std::string address = rig.running() ? rig.address() : "127.0.0.1:" + std::to_string(testing::freeLoopbackPort());
  rig.stop();
  LinkedRun r(kLogKH6ABC + "{dump}{CtrlW}XX", {{"TALVO_RIG", address}});
  ASSERT_EQ(r.run(), 0);
  EXPECT_EQ(r.log(), std::vector<Logged>{kWithoutRadio});
  ASSERT_EQ(r.dumps().size(), 1u);
  EXPECT_EQ(dumpRow(r.dumps()[0], 23), std::string(20, ' ') + "Rig does not answer (" + address + ")");
}

// Servers that are no good rigctld: the form goes on as without a radio, and says why.
TEST(RigLink, APeerThatIsNoGoodRigctldNeverHoldsTheForm) {
  struct Case {
    const char* name;
    std::function<void(int)> serve;
    const char* status;
  } cases[] = {
      {"silent", [](int fd) { std::string line; while (testing::readLine(fd, &line)) {} },
       "Rig does not answer"},
      {"half an answer",
       [](int fd) {
         std::string line;
         if (testing::readLine(fd, &line)) testing::writeAll(fd, "get_freq:\nFreq");
         while (testing::readLine(fd, &line)) {}
       },
       "Rig does not answer"},
      {"error reports",
       [](int fd) {
         std::string line;
         while (testing::readLine(fd, &line)) testing::writeAll(fd, "RPRT -11\n");
       },
       "Rig reports error -11"},
      {"garbage",
       [](int fd) {
         std::string line;
         while (testing::readLine(fd, &line)) testing::writeAll(fd, "Welcome to my server\n");
       },
       "Rig does not answer"},
      {"hangs up", [](int) {}, "Rig does not answer"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    testing::LoopbackServer server(c.serve);
    LinkedRun r(kLogKH6ABC + "{dump}{CtrlW}XX", {{"TALVO_RIG", server.address()}});
    ASSERT_EQ(r.run(), 0);
    EXPECT_EQ(r.log(), std::vector<Logged>{kWithoutRadio});
    ASSERT_EQ(r.dumps().size(), 1u);
    EXPECT_NE(dumpRow(r.dumps()[0], 23).find(c.status), std::string::npos) << dumpRow(r.dumps()[0], 23);
  }
}

// A server that tells one reading after another: 14.025 MHz CW, then 7.150 MHz LSB.
void tellReadings(int fd) {
  const std::pair<const char*, const char*> readings[] = {{"14025000", "CW"}, {"7150000", "LSB"}};
  std::size_t next = 0;
  std::string line;
  while (testing::readLine(fd, &line)) {
    const auto& [hz, mode] = readings[std::min<std::size_t>(next, 1)];
    if (line == "+f") {
      testing::writeAll(fd, std::string("get_freq:\nFrequency: ") + hz + "\nRPRT 0\n");
    } else if (line == "+m") {
      testing::writeAll(fd, std::string("get_mode:\nMode: ") + mode + "\nPassband: 2400\nRPRT 0\n");
      ++next;
    } else {
      testing::writeAll(fd, "RPRT -1\n");
    }
  }
}

TEST(RigLink, F5ReadsTheRadioAgainOverWhatTheFormHeld) {
  testing::LoopbackServer radio(tellReadings);
  LinkedRun r("EAKH6A{dump}{F5}{dump}BC{Esc}XX", {{"TALVO_RIG", radio.address()}});
  ASSERT_EQ(r.run(), 0);
  ASSERT_EQ(r.dumps().size(), 2u);
  EXPECT_NE(dumpRow(r.dumps()[0], 10).find("14.025"), std::string::npos) << r.dumps()[0];
  EXPECT_NE(dumpRow(r.dumps()[0], 11).find("CW"), std::string::npos);
  EXPECT_NE(dumpRow(r.dumps()[1], 10).find(" 7.150"), std::string::npos) << r.dumps()[1];
  EXPECT_NE(dumpRow(r.dumps()[1], 11).find("SSB"), std::string::npos);
  EXPECT_EQ(store::trim(dumpRow(r.dumps()[1], 7)), "Callsign   KH6A");  // the call being typed stays
  EXPECT_EQ(dumpRow(r.dumps()[1], 23), std::string(20, ' ') + "Rig 7.15000 MHz LSB");
  EXPECT_TRUE(r.log().empty());
}

// The bands of today come from the radio as well, to the places the log keeps: 2 m with two
// decimals, 60 m with three.
TEST(RigLink, TheBandsOfTodayTakeTheRadiosFrequency) {
  const struct {
    const char* hz;
    double band;
  } cases[] = {{"144174000", 144.17}, {"5357000", 5.357}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.hz);
    testing::LoopbackServer radio([&c](int fd) {
      std::string line;
      while (testing::readLine(fd, &line)) {
        if (line == "+f")
          testing::writeAll(fd, std::string("get_freq:\nFrequency: ") + c.hz + "\nRPRT 0\n");
        else if (line == "+m")
          testing::writeAll(fd, "get_mode:\nMode: CW\nPassband: 500\nRPRT 0\n");
        else
          testing::writeAll(fd, "RPRT -1\n");
      }
    });
    LinkedRun r(kLogKH6ABC + "{CtrlW}XX", {{"TALVO_RIG", radio.address()}});
    ASSERT_EQ(r.run(), 0);
    EXPECT_EQ(r.log(), (std::vector<Logged>{{"KH6ABC", "KH6", c.band, "CW"}}));
  }
}

// ---- WSJT-X ---------------------------------------------------------------------------

constexpr const char* kK1abcAdif =
    "<adif_ver:5>3.1.0<programid:6>WSJT-X<EOH><call:5>K1ABC<gridsquare:4>FN42<mode:3>FT8<rst_sent:3>-10"
    "<rst_rcvd:3>-03<qso_date:8>20260301<time_on:6>115900<qso_date_off:8>20260301<time_off:6>115945"
    "<band:3>20m<freq:9>14.074000<EOR>";

// Where WSJT-X is told to send, and what it sends at each {await} of the keys.
struct Wsjtx {
  int port = testing::freeLoopbackPort();
  std::vector<std::vector<std::string>> sends;
  std::size_t next = 0;

  std::map<std::string, std::string> env() const { return {{"TALVO_WSJTX", "127.0.0.1:" + std::to_string(port)}}; }
  void attach(LinkedRun& r) {
    r.backend().setAwaitHook([this] {
      if (next < sends.size())
        for (const std::string& d : sends[next]) testing::sendDatagram(port, d);
      ++next;
    });
  }
};

TEST(WsjtxLink, AContactSentWhileTheMainMenuWaitsIsLoggedOnceWithANotice) {
  Wsjtx w;
  // Both messages of one contact, then a contact the operator had logged by hand already.
  w.sends = {{testing::wsjtxQsoLogged("K1ABC", (11 * 3600 + 59 * 60) * 1000), testing::wsjtxLoggedAdif(kK1abcAdif)},
             {testing::wsjtxLoggedAdif("<call:4>W1AW<qso_date:8>19910305<time_on:4>1200<mode:3>SSB<freq:6>14.195<eor>")}};
  LinkedRun r("{await}{dump}{await}{dump}X", w.env(), [](App& app) { testing::logContacts(app, {{"W1AW", "K"}}); });
  w.attach(r);
  ASSERT_EQ(r.run(), 0);
  const std::vector<Logged> log = r.log();
  ASSERT_EQ(log.size(), 2u);
  EXPECT_EQ(log[1], (Logged{"K1ABC", "K", 14.074, "FT8"}));
  ASSERT_EQ(r.dumps().size(), 2u);
  EXPECT_NE(r.dumps()[0].find("TALVO Main Menu"), std::string::npos);
  EXPECT_EQ(store::trim(dumpRow(r.dumps()[0], 22)), "FT8 K1ABC 14.074 logged");
  EXPECT_EQ(store::trim(dumpRow(r.dumps()[1], 22)), "SSB W1AW 14.195 is in the log already");
}

TEST(WsjtxLink, AContactSentWhileAFormIsHalfTypedWaitsAndNeverMixesIn) {
  Wsjtx w;
  w.sends = {{testing::wsjtxQsoLogged("DL1XYZ", 12 * 3600 * 1000)}};  // the older message alone
  LinkedRun r("EAKH6AB{await}{dump}C{Enter}{Enter}{Enter}{Enter}{Enter}{Enter}{Enter}{CtrlW}{dump}X{dump}X", w.env());
  w.attach(r);
  ASSERT_EQ(r.run(), 0);
  ASSERT_EQ(r.dumps().size(), 3u);
  EXPECT_EQ(store::trim(dumpRow(r.dumps()[0], 7)), "Callsign   KH6AB") << r.dumps()[0];
  EXPECT_EQ(r.dumps()[0].find("DL1XYZ"), std::string::npos);
  EXPECT_EQ(r.dumps()[1].find("DL1XYZ"), std::string::npos);  // not yet: the Edit QSO menu is no safe point
  EXPECT_EQ(store::trim(dumpRow(r.dumps()[2], 22)), "FT8 DL1XYZ 14.074 logged");
  EXPECT_EQ(r.log(), (std::vector<Logged>{kWithoutRadio, {"DL1XYZ", "DL", 14.074, "FT8"}}));
}

TEST(WsjtxLink, BetweenTwoContactsOnTheFormAWaitingContactIsWritten) {
  Wsjtx w;
  w.sends = {{testing::wsjtxLoggedAdif(kK1abcAdif)}};
  // The QSL fields follow the reports; Enter on the last saves and opens the next form.
  LinkedRun r(kLogKH6ABC + "{await}{Enter}{Enter}{Enter}{Enter}{Enter}{Enter}{dump}{Esc}XX", w.env());
  w.attach(r);
  ASSERT_EQ(r.run(), 0);
  ASSERT_EQ(r.dumps().size(), 1u);
  EXPECT_NE(r.dumps()[0].find("QSO Input Screen"), std::string::npos);
  EXPECT_EQ(store::trim(dumpRow(r.dumps()[0], 22)), "FT8 K1ABC 14.074 logged");
  EXPECT_EQ(r.log().size(), 2u);
}

// The page of the station's links, reached from the main menu through the setup.
const std::string kToLinksPage = "U7{Esc}{Esc}{Esc}{Esc}{Esc}{Esc}{Esc}{Esc}{dump}{Esc}XX";

TEST(WsjtxLink, WhatIsNotAContactOfTheAllowedSenderIsCountedAndNothingLogged) {
  Wsjtx w;
  w.sends = {{testing::Datagram::header(12, 0x12345678).text(kK1abcAdif).bytes,
              testing::Datagram::header(12).u32(0xfffffff0).bytes, "GET / HTTP/1.0\r\n\r\n",
              testing::Datagram::header(0).u32(3).bytes}};
  LinkedRun r("{await}" + kToLinksPage, w.env());
  w.attach(r);
  ASSERT_EQ(r.run(), 0);
  EXPECT_TRUE(r.log().empty());
  ASSERT_EQ(r.dumps().size(), 1u);
  EXPECT_NE(r.dumps()[0].find("WSJT-X ignored: 0 from other senders, 3 malformed"), std::string::npos)
      << r.dumps()[0];

  Wsjtx other;
  other.sends = {{testing::wsjtxLoggedAdif(kK1abcAdif)}};
  LinkedRun foreign("{await}" + kToLinksPage, other.env(),
                    [](App& app) { app.settings.set("ZWSJT_FROM", store::Value(std::string("192.0.2.7"))); });
  other.attach(foreign);
  ASSERT_EQ(foreign.run(), 0);
  EXPECT_TRUE(foreign.log().empty());
  EXPECT_NE(foreign.dumps()[0].find("taking datagrams from 192.0.2.7"), std::string::npos) << foreign.dumps()[0];
  EXPECT_NE(foreign.dumps()[0].find("WSJT-X contacts: 0 logged"), std::string::npos);
  EXPECT_NE(foreign.dumps()[0].find("WSJT-X ignored: 1 from other senders"), std::string::npos);
}

TEST(StationLinks, ASettingsFileWithoutTheLinksOpensWithThemOff) {
  const char* linkSettings[] = {"ZRIG_ON",  "ZRIG_ADDR", "ZWSJT_ON", "ZWSJT_ADDR", "ZWSJT_PORT",
                                "ZWSJT_FROM", "ZCLU_ON", "ZCLU_ADDR", "ZCLU_CALL", "ZSPOT_MIN"};
  LinkedRun r(kToLinksPage, {}, [&](App& app) {
    for (const char* name : linkSettings) app.settings.release(name);
  });
  ASSERT_EQ(r.run(), 0);
  ASSERT_EQ(r.dumps().size(), 1u);
  EXPECT_NE(r.dumps()[0].find("Rig: not linked"), std::string::npos) << r.dumps()[0];
  EXPECT_NE(r.dumps()[0].find("WSJT-X: not listening"), std::string::npos);
  EXPECT_NE(r.dumps()[0].find("rigctld host:port" + std::string(14, ' ') + "127.0.0.1:4532"), std::string::npos);
  EXPECT_FALSE(r.app().settings.logical("ZRIG_ON"));
  EXPECT_EQ(r.app().settings.number("ZWSJT_PORT"), 2237);
}

}  // namespace
}  // namespace talvo
