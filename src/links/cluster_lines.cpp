/*
 * Classifies one line of DX-cluster output. readClusterLine strips control characters, splits the
 * line on blanks and separates bulletins (WWV, WCY) and announcements from spots. It reads a spot
 * either as a live "DX de" line or as a row of a spot listing. A spot gets its frequency, call,
 * spotter, time, optional locator and comment, then a skimmer flag and a mode. The mode comes from
 * a mode word in the comment, or else from the band segment that holds the frequency. Any other
 * line comes back with only its printable text set.
 */
#include "links/cluster_lines.h"

#include <cctype>
#include <cstdlib>
#include <vector>

#include "rules/mode_table.h"

namespace talvo::links {
namespace {

// The cast to unsigned char is there because toupper of a negative char is undefined.
char upper(char c) { return static_cast<char>(std::toupper(static_cast<unsigned char>(c))); }
bool isDigit(char c) { return c >= '0' && c <= '9'; }
bool isLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

std::string upperCase(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = upper(c);
  return out;
}

bool sameWord(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (upper(a[i]) != upper(b[i])) return false;
  return true;
}

// Only blanks separate words, since printable has already turned tabs into blanks; runs of blanks
// give no empty tokens, so "  DX  de " gives DX and de.
std::vector<std::string_view> tokensOf(std::string_view line) {
  std::vector<std::string_view> tokens;
  std::size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && line[i] == ' ') ++i;
    const std::size_t start = i;
    while (i < line.size() && line[i] != ' ') ++i;
    if (i > start) tokens.push_back(line.substr(start, i - start));
  }
  return tokens;
}

std::string joined(const std::vector<std::string_view>& tokens, std::size_t from, std::size_t to) {
  std::string text;
  for (std::size_t i = from; i < to; ++i) {
    if (!text.empty()) text += ' ';
    text += tokens[i];
  }
  return text;
}

// A frequency in kHz: digits with at most one decimal point, above zero.
double frequencyOf(std::string_view text) {
  // Anything over 12 characters, or holding more than digits and one dot, gives 0, which the
  // callers take as no frequency; "14025.0" gives 14025.
  if (text.empty() || text.size() > 12) return 0;
  int dots = 0;
  for (char c : text) {
    if (c == '.')
      ++dots;
    else if (!isDigit(c))
      return 0;
  }
  if (dots > 1) return 0;
  const double khz = std::strtod(std::string(text).c_str(), nullptr);
  return khz > 0 ? khz : 0;
}

// A callsign as the spots carry it: letters, digits and "/", with a digit and a letter.
bool isCall(std::string_view text) {
  // Three to fifteen characters with both a digit and a letter: "5B4" passes, "1234" fails for
  // want of a letter.
  if (text.size() < 3 || text.size() > 15) return false;
  bool digit = false, letter = false;
  for (char c : text) {
    if (isDigit(c))
      digit = true;
    else if (isLetter(c))
      letter = true;
    else if (c != '/')
      return false;
  }
  return digit && letter;
}

// "1234Z": the hour and minute as 1234; -1 when it is no time.
int timeOf(std::string_view text) {
  if (text.size() != 5 || upper(text[4]) != 'Z') return -1;
  for (std::size_t i = 0; i < 4; ++i)
    if (!isDigit(text[i])) return -1;
  const int hhmm = std::atoi(std::string(text.substr(0, 4)).c_str());
  // Only hours 00-23 and minutes 00-59 pass: "2360Z" gives -1.
  return hhmm / 100 < 24 && hhmm % 100 < 60 ? hhmm : -1;
}

// A Maidenhead locator of four or six characters ("JO62", "JO62qm").
bool isLocator(std::string_view text) {
  if (text.size() != 4 && text.size() != 6) return false;
  const char a = upper(text[0]), b = upper(text[1]);
  if (a < 'A' || a > 'R' || b < 'A' || b > 'R' || !isDigit(text[2]) || !isDigit(text[3])) return false;
  if (text.size() == 4) return true;
  const char c = upper(text[4]), d = upper(text[5]);
  return c >= 'A' && c <= 'X' && d >= 'A' && d <= 'X';
}

