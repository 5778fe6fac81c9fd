// WSJT-X's datagrams read back: the two that carry a contact, the others passed over, and
// anything else refused without a crash.
#include <gtest/gtest.h>

#include "exchange/adif.h"
#include "links/wsjtx.h"
#include "support/wsjtx_datagrams.h"

namespace talvo::links {
namespace {

using Kind = WsjtxMessage::Kind;
using testing::Datagram;

// The record has a header, spaces between fields and mode MFSK with submode FT4. The decoder must
// keep it byte for byte, newlines included.
constexpr const char* kAdif =
    "\n<adif_ver:5>3.1.0\n<programid:6>WSJT-X\n<EOH>\n"
    "<call:5>K1ABC <gridsquare:4>FN42 <mode:4>MFSK <submode:3>FT4 <rst_sent:3>-10 <rst_rcvd:3>-03 "
    "<qso_date:8>20260301 <time_on:6>120015 <qso_date_off:8>20260301 <time_off:6>120100 <band:3>20m "
    "<freq:9>14.080000 <station_callsign:5>W3HAM <EOR>";

TEST(Wsjtx, LoggedAdifCarriesItsRecordAsSent) {
  const WsjtxMessage m = decodeWsjtx(testing::wsjtxLoggedAdif(kAdif));
  ASSERT_EQ(m.kind, Kind::Contact) << m.why;
  EXPECT_EQ(m.type, 12u);
  EXPECT_EQ(m.contact.adif, kAdif);
  EXPECT_FALSE(m.contact.fallback);
  EXPECT_EQ(m.contact.call, "K1ABC");
  EXPECT_EQ(m.contact.date, "20260301");
  // The time keeps hours and minutes of TIME_ON 120015; the seconds are dropped.
  EXPECT_EQ(m.contact.time, "1200");
  // The submode FT4 is taken over the mode MFSK.
  EXPECT_EQ(m.contact.mode, "FT4");
  EXPECT_DOUBLE_EQ(m.contact.mhz, 14.08);
}

TEST(Wsjtx, QsoLoggedBecomesOneAdifRecord) {
  // 12:00:30 is (12*3600+30)*1000 ms, giving TIME_ON 120030 and time "1200". The call is
  // upper-cased for the contact but kept as sent in the ADIF CALL field.
  const WsjtxMessage m = decodeWsjtx(testing::wsjtxQsoLogged("dl1xyz", (12 * 3600 + 30) * 1000));
  ASSERT_EQ(m.kind, Kind::Contact) << m.why;
  EXPECT_TRUE(m.contact.fallback);
  EXPECT_EQ(m.contact.call, "DL1XYZ");
  EXPECT_EQ(m.contact.time, "1200");
  const exchange::AdifFile file = exchange::readAdif(m.contact.adif);
  ASSERT_EQ(file.records.size(), 1u);
  const exchange::AdifRecord& r = file.records[0];
  const std::pair<const char*, const char*> fields[] = {
      {"CALL", "dl1xyz"},         {"QSO_DATE", "20260301"}, {"TIME_ON", "120030"}, {"TIME_OFF", "120115"},
      {"FREQ", "14.074000"},      {"MODE", "FT8"},          {"RST_SENT", "-12"},  {"RST_RCVD", "-07"},
      {"GRIDSQUARE", "FN42"},     {"COMMENT", "tnx"},
  };
  for (const auto& [name, value] : fields) {
    ASSERT_NE(r.find(name), nullptr) << name;
    EXPECT_EQ(*r.find(name), value) << name;
  }
  EXPECT_EQ(r.find("NAME"), nullptr);  // empty fields are left out
}

// The 2 after each time marks it as given with an offset, which follows as 3600 seconds. The
// fields between the two times are call, an empty grid, 7074000 Hz, FT8 and five empty texts.
TEST(Wsjtx, TimesGivenWithAnOffsetAreTakenToUtcAcrossMidnight) {
  // 00:10 at UTC+1 is 23:10 UTC the day before.
  const std::string d = Datagram::header(5)
                            .dateTime(testing::kFirstOfMarch2026, 600000, 2).u32(3600)
                            .text("K1ABC").text("").u64(7074000).text("FT8").text("").text("").text("").text("")
                            .text("").dateTime(testing::kFirstOfMarch2026, 600000, 2).u32(3600)
                            .bytes;
  const WsjtxMessage m = decodeWsjtx(d);
  ASSERT_EQ(m.kind, Kind::Contact) << m.why;
  // 00:10 at UTC+1 is 23:10 UTC the previous day, so the date falls back to 28 February.
  EXPECT_EQ(m.contact.date, "20260228");
  EXPECT_EQ(m.contact.time, "2310");
}

TEST(Wsjtx, OtherMessagesArePassedOver) {
  // Each type carries one u32, 7, as its only payload. None of these types may be read as a
  // contact.
  for (std::uint32_t type : {0u, 1u, 2u, 3u, 6u, 10u}) {
    const WsjtxMessage m = decodeWsjtx(Datagram::header(type).u32(7).bytes);
    EXPECT_EQ(m.kind, Kind::Other) << type;
  }
}

// The "huge id" datagram is built without header(): magic, schema 2 and type 12, then an id length
// of 0xfffffff0. The half-cut QSO Logged has an empty reason, so only its kind is checked.
TEST(Wsjtx, DatagramsThatAreNotWsjtxsAreRefusedWithAWordWhy) {
  const std::string good = testing::wsjtxQsoLogged("K1ABC", 0);
  struct Case {
    const char* name;
    std::string bytes;
    const char* why;  // a part of the reason
  } cases[] = {
      {"empty", "", "cut short"},
      {"wrong magic", Datagram::header(12, 0xdeadbeef).text(kAdif).bytes, "magic"},
      {"unknown schema", Datagram::header(12, 0xadbccbda, 9).text(kAdif).bytes, "schema"},
      {"a length past the end", Datagram::header(12).u32(0x7fffffff).bytes + "<call:5>K1ABC<eor>", "past the end"},
      {"a huge id", Datagram{}.u32(0xadbccbda).u32(2).u32(12).u32(0xfffffff0).bytes, "past the end"},
      {"QSO Logged cut short", good.substr(0, good.size() / 2), ""},
      {"a time zone by name", Datagram::header(5).dateTime(testing::kFirstOfMarch2026, 0, 3).bytes, "time zone"},
      {"no day", Datagram::header(5).dateTime(0, 0).bytes, "no date"},
      {"ADIF without a contact", testing::wsjtxLoggedAdif("just words"), "no contact"},
  };
  for (const Case& c : cases) {
    const WsjtxMessage m = decodeWsjtx(c.bytes);
    EXPECT_EQ(m.kind, Kind::Malformed) << c.name;
    EXPECT_NE(m.why.find(c.why), std::string::npos) << c.name << ": " << m.why;
  }
}

// Every cut of a good datagram, and every single byte of it spoilt, reads without a crash;
// a cut one is never taken for a contact.
TEST(Wsjtx, NoCutOrSpoiltDatagramCrashesTheReader) {
  // The cut loop stops short of the optional tail. A cut that ends inside the tail may still
  // decode as a contact.
  const std::string good = testing::wsjtxQsoLogged("K1ABC", 0);
  // The fields after "time on" came with later versions and may be missing.
  const std::size_t optional = Datagram{}.text("").text("W3HAM").text("FN20").text("").text("").text("").bytes.size();
  for (std::size_t n = 0; n + optional < good.size(); ++n)
    EXPECT_NE(decodeWsjtx(good.substr(0, n)).kind, Kind::Contact) << n;
  for (std::size_t i = 0; i < good.size(); ++i) {
    std::string spoilt = good;
    // XOR with 0xa5 changes every bit pattern of that byte. The result is ignored: only that
    // decoding returns matters.
    spoilt[i] = static_cast<char>(spoilt[i] ^ 0xa5);
    decodeWsjtx(spoilt);
  }
}

}  // namespace
}  // namespace talvo::links
