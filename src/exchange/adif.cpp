#include "exchange/adif.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <unordered_map>

#include "platform/screen.h"
#include "store/value.h"

namespace talvo::exchange {

namespace {

// A data length no field of a log needs; a larger one is a damaged file, not a field.
constexpr std::size_t kMaxFieldLength = 1 << 20;

int countLines(std::string_view text, std::size_t from, std::size_t to, int line) {
  to = std::min(to, text.size());
  return from >= to ? line : line + static_cast<int>(std::count(text.begin() + from, text.begin() + to, '\n'));
}

// A tag without a length ("EOR", "eoh"), compared whatever its letter case.
bool isTag(std::string_view text, std::string_view upperTag) {
  text = store::trim(text);
  if (text.size() != upperTag.size()) return false;
  for (std::size_t i = 0; i < text.size(); ++i)
    if (std::toupper(static_cast<unsigned char>(text[i])) != upperTag[i]) return false;
  return true;
}

using store::allDigits;

// Our upper half of code page 437 by its Unicode letter.
const std::unordered_map<char32_t, char>& unicodeToCp437() {
  static const std::unordered_map<char32_t, char> table = [] {
    std::unordered_map<char32_t, char> t;
    for (int b = 0x80; b <= 0xFF; ++b) t.emplace(platform::cp437ToUnicode(static_cast<std::uint8_t>(b)), static_cast<char>(b));
    return t;
  }();
  return table;
}

// Decodes strict UTF-8 into code points; false when the bytes are not UTF-8.
bool decodeUtf8(std::string_view s, std::vector<char32_t>& out) {
  out.clear();
  for (std::size_t i = 0; i < s.size();) {
    const auto b = static_cast<unsigned char>(s[i]);
    int more = 0;
    char32_t cp = 0;
    if (b < 0x80) {
      cp = b;
    } else if ((b & 0xE0) == 0xC0 && b >= 0xC2) {
      more = 1;
      cp = b & 0x1F;
    } else if ((b & 0xF0) == 0xE0) {
      more = 2;
      cp = b & 0x0F;
    } else if ((b & 0xF8) == 0xF0 && b <= 0xF4) {
      more = 3;
      cp = b & 0x07;
    } else {
      return false;
    }
    if (i + static_cast<std::size_t>(more) >= s.size() && more > 0) return false;
    for (int k = 1; k <= more; ++k) {
      const auto c = static_cast<unsigned char>(s[i + k]);
      if ((c & 0xC0) != 0x80) return false;
      cp = (cp << 6) | (c & 0x3F);
    }
    if ((more == 2 && cp < 0x800) || (more == 3 && (cp < 0x10000 || cp > 0x10FFFF)) || (cp >= 0xD800 && cp <= 0xDFFF))
      return false;
    out.push_back(cp);
    i += static_cast<std::size_t>(more) + 1;
  }
  return true;
}

// Does a field's data end here: at the end of the text, before the next tag or a blank?
bool fieldEndsAt(std::string_view text, std::size_t at) {
  return at >= text.size() || text[at] == '<' || std::isspace(static_cast<unsigned char>(text[at]));
}

// The length of the UTF-8 sequence a lead byte opens, 0 for a byte that opens none.
std::size_t utf8Length(unsigned char b) {
  if (b < 0x80) return 1;
  if ((b & 0xE0) == 0xC0 && b >= 0xC2) return 2;
  if ((b & 0xF0) == 0xE0) return 3;
  if ((b & 0xF8) == 0xF0 && b <= 0xF4) return 4;
  return 0;
}

// The bytes `characters` UTF-8 letters take from `from` on; npos when the text there is
// no UTF-8 (a Latin-1 text) or ends before.
std::size_t utf8Bytes(std::string_view text, std::size_t from, std::size_t characters) {
  std::size_t at = from;
  for (std::size_t n = 0; n < characters; ++n) {
    if (at >= text.size()) return std::string_view::npos;
    const std::size_t len = utf8Length(static_cast<unsigned char>(text[at]));
    if (len == 0 || at + len > text.size()) return std::string_view::npos;
    for (std::size_t k = 1; k < len; ++k)
      if ((static_cast<unsigned char>(text[at + k]) & 0xC0) != 0x80) return std::string_view::npos;
    at += len;
  }
  return at - from;
}

enum class Counted { Bytes, Characters, Neither };

// How a field of `length` at `start` counts its length; *size gets its data's bytes. Plain
// ASCII data counts alike either way. Otherwise the bytes are taken (as the format says)
// when they end where a field can end and do not cut a UTF-8 letter; the characters are
// taken when the bytes do not fit and the characters do.
Counted countedAs(std::string_view text, std::size_t start, std::size_t length, std::size_t* size) {
  *size = length;
  const std::string_view data = text.substr(start, length);
  if (std::all_of(data.begin(), data.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; }))
    return Counted::Bytes;
  const std::size_t characters = utf8Bytes(text, start, length);
  std::vector<char32_t> decoded;
  const bool bytesWhole = decodeUtf8(data, decoded);
  if (fieldEndsAt(text, start + length) && (bytesWhole || characters == std::string_view::npos)) return Counted::Bytes;
  if (characters != std::string_view::npos && fieldEndsAt(text, start + characters)) {
    *size = characters;
    return Counted::Characters;
  }
  // Cut inside a letter: neither way reads the field whole.
  if (!bytesWhole && characters != std::string_view::npos) return Counted::Neither;
  return Counted::Bytes;
}

}  // namespace

