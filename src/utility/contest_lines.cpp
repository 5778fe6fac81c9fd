#include "utility/contest_lines.h"

#include <array>
#include <cctype>

#include "rules/band_rules.h"
#include "store/value.h"

namespace talvo {
namespace {

using store::fitted;
using store::trim;
using store::trimLeft;

// The fields of the QSO table that hold text, at their widths.
constexpr std::size_t kCallWidth = 12;
constexpr std::size_t kSpecialWidth = 5;
constexpr std::size_t kModeWidth = 4;
constexpr std::size_t kReportWidth = 3;
constexpr std::size_t kCommentsWidth = 25;

bool isCwOrRtty(std::string_view mode) {
  const std::string_view m = trim(mode);
  return m == "CW" || m == "RTTY";
}

// Reports of a contest that exchanges none: the full report of the mode.
std::string reportOfMode(bool cwOrRtty) { return cwOrRtty ? "599" : "59 "; }

const ContestColumns kCtOldColumns{"CTDATE", "CTTIME", "CTBAND", "", "CTCALL", "CTRST", "CTEXCH"};
const ContestColumns kCt7Columns{"CTDATE", "CTTIME", "CTBAND", "CTMODE", "CTCALL", "CTRST", "CTEXCH"};
const ContestColumns kNaColumns{"NADATE", "NATIME", "NABAND", "NAMODE", "NACALL", "NARST", "NAEXCH"};

}  // namespace

ContestFlags flagsOfContest(int choice) {
  // CQ World Wide, ARRL DX (W/VE side), ARRL DX (DX side), ARRL Sweepstakes, CQ WPX, WAE.
  static constexpr std::array<ContestFlags, 6> kFlags = {{
      {false, false, true},
      {false, false, false},
      {false, true, false},
      {true, true, false},
      {false, false, false},
      {false, false, false},
  }};
  if (choice < 1 || choice > static_cast<int>(kFlags.size())) return {};
  return kFlags[static_cast<std::size_t>(choice - 1)];
}

const ContestColumns& columnsOf(ContestSource source) {
  switch (source) {
    case ContestSource::CtOld: return kCtOldColumns;
    case ContestSource::Ct7: return kCt7Columns;
    case ContestSource::Na: break;
  }
  return kNaColumns;
}

std::string contestCall(std::string_view column) {
  // A call written one place to the right of its column would otherwise be logged with a
  // leading blank, which no look-up by call ever finds.
  const std::string_view call = trimLeft(column);
  return std::string(store::trimRight(call.substr(0, std::min(kCallWidth, call.size()))));
}

std::string zoneOfExchange(std::string_view exchange) {
  // The exchange's numeric value as VAL reads it: the leading digits.
  const std::string_view text = trimLeft(exchange);
  int value = 0;
  std::size_t digits = 0;
  while (digits < text.size() && digits < 3 && std::isdigit(static_cast<unsigned char>(text[digits])))
    value = value * 10 + (text[digits++] - '0');
  if (digits == 0 || value < 1 || value > 40) return "";
  return std::string(1, static_cast<char>('0' + value / 10)) + static_cast<char>('0' + value % 10);
}

std::string importComment(ContestSource source, std::string_view shortName) {
  const std::string lead = source == ContestSource::Na ? "from NA file " : "from CT file ";
  return fitted(lead + std::string(shortName), kCommentsWidth);
}

bool holdsControlCharacters(const ContestLine& line) {
  for (const std::string* column : {&line.date, &line.time, &line.band, &line.mode, &line.call, &line.rst,
                                    &line.exchange, &line.MANAGER, &line.QSLDATA, &line.Precall, &line.Qzone,
                                    &line.COMMENTS})
    for (char c : *column)
      if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) return true;
  return false;
}

ImportedQso convertContestLine(const ContestLine& line, const ConversionRules& rules) {
  ImportedQso q;
  q.Tagflag = false;
  q.Tagmode = true;
  q.Tagband = false;
  q.Confirm = false;
  q.Sentqsl = false;
  q.Printqsl = rules.qslOnly || rules.printQsl;
  q.Call = fitted(contestCall(line.call), kCallWidth);
  const bool na = rules.source == ContestSource::Na;
  // Month first; CT writes two-digit years, NA four.
  const store::DateFormat monthFirst{false, na};
  if (std::optional<store::Date> d = store::parseDate(line.date, monthFirst)) {
    q.Date = *d;
  } else {
    q.dateUnreadable = true;  // kept with an empty date, as CTOD reads it
  }
  // NA writes more than the meters of the band; only its first three characters count.
  q.Band = BANDFREQ(na ? std::string_view(line.band).substr(0, std::min<std::size_t>(3, line.band.size()))
                       : std::string_view(line.band));
  q.exchange = std::string(trim(line.exchange));
  q.Special = fitted(q.exchange, kSpecialWidth);
  q.MANAGER = line.MANAGER;
  q.QSLDATA = line.QSLDATA;
  if (rules.qslOnly) {
    q.Precall = line.Precall;
    q.Qzone = line.Qzone;
    q.COMMENTS = line.COMMENTS;
  }

  const std::string rst(trim(line.rst));
  if (na) {
    q.Mode = fitted(trimLeft(line.mode), kModeWidth);
    q.RST = q.RSTRX = reportOfMode(trim(line.mode) == "CW");
    // "hh:mm": the hours and the minutes without the colon.
    const std::string& t = line.time;
    q.Time = (t.size() >= 2 ? t.substr(0, 2) : t) + (t.size() >= 5 ? t.substr(3, 2) : t.size() > 3 ? t.substr(3) : "");
  } else {
    q.Time = line.time;
    const bool ct7 = rules.source == ContestSource::Ct7;
    const std::string_view mode = ct7 ? std::string_view(line.mode) : std::string_view(rules.operatingMode);
    if (rules.flags.sweepstakes) {
      q.Mode = fitted(trimLeft(mode), kModeWidth);
      q.RST = q.RSTRX = reportOfMode(isCwOrRtty(mode));
    } else {
      q.RST = q.RSTRX = fitted(rst, kReportWidth);
      // CT 5 and 6 keep no mode: a three-figure report was a CW (RST) contact.
      q.Mode = ct7 ? fitted(trimLeft(line.mode), kModeWidth) : fitted(rst.size() > 2 ? "CW" : "SSB", kModeWidth);
    }
  }
  q.Time = fitted(q.Time, 4);
  return q;
}

}  // namespace talvo