// "24-Feb-2024" as year, month, day; false when it is no date.
bool dateOf(std::string_view text, int& year, int& month, int& day) {
  static constexpr const char* kMonths[] = {"JAN", "FEB", "MAR", "APR", "MAY", "JUN",
                                            "JUL", "AUG", "SEP", "OCT", "NOV", "DEC"};
  const std::size_t first = text.find('-');
  const std::size_t second = first == std::string_view::npos ? first : text.find('-', first + 1);
  // The day has one or two characters and the month exactly three between the dashes: in
  // "24-Feb-2024", first is 2 and second is 6.
  if (second == std::string_view::npos || first == 0 || first > 2 || second != first + 4) return false;
  const std::string_view d = text.substr(0, first), m = text.substr(first + 1, 3), y = text.substr(second + 1);
  if (y.size() != 4) return false;
  for (std::string_view digits : {d, y})
    for (char c : digits)
      if (!isDigit(c)) return false;
  month = 0;
  for (int i = 0; i < 12; ++i)
    if (sameWord(m, kMonths[i])) month = i + 1;
  day = std::atoi(std::string(d).c_str());
  year = std::atoi(std::string(y).c_str());
  // An unknown month leaves month at 0 and fails; the day is only held to 1-31 here, and
  // utcSeconds later refuses a date such as 31-Feb.
  return month > 0 && day >= 1 && day <= 31;
}

bool isSkimmer(const std::string& spotter, std::string_view comment) {
  if (spotter.find("-#") != std::string::npos) return true;
  // DXSpider cuts "DL8LAS-#" to seven characters: "DL8LAS-".
  if (spotter.size() == 7 && spotter.back() == '-') return true;
  // Otherwise the comment must hold both a "dB" word and a "WPM" or "BPS" word, in any case: "12
  // dB 24 WPM CQ" marks a skimmer spot.
  const std::vector<std::string_view> words = tokensOf(comment);
  bool db = false, speed = false;
  for (std::string_view w : words) {
    db = db || sameWord(w, "dB");
    speed = speed || sameWord(w, "WPM") || sameWord(w, "BPS");
  }
  return db && speed;
}

// The comment and the time (and locator) at the end of a spot's tokens from `from` on.
void readTail(Spot& spot, const std::vector<std::string_view>& tokens, std::size_t from) {
  std::size_t end = tokens.size();
  // The locator is taken only just after a time, and both only from the very end, so a time or
  // locator inside the comment stays there: "CQ 1234Z JO62" yields both, while a lone "JO62" stays
  // in the comment.
  if (end >= from + 2 && isLocator(tokens[end - 1]) && timeOf(tokens[end - 2]) >= 0) {
    spot.locator = upperCase(tokens[end - 1]);
    spot.hhmm = timeOf(tokens[end - 2]);
    end -= 2;
  } else if (end >= from + 1 && timeOf(tokens[end - 1]) >= 0) {
    spot.hhmm = timeOf(tokens[end - 1]);
    end -= 1;
  }
  spot.comment = joined(tokens, from, end);
}

bool readDxDe(const std::vector<std::string_view>& tokens, Spot& spot) {
  if (tokens.size() < 4 || !sameWord(tokens[0], "DX") || !sameWord(tokens[1], "de")) return false;
  std::string_view spotter = tokens[2];
  std::string_view frequency;
  std::size_t next = 3;
  const std::size_t colon = spotter.find(':');
  // The frequency may be glued to the spotter after a colon; a colon at the end, as in "W1ABC:",
  // is cut off and the frequency is the next token.
  if (colon != std::string_view::npos && colon + 1 < spotter.size()) {
    frequency = spotter.substr(colon + 1);  // "VE7CC-#:14025.0"
    spotter = spotter.substr(0, colon);
  } else {
    if (colon != std::string_view::npos) spotter = spotter.substr(0, colon);
    frequency = tokens[next++];
  }
  // A call must still follow the frequency: "DX de W1ABC: 14025.0" alone is no spot.
  if (next >= tokens.size()) return false;
  spot.khz = frequencyOf(frequency);
  const std::string_view call = tokens[next++];
  if (spot.khz <= 0 || !isCall(call) || spotter.empty()) return false;
  spot.call = upperCase(call);
  spot.spotter = upperCase(spotter.substr(0, 12));
  readTail(spot, tokens, next);
  return true;
}

