#include "exchange/record_reader.h"

#include <cmath>

#include "exchange/adif_values.h"
#include "rules/band_rules.h"
#include "rules/mode_table.h"
#include "rules/special_rules.h"
#include "store/value.h"

namespace talvo::exchange {

using store::fitted;

namespace {

// The mode the QSO form fills in for an empty mode field: from where in its band the
// frequency lies.
std::string modeOfFrequency(double f) {
  const double edge = FREQ2EDGE(f);
  if (edge == 0) return "";
  const int whole = static_cast<int>(f);
  if (whole == 10) return "CW";
  if (whole == 18) return f >= 18.110 - 1e-9 ? "SSB" : "CW";
  if (whole == 24) return f >= 24.930 - 1e-9 ? "SSB" : "CW";
  const long d = std::lround((f - edge) * 1000.0);
  if (d <= 75) return "CW";
  if (d >= 100) return "SSB";
  return "RTTY";
}

// The report the QSO form makes of a typed one: a missing report becomes the mode's full one,
// a phone report loses its third digit, a CW or RTTY report gains it.
std::string formReport(std::string report, std::string_view mode) {
  const std::string m(store::trimRight(mode));
  const bool phone = isPhoneMode(m);
  const std::string t(store::trim(report));
  if (t.size() < 2) return phone ? "59" : "599";
  if (signedReport(t)) return t;  // dB, as today's digital modes report
  if (phone && t.size() == 3) return t.substr(0, 2);
  if ((m == "CW" || m == "RTTY") && t.size() == 2) return t + "9";
  return report;
}

}  // namespace

Converted Reader::convert(const AdifRecord& r) const {
  Converted c;
  Raw& raw = c.raw;
  const auto has = [&](int f) { return carries(r, f); };
  // A NUL or another control byte is no text of a log: the record is refused, as any
  // value that cannot be read, rather than stored with a blank or a broken call.
  for (const AdifField& field : r.fields)
    if (holdsControlCharacters(field.value)) {
      c.failure = store::upperCase(field.name) + " holds control characters";
      break;
    }

  const std::string_view* call = r.find("CALL");
  std::string callText = call ? store::upperCase(store::trim(text(*call, false))) : "";
  if (callText.empty() && !has(kCall) && c.failure.empty()) c.failure = "no CALL";
  raw[kCall] = fit(kCall, callText);

  const std::string_view* date = r.find("QSO_DATE");
  if (date && validDate(store::trim(*date))) {
    raw[kDate] = std::string(store::trim(*date));
  } else {
    raw[kDate] = fitted("", L_.width(kDate));
    if (!has(kDate) && c.failure.empty())
      c.failure = date ? "QSO_DATE " + std::string(store::trim(*date)) + " is not a day YYYYMMDD" : "no QSO_DATE";
  }
  const std::string_view* time = r.find("TIME_ON");
  if (time && validTime(store::trim(*time))) {
    raw[kTime] = fit(kTime, store::trim(*time).substr(0, 4));
  } else {
    raw[kTime] = fitted("", L_.width(kTime));
    if (!has(kTime) && c.failure.empty())
      c.failure = time ? "TIME_ON " + std::string(store::trim(*time)) + " is not a time HHMM" : "no TIME_ON";
  }

  // FREQ where our Band field can keep it; else the lower edge of the file's BAND (a FREQ
  // written in kHz, or one beyond the field, still leaves the contact its band).
  const std::string_view* freq = r.find("FREQ");
  const std::string_view* band = r.find("BAND");
  const double stated = freq ? parseNumber(*freq).value_or(0) : 0;  // 0: none
  const double edge = band ? adifBandEdge(*band).value_or(0) : 0;
  double mhz = 0;
  if (stated > 0 && bandFieldKeeps(stated)) {
    mhz = stated;
  } else if (edge > 0 && bandFieldKeeps(edge)) {
    mhz = edge;
    if (freq && tally_ && !has(kBand)) ++tally_->bandEdgeForFrequency;
  } else if (stated > 0 || edge > 0) {
    if (tally_ && !has(kBand)) ++tally_->frequencyNotKept;
  }
  raw[kBand] = number(keptFrequency(mhz), L_.field[kBand]);

  const std::string mode = modeOf(r, mhz);
  raw[kMode] = fit(kMode, mode);
  const std::string storedMode(store::trimRight(raw[kMode]));
  const std::string_view* sent = r.find("RST_SENT");
  const std::string_view* rcvd = r.find("RST_RCVD");
  raw[kRst] = fit(kRst, formReport(sent ? std::string(store::trim(text(*sent, false))) : "", storedMode));
  raw[kRstrx] = fit(kRstrx, formReport(rcvd ? std::string(store::trim(text(*rcvd, false))) : "", storedMode));

  raw[kConfirm] = logical(yes(r.find("QSL_RCVD")) || yes(r.find("LOTW_QSL_RCVD")));
  const std::string_view* qslSent = r.find("QSL_SENT");
  const std::string sentFlag = qslSent ? store::upperCase(store::trim(*qslSent)) : "";
  raw[kSentqsl] = logical(sentFlag == "Y");
  raw[kPrintqsl] = logical(sentFlag == "Q" || sentFlag == "R");
  const std::string_view* via = r.find("QSL_VIA");
  raw[kManager] = fit(kManager, via ? store::upperCase(store::trim(text(*via, false))) : "");
  raw[kQsldata] = fitted("", L_.width(kQsldata));
  const std::string_view* comment = r.find("COMMENT");
  if (!comment) comment = r.find("COMMENT_INTL");
  raw[kComments] = fit(kComments, comment ? std::string(store::trimRight(text(*comment, false))) : "");
  raw[kTagflag] = raw[kTagmode] = raw[kTagband] = "F";
  raw[kPrecall] = fitted("", L_.width(kPrecall));
  raw[kSpecial] = fitted("", L_.width(kSpecial));
  raw[kQzone] = fitted("", L_.width(kQzone));

  for (const AdifField& field : r.fields) {
    bool escaped = false;
    const int f = ownField(field.name, &escaped);
    if (f < 0) continue;
    if (!escaped) {
      raw[f] = ownValue(f, field.value);
    } else if (const auto bytes = unescapedBytes(field.value)) {
      raw[f] = fit(f, store::trimRight(*bytes));
    } else if (c.failure.empty()) {
      c.failure = store::upperCase(field.name) + " is not our escaped text";
    }
  }
  return c;
}

std::string Reader::ownValue(int f, std::string_view value) const {
  const store::FieldDef& def = L_.field[f];
  const std::string t = text(value, true);
  if (def.type == store::FieldType::Numeric) {
    std::string n(store::trim(t));
    if (n.size() > L_.width(f)) return fitted(n, L_.width(f));
    return std::string(L_.width(f) - n.size(), ' ') + n;
  }
  return fit(f, store::trimRight(t));
}

std::string Reader::text(std::string_view bytes, bool keepControls) const {
  DecodedText d = fromFileText(bytes, keepControls);
  if (tally_) tally_->replaced += d.replaced;
  return d.text;
}

std::string Reader::fit(int f, std::string_view value) const {
  if (value.size() > L_.width(f) && tally_) ++tally_->cut[kNames[f]];
  return fitted(value, L_.width(f));
}

std::string Reader::modeOf(const AdifRecord& r, double mhz) const {
  const std::string_view* m = r.find("MODE");
  const std::string_view* s = r.find("SUBMODE");
  const std::string mode = m ? store::upperCase(store::trim(*m)) : "";
  const std::string sub = s ? store::upperCase(store::trim(*s)) : "";
  if (mode.empty()) return modeOfFrequency(mhz);
  // A MODE on neither of ADIF's lists (a contest log's DATA) is kept as it is written.
  return storedModeOf(mode, sub).value_or(mode);
}

}  // namespace talvo::exchange
