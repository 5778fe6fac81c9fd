/*
 * Parses a country file held in memory into a CountryFile, checking each field, and throws
 * CountryFileError naming the line at fault. Parser::run checks the bytes first, then picks a
 * layout by whether the first line holds a ':'. It hands the text to readCsv or readDat, which cut
 * each entity into an EntityHeader, check it with setPrimary and readZoneAndPosition, and give its
 * list to addEntity and then addAlias. The entity list and alias count grow over the whole file.
 * readCountryFile loads a size-bounded file and prefixes its name to messages.
 */
#include "rules/country_file.h"

#include <cmath>
#include <fstream>
#include <sstream>
#include <system_error>

namespace talvo {
namespace {

// These are whole-file limits: exceeding any of them fails the parse rather than cutting the file
// short.
constexpr std::size_t kMaxEntities = 1000;
constexpr std::size_t kMaxAliases = 200000;
constexpr std::size_t kMaxName = 60;

// The text with the line each position lies on, for messages that point at the fault.
class Source {
 public:
  explicit Source(std::string_view text) : text_(text) {}
  // Counts the newlines before pos. It runs only when a failure message is being built.
  int lineAt(std::size_t pos) const {
    int line = 1;
    for (std::size_t i = 0; i < pos && i < text_.size(); ++i) line += text_[i] == '\n';
    return line;
  }
  [[noreturn]] void fail(std::size_t pos, const std::string& why) const {
    throw CountryFileError("line " + std::to_string(lineAt(pos)) + ": " + why);
  }
  std::string_view text() const { return text_; }