// A listing row holds the frequency, call, date, time, comment words and, last, the spotter in
// angle brackets: "14025.0 W1ABC 24-Feb-2024 1234Z CQ <DL1XYZ>".
bool readListingRow(const std::vector<std::string_view>& tokens, Spot& spot) {
  if (tokens.size() < 5) return false;
  spot.khz = frequencyOf(tokens[0]);
  int year = 0, month = 0, day = 0;
  const int hhmm = timeOf(tokens[3]);
  const std::string_view last = tokens.back();
  const std::size_t open = last.rfind('<');
  if (spot.khz <= 0 || !isCall(tokens[1]) || !dateOf(tokens[2], year, month, day) || hhmm < 0 ||
      open == std::string_view::npos || last.back() != '>' || open + 2 >= last.size())
    return false;
  spot.call = upperCase(tokens[1]);
  spot.hhmm = hhmm;
  spot.listedAt = utcSeconds(year, month, day, hhmm / 100, hhmm % 100);
  spot.spotter = upperCase(last.substr(open + 1, std::min<std::size_t>(last.size() - open - 2, 12)));
  std::string comment = joined(tokens, 4, tokens.size() - 1);
  // Text glued before the "<" in the last token is appended to the comment: "CQ<DL1XYZ>" adds CQ.
  if (open > 0) comment += (comment.empty() ? "" : " ") + std::string(last.substr(0, open));
  spot.comment = comment;
  // listedAt is -1 for a date that utcSeconds refuses, and such a row is no spot.
  return spot.listedAt >= 0;
}

// Control characters out, tabs as blanks.
std::string printable(std::string_view line) {
  std::string out;
  out.reserve(line.size());
  for (char c : line) {
    const auto u = static_cast<unsigned char>(c);
    if (c == '\t')
      out += ' ';
    else if (u >= 0x20 && u != 0x7F)
      out += c;
  }
  return out;
}

// A word of a spot's comment that names a mode (ADIF's names: "FT8", "PSK31", "RTTY" ...),
// as the text a contact in it is logged with; the sidebands log as SSB, the spec's phone mode.
std::string modeOfWord(std::string_view word) {
  const std::string upper = upperCase(word);
  if (upper == "USB" || upper == "LSB") return "SSB";
  // Words too common in comments to be taken for the modes ADIF also calls so.
  if (upper == "PKT" || upper == "PAC" || upper == "TOR" || upper == "V4" || upper == "ROS") return "";
  return storedModeOfName(upper).value_or("");
}

struct Segment {
  double from, to;  // kHz, from inclusive
  const char* mode;
};
// Where a mode lives on each band by today's band plans (the digital watering holes of FT8
// and FT4 first).
constexpr Segment kSegments[] = {
    {1840, 1843, "FT8"},     {3573, 3576, "FT8"},     {7074, 7077, "FT8"},     {10136, 10139, "FT8"},
    {14074, 14077, "FT8"},   {18100, 18103, "FT8"},   {21074, 21077, "FT8"},   {24915, 24918, "FT8"},
    {28074, 28077, "FT8"},   {50313, 50316, "FT8"},   {3575.5, 3578.5, "FT4"}, {7047.5, 7050.5, "FT4"},
    {10140, 10143, "FT4"},   {14080, 14083, "FT4"},   {18104, 18107, "FT4"},   {21140, 21143, "FT4"},
    {24919, 24922, "FT4"},   {28180, 28183, "FT4"},
    {1800, 1838, "CW"},      {1838, 1843, "RTTY"},    {1843, 2000, "SSB"},
    {3500, 3570, "CW"},      {3570, 3600, "RTTY"},    {3600, 4000, "SSB"},
    {7000, 7040, "CW"},      {7040, 7060, "RTTY"},    {7060, 7300, "SSB"},
    {10100, 10130, "CW"},    {10130, 10150, "RTTY"},
    {14000, 14070, "CW"},    {14070, 14100, "RTTY"},  {14100, 14350, "SSB"},
    {18068, 18095, "CW"},    {18095, 18110, "RTTY"},  {18110, 18168, "SSB"},
    {21000, 21070, "CW"},    {21070, 21150, "RTTY"},  {21150, 21450, "SSB"},
    {24890, 24915, "CW"},    {24915, 24930, "RTTY"},  {24930, 24990, "SSB"},
    {28000, 28070, "CW"},    {28070, 28190, "RTTY"},  {28190, 28300, "CW"},    {28300, 29000, "SSB"},
    {29000, 29200, "AM"},    {29200, 29700, "FM"},
    {50000, 50100, "CW"},    {50100, 50300, "SSB"},   {50300, 50400, "RTTY"},  {50400, 54000, "SSB"},
};

}  // namespace

