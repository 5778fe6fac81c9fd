/*
 * Decodes one WSJT-X datagram into a WsjtxMessage through a bounds-checked big-endian reader.
 * decodeWsjtx checks the header, then either builds an ADIF record from the fields of a "QSO
 * Logged" message or takes the ADIF text of a "Logged ADIF" message. Both pass through
 * contactOfAdif, which draws out the call, date, time, mode and frequency used to pair the two
 * messages of one contact. Any read failure leaves the message Malformed, with the first reason
 * found.
 */
#include "links/wsjtx.h"

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <optional>

#include "exchange/adif.h"
#include "store/date.h"
#include "store/value.h"

namespace talvo::links {
namespace {

constexpr std::uint32_t kQsoLogged = 5;
constexpr std::uint32_t kLoggedAdif = 12;
// A text length equal to this marks a null text.
constexpr std::uint32_t kNullText = 0xffffffff;
// Julian days of 1 January 1900 and of 1 January 2200: a contact's day lies between.
constexpr std::int64_t kFirstDay = 2415021;
constexpr std::int64_t kLastDay = 2524594;

// Reads a Qt data stream from the front; the first failure is kept and every later read
// fails too, so a decoder reads on and asks once at the end.
class Stream {
 public:
  // The stream only views the datagram, so the bytes must outlive it.
  explicit Stream(std::string_view bytes) : rest_(bytes) {}

  bool ok() const { return why_.empty(); }
  const std::string& why() const { return why_; }
  bool atEnd() const { return rest_.empty(); }

  std::uint32_t u32(const char* what) { return static_cast<std::uint32_t>(unsigned_(4, what)); }
  std::uint64_t u64(const char* what) { return unsigned_(8, what); }
  std::uint8_t u8(const char* what) { return static_cast<std::uint8_t>(unsigned_(1, what)); }
  // The eight bytes are read unsigned and then cast, so a set top bit gives a negative value.
  std::int64_t i64(const char* what) { return static_cast<std::int64_t>(unsigned_(8, what)); }
  std::int32_t i32(const char* what) { return static_cast<std::int32_t>(u32(what)); }

  // A UTF-8 byte array; none reads as "".
  std::string text(const char* what) {
    const std::uint32_t length = u32(what);
    // A null text consumes no bytes beyond its length field.
    if (!ok() || length == kNullText) return "";
    // The length is checked against what remains before any copy, so a length close to 2^32 never
    // reads past the datagram.
    if (length > rest_.size()) {
      fail(std::string(what) + " runs past the end of the datagram");
      return "";
    }
    std::string out(rest_.substr(0, length));
    rest_.remove_prefix(length);
    return out;
  }

  // A date and time; nullopt when it is none or its form is not one WSJT-X sends.
  struct DateTime {
    std::int64_t julianDay = 0;
    std::int64_t millis = 0;  // since midnight, UTC
  };
  std::optional<DateTime> dateTime(const char* what) {
    DateTime dt;
    dt.julianDay = i64(what);
    const std::uint32_t millis = u32(what);
    const std::uint8_t spec = u8(what);
    std::int64_t offsetSeconds = 0;
    // Only spec 2 carries an offset in seconds, which is read next; specs 0 and 1 pass on without
    // one.
    if (spec == 2) offsetSeconds = i32(what);
    if (!ok()) return std::nullopt;
    if (spec > 2) {
      fail(std::string(what) + " is in a time zone form TALVO does not read");
      return std::nullopt;
    }
    if (dt.julianDay < kFirstDay || dt.julianDay > kLastDay || millis >= 86400000u) {
      fail(std::string(what) + " is no date and time");
      return std::nullopt;
    }
    // Local (0) is taken for UTC: WSJT-X logs in UTC.
    dt.millis = static_cast<std::int64_t>(millis) - offsetSeconds * 1000;
    while (dt.millis < 0) {
      dt.millis += 86400000;
      --dt.julianDay;
    }
    while (dt.millis >= 86400000) {
      dt.millis -= 86400000;
      ++dt.julianDay;
    }
    return dt;
  }

  void fail(std::string why) {
    if (why_.empty()) why_ = std::move(why);
  }

 private:
  std::uint64_t unsigned_(std::size_t bytes, const char* what) {
    if (!ok()) return 0;
    if (rest_.size() < bytes) {
      fail(std::string(what) + " is cut short");
      return 0;
    }
    std::uint64_t value = 0;
    // Most significant byte first: 00 00 01 02 reads as 258.
    for (std::size_t i = 0; i < bytes; ++i) value = value << 8 | static_cast<unsigned char>(rest_[i]);
    rest_.remove_prefix(bytes);
    return value;
  }