 private:
  std::string_view text_;
};

std::string_view trimmed(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t' || s.front() == '\r' || s.front() == '\n'))
    s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r' || s.back() == '\n'))
    s.remove_suffix(1);
  return s;
}

// Accepts digits only, with no sign. At most six digits are allowed, so the value cannot overflow
// a long; "-5" and "" both fail.
bool wholeNumber(std::string_view s, long low, long high, long& out) {
  if (s.empty() || s.size() > 6) return false;
  long v = 0;
  for (char c : s) {
    if (c < '0' || c > '9') return false;
    v = v * 10 + (c - '0');
  }
  if (v < low || v > high) return false;
  out = v;
  return true;
}

// The classic locale makes '.' the decimal point whatever the user's locale. The eof() test
// rejects trailing text, so "45.5N" fails, as do infinities and out-of-range values.
bool decimal(std::string_view s, double low, double high, double& out) {
  if (s.empty() || s.size() > 12) return false;
  const std::string text(s);
  std::istringstream in(text);
  in.imbue(std::locale::classic());
  double v;
  if (!(in >> v) || !in.eof() || !std::isfinite(v) || v < low || v > high) return false;
  out = v;
  return true;
}

// Only upper-case letters pass. A lower-case letter in an alias fails either as an empty prefix
// ("ab") or as an unknown override ("A1b").
bool callCharacter(char c) { return (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '/'; }

// A closing mark of an override, for the opening one.
char closingOf(char open) {
  switch (open) {
    case '(': return ')';
    case '[': return ']';
    case '<': return '>';
    case '{': return '}';
    case '~': return '~';
    // Returning 0 means no override starts here, which addAlias treats as a fault.
    default: return 0;
  }
}

struct EntityHeader {
  std::string name, primary;
  bool waeOnly = false;
  long dxcc = 0, cq = 0;
  double lat = 0, westLon = 0;
};

class Parser {
 public:
  explicit Parser(std::string_view text) : src_(text) {}

  CountryFile run() {
    checkCharacters();
    const std::string_view text = src_.text();
    std::size_t first = 0;
    while (first < text.size() && (text[first] == '\n' || text[first] == '\r')) ++first;
    // The layout test looks at the first line after any leading empty lines. cty.dat entity lines
    // end their fields with ':', and cty.csv lines have none.
    const std::size_t eol = text.find('\n', first);
    const std::string_view firstLine = text.substr(first, eol == std::string_view::npos ? text.npos : eol - first);
    if (trimmed(firstLine).empty()) throw CountryFileError("the file is empty");
    const bool csv = firstLine.find(':') == std::string_view::npos;
    // Only the csv layout carries ADIF numbers, so `numbered` follows the layout.
    out_.numbered = csv;
    csv ? readCsv() : readDat();
    if (out_.entities.empty()) throw CountryFileError("no entity in the file");
    return std::move(out_);
  }

 private:
  void checkCharacters() const {
    const std::string_view text = src_.text();
    for (std::size_t i = 0; i < text.size(); ++i) {
      const unsigned char c = static_cast<unsigned char>(text[i]);
      // Below the space, only LF, CR and tab are allowed. A continuation byte (0x80 to 0xBF) must
      // follow another non-ASCII byte; that is the only UTF-8 shape checked.
      if (c < ' ' && c != '\n' && c != '\r' && c != '\t') src_.fail(i, "a control character (the file is damaged)");
      if (c >= 0x80 && c < 0xC0 && (i == 0 || static_cast<unsigned char>(text[i - 1]) < 0x80))
        src_.fail(i, "a byte that is neither text nor UTF-8");
    }
  }

  // cty.csv: primary, name, number, continent, CQ zone, ITU zone, latitude, longitude (west
  // positive), UTC offset, then the prefixes and calls separated by blanks, ended by ";".
  void readCsv() {
    const std::string_view text = src_.text();
    std::size_t pos = 0;
    while (pos < text.size()) {
      std::size_t end = text.find('\n', pos);
      if (end == std::string_view::npos) end = text.size();
      // pos is the start of the line, so any failure points at that line. Blank lines are skipped.
      const std::string_view line = trimmed(text.substr(pos, end - pos));
      if (!line.empty()) readCsvLine(pos, line);
      pos = end + 1;
    }
  }

  void readCsvLine(std::size_t pos, std::string_view line) {
    std::vector<std::string_view> f;
    std::size_t start = 0;
    // Exactly nine commas split off the first nine fields. The rest, commas included, is the
    // prefix list.
    while (f.size() < 9) {
      const std::size_t comma = line.find(',', start);
      if (comma == std::string_view::npos) src_.fail(pos, "fewer than ten fields");
      f.push_back(trimmed(line.substr(start, comma - start)));
      start = comma + 1;
    }
    const std::string_view aliases = trimmed(line.substr(start));
    if (aliases.empty() || aliases.back() != ';') src_.fail(pos, "the prefix list does not end with \";\"");
    EntityHeader h;
    // Fields 3, 5 and 8 (continent, ITU zone and UTC offset) are not read or checked.
    setPrimary(pos, f[0], h);
    h.name = std::string(f[1]);
    if (!wholeNumber(f[2], 1, 999, h.dxcc)) src_.fail(pos, "no ADIF entity number");
    readZoneAndPosition(pos, f[4], f[6], f[7], h);
    // The final ';' is cut off. In this layout, blanks separate the prefixes.
    addEntity(pos, h, aliases.substr(0, aliases.size() - 1), ' ');
  }

  // cty.dat: eight fields each ended by ":" (name, CQ zone, ITU zone, continent, latitude,
  // longitude west positive, UTC offset, primary prefix), then the prefixes and calls
  // separated by commas over one or more lines, ended by ";".
  void readDat() {
    const std::string_view text = src_.text();
    std::size_t pos = 0;
    for (;;) {
      while (pos < text.size() && (text[pos] == ' ' || text[pos] == '\t' || text[pos] == '\r' || text[pos] == '\n'))
        ++pos;
      if (pos >= text.size()) return;
      const std::size_t at = pos;
      std::vector<std::string_view> f;
      // All eight fields must end on the entity's first line: a newline before the next ':' fails
      // with the entity's starting position.
      while (f.size() < 8) {
        const std::size_t colon = text.find(':', pos);
        const std::size_t newline = text.find('\n', pos);
        if (colon == std::string_view::npos || newline < colon)
          src_.fail(at, "an entity line without its eight fields");
        f.push_back(trimmed(text.substr(pos, colon - pos)));
        pos = colon + 1;
      }
      // The prefix list runs from after the eighth ':' to the next ';', possibly across several
      // lines.
      const std::size_t semicolon = text.find(';', pos);
      if (semicolon == std::string_view::npos) src_.fail(at, "the prefix list does not end with \";\" (the file is cut short)");
      EntityHeader h;
      setPrimary(at, f[7], h);
      h.name = std::string(f[0]);
      readZoneAndPosition(at, f[1], f[4], f[5], h);
      addEntity(at, h, text.substr(pos, semicolon - pos), ',');
      pos = semicolon + 1;
    }
  }

  void setPrimary(std::size_t pos, std::string_view primary, EntityHeader& h) const {
    // A leading '*' sets waeOnly and is not kept as part of the prefix. Lower-case letters are
    // allowed here, unlike in aliases.
    h.waeOnly = !primary.empty() && primary.front() == '*';
    if (h.waeOnly) primary.remove_prefix(1);
    if (primary.empty() || primary.size() > kCountryFileMaxAlias) src_.fail(pos, "no primary prefix");
    for (char c : primary)
      if (!callCharacter(c) && !(c >= 'a' && c <= 'z')) src_.fail(pos, "a primary prefix with a strange character");
    h.primary = std::string(primary);
  }

  void readZoneAndPosition(std::size_t pos, std::string_view cq, std::string_view lat, std::string_view lon,
                           EntityHeader& h) const {
    if (!wholeNumber(cq, 1, 40, h.cq)) src_.fail(pos, "a CQ zone that is not 1 to 40");
    if (!decimal(lat, -90, 90, h.lat)) src_.fail(pos, "a latitude that is not -90 to 90");
    if (!decimal(lon, -180, 180, h.westLon)) src_.fail(pos, "a longitude that is not -180 to 180");
  }

  void addEntity(std::size_t pos, const EntityHeader& h, std::string_view list, char separator) {
    if (out_.entities.size() >= kMaxEntities) src_.fail(pos, "more entities than any country file holds");
    if (h.name.empty() || h.name.size() > kMaxName) src_.fail(pos, "an entity name that is empty or too long");
    CountryFileEntity e;
    e.name = h.name;
    e.primary = h.primary;
    e.waeOnly = h.waeOnly;
    e.dxcc = static_cast<int>(h.dxcc);
    e.cqZone = static_cast<int>(h.cq);
    e.latitude = h.lat;
    // The sign is flipped: a file longitude of 77.5 (west) is stored as -77.5.
    e.longitude = -h.westLon;
    std::size_t start = 0;
    // The <= lets the last token, which has no separator after it, be read. Empty tokens from
    // doubled separators are skipped.
    while (start <= list.size()) {
      std::size_t end = start;
      // Line breaks always end a token. In cty.dat, blanks and tabs do as well, so "AA, AB" gives
      // two tokens.
      while (end < list.size() && list[end] != separator && list[end] != '\n' && list[end] != '\r' &&
             !(separator == ',' && (list[end] == ' ' || list[end] == '\t')))
        ++end;
      const std::string_view token = trimmed(list.substr(start, end - start));
      if (!token.empty()) addAlias(pos, token, e);
      start = end + 1;
    }
    out_.entities.push_back(std::move(e));
  }

  void addAlias(std::size_t pos, std::string_view token, CountryFileEntity& e) {
    // This count runs over the whole file, not per entity.
    if (++aliases_ > kMaxAliases) src_.fail(pos, "more prefixes and calls than any country file holds");
    CountryFileAlias a;
    // addEntity never passes an empty token, so front() exists.
    a.exact = token.front() == '=';
    if (a.exact) token.remove_prefix(1);
    std::size_t n = 0;
    while (n < token.size() && callCharacter(token[n])) ++n;
    a.text = std::string(token.substr(0, n));
    if (a.text.empty()) src_.fail(pos, "a prefix with a strange character: " + std::string(token.substr(0, 20)));
    // The overrides after it: (CQ zone) [ITU zone] <lat/lon> {continent} ~UTC offset~.
    for (std::size_t i = n; i < token.size();) {
      const char close = closingOf(token[i]);
      // Each override needs its closing mark later in the token. Only the CQ zone is kept; the
      // others are skipped without checking, so AA0(4)[7] gives AA0 with zone 4.
      const std::size_t end = close ? token.find(close, i + 1) : std::string_view::npos;
      if (end == std::string_view::npos) src_.fail(pos, "a prefix with a strange ending: " + std::string(token.substr(0, 20)));
      if (token[i] == '(') {
        long zone;
        if (!wholeNumber(token.substr(i + 1, end - i - 1), 1, 40, zone)) src_.fail(pos, "a CQ zone that is not 1 to 40");
        a.cqZone = static_cast<int>(zone);
      }
      i = end + 1;
    }
    // An exact alias of VER plus eight characters is the file's version and is taken instead of an
    // alias. A later one overwrites an earlier one.
    if (a.exact && a.text.size() == 11 && a.text.starts_with("VER")) {
      takeVersion(pos, a.text.substr(3));
      return;
    }
    if (a.text.size() > kCountryFileMaxAlias) src_.fail(pos, "a prefix or call longer than " +
                                                             std::to_string(kCountryFileMaxAlias) + " characters");
    e.aliases.push_back(std::move(a));
  }

  void takeVersion(std::size_t pos, const std::string& digits) {
    long y, m, d;
    // The eight characters split as year, month and day. wholeNumber rejects non-digits, and
    // Date::valid then rejects impossible days such as 20230231.
    if (!wholeNumber(std::string_view(digits).substr(0, 4), 1900, 2999, y) ||
        !wholeNumber(std::string_view(digits).substr(4, 2), 1, 12, m) ||
        !wholeNumber(std::string_view(digits).substr(6, 2), 1, 31, d) ||
        !store::Date::valid(static_cast<int>(y), static_cast<int>(m), static_cast<int>(d)))
      src_.fail(pos, "a version that is not a date: " + digits);
    out_.version = digits;
    out_.date = store::Date::fromYmd(static_cast<int>(y), static_cast<int>(m), static_cast<int>(d));
  }

  Source src_;
  CountryFile out_;
  std::size_t aliases_ = 0;
};

}  // namespace

CountryFile parseCountryFile(std::string_view text) { return Parser(text).run(); }

CountryFile readCountryFile(const std::filesystem::path& file) {
  std::error_code ec;
  // Errors go into ec, so a missing file fails with this message rather than with a filesystem
  // exception.
  if (!std::filesystem::is_regular_file(file, ec)) throw CountryFileError(file.string() + " is not a file");
  const std::uintmax_t size = std::filesystem::file_size(file, ec);
  if (ec) throw CountryFileError(file.string() + ": " + ec.message());
  // The size is checked before the buffer is allocated.
  if (size > kCountryFileMaxBytes) throw CountryFileError(file.string() + " is larger than any country file");
  std::ifstream in(file, std::ios::binary);
  std::string text(static_cast<std::size_t>(size), '\0');
  if (!in.read(text.data(), static_cast<std::streamsize>(size))) throw CountryFileError(file.string() + " cannot be read");
  try {
    return parseCountryFile(text);
  } catch (const CountryFileError& e) {
    throw CountryFileError(file.filename().string() + ", " + e.what());
  }
}

}  // namespace talvo
