// Confirmations of a confirmation service's ADIF file (LoTW, eQSL) or of paper cards marked
// on the logged contacts they match.
#include <cstdlib>
#include <optional>
#include <unordered_map>
#include <vector>

#include "data/layouts.h"
#include "exchange/adif_values.h"
#include "exchange/eqsl_confirmations.h"
#include "exchange/exchange.h"
#include "exchange/log_files.h"
#include "exchange/log_record.h"
#include "rules/mode_table.h"
#include "store/value.h"

namespace talvo::exchange {

namespace fs = std::filesystem;
using store::allDigits;
using store::Date;
using store::DbfTable;
using store::isTrue;

namespace {

// The category a confirmation service matches modes by (CW, phone, data), of a stored mode
// or of a file's MODE and SUBMODE. An image mode or a text of no mode is data, as the
// services class it.
std::string modeCategory(ModeGroup group) {
  if (group == ModeGroup::kCw) return "CW";
  if (group == ModeGroup::kPhone) return "PHONE";
  return "DATA";
}
std::string storedModeCategory(std::string_view stored) { return modeCategory(modeGroup(stored)); }
std::string fileModeCategory(std::string_view mode, std::string_view submode) {
  const std::string m = store::upperCase(store::trim(mode));
  if (m == "PH" || m == "PHONE") return "PHONE";
  const std::optional<std::string> stored = storedModeOf(mode, submode);
  return stored ? storedModeCategory(*stored) : "DATA";
}

// What a confirmation file's header says of where it comes from.
struct ConfirmingFile {
  bool lotw = false, eqsl = false;
};

bool beginsWith(std::string_view text, std::string_view upperStart) {
  return text.size() >= upperStart.size() && store::upperCase(text.substr(0, upperStart.size())) == upperStart;
}

ConfirmingFile confirmingFile(const AdifFile& file) {
  ConfirmingFile from;
  for (const AdifField& f : file.header) {
    if (!beginsWith(f.name, "PROGRAMID") || f.name.size() != 9) continue;
    const std::string_view id = store::trim(f.value);
    from.lotw = beginsWith(id, "LOTW");
    from.eqsl = beginsWith(id, "EQSL");
  }
  return from;
}

bool hasFieldBeginning(const AdifRecord& r, std::string_view upperStart) {
  for (const AdifField& f : r.fields)
    if (beginsWith(f.name, upperStart)) return true;
  return false;
}

// Which service a record's confirmation comes from; nullopt when it confirms nothing. A
// forced service holds for every record that says "Y" in any of the three fields. Otherwise:
// LOTW_QSL_RCVD is LoTW; QSL_RCVD is LoTW in LoTW's reports (its APP_LoTW_ fields or the
// file's PROGRAMID), eQSL in eQSL's, and a paper card elsewhere; EQSL_QSL_RCVD alone is eQSL.
std::optional<ConfirmService> serviceOf(const AdifRecord& r, const ConfirmingFile& from, ConfirmService forced) {
  const bool card = yes(r.find("QSL_RCVD")), lotw = yes(r.find("LOTW_QSL_RCVD")), eqsl = yes(r.find("EQSL_QSL_RCVD"));
  if (!card && !lotw && !eqsl) return std::nullopt;
  if (forced != ConfirmService::Guess) return forced;
  if (lotw) return ConfirmService::Lotw;
  if (card) {
    if (from.lotw || hasFieldBeginning(r, "APP_LOTW_")) return ConfirmService::Lotw;
    if (from.eqsl || hasFieldBeginning(r, "APP_EQSL_")) return ConfirmService::Eqsl;
    return ConfirmService::Card;
  }
  return ConfirmService::Eqsl;
}

// The list of unmatched confirmations beside the confirmation file, or else (a folder the
// operator may only read, a full disk there) in the station's folder; where it went. When
// neither place takes it, nothing is confirmed: the operator would not learn what was left.
fs::path writeUnmatched(App& app, const fs::path& beside, const std::string& text) {
  try {
    writeWhole(beside, text);
    return beside;
  } catch (const ExchangeError& first) {
    const fs::path inStation = app.ws.hostPath(app.files.XQSO).parent_path() / beside.filename();
    try {
      writeWhole(inStation, text);
      return inStation;
    } catch (const ExchangeError& second) {
      throw ExchangeError(std::string(first.what()) + " " + second.what() + " Nothing was confirmed.");
    }
  }
}

}  // namespace

long minutesApart(const Date& a, int hhmmA, const Date& b, int hhmmB) {
  const long ma = a.julian() * 1440 + (hhmmA / 100) * 60 + hhmmA % 100;
  const long mb = b.julian() * 1440 + (hhmmB / 100) * 60 + hhmmB % 100;
  return std::labs(ma - mb);
}

namespace {

// The log's records as bytes, each contact found by its call, band and mode category (as
// the services match them) and its minute; a confirmation marks the record in place.
class LogToConfirm {
 public:
  struct Match {
    std::optional<std::uint32_t> best;  // the nearest one not yet confirmed by the service
    bool anyWithin = false;             // some contact lies within 30 minutes
  };

