/*
 * Turns an ordered list of named values into the bytes of a settings file and back, and saves or
 * restores a MemoryVariables set through that form. encodeMemoryFile writes each entry's header
 * and value in list order. decodeMemoryFile walks the bytes entry by entry, checks every length
 * against the bytes left before reading, and throws at the first fault. saveMemoryFile and
 * restoreMemoryFile only pair these two with the file write and read, so all the rules of the
 * format live in the two codecs.
 */
#include "store/memory_file.h"

#include <cmath>
#include <cstring>

#include "store/byte_order.h"
#include "store/faults.h"

namespace talvo::store {
namespace {

constexpr int kEntryHeader = 32;
constexpr char kEndOfFile = 0x1A;
constexpr long kLastJulianDay = 5373484;  // 31 December 9999

// The raw bits of the double go out in little-endian order on any host; memcpy moves the bits
// without converting the value, and getDouble reverses this bit for bit.
void putDouble(std::string& out, double v) {
  std::uint64_t bits;
  std::memcpy(&bits, &v, 8);
  unsigned char bytes[8];
  putLe<std::uint64_t>(bytes, bits);
  out.append(reinterpret_cast<const char*>(bytes), 8);
}

double getDouble(const unsigned char* p) {
  std::uint64_t bits = getLe<std::uint64_t>(p);
  double v;
  std::memcpy(&v, &bits, 8);
  return v;
}

// The fewest decimals (up to 9) that show the number exactly enough.
int decimalsOf(double v) {
  // The tolerance grows with large values. For 2.5, d = 0 leaves 0.5 over and d = 1 gives exactly
  // 25, so 1 is returned. A value with no short exact form, such as 1/3, runs out the loop and
  // gets 9.
  for (int d = 0; d < 9; ++d) {
    double scaled = v * std::pow(10.0, d);
    if (std::fabs(scaled - std::round(scaled)) < 1e-9 * std::max(1.0, std::fabs(scaled))) return d;
  }
  return 9;
}

}  // namespace

std::string encodeMemoryFile(const MemoryEntries& entries) {
  std::string out;
  for (const auto& [rawName, value] : entries) {
    std::string name = MemoryVariables::normalize(rawName);
    char header[kEntryHeader] = {};
    // normalize has cut the name to ten bytes, so it stays clear of the type byte at 11 and byte
    // 10 stays zero.
    std::memcpy(header, name.data(), name.size());
    std::string body;
    switch (value.type()) {
      case ValueType::Character: {
        std::size_t length = value.text().size() + 1;
        // The stored length counts the zero byte and must fit in 16 bits, so a text may have at
        // most 65534 bytes. A longer one throws before anything is appended.
        if (length > 0xFFFF) throw ExpressionFault(name, "text too long for the settings file");
        header[11] = static_cast<char>(0xC3);
        putLe16(reinterpret_cast<unsigned char*>(header) + 16, static_cast<std::uint16_t>(length));
        body = value.text();
        body.push_back('\0');
        break;
      }
      case ValueType::Numeric: {
        int decimals = decimalsOf(value.number());
        header[11] = static_cast<char>(0xCE);
        // The width is ten plus the decimals and their point: 2.5 gives width 12 and decimals 1,
        // and a whole number gives width 10 and decimals 0.
        header[16] = static_cast<char>(10 + (decimals > 0 ? decimals + 1 : 0));
        header[17] = static_cast<char>(decimals);
        putDouble(body, value.number());
        break;
      }
      case ValueType::Date:
        header[11] = static_cast<char>(0xC4);
        header[16] = 1;
        // An empty date is stored as the reserved value, and decode reads it back as empty because
        // it is at least 1e99.
        putDouble(body, value.date().empty() ? kEmptyDateValue : static_cast<double>(value.date().julian()));
        break;
      case ValueType::Logical:
        header[11] = static_cast<char>(0xCC);
        header[16] = 1;
        body.push_back(value.logical() ? 1 : 0);
        break;
    }
    out.append(header, kEntryHeader);
    out += body;
  }
  // The end mark is written even for an empty list, so saving no variables yields a one-byte file
  // that decodes to nothing.
  out.push_back(kEndOfFile);
  return out;
}

MemoryEntries decodeMemoryFile(std::string_view bytes, const std::string& dosName) {
  MemoryEntries entries;
  std::size_t pos = 0;
  auto damaged = [&](const std::string& what) -> void {
    throw DatabaseFault(dosName, what + " at byte " + std::to_string(pos));
  };
  for (;;) {
    // Running off the end before the end mark is a fault, and so is empty input. A file cut short
    // never decodes as a shorter file that looks sound.
    if (pos >= bytes.size()) damaged("settings file ends without its end mark");
    if (bytes[pos] == kEndOfFile) break;
    if (pos + kEntryHeader > bytes.size()) damaged("settings file is cut short");
    const auto* h = reinterpret_cast<const unsigned char*>(bytes.data() + pos);
    std::size_t nameLength = 0;
    while (nameLength < 11 && h[nameLength] != 0) ++nameLength;
    if (nameLength == 0 || nameLength > MemoryVariables::kNameLength) damaged("bad variable name");
    std::string name(reinterpret_cast<const char*>(h), nameLength);
    for (char c : name)
      if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '_')) damaged("bad variable name");
    // Masking off the high bit turns the stored type byte back into its letter, so a byte without
    // the high bit decodes the same.
    char type = static_cast<char>(h[11] & 0x7F);
    const unsigned char* v = h + kEntryHeader;
    // This cannot wrap, because the check above made sure the whole 32-byte header lies inside the
    // bytes.
    std::size_t left = bytes.size() - pos - kEntryHeader;
    std::size_t used = 0;
    Value value;
    switch (type) {
      case 'C': {
        std::size_t length = getLe16(h + 16);
        // A length of zero is refused because even an empty text carries its zero byte. The value
        // is the length minus that byte.
        if (length < 1 || length > left) damaged("settings file is cut short");
        if (v[length - 1] != 0) damaged("text of " + name + " is not terminated");
        value = Value(std::string(reinterpret_cast<const char*>(v), length - 1));
        used = length;
        break;
      }
      case 'N': {
        if (left < 8) damaged("settings file is cut short");
        double d = getDouble(v);
        if (!std::isfinite(d)) damaged("number of " + name + " is not finite");
        value = Value(d);
        used = 8;
        break;
      }
      case 'D': {
        if (left < 8) damaged("settings file is cut short");
        double d = getDouble(v);
        // Zero, or anything from 1e99 up, is the empty date. Otherwise only a whole day number
        // from 1 to the last day is accepted, so 2451545.5 or -3 is refused.
        if (d >= 1e99 || d == 0)
          value = Value(Date());
        else if (d >= 1 && d <= kLastJulianDay && d == std::floor(d))
          value = Value(Date::fromJulian(static_cast<long>(d)));
        else
          damaged("date of " + name + " is not a day number");
        used = 8;
        break;
      }
      case 'L': {
        if (left < 1) damaged("settings file is cut short");
        // Any nonzero byte reads as true, not just 1.
        value = Value(v[0] != 0);
        used = 1;
        break;
      }
      default:
        damaged("variable " + name + " has an unknown type");
    }
    // Names from the file are normalized, so a lower-case name written by another program lands on
    // the same variable as its upper-case spelling.
    entries.emplace_back(MemoryVariables::normalize(name), std::move(value));
    pos += kEntryHeader + used;
  }
  return entries;
}

void saveMemoryFile(const std::filesystem::path& path, const std::string& dosName, const MemoryVariables& variables,
                    std::string_view pattern, FileEnv env) {
  MemoryEntries entries;
  for (const std::string& name : variables.names(pattern)) entries.emplace_back(name, variables.get(name));
  // Encoding happens before the file is written, so a text too long to store throws while the old
  // file is untouched.
  std::string bytes = encodeMemoryFile(entries);
  writeFileWhole(path, bytes, dosName, env);
}

std::size_t restoreMemoryFile(const std::filesystem::path& path, const std::string& dosName,
                              MemoryVariables& variables, FileEnv env) {
  File in(path, File::Mode::Read, dosName, env);
  std::string bytes(static_cast<std::size_t>(in.size()), '\0');
  // A short read is a fault, not a smaller file to decode.
  if (in.readAt(0, bytes.data(), bytes.size()) != bytes.size())
    throw DatabaseFault(dosName, "settings file cannot be read whole");
  MemoryEntries entries = decodeMemoryFile(bytes, dosName);
  // A name that appears twice is assigned twice, with the later value winning, and it is counted
  // twice in the returned number.
  for (auto& [name, value] : entries) variables.set(name, std::move(value));
  return entries.size();
}

}  // namespace talvo::store
