#include "exchange/cabrillo.h"

#include <cctype>
#include <cstdlib>
#include <optional>
#include <sstream>

#include "store/date.h"
#include "store/value.h"

namespace talvo::exchange {

namespace {

// Our Band field holds at most 99.999 MHz.
constexpr double kHighestFrequencyMHz = 99.999;

bool digits(std::string_view s, std::size_t n) {
  if (s.size() != n) return false;
  for (char c : s)
    if (!std::isdigit(static_cast<unsigned char>(c))) return false;
  return true;
}

std::vector<std::string> words(std::string_view line) {
  std::vector<std::string> out;
  std::istringstream in{std::string(line)};
  for (std::string w; in >> w;) out.push_back(w);
  return out;
}

// "14025" kHz, "50" or "144" a VHF band in MHz; nullopt when it is no number at all.
std::optional<double> frequencyOf(const std::string& text) {
  char* end = nullptr;
  const double value = std::strtod(text.c_str(), &end);
  if (end == text.c_str() || *end != '\0' || !(value > 0)) return std::nullopt;
  return value >= 1000 ? value / 1000.0 : value;
}

}  // namespace

bool looksLikeCabrillo(std::string_view text) {
  std::size_t start = 0;
  while (start < text.size() && std::isspace(static_cast<unsigned char>(text[start]))) ++start;
  return store::upperCase(text.substr(start, 13)) == "START-OF-LOG:";
}

CabrilloLog readCabrillo(std::string_view text) {
  CabrilloLog log;
  int lineNo = 0;
  std::size_t pos = 0;
  while (pos <= text.size()) {
    std::size_t end = text.find('\n', pos);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(pos, end - pos);
    pos = end + 1;
    ++lineNo;
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    const std::size_t colon = line.find(':');
    if (colon == std::string_view::npos) {
      if (!store::trim(line).empty()) log.problems.push_back({lineNo, "not a Cabrillo line"});
      continue;
    }
    const std::string tag = store::upperCase(store::trim(line.substr(0, colon)));
    const std::string_view rest = line.substr(colon + 1);
    if (tag == "CONTEST") log.contest = store::upperCase(store::trim(rest));
    if (tag == "END-OF-LOG") break;
    if (tag != "QSO") continue;

    const std::vector<std::string> w = words(rest);
    if (w.size() < 6) {
      log.problems.push_back({lineNo, "a QSO line needs frequency, mode, date, time and both calls"});
      continue;
    }
    CabrilloQso q;
    q.line = lineNo;
    const auto freq = frequencyOf(w[0]);
    if (!freq) {
      q.frequencyKept = false;
    } else if (*freq > kHighestFrequencyMHz) {
      q.frequencyKept = false;
    } else {
      q.frequencyMHz = *freq;
    }
    q.mode = store::upperCase(w[1]);
    const std::string& date = w[2];
    if (date.size() != 10 || date[4] != '-' || date[7] != '-' || !digits(date.substr(0, 4), 4) ||
        !digits(date.substr(5, 2), 2) || !digits(date.substr(8, 2), 2) ||
        !store::Date::valid(std::atoi(date.substr(0, 4).c_str()), std::atoi(date.substr(5, 2).c_str()),
                            std::atoi(date.substr(8, 2).c_str()))) {
      log.problems.push_back({lineNo, "the date " + date + " is not a day written YYYY-MM-DD"});
      continue;
    }
    q.date = date.substr(0, 4) + date.substr(5, 2) + date.substr(8, 2);
    const std::string& time = w[3];
    if (!digits(time, 4) || std::atoi(time.substr(0, 2).c_str()) > 23 || std::atoi(time.substr(2, 2).c_str()) > 59) {
      log.problems.push_back({lineNo, "the time " + time + " is not HHMM"});
      continue;
    }
    q.time = time;
    // w[4] is our own call; then the sent exchange, their call, the received exchange of the
    // same length, and perhaps the transmitter number.
    const std::size_t after = w.size() - 5;
    const std::size_t k = (after % 2 == 1) ? (after - 1) / 2 : (after - 2) / 2;
    q.sent.assign(w.begin() + 5, w.begin() + 5 + static_cast<long>(k));
    q.theirCall = store::upperCase(w[5 + k]);
    q.received.assign(w.begin() + 6 + static_cast<long>(k), w.begin() + 6 + static_cast<long>(2 * k));
    log.qsos.push_back(std::move(q));
  }
  return log;
}

}  // namespace talvo::exchange