  LogToConfirm(App& app, const EqslConfirmations& eqsl)
      : layout_(qsoTable(app)), records_(allRecords(qsoTable(app))), eqsl_(eqsl) {
    const std::uint32_t count = static_cast<std::uint32_t>(records_.size() / length());
    for (std::uint32_t i = 0; i < count; ++i) {
      const char* rec = records_.data() + i * length();
      if (DbfTable::isDeleted(rec)) continue;
      const Raw raw = layout_.read(rec);
      const auto date = Date::fromDtos(raw[kDate]);
      if (!date || date->empty() || !allDigits(raw[kTime])) continue;
      const double mhz = parseNumber(raw[kBand]).value_or(0);
      byKey_[keyOf(raw[kCall], adifBandOf(mhz), storedModeCategory(raw[kMode]))].push_back(
          {minuteOf(*date, std::atoi(raw[kTime].c_str())), i});
    }
  }

  static std::string keyOf(std::string_view call, std::string_view band, std::string_view category) {
    return store::upperCase(store::trim(call)) + "|" + std::string(band) + "|" + std::string(category);
  }
  static long minuteOf(const Date& day, int hhmm) { return minutesApart(day, hhmm, Date::fromJulian(0), 0); }

  Match find(const std::string& key, long minute, ConfirmService by) const {
    Match m;
    const auto it = byKey_.find(key);
    if (it == byKey_.end()) return m;
    long nearest = 0;
    for (const Logged& l : it->second) {
      const long apart = std::labs(l.minute - minute);
      if (apart > 30) continue;
      m.anyWithin = true;
      if (confirmedBy(by, l.index)) continue;
      if (!m.best || apart < nearest) {
        m.best = l.index;
        nearest = apart;
      }
    }
    return m;
  }

  Raw contact(std::uint32_t index) const { return layout_.read(records_.data() + index * length()); }
  void markConfirmed(std::uint32_t index) { records_[index * length() + confirmAt()] = 'T'; }
  const std::string& records() const { return records_; }

 private:
  struct Logged {
    long minute;
    std::uint32_t index;  // 0-based record
  };

  std::size_t length() const { return static_cast<std::size_t>(layout_.recordLength); }
  std::size_t confirmAt() const { return static_cast<std::size_t>(layout_.field[kConfirm].offset); }

  // Is the contact of record `index` confirmed by this service already?
  bool confirmedBy(ConfirmService by, std::uint32_t index) const {
    if (by != ConfirmService::Eqsl) return isTrue(records_[index * length() + confirmAt()]);
    const Raw raw = contact(index);
    return eqsl_.contains(Date::fromDtos(raw[kDate]).value_or(Date()), raw[kTime], raw[kCall]);
  }