const std::string_view* AdifRecord::find(std::string_view upperName) const {
  for (const AdifField& f : fields) {
    if (f.name.size() != upperName.size()) continue;
    if (f.name == upperName) return &f.value;
    bool same = true;
    for (std::size_t i = 0; same && i < upperName.size(); ++i)
      same = std::toupper(static_cast<unsigned char>(f.name[i])) == upperName[i];
    if (same) return &f.value;
  }
  return nullptr;
}

std::string_view withoutByteOrderMark(std::string_view text) {
  constexpr std::string_view kMark = "\xEF\xBB\xBF";
  return text.substr(0, kMark.size()) == kMark ? text.substr(kMark.size()) : text;
}

bool looksLikeAdif(std::string_view text) {
  text = withoutByteOrderMark(text);
  const std::string_view head = text.substr(0, 1 << 16);
  const std::string upper = store::upperCase(head);
  if (upper.find("<EOH>") != std::string::npos) return true;
  const std::string_view trimmed = store::trimLeft(head);
  return !trimmed.empty() && trimmed.front() == '<' && upper.find("<EOR>") != std::string::npos;
}

AdifFile readAdif(std::string_view text) {
  text = withoutByteOrderMark(text);
  AdifFile file;
  file.fields.reserve(text.size() / 16);  // a field takes at least a dozen bytes or so
  // Without a header the file begins with its first field.
  const bool hasHeader = !(!text.empty() && text.front() == '<');
  bool inHeader = hasHeader;
  // A record under way: where its fields begin in file.fields, its line; the spans are
  // made once every field is in (the vector no longer moves).
  struct Pending {
    std::size_t first = 0, count = 0;
    int line = 0;
    bool refused = false;  // a field of it could not be read whole
  };
  std::vector<Pending> done;
  Pending current;
  auto dropCurrent = [&] {
    file.fields.resize(current.first);
    current = Pending{file.fields.size(), 0, 0};
  };
  std::size_t pos = 0;
  std::size_t counted = 0;
  int line = 1;
  auto lineAt = [&](std::size_t at) {
    line = countLines(text, counted, at, line);
    counted = at;
    return line;
  };
  while (pos < text.size()) {
    const std::size_t open = text.find('<', pos);
    if (open == std::string_view::npos) break;
    const std::size_t close = text.find('>', open + 1);
    const int at = lineAt(open);
    if (close == std::string_view::npos) {
      file.problems.add(at, "a '<' without its '>'");
      break;
    }
    const std::string_view tagText = text.substr(open + 1, close - open - 1);
    const std::size_t colon = tagText.find(':');
    if (colon == std::string_view::npos) {
      if (isTag(tagText, "EOH")) {
        inHeader = false;
        file.sawHeaderEnd = true;
        dropCurrent();
      } else if (isTag(tagText, "EOR")) {
        if (inHeader) {
          file.problems.add(at, "<EOR> inside the header");
        } else if (current.refused) {
          dropCurrent();
        } else if (current.count > 0) {
          done.push_back(current);
        }
        current = Pending{file.fields.size(), 0, 0};
      }
      // Any other tag without a length is text, which the format lets a file carry.
      pos = close + 1;
      continue;
    }
    const std::string_view name = store::trim(tagText.substr(0, colon));
    std::string_view lengthText = tagText.substr(colon + 1);
    if (const std::size_t typeColon = lengthText.find(':'); typeColon != std::string_view::npos)
      lengthText = lengthText.substr(0, typeColon);
    lengthText = store::trim(lengthText);
    if (name.empty() || !allDigits(lengthText) || lengthText.size() > 7) {
      file.problems.add(at, "cannot read the field <" + std::string(tagText.substr(0, 40)) + ">");
      pos = close + 1;
      continue;
    }
    std::size_t length = 0;
    for (char c : lengthText) length = length * 10 + static_cast<std::size_t>(c - '0');
    if (length > kMaxFieldLength || close + 1 + length > text.size()) {
      file.problems.add(at, "field " + store::upperCase(name) + " runs past the end of the file; the rest cannot be read");
      dropCurrent();
      pos = text.size();
      break;
    }
    const std::size_t start = close + 1;
    std::size_t size = length;
    switch (countedAs(text, start, length, &size)) {
      case Counted::Bytes: break;
      case Counted::Characters: ++file.lengthsInCharacters; break;
      case Counted::Neither:
        if (!inHeader) {
          if (current.count == 0) current.line = at;
          current.refused = true;
        }
        file.problems.add(at, "field " + store::upperCase(name) +
                                  ": its length cuts a letter in two, in bytes and in characters alike");
        break;
    }
    AdifField field{name, text.substr(start, size), at};
    if (inHeader) {
      file.header.push_back(std::move(field));
    } else {
      if (current.count == 0) current.line = at;
      file.fields.push_back(field);
      ++current.count;
    }
    pos = start + size;
  }
  if (current.count > 0 && !current.refused) {
    file.problems.add(current.line, "the last record has no <EOR>");
    dropCurrent();
  }
  file.records.reserve(done.size());
  for (const Pending& p : done)
    file.records.push_back({std::span<const AdifField>(file.fields.data() + p.first, p.count), p.line});
  if (hasHeader && !file.sawHeaderEnd && file.records.empty() && file.problems.empty())
    file.problems.add(1, "no <EOH> ends the header");
  return file;
}

