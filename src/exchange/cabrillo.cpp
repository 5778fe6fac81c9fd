#include "exchange/cabrillo.h"

#include <cctype>
#include <cstdlib>
#include <optional>
#include <cmath>

#include "exchange/adif.h"
#include "rules/band_rules.h"
#include "store/date.h"
#include "store/value.h"

namespace talvo::exchange {

namespace {

// The most fields a QSO line can hold: frequency, mode, date, time, two calls, two exchanges
// of a dozen fields each and the transmitter. More is no contact (and is not split further).
constexpr std::size_t kMostFields = 31;

bool digits(std::string_view s, std::size_t n) {
  if (s.size() != n) return false;
  for (char c : s)
    if (!std::isdigit(static_cast<unsigned char>(c))) return false;
  return true;
}

bool isLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
bool isDigit(char c) { return c >= '0' && c <= '9'; }

// The fields of a line, at most `most` + 1 of them (enough to tell that there are too many).
std::vector<std::string> words(std::string_view line, std::size_t most) {
  std::vector<std::string> out;
  std::size_t at = 0;
  while (out.size() <= most) {
    while (at < line.size() && (line[at] == ' ' || line[at] == '\t')) ++at;
    if (at >= line.size()) break;
    const std::size_t end = line.find_first_of(" \t", at);
    out.emplace_back(line.substr(at, end == std::string_view::npos ? std::string_view::npos : end - at));
    at = end == std::string_view::npos ? line.size() : end;
  }
  return out;
}

// Band designators of the bands above 902 MHz, which lie beyond our frequency field.
bool microwaveBand(const std::string& text) {
  static const char* const kBands[] = {"1.2G", "2.3G", "3.4G", "5.7G", "10G", "24G", "47G",
                                       "76G",  "119G", "142G", "241G", "300G", "LIGHT"};
  for (const char* b : kBands)
    if (text == b) return true;
  return false;
}

// "14025" kHz (the 2200 m and 630 m bands' "136" and "472" too), "50" to "902" a VHF or UHF
// band in MHz; nullopt when it reads as neither.
std::optional<double> frequencyOf(const std::string& text) {
  char* end = nullptr;
  const double value = std::strtod(text.c_str(), &end);
  if (end == text.c_str() || *end != '\0' || !std::isfinite(value) || !(value > 0)) return std::nullopt;
  if (value >= 1000) return value / 1000.0;
  for (double mhz : {50.0, 70.0, 144.0, 222.0, 432.0, 902.0})
    if (value == mhz) return value;
  if ((value >= 135.7 && value <= 137.8) || (value >= 472 && value <= 479)) return value / 1000.0;
  return std::nullopt;
}

bool cabrilloMode(const std::string& mode) {
  return mode == "CW" || mode == "PH" || mode == "FM" || mode == "RY" || mode == "DG";
}

// The day of "YYYY-MM-DD" as YYYYMMDD, "" when it is none.
std::string dayOf(const std::string& date) {
  if (date.size() != 10 || date[4] != '-' || date[7] != '-' || !digits(date.substr(0, 4), 4) ||
      !digits(date.substr(5, 2), 2) || !digits(date.substr(8, 2), 2) ||
      !store::Date::valid(std::atoi(date.substr(0, 4).c_str()), std::atoi(date.substr(5, 2).c_str()),
                          std::atoi(date.substr(8, 2).c_str())))
    return "";
  return date.substr(0, 4) + date.substr(5, 2) + date.substr(8, 2);
}

bool timeOfDay(const std::string& time) {
  return digits(time, 4) && std::atoi(time.substr(0, 2).c_str()) <= 23 && std::atoi(time.substr(2, 2).c_str()) <= 59;
}

// A QSO line's fields after "QSO:" as a contact, or why they are none.
std::string readQso(const std::vector<std::string>& w, CabrilloQso& q) {
  if (w.size() > kMostFields) return "more fields than a QSO line holds";
  if (w.size() < 6) return "a QSO line needs frequency, mode, date, time and both calls";
  if (const auto freq = frequencyOf(w[0])) {
    q.frequencyKept = bandFieldKeeps(*freq);
    q.frequencyMHz = q.frequencyKept ? *freq : 0;
  } else if (microwaveBand(store::upperCase(w[0]))) {
    q.frequencyKept = false;
  } else {
    return "the frequency " + w[0] + " is neither kHz nor a band";
  }
  q.mode = store::upperCase(w[1]);
  if (!cabrilloMode(q.mode)) return "the mode " + w[1] + " is none of CW, PH, FM, RY, DG";
  q.date = dayOf(w[2]);
  if (q.date.empty()) return "the date " + w[2] + " is not a day written YYYY-MM-DD";
  if (!timeOfDay(w[3])) return "the time " + w[3] + " is not HHMM";
  q.time = w[3];
  if (!looksLikeCallsign(w[4])) return "the call sent " + w[4] + " is no callsign";
  // Then the sent exchange, their call, the received exchange of the same length, and
  // perhaps the transmitter number.
  const std::size_t after = w.size() - 5;
  const std::size_t k = (after % 2 == 1) ? (after - 1) / 2 : (after - 2) / 2;
  const std::string& theirs = w[5 + k];
  if (!looksLikeCallsign(theirs))
    return "no call received where the exchanges put it (" + theirs +
           " stands there): an exchange is missing or the sent and received ones differ";
  q.theirCall = store::upperCase(theirs);
  q.sent.assign(w.begin() + 5, w.begin() + 5 + static_cast<long>(k));
  q.received.assign(w.begin() + 6 + static_cast<long>(k), w.begin() + 6 + static_cast<long>(2 * k));
  return "";
}

}  // namespace

bool looksLikeCallsign(std::string_view text) {
  if (text.size() < 3 || text.size() > 20) return false;
  // One part (of those a "/" parts) is the call itself: a digit with a letter somewhere
  // before it, and a letter at the end.
  bool call = false;
  std::size_t from = 0;
  for (;;) {
    const std::size_t slash = text.find('/', from);
    const std::string_view part = text.substr(from, slash == std::string_view::npos ? std::string_view::npos : slash - from);
    if (part.empty()) return false;
    bool letterSeen = false, digitAfterLetter = false;
    for (char c : part) {
      if (!isLetter(c) && !isDigit(c)) return false;
      if (isDigit(c) && letterSeen) digitAfterLetter = true;
      if (isLetter(c)) letterSeen = true;
    }
    if (part.size() >= 3 && digitAfterLetter && isLetter(part.back())) call = true;
    if (slash == std::string_view::npos) break;
    from = slash + 1;
  }
  return call;
}

bool looksLikeCabrillo(std::string_view text) {
  text = withoutByteOrderMark(text);
  std::size_t start = 0;
  while (start < text.size() && std::isspace(static_cast<unsigned char>(text[start]))) ++start;
  return store::upperCase(text.substr(start, 13)) == "START-OF-LOG:";
}

CabrilloLog readCabrillo(std::string_view text) {
  text = withoutByteOrderMark(text);
  CabrilloLog log;
  int lineNo = 0;
  std::size_t pos = 0;
  while (pos <= text.size()) {
    // A line ends with LF, CR LF or a lone CR (as older Macintosh programs write).
    std::size_t end = text.find_first_of("\r\n", pos);
    if (end == std::string_view::npos) end = text.size();
    const std::string_view line = text.substr(pos, end - pos);
    pos = end + (end + 1 < text.size() && text[end] == '\r' && text[end + 1] == '\n' ? 2 : 1);
    ++lineNo;
    const std::size_t colon = line.find(':');
    if (colon == std::string_view::npos) {
      if (!store::trim(line).empty()) log.problems.add(lineNo, "not a Cabrillo line");
      continue;
    }
    const std::string tag = store::upperCase(store::trim(line.substr(0, colon)));
    const std::string_view rest = line.substr(colon + 1);
    if (tag == "CONTEST") log.contest = store::upperCase(store::trim(rest));
    if (tag == "END-OF-LOG") break;
    if (tag != "QSO") continue;
    if (holdsControlCharacters(rest)) {
      log.problems.add(lineNo, "the line holds control characters");
      continue;
    }
    CabrilloQso q;
    q.line = lineNo;
    if (const std::string why = readQso(words(rest, kMostFields), q); !why.empty()) {
      log.problems.add(lineNo, why);
      continue;
    }
    log.qsos.push_back(std::move(q));
  }
  return log;
}

}  // namespace talvo::exchange