  Layout layout_;
  std::string records_;
  const EqslConfirmations& eqsl_;
  std::unordered_map<std::string, std::vector<Logged>> byKey_;
};

// The confirmation file read, refused whole when it is no ADIF file or holds no record.
AdifFile readConfirmations(const fs::path& file, std::string_view text) {
  if (!looksLikeAdif(text)) throw ExchangeError(file.string() + " is not an ADIF file; nothing was confirmed.");
  AdifFile adif = readAdif(text);
  if (adif.records.empty()) {
    std::string why = adif.problems.empty() ? "it holds no records"
                                            : "line " + std::to_string(adif.problems[0].line) + ": " + adif.problems[0].why;
    throw ExchangeError("TALVO cannot read " + file.string() + " (" + why + "); nothing was confirmed.");
  }
  return adif;
}

// How a confirmation is listed among those not marked: its line and what it says.
std::string listed(const AdifRecord& r, std::string_view band, std::string_view why) {
  const auto said = [&](const char* name) {
    const std::string_view* v = r.find(name);
    return v ? std::string(store::trim(*v)) : std::string("?");
  };
  const std::string_view* mode = r.find("MODE");
  return "line " + std::to_string(r.line) + ": " + said("CALL") + " " + said("QSO_DATE") + " " + said("TIME_ON") +
         " " + std::string(band) + " " + std::string(mode ? store::trim(*mode) : std::string_view()) + " - " +
         std::string(why) + "\n";
}

// The band a confirmation names, or else the band of its frequency.
std::string bandOfRecord(const AdifRecord& r) {
  if (const std::string_view* band = r.find("BAND")) {
    std::string named = store::lowerCase(store::trim(*band));
    if (!named.empty()) return named;
  }
  const std::string_view* freq = r.find("FREQ");
  return freq ? adifBandOf(parseNumber(*freq).value_or(0)) : "";
}

}  // namespace

ConfirmSummary confirmFile(App& app, const fs::path& file, const fs::path& unmatchedFile, ConfirmService service) {
  const std::string text = readWhole(file);  // the records' views point into it
  const AdifFile adif = readConfirmations(file, text);
  ConfirmSummary sum;
  sum.problems = adif.problems;
  sum.records = static_cast<long>(adif.records.size());
  EqslConfirmations eqsl = EqslConfirmations::read(app);
  LogToConfirm log(app, eqsl);
  const ConfirmingFile from = confirmingFile(adif);

  std::string unmatched;
  for (const AdifRecord& r : adif.records) {
    const std::string band = bandOfRecord(r);
    const std::optional<ConfirmService> by = serviceOf(r, from, service);
    if (!by) {
      ++sum.notConfirmations;
      unmatched += listed(r, band, "confirms nothing (none of QSL_RCVD, LOTW_QSL_RCVD, EQSL_QSL_RCVD is Y)");
      continue;
    }
    const std::string_view* call = r.find("CALL");
    const std::string_view* date = r.find("QSO_DATE");
    const std::string_view* time = r.find("TIME_ON");
    if (!call || !date || !validDate(store::trim(*date)) || !time || !validTime(store::trim(*time))) {
      ++sum.unmatched;
      unmatched += listed(r, band, "no CALL, QSO_DATE or TIME_ON TALVO can read");
      continue;
    }
    const std::string_view* mode = r.find("MODE");
    const std::string_view* submode = r.find("SUBMODE");
    const long minute = LogToConfirm::minuteOf(*Date::fromDtos(store::trim(*date)),
                                               std::atoi(std::string(store::trim(*time).substr(0, 4)).c_str()));
    const LogToConfirm::Match match = log.find(
        LogToConfirm::keyOf(*call, band, fileModeCategory(mode ? *mode : "", submode ? *submode : "")), minute, *by);
    if (match.best && *by == ConfirmService::Eqsl) {
      const Raw raw = log.contact(*match.best);
      eqsl.add(raw[kCall], Date::fromDtos(raw[kDate]).value_or(Date()), raw[kTime], raw[kBand], raw[kMode],
               receivedOn(r));
      ++sum.eqslRecorded;
    } else if (match.best) {
      log.markConfirmed(*match.best);
      ++sum.matched;
      if (*by == ConfirmService::Lotw) ++sum.matchedByLotw;
    } else if (match.anyWithin) {
      ++sum.alreadyConfirmed;
    } else {
      ++sum.unmatched;
      unmatched += listed(r, band, "no logged contact of this call, band and mode within 30 minutes");
    }
  }
  if (!unmatched.empty())
    sum.unmatchedList = writeUnmatched(app, unmatchedFile,
                                       "Records of " + file.string() + " that TALVO did not mark confirmed:\n" + unmatched);
  eqsl.save(app);
  if (sum.matched > 0) replaceLog(app, log.records());
  app.ws.select(kAreaQso);
  return sum;
}

}  // namespace talvo::exchange