void appendAdifField(std::string& out, std::string_view name, std::string_view value) {
  out += '<';
  out += name;
  out += ':';
  out += std::to_string(value.size());
  out += '>';
  out += value;
  out += ' ';
}

bool holdsControlCharacters(std::string_view value) {
  for (char c : value) {
    const auto b = static_cast<unsigned char>(c);
    if ((b < 0x20 && c != '\t' && c != '\r' && c != '\n') || b == 0x7F) return true;
  }
  return false;
}

std::string toAscii(std::string_view cp437) {
  // The upper half of code page 437, 0x80 to 0xFF, each as ASCII.
  static const char* const kAscii[128] = {
      "C", "u", "e", "a", "a", "a", "a", "c", "e", "e", "e", "i", "i", "i", "A", "A",  // 80
      "E", "ae", "AE", "o", "o", "o", "u", "u", "y", "O", "U", "c", "L", "Y", "Pts", "f",  // 90
      "a", "i", "o", "u", "n", "N", "a", "o", "?", "-", "-", "1/2", "1/4", "!", "<<", ">>",  // A0
      "#", "#", "#", "|", "+", "+", "+", "+", "+", "+", "|", "+", "+", "+", "+", "+",  // B0
      "+", "+", "+", "+", "-", "+", "+", "+", "+", "+", "+", "+", "+", "=", "+", "+",  // C0
      "+", "+", "+", "+", "+", "+", "+", "+", "+", "+", "+", "#", "#", "#", "#", "#",  // D0
      "a", "ss", "G", "p", "S", "s", "u", "t", "F", "Th", "O", "d", "oo", "f", "e", "n",  // E0
      "=", "+/-", ">=", "<=", "|", "|", "/", "~", "o", ".", ".", "v", "n", "2", "#", " ",  // F0
  };
  std::string out;
  out.reserve(cp437.size());
  for (char c : cp437) {
    const auto b = static_cast<unsigned char>(c);
    if (b >= 0x80)
      out += kAscii[b - 0x80];
    else if (b < 0x20 || b == 0x7F)
      out += ' ';
    else
      out += c;
  }
  return out;
}

