// WSJT-X's UDP datagrams made by the tests, field by field, as its network messages lay them
// out: a Qt data stream, big-endian, texts as UTF-8 byte arrays.
//
//   std::string d = wsjtxLoggedAdif("<call:5>K1ABC<qso_date:8>20260301<time_on:6>120000<eor>");
//   std::string q = Datagram::header(5).dateTime(day, ms).text("K1ABC")... .bytes;
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace talvo::testing {

struct Datagram {
  std::string bytes;

  static Datagram header(std::uint32_t type, std::uint32_t magic = 0xadbccbda, std::uint32_t schema = 2) {
    return Datagram{}.u32(magic).u32(schema).u32(type).text("WSJT-X");
  }
  Datagram& unsignedBytes(std::uint64_t value, int count) {
    for (int i = count - 1; i >= 0; --i) bytes += static_cast<char>(value >> (8 * i) & 0xff);
    return *this;
  }
  Datagram& u8(std::uint8_t v) { return unsignedBytes(v, 1); }
  Datagram& u32(std::uint32_t v) { return unsignedBytes(v, 4); }
  Datagram& u64(std::uint64_t v) { return unsignedBytes(v, 8); }
  Datagram& text(std::string_view t) {
    u32(static_cast<std::uint32_t>(t.size()));
    bytes += t;
    return *this;
  }
  // A date and time in UTC: the Julian day, milliseconds since midnight, time spec 1.
  Datagram& dateTime(std::int64_t julianDay, std::uint32_t millis, std::uint8_t spec = 1) {
    return unsignedBytes(static_cast<std::uint64_t>(julianDay), 8).u32(millis).u8(spec);
  }
};

// Julian day of 1 March 2026.
inline constexpr std::int64_t kFirstOfMarch2026 = 2461101;

inline std::string wsjtxLoggedAdif(std::string_view adif) { return Datagram::header(12).text(adif).bytes; }

// "QSO Logged" of an FT8 contact on 14.074 MHz on 1 March 2026, begun at `on` and ended 45 s on.
inline std::string wsjtxQsoLogged(std::string_view call, std::uint32_t onMillis) {
  return Datagram::header(5)
      .dateTime(kFirstOfMarch2026, onMillis + 45000)
      .text(call)
      .text("FN42")
      .u64(14074000)
      .text("FT8")
      .text("-12")
      .text("-07")
      .text("100")
      .text("tnx")
      .text("")
      .dateTime(kFirstOfMarch2026, onMillis)
      .text("")
      .text("W3HAM")
      .text("FN20")
      .text("")
      .text("")
      .text("")
      .bytes;
}

}  // namespace talvo::testing