// Returns -1 for a year outside 1900-9999, a month outside 1-12 or a day past the month's end,
// with February given 29 days in leap years; the hour and minute are not checked.
std::int64_t utcSeconds(int year, int month, int day, int hour, int minute) {
  static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (year < 1900 || year > 9999 || month < 1 || month > 12 || day < 1) return -1;
  const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
  if (day > kDays[month - 1] + (month == 2 && leap ? 1 : 0)) return -1;
  // Days from the civil date (the proleptic Gregorian calendar).
  const int y = year - (month <= 2);
  const int era = y / 400;
  const int yoe = y - era * 400;
  // Months count from March, so the leap day falls last in the shifted year: 1 March gives 0, and
  // 24 Feb 2024 (month 11 of shifted year 2023) gives (153*11+2)/5 + 23 = 337 + 23 = 360.
  const int doy = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
  const int doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  // 719468 days lie between 1 March of year 0 and 1 January 1970, so days counts from 1970: 1
  // January 1970 gives 0.
  const std::int64_t days = static_cast<std::int64_t>(era) * 146097 + doe - 719468;
  return days * 86400 + hour * 3600 + minute * 60;
}

// A mode word in the comment takes precedence over the frequency, with trailing punctuation
// stripped first, so "CW," is looked up as "CW". Otherwise the first segment holding khz wins;
// because the FT8 and FT4 entries come before the wider ones, 7074.5 gives FT8 rather than RTTY. A
// frequency in no segment, such as 144000, gives an empty mode.
std::string spotMode(std::string_view comment, double khz) {
  for (std::string_view word : tokensOf(comment)) {
    while (!word.empty() && !isLetter(word.back()) && !isDigit(word.back())) word.remove_suffix(1);
    if (word.empty()) continue;
    if (std::string mode = modeOfWord(word); !mode.empty()) return mode;
  }
  for (const Segment& s : kSegments)
    if (khz >= s.from && khz < s.to) return s.mode;
  return "";
}

ClusterLine readClusterLine(std::string_view raw) {
  ClusterLine line;
  line.text = printable(raw);
  const std::vector<std::string_view> tokens = tokensOf(line.text);
  if (tokens.empty()) return line;
  // Bulletins and announcements are recognized by their first words before any spot reading is
  // tried, so they never become spots.
  if (tokens.size() >= 2 && (sameWord(tokens[0], "WWV") || sameWord(tokens[0], "WCY")) && sameWord(tokens[1], "de")) {
    line.kind = ClusterLineKind::Bulletin;
    return line;
  }
  if (tokens.size() >= 3 && ((sameWord(tokens[0], "To") && sameWord(tokens[2], "de")) ||
                             (sameWord(tokens[0], "WX") && sameWord(tokens[1], "de")))) {
    line.kind = ClusterLineKind::Announcement;
    return line;
  }
  Spot spot;
  if (readDxDe(tokens, spot) || readListingRow(tokens, spot)) {
    spot.skimmer = isSkimmer(spot.spotter, spot.comment);
    spot.mode = spotMode(spot.comment, spot.khz);
    line.kind = ClusterLineKind::Spot;
    line.spot = std::move(spot);
  }
  return line;
}

}  // namespace talvo::links