bool printableAscii(std::string_view text) {
  return std::all_of(text.begin(), text.end(), [](char c) { return c >= ' ' && c <= '~'; });
}

std::string escapedBytes(std::string_view cp437) {
  static const char kHex[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(cp437.size() * 2);
  for (char c : cp437) {
    const auto b = static_cast<unsigned char>(c);
    if (c >= ' ' && c <= '~' && c != '%') {
      out += c;
    } else {
      out += '%';
      out += kHex[b >> 4];
      out += kHex[b & 0x0F];
    }
  }
  return out;
}

std::optional<std::string> unescapedBytes(std::string_view ascii) {
  const auto hex = [](char c) -> int {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
  };
  std::string out;
  out.reserve(ascii.size());
  for (std::size_t i = 0; i < ascii.size(); ++i) {
    const char c = ascii[i];
    if (c < ' ' || c > '~') return std::nullopt;
    if (c != '%') {
      out += c;
      continue;
    }
    if (i + 2 >= ascii.size()) return std::nullopt;
    const int high = hex(ascii[i + 1]), low = hex(ascii[i + 2]);
    if (high < 0 || low < 0) return std::nullopt;
    out += static_cast<char>(high * 16 + low);
    i += 2;
  }
  return out;
}

std::string toUtf8(std::string_view cp437) {
  std::string out;
  out.reserve(cp437.size());
  for (char c : cp437) {
    const auto b = static_cast<unsigned char>(c);
    if (b < 0x80)
      out += c;
    else
      platform::appendUtf8(out, platform::cp437ToUnicode(b));
  }
  return out;
}

DecodedText fromFileText(std::string_view bytes, bool keepControls) {
  DecodedText out;
  // Most text is plain ASCII: as it stands.
  bool plain = true;
  for (char c : bytes) {
    const auto b = static_cast<unsigned char>(c);
    if (b >= 0x80 || (!keepControls && (b < 0x20 || b == 0x7F))) {
      plain = false;
      break;
    }
  }
  if (plain) {
    out.text.assign(bytes);
    return out;
  }
  std::vector<char32_t> points;
  if (!decodeUtf8(bytes, points)) {
    points.clear();
    for (char c : bytes) points.push_back(static_cast<unsigned char>(c));
  }
  const auto& table = unicodeToCp437();
  out.text.reserve(points.size());
  for (char32_t cp : points) {
    if (cp < 0x80) {
      const bool control = cp < 0x20 || cp == 0x7F;
      out.text += control && !keepControls ? ' ' : static_cast<char>(cp);
    } else if (auto it = table.find(cp); it != table.end()) {
      out.text += it->second;
    } else {
      out.text += '?';
      ++out.replaced;
    }
  }
  return out;
}

}  // namespace talvo::exchange
