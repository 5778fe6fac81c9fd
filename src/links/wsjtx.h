// WSJT-X's UDP messages, as far as the log needs them: the contacts it logged.
//
// Each datagram is a Qt data stream, big-endian: the magic number 0xadbccbda, the schema
// (2 or 3), the message type and the sending program's id, then the type's fields. Texts are
// UTF-8 byte arrays (a 32-bit length, 0xffffffff for none, then the bytes); times are a
// Julian day, milliseconds since midnight and a time-spec byte. Two types carry a contact:
// "Logged ADIF" (12), a ready ADIF record, and the older "QSO Logged" (5), whose fields are
// made into one here. WSJT-X sends both for every contact; the log keeps one of them.
//
// The decoder trusts nothing of the datagram: a wrong magic number, a length beyond the end,
// a truncated field, an unknown time spec all make a Malformed message with a word why.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace talvo::links {

inline constexpr std::uint32_t kWsjtxMagic = 0xadbccbda;

// A contact WSJT-X logged, as one ADIF record.
struct WsjtxContact {
  std::string adif;
  bool fallback = false;  // made from "QSO Logged" (the "Logged ADIF" of it may follow)
  // What names the contact (for pairing the two messages of one contact, and the notice).
  std::string call;       // upper case
  std::string date;       // YYYYMMDD
  std::string time;       // HHMM
  std::string mode;       // as WSJT-X names it (FT8, FT4 ...)
  double mhz = 0;
};

struct WsjtxMessage {
  enum class Kind { Contact, Other, Malformed } kind = Kind::Malformed;
  std::uint32_t type = 0;
  std::string why;  // of a Malformed one
  WsjtxContact contact;
};

WsjtxMessage decodeWsjtx(std::string_view datagram);

// The call, date and time of an ADIF record as the pairing and the notice need them ("" for
// what the record lacks).
WsjtxContact contactOfAdif(std::string_view adif);

}  // namespace talvo::links
