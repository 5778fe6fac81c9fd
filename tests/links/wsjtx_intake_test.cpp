// WSJT-X's contacts taken in, fed datagram by datagram with their senders: the pair of
// messages of one contact, the one sender believed, what is counted instead of logged, and
// how many may wait for a safe moment.
#include <gtest/gtest.h>

#include <cstdio>

#include "data/layouts.h"
#include "links/wsjtx_intake.h"
#include "support/station.h"
#include "support/wsjtx_datagrams.h"

namespace talvo::links {
namespace {

std::string adifOf(const std::string& call, const std::string& time, const char* freq = "14.074000") {
  return "<call:" + std::to_string(call.size()) + ">" + call + "<qso_date:8>20260301<time_on:6>" + time +
         "<mode:3>FT8<freq:" + std::to_string(std::string(freq).size()) + ">" + freq + "<eor>";
}

class WsjtxIntakeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string why;
    ASSERT_TRUE(intake.listen({"127.0.0.1", 0}, "127.0.0.1", &why)) << why;
  }
  std::uint32_t logged() {
    s.app.ws.select(kAreaQso);
    return s.app.ws.lastRec();
  }

  testing::Station s;
  WsjtxIntake intake{s.app};
};

TEST_F(WsjtxIntakeTest, OneContactOfTheAllowedSenderIsLoggedOnceAndTheRestCounted) {
  // 12:00:30 UTC: "QSO Logged" first, then its "Logged ADIF" (a frequency of its own).
  intake.datagram(testing::wsjtxQsoLogged("K1ABC", (12 * 3600 + 30) * 1000), "127.0.0.1");
  intake.datagram(testing::wsjtxLoggedAdif(adifOf("K1ABC", "120030", "14.075100")), "::ffff:127.0.0.1");
  intake.datagram(testing::wsjtxLoggedAdif(adifOf("W9XYZ", "120100")), "192.0.2.7");
  intake.datagram("not a datagram of WSJT-X", "127.0.0.1");
  intake.datagram(testing::Datagram::header(0).u32(3).bytes, "127.0.0.1");
  EXPECT_EQ(intake.waiting(), 1u);
  EXPECT_EQ(intake.writeWaiting(), "FT8 K1ABC 14.075 logged");
  EXPECT_EQ(logged(), 1u);
  s.app.ws.goTo(1);
  EXPECT_EQ(s.app.ws.field("Band").number(), 14.075);  // the ADIF record's
  // The pair's message again, later: already written, silently passed over.
  intake.datagram(testing::wsjtxQsoLogged("K1ABC", (12 * 3600 + 30) * 1000), "127.0.0.1");
  EXPECT_EQ(intake.waiting(), 0u);
  EXPECT_EQ(intake.writeWaiting(), "");
  const WsjtxCounts& c = intake.counts();
  EXPECT_EQ(c.logged, 1u);
  EXPECT_EQ(c.foreign, 1u);
  EXPECT_EQ(c.malformed, 1u);
  EXPECT_EQ(c.other, 1u);
  EXPECT_EQ(intake.statusLines().back(), "WSJT-X ignored: 1 from other senders, 1 malformed (last: wrong magic number)");
}

TEST_F(WsjtxIntakeTest, ATwoMetreContactIsLoggedOnItsBand) {
  intake.datagram(testing::wsjtxLoggedAdif(adifOf("K1ABC", "120030", "144.174000")), "127.0.0.1");
  EXPECT_EQ(intake.writeWaiting(), "FT8 K1ABC 144.174 logged");  // named as WSJT-X sent it
  ASSERT_EQ(logged(), 1u);
  s.app.ws.goTo(1);
  EXPECT_EQ(s.app.ws.field("Band").number(), 144.17);  // two decimals, as the field keeps them
}

TEST_F(WsjtxIntakeTest, AContactTheLogCannotTakeIsNamedAndNothingWritten) {
  intake.datagram(testing::wsjtxLoggedAdif("<call:5>K1ABC<qso_date:8>20260301<eor>"), "127.0.0.1");
  EXPECT_EQ(intake.writeWaiting(), "WSJT-X contact not logged: no TIME_ON");
  EXPECT_EQ(intake.counts().unreadable, 1u);
  EXPECT_EQ(logged(), 0u);
}

TEST_F(WsjtxIntakeTest, AtMostTwoThousandWaitAndTheRestAreCounted) {
  for (int i = 0; i < 2003; ++i) {
    char time[16];
    std::snprintf(time, sizeof time, "%02d%02d00", i / 60 % 24, i % 60);
    intake.datagram(testing::wsjtxLoggedAdif(adifOf("K" + std::to_string(i / 1440 + 1) + "AB", time)), "127.0.0.1");
  }
  EXPECT_EQ(intake.waiting(), 2000u);
  EXPECT_EQ(intake.counts().overflow, 3u);
  EXPECT_NE(intake.statusLines().back().find("3 beyond 2000 waiting"), std::string::npos);
}

}  // namespace
}  // namespace talvo::links