  std::string_view rest_;
  std::string why_;
};

std::string dtos(std::int64_t julianDay) { return store::Date::fromJulian(static_cast<long>(julianDay)).dtos(); }

std::string hhmmss(std::int64_t millis) {
  char buf[32];
  const long s = static_cast<long>(millis / 1000);
  // Milliseconds below a day keep the hours within 0 to 23. For example, 45296000 ms is 45296 s,
  // which gives "123456".
  std::snprintf(buf, sizeof buf, "%02ld%02ld%02ld", s / 3600, s / 60 % 60, s % 60);
  return buf;
}

std::string megahertz(std::uint64_t hz) {
  char buf[32];
  // For example, 14074000 Hz gives "14.074000".
  std::snprintf(buf, sizeof buf, "%.6f", static_cast<double>(hz) / 1e6);
  return buf;
}

// "QSO Logged": its fields as one ADIF record. The fields after the operator's own call came
// with later versions and are read when present.
WsjtxMessage qsoLogged(Stream& in) {
  WsjtxMessage m;
  m.type = kQsoLogged;
  // Fields are read in their wire order. A failure anywhere makes every later read return empty or
  // zero, so a single check after the last read is enough.
  const auto off = in.dateTime("time off");
  const std::string call = in.text("call");
  const std::string grid = in.text("grid");
  const std::uint64_t hz = in.u64("frequency");
  const std::string mode = in.text("mode");
  const std::string sent = in.text("report sent");
  const std::string rcvd = in.text("report received");
  const std::string power = in.text("power");
  const std::string comments = in.text("comments");
  const std::string name = in.text("name");
  const auto on = in.dateTime("time on");
  if (!in.ok() || !on || !off) {
    m.why = in.why();
    return m;
  }
  std::string adif;
  auto add = [&adif](std::string_view field, std::string_view value) {
    // Empty fields are left out of the record.
    if (!value.empty()) exchange::appendAdifField(adif, field, value);
  };
  add("CALL", call);
  add("GRIDSQUARE", grid);
  add("MODE", mode);
  add("RST_SENT", sent);
  add("RST_RCVD", rcvd);
  add("QSO_DATE", dtos(on->julianDay));
  add("TIME_ON", hhmmss(on->millis));
  add("QSO_DATE_OFF", dtos(off->julianDay));
  add("TIME_OFF", hhmmss(off->millis));
  // A frequency of zero is left out.
  if (hz > 0) add("FREQ", megahertz(hz));
  add("TX_PWR", power);
  add("COMMENT", comments);
  add("NAME", name);
  adif += "<EOR>";
  m.kind = WsjtxMessage::Kind::Contact;
  m.contact = contactOfAdif(adif);
  // The fallback flag lets the intake replace this contact with the "Logged ADIF" of the same
  // call, date and time if that one arrives while it still waits.
  m.contact.fallback = true;
  return m;
}

}  // namespace

WsjtxMessage decodeWsjtx(std::string_view datagram) {
  Stream in(datagram);
  WsjtxMessage m;
  const std::uint32_t magic = in.u32("magic number");
  // The magic number is compared only when it was read; a datagram shorter than four bytes reaches
  // the ok check below with its reason.
  if (in.ok() && magic != kWsjtxMagic) {
    m.why = "wrong magic number";
    return m;
  }
  const std::uint32_t schema = in.u32("schema");
  m.type = in.u32("message type");
  // The id is read only to step past it to the type's fields.
  in.text("id");
  if (!in.ok()) {
    m.why = in.why();
    return m;
  }
  // Schemas 1 to 3 are accepted; any other stops decoding with its number in the reason.
  if (schema < 1 || schema > 3) {
    m.why = "schema " + std::to_string(schema) + " is not one TALVO reads";
    return m;
  }
  if (m.type == kQsoLogged) return qsoLogged(in);
  // Types other than 5 and 12 are counted as Other and not decoded further.
  if (m.type != kLoggedAdif) {
    m.kind = WsjtxMessage::Kind::Other;
    return m;
  }
  const std::string adif = in.text("ADIF text");
  if (!in.ok()) {
    m.why = in.why();
    return m;
  }
  m.kind = WsjtxMessage::Kind::Contact;
  m.contact = contactOfAdif(adif);
  // An ADIF text with no CALL makes the message Malformed.
  if (m.contact.call.empty()) {
    m.kind = WsjtxMessage::Kind::Malformed;
    m.why = "the ADIF text holds no contact";
  }
  return m;
}

WsjtxContact contactOfAdif(std::string_view adif) {
  WsjtxContact c;
  c.adif = std::string(adif);
  const exchange::AdifFile file = exchange::readAdif(c.adif);
  // Text with no record gives a contact holding only the ADIF, with every other field empty.
  if (file.records.empty()) return c;
  const exchange::AdifRecord& r = file.records.front();
  auto field = [&r](std::string_view name) {
    const std::string_view* v = r.find(name);
    return v ? std::string(store::trim(*v)) : std::string();
  };
  c.call = store::upperCase(field("CALL"));
  c.date = field("QSO_DATE");
  // TIME_ON "123456" becomes "1234"; a four-digit time stays as it is.
  c.time = field("TIME_ON").substr(0, 4);
  // SUBMODE wins when present: MODE MFSK with SUBMODE FT4 gives "FT4".
  c.mode = store::upperCase(field("SUBMODE").empty() ? field("MODE") : field("SUBMODE"));
  // A missing or unreadable FREQ gives 0 through atof.
  c.mhz = std::atof(field("FREQ").c_str());
  return c;
}

}  // namespace talvo::links
