#include "exchange/exchange.h"

#include <algorithm>
#include <cctype>
#include <array>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <iostream>
#include <functional>
#include <sstream>
#include <deque>
#include <unordered_map>
#include <unordered_set>

#include "data/layouts.h"
#include "data/station_files.h"
#include "edit/logged_contacts.h"
#include "exchange/adif.h"
#include "exchange/cabrillo.h"
#include "exchange/eqsl_confirmations.h"
#include "exchange/export_target.h"
#include "rules/band_rules.h"
#include "rules/mode_table.h"
#include "rules/prefix_lookup.h"
#include "rules/special_rules.h"
#include "store/backup.h"
#include "store/dbf_table.h"
#include "store/faults.h"
#include "store/file_io.h"
#include "store/scope_guard.h"
#include "store/value.h"

namespace talvo::exchange {

namespace fs = std::filesystem;
using store::Date;
using store::DbfTable;

namespace {

// ---------------------------------------------------------------------------------------
// The QSO record as bytes

enum F { kCall, kPrecall, kSpecial, kQzone, kDate, kTime, kBand, kMode, kRst, kRstrx, kConfirm, kPrintqsl,
         kSentqsl, kManager, kQsldata, kComments, kTagflag, kTagmode, kTagband, kFieldCount };
constexpr std::array<const char*, kFieldCount> kNames = {
    "Call", "Precall", "Special", "Qzone", "Date", "Time", "Band", "Mode", "RST", "RSTRX", "Confirm", "Printqsl",
    "Sentqsl", "MANAGER", "QSLDATA", "COMMENTS", "Tagflag", "Tagmode", "Tagband"};

using Raw = std::array<std::string, kFieldCount>;

// Where each of our fields lies in the records of the open QSO table.
struct Layout {
  std::array<store::FieldDef, kFieldCount> field;
  int recordLength = 0;

  explicit Layout(const DbfTable& table) : recordLength(table.recordLength()) {
    for (int f = 0; f < kFieldCount; ++f) {
      const int i = table.fieldIndex(kNames[f]);
      if (i < 0) throw ExchangeError(std::string("The contact table has no field ") + kNames[f] + ".");
      field[f] = table.fields()[i];
    }
  }
  std::size_t width(int f) const { return static_cast<std::size_t>(field[f].width); }
  Raw read(const char* record) const {
    Raw r;
    for (int f = 0; f < kFieldCount; ++f) r[f].assign(record + field[f].offset, width(f));
    return r;
  }
  std::string record(const Raw& r) const {
    std::string out(static_cast<std::size_t>(recordLength), ' ');
    for (int f = 0; f < kFieldCount; ++f) out.replace(static_cast<std::size_t>(field[f].offset), width(f), r[f]);
    return out;
  }
};

const std::string& appName(int f) {
  static const std::array<std::string, kFieldCount> names = [] {
    std::array<std::string, kFieldCount> n;
    for (int i = 0; i < kFieldCount; ++i) n[i] = "APP_TALVO_" + store::upperCase(kNames[i]);
    return n;
  }();
  return names[f];
}

using store::fitted;

std::string number(double value, const store::FieldDef& def) {
  auto text = store::formatFieldNumber(value, def.width, def.decimals);
  return text ? *text : std::string(static_cast<std::size_t>(def.width), ' ');
}

std::string logical(bool value) { return value ? "T" : "F"; }
using store::isTrue;
bool isTrue(const std::string& field) { return !field.empty() && isTrue(field[0]); }

// ---------------------------------------------------------------------------------------
// Bands and modes as ADIF names them

// ADIF's name of the band a frequency lies in, "" for none of the logged bands.
std::string adifBandOf(double mhz) {
  const LoggedBand* band = bandOf(mhz);
  return band ? band->adif : "";
}

// The lower edge of a band ADIF names, when it is one of the logged bands.
std::optional<double> adifBandEdge(std::string_view name) {
  const LoggedBand* band = adifBandNamed(name);
  return band ? std::optional<double>(band->low) : std::nullopt;
}

// Can our Band field (N 6.3) keep this frequency?
bool fitsBandField(double mhz) { return bandFieldKeeps(mhz); }

// The category a confirmation service matches modes by (CW, phone, data), of a stored mode
// or of a file's MODE and SUBMODE. An image mode or a text of no mode is data, as the
// services class it.
std::string modeCategory(ModeGroup group) {
  if (group == ModeGroup::kCw) return "CW";
  if (group == ModeGroup::kPhone) return "PHONE";
  return "DATA";
}
std::string storedModeCategory(std::string_view stored) { return modeCategory(modeGroup(stored)); }
std::string fileModeCategory(std::string_view MODE, std::string_view SUBMODE) {
  const std::string m = store::upperCase(store::trim(MODE));
  if (m == "PH" || m == "PHONE") return "PHONE";
  const std::optional<std::string> stored = storedModeOf(MODE, SUBMODE);
  return stored ? storedModeCategory(*stored) : "DATA";
}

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

// A report in dB, as today's digital modes give it: "-12", "+05".
bool signedReport(std::string_view report) {
  return report.size() >= 2 && (report[0] == '-' || report[0] == '+') &&
         std::all_of(report.begin() + 1, report.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// A dB report as ADIF's files carry it: the sign and at least two digits ("-5" is "-05").
std::string adifReport(std::string_view report) {
  if (!signedReport(report) || report.size() >= 3) return std::string(report);
  return std::string(1, report[0]) + "0" + std::string(report.substr(1));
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

// Canadian provinces: ours (the special identifiers of VE) against ADIF's VE_PROV codes.
// Only one-to-one pairs travel; MAR and Y-NWT stand for several provinces.
constexpr std::pair<const char*, const char*> kProvinces[] = {
    {"NFLD", "NL"}, {"QUE", "QC"}, {"ONT", "ON"}, {"MAN", "MB"}, {"SASK", "SK"}, {"ALB", "AB"}, {"BC", "BC"}};
constexpr std::pair<const char*, const char*> kProvincesIn[] = {
    {"NL", "NFLD"}, {"QC", "QUE"}, {"ON", "ONT"}, {"MB", "MAN"}, {"SK", "SASK"}, {"AB", "ALB"}, {"BC", "BC"},
    {"NS", "MAR"},  {"NB", "MAR"}, {"PE", "MAR"}, {"YT", "Y-NWT"}, {"NT", "Y-NWT"}, {"NU", "Y-NWT"}};

const char* provinceOut(std::string_view special) {
  for (const auto& [ours, adif] : kProvinces)
    if (special == ours) return adif;
  return nullptr;
}
const char* provinceIn(std::string_view code) {
  for (const auto& [adif, ours] : kProvincesIn)
    if (code == adif) return ours;
  return nullptr;
}

bool yes(const std::string_view* v) {
  if (!v) return false;
  const std::string t = store::upperCase(store::trim(*v));
  return t == "Y" || t == "V";
}

using store::allDigits;

std::optional<double> parseNumber(std::string_view text) {
  const std::string t(store::trim(text));
  if (t.empty()) return std::nullopt;
  char* end = nullptr;
  const double v = std::strtod(t.c_str(), &end);
  if (*end != '\0' || !std::isfinite(v)) return std::nullopt;
  return v;
}

int zoneNumber(std::string_view text) {
  const std::string t(store::trim(text));
  if (!allDigits(t) || t.size() > 2) return 0;
  const int z = std::atoi(t.c_str());
  return z >= 1 && z <= 40 ? z : 0;
}

// A zone 1-40 as its two digits.
std::string twoDigits(int n) { return {static_cast<char>('0' + n / 10 % 10), static_cast<char>('0' + n % 10)}; }

bool validTime(std::string_view t) {
  if (!allDigits(t) || (t.size() != 4 && t.size() != 6)) return false;
  return std::atoi(std::string(t.substr(0, 2)).c_str()) < 24 && std::atoi(std::string(t.substr(2, 2)).c_str()) < 60;
}

bool validDate(std::string_view d) { return allDigits(d) && d.size() == 8 && Date::fromDtos(d).has_value(); }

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

// The day an eQSL arrived, when the record says (EQSL_QSLRDATE, else QSLRDATE).
Date receivedOn(const AdifRecord& r) {
  for (const char* name : {"EQSL_QSLRDATE", "QSLRDATE"})
    if (const std::string_view* d = r.find(name); d && validDate(store::trim(*d)))
      return Date::fromDtos(store::trim(*d)).value_or(Date());
  return Date();
}


// Our fields whose text is not printable ASCII travel escaped (escapedBytes) under their
// name with this suffix: APP_TALVO_COMMENTS_CP437.
constexpr std::string_view kEscapedSuffix = "_CP437";

// Which of our fields an APP_TALVO_<FIELD> name carries (any letter case), or -1; *escaped
// tells the escaped form.
int ownField(std::string_view name, bool* escaped) {
  constexpr std::string_view kPrefix = "APP_TALVO_";
  if (name.size() <= kPrefix.size()) return -1;
  const auto caseless = [](std::string_view a, std::string_view upper) {
    if (a.size() != upper.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
      if (std::toupper(static_cast<unsigned char>(a[i])) != upper[i]) return false;
    return true;
  };
  if (!caseless(name.substr(0, kPrefix.size()), kPrefix)) return -1;
  *escaped = name.size() > kEscapedSuffix.size() &&
             caseless(name.substr(name.size() - kEscapedSuffix.size()), kEscapedSuffix);
  if (*escaped) name.remove_suffix(kEscapedSuffix.size());
  for (int f = 0; f < kFieldCount; ++f)
    if (caseless(name, appName(f))) return f;
  return -1;
}

// Does the record carry our own field f, plain or escaped?
bool carries(const AdifRecord& r, int f) {
  return r.find(appName(f)) != nullptr || r.find(appName(f) + std::string(kEscapedSuffix)) != nullptr;
}

// What reading one record counted (cuts, replaced letters); nullptr when nobody asks.
struct Tally {
  std::map<std::string, long> cut;
  long replaced = 0;
  long frequencyNotKept = 0;
  long bandEdgeForFrequency = 0;
};

// ---------------------------------------------------------------------------------------
// ADIF record -> our fields

struct Converted {
  Raw raw;
  std::string failure;  // why the record cannot become a contact
};

class Reader {
 public:
  Reader(const Layout& layout, Tally* tally) : L_(layout), tally_(tally) {}

  // Our fields from the standard ADIF fields, then APP_TALVO_* over them. Precall, Special
  // and Qzone are left to the caller (resolution or our own fields).
  Converted convert(const AdifRecord& r) const {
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
    if (stated > 0 && fitsBandField(stated)) {
      mhz = stated;
    } else if (edge > 0 && fitsBandField(edge)) {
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

  // One of our own fields exactly as the export wrote it.
  std::string ownValue(int f, std::string_view value) const {
    const store::FieldDef& def = L_.field[f];
    const std::string t = text(value, true);
    if (def.type == store::FieldType::Numeric) {
      std::string n(store::trim(t));
      if (n.size() > L_.width(f)) return fitted(n, L_.width(f));
      return std::string(L_.width(f) - n.size(), ' ') + n;
    }
    return fit(f, store::trimRight(t));
  }

 private:
  std::string text(std::string_view bytes, bool keepControls) const {
    DecodedText d = fromFileText(bytes, keepControls);
    if (tally_) tally_->replaced += d.replaced;
    return d.text;
  }

  // Cut to the field's width, counted.
  std::string fit(int f, std::string_view value) const {
    if (value.size() > L_.width(f) && tally_) ++tally_->cut[kNames[f]];
    return fitted(value, L_.width(f));
  }

  std::string modeOf(const AdifRecord& r, double mhz) const {
    const std::string_view* m = r.find("MODE");
    const std::string_view* s = r.find("SUBMODE");
    const std::string mode = m ? store::upperCase(store::trim(*m)) : "";
    const std::string sub = s ? store::upperCase(store::trim(*s)) : "";
    if (mode.empty()) return modeOfFrequency(mhz);
    // A MODE on neither of ADIF's lists (a contest log's DATA) is kept as it is written.
    return storedModeOf(mode, sub).value_or(mode);
  }

  const Layout& L_;
  Tally* tally_;
};

// ---------------------------------------------------------------------------------------
// Our record -> ADIF

std::string adifRecord(const Layout& L, const Raw& raw, const EntityNumbers& entities, const std::string& stationCall,
                       bool eqslConfirmed, const Reader& check, long* withoutEntity) {
  std::vector<AdifField> fields;
  std::vector<std::string> values;  // what the fields' views point at (never reallocated)
  values.reserve(24);
  fields.reserve(24);
  auto add = [&](std::string_view name, std::string value) {
    values.push_back(std::move(value));
    fields.push_back({name, values.back(), 0});
  };
  const std::string call(store::trim(raw[kCall]));
  if (!call.empty()) add("CALL", toAscii(call));
  if (validDate(raw[kDate])) add("QSO_DATE", raw[kDate]);
  if (allDigits(raw[kTime]) && validTime(raw[kTime])) add("TIME_ON", raw[kTime]);
  const auto mhz = parseNumber(raw[kBand]);
  if (mhz && *mhz > 0) {
    // With the field's decimals, in as many places as it takes (a 2 m frequency needs a
    // fourth place before the point, which the field keeps at the cost of a decimal).
    const auto text = store::formatNumber(*mhz, 12, L.field[kBand].decimals);
    std::string freq(store::trim(text ? *text : raw[kBand]));
    add("FREQ", freq);
    if (const std::string band = adifBandOf(*mhz); !band.empty()) add("BAND", band);
  }
  // MODE and SUBMODE from ADIF's lists; a text of no ADIF name of its own goes as the
  // nearest MODE, its exact text in our own field (the check below finds it differs).
  if (const std::string mode(store::trim(raw[kMode])); !mode.empty()) {
    const AdifModeName adif = adifModeOf(mode);
    add("MODE", adif.MODE);
    if (!adif.SUBMODE.empty()) {
      add("SUBMODE", adif.SUBMODE);
    } else if (adif.MODE == "SSB" && mhz && *mhz > 0) {
      // The sideband of the convention: lower below 10 MHz, upper above (and on 60 m).
      add("SUBMODE", *mhz < 10 && !(*mhz >= 5 && *mhz < 6) ? "LSB" : "USB");
    }
  }
  const std::string rst(store::trim(raw[kRst])), rstrx(store::trim(raw[kRstrx]));
  if (!rst.empty()) add("RST_SENT", adifReport(toAscii(rst)));
  if (!rstrx.empty()) add("RST_RCVD", adifReport(toAscii(rstrx)));
  // An absent QSL_RCVD or QSL_SENT reads as "N".
  if (isTrue(raw[kConfirm])) add("QSL_RCVD", "Y");
  if (isTrue(raw[kSentqsl]) || isTrue(raw[kPrintqsl])) add("QSL_SENT", isTrue(raw[kSentqsl]) ? "Y" : "Q");
  if (eqslConfirmed) add("EQSL_QSL_RCVD", "Y");
  const std::string manager(store::trim(raw[kManager]));
  if (!manager.empty()) add("QSL_VIA", toAscii(manager));
  const std::string comment(store::trimRight(raw[kComments]));
  if (!comment.empty()) add("COMMENT", toAscii(comment));
  const std::string precall(store::trimRight(raw[kPrecall]));
  const std::string special(store::trimRight(raw[kSpecial]));
  if (const int zone = zoneNumber(raw[kQzone]); zone > 0 && raw[kQzone] == twoDigits(zone))
    add("CQZ", std::to_string(zone));
  if (const int dxcc = entities.numberOf(precall); dxcc > 0) {
    add("DXCC", std::to_string(dxcc));
  } else {
    ++*withoutEntity;
  }
  if (precall == "K" && special.size() == 2 &&
      std::string_view("AL AK AZ AR CA CO CT DE DC FL GA HI ID IL IN IA KS KY LA ME MD MA MI MN MS MO MT NE NV NH NJ NM NY NC "
                  "ND OH OK OR PA RI SC SD TN TX UT VT VA WA WV WI WY")
              .find(special) != std::string::npos)
    add("STATE", special);
  // A Canadian province is a STATE of ADIF's list (VE_PROV is for reading older files only).
  if (precall == "VE")
    if (const char* prov = provinceOut(special)) add("STATE", prov);
  if (!stationCall.empty()) add("STATION_CALLSIGN", toAscii(stationCall));

  // Our own fields wherever the names above do not carry them back exactly.
  const AdifRecord standard{fields, 0};
  const Converted back = check.convert(standard);
  std::string out;
  out.reserve(400);
  for (const AdifField& f : standard.fields) appendAdifField(out, f.name, f.value);
  // Exactly, and in ASCII as every field of the file: text beyond it escaped, under a name
  // of its own.
  auto own = [&](int f) {
    std::string value(L.field[f].type == store::FieldType::Numeric ? store::trim(raw[f]) : store::trimRight(raw[f]));
    if (printableAscii(value))
      appendAdifField(out, appName(f), value);
    else
      appendAdifField(out, appName(f) + std::string(kEscapedSuffix), escapedBytes(value));
  };
  own(kPrecall);
  if (!special.empty()) own(kSpecial);
  if (!store::trim(raw[kQzone]).empty() && !(zoneNumber(raw[kQzone]) > 0 && raw[kQzone] == twoDigits(zoneNumber(raw[kQzone]))))
    own(kQzone);
  for (int f : {kCall, kDate, kTime, kBand, kMode, kRst, kRstrx, kConfirm, kPrintqsl, kSentqsl, kManager, kQsldata,
                kComments, kTagflag, kTagmode, kTagband}) {
    const bool missing = (f == kCall && call.empty()) || (f == kDate && !validDate(raw[kDate])) ||
                         (f == kTime && !(allDigits(raw[kTime]) && validTime(raw[kTime])));
    if (missing || back.raw[f] != raw[f]) own(f);
  }
  out += "<EOR>\n";
  return out;
}

// ---------------------------------------------------------------------------------------
// Files

std::string readWhole(const fs::path& file) {
  std::error_code ec;
  if (!fs::is_regular_file(file, ec)) throw ExchangeError("There is no file " + file.string() + ".");
  std::ifstream in(file, std::ios::binary);
  if (!in) {
    const int error = errno;
    throw ExchangeError("TALVO cannot read " + file.string() + ": " + std::strerror(error) + ".");
  }
  std::string text(static_cast<std::size_t>(fs::file_size(file, ec)), '\0');
  in.read(text.data(), static_cast<std::streamsize>(text.size()));
  if (ec || in.bad() || static_cast<std::size_t>(in.gcount()) != text.size())
    throw ExchangeError("TALVO cannot read " + file.string() + ".");
  return text;
}

// Writes a file whole through a temporary file beside it, so a reader never sees half of it.
// A leftover under the temporary name (a link, say) goes first: the new file is always new.
void writeWhole(const fs::path& file, const std::string& text) {
  std::error_code ignored;
  fs::remove(store::siblingTempPath(file), ignored);
  try {
    store::writeFileWhole(file, text, file.string(), store::FileEnv{});
  } catch (const store::StoreFault& fault) {
    throw ExchangeError("TALVO " + inWords(fault) + ".");
  }
}

const DbfTable& qsoTable(App& app) {
  app.ws.select(kAreaQso);
  return app.ws.table();
}

// The log's records as they are on disk, deletion flags included.
std::string allRecords(const DbfTable& table) {
  std::string out;
  const std::size_t len = static_cast<std::size_t>(table.recordLength());
  out.reserve(len * table.recordCount());
  for (std::uint32_t r = 1; r <= table.recordCount(); ++r) out.append(table.record(r), len);
  return out;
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

// Replaces the contact table in one step: a dated backup of the old one, the new table
// (`records` back to back) written beside it under the scratch name and renamed over it, the
// indexes rebuilt for it. A failure before the rename leaves the old table as it was.
void replaceLog(App& app, const std::string& records) {
  app.ws.select(kAreaQso);
  app.ws.flush();
  store::backupTable(app.ws, app.files.XQSO);
  app.ws.select(kAreaQso);
  const fs::path path = app.ws.hostPath(app.files.XQSO);
  const fs::path tmp = app.ws.hostPath(app.files.XSCRAP2);
  std::vector<store::FieldDef> fields = app.ws.table().fields();
  const std::size_t len = static_cast<std::size_t>(app.ws.table().recordLength());
  app.ws.closeArea();
  store::OnExit reopen([&] {
    app.ws.use(app.files.XQSO, "QSO");
    reopenQsoIndexes(app);
  });
  store::OnFailure removeScratch([&] {
    std::error_code ignored;
    fs::remove(tmp, ignored);
  });
  {
    auto fresh = DbfTable::create(tmp, app.files.XSCRAP2, fields, store::FileEnv{});
    fresh->appendRecords(records, static_cast<std::uint32_t>(records.size() / len));
  }
  store::renameFile(tmp, path, app.files.XQSO, store::FileEnv{});
}

// ---------------------------------------------------------------------------------------
// Cabrillo contacts as ADIF records, so both go one way into the log

bool reportLike(const std::string& t) {
  return (t.size() == 2 || t.size() == 3) && allDigits(t) && t[0] >= '1' && t[0] <= '5';
}

// The records' views point into `storage` and `fieldStorage`.
std::vector<AdifRecord> cabrilloRecords(App& app, const CabrilloLog& log, Tally& tally, std::deque<std::string>& storage,
                                        std::deque<std::vector<AdifField>>& fieldStorage) {
  std::vector<AdifRecord> out;
  const bool zoneExchange = log.contest.rfind("CQ-WW", 0) == 0;
  for (const CabrilloQso& q : log.qsos) {
    std::vector<AdifField>& fields = fieldStorage.emplace_back();
    auto add = [&](std::string_view name, std::string value) {
      storage.push_back(std::move(value));
      fields.push_back({name, storage.back(), q.line});
    };
    add("CALL", q.theirCall);
    add("QSO_DATE", q.date);
    add("TIME_ON", q.time);
    if (q.frequencyKept) {
      char buf[32];
      std::snprintf(buf, sizeof buf, "%.3f", q.frequencyMHz);
      add("FREQ", buf);
    } else {
      ++tally.frequencyNotKept;
    }
    const std::string mode = q.mode == "PH" ? "SSB" : q.mode == "RY" ? "RTTY" : q.mode == "DG" ? "DATA" : q.mode;
    add("MODE", mode);
    if (!q.sent.empty() && reportLike(q.sent[0])) add("RST_SENT", q.sent[0]);
    if (!q.received.empty() && reportLike(q.received[0])) add("RST_RCVD", q.received[0]);
    // The report, when there is one, leads the exchange; a zone "14" after it is no report.
    for (std::size_t i = 0; i < q.received.size(); ++i) {
      const std::string& token = q.received[i];
      if (i == 0 && reportLike(token)) continue;
      if (zoneExchange && zoneNumber(token) > 0) add("CQZ", token);
      if (const std::string state = FINDSTATE(app, token); !state.empty()) add("STATE", state);
    }
    out.push_back({fields, q.line});
  }
  return out;
}

// ---------------------------------------------------------------------------------------
// Resolution of a contact of another program, as the QSO form resolves a typed one

struct Resolved {
  std::string precall, special, zone;
};

bool countryAt(App& app, const std::string& prefix) {
  app.ws.select(kAreaCountry);
  return app.ws.seek(store::Value(fitted(prefix, 5))) && app.ws.found();
}

// Was the country (COUNTRY positioned on it) on the list on that day?
bool countedOn(App& app, const Date& date) {
  if (date.empty()) return true;
  const Date eff = app.ws.field("EFFDATE").date();
  if (!eff.empty() && date < eff) return false;
  const Date del = app.ws.field("DELDATE").date();
  return !(app.ws.field("Deleted").logical() && !del.empty() && !(date < del));
}

Resolved resolve(App& app, const EntityNumbers& entities, const AdifRecord& r, const Raw& raw, ImportSummary& sum) {
  const std::string call(store::trimRight(raw[kCall]));
  const Date date = Date::fromDtos(raw[kDate]).value_or(Date());
  const std::string_view* dxccText = r.find("DXCC");
  const int dxcc = dxccText ? std::atoi(std::string(store::trim(*dxccText)).c_str()) : 0;
  const std::string fileCountry = dxcc > 0 ? entities.prefixOf(dxcc) : "";

  const CountryCandidates found = FINDDXPX(app, call, date);
  std::string prefix = "?";
  if (found.MATCHES == 1) {
    prefix = found.prefix;
  } else if (found.MATCHES > 1 && !fileCountry.empty()) {
    for (int i = 0; i < found.MATCHES; ++i)
      if (store::trimRight(found.PREFIXES[i].substr(0, 5)) == fileCountry) prefix = fileCountry;
  }
  // A country that was not on the list that day is no answer either.
  if (prefix != "?" && (!countryAt(app, prefix) || !countedOn(app, date))) prefix = "?";
  if (prefix == "?" && !fileCountry.empty() && countryAt(app, fileCountry) && countedOn(app, date)) prefix = fileCountry;

  Resolved out;
  const int fileZone = zoneNumber(r.find("CQZ") ? *r.find("CQZ") : "");
  if (prefix == "?") {
    ++sum.unresolvedCountry;
    out = {"?", "?", fileZone > 0 ? twoDigits(fileZone) : "?"};
    if (fileZone == 0) ++sum.unresolvedZone;
    return out;
  }
  countryAt(app, prefix);
  const std::string czones(store::trim(app.ws.fieldText("CZONES")));
  const bool soviet = prefix[0] == 'U';
  out.precall = prefix;
  if (czones.size() > 2 || soviet || prefix == "KH6" || prefix == "KL7") {
    std::string special = FINDSPCL(app, prefix, call);
    if (prefix == "K" && store::trim(special).empty()) {
      if (const std::string_view* st = r.find("STATE")) {
        const std::string state = FINDSTATE(app, store::upperCase(store::trim(*st)));
        if (state.size() == 2) special = state;
      }
    }
    // A province as ADIF's STATE gives it, or as the older VE_PROV did.
    if (prefix == "VE" && store::trim(special) == "?") {
      for (const char* name : {"STATE", "VE_PROV"})
        if (const std::string_view* pv = r.find(name))
          if (const char* ours = provinceIn(store::upperCase(store::trim(*pv)))) special = ours;
    }
    countryAt(app, prefix);
    std::string zone = FINDSPZONE(app, special, prefix);
    if (zone.empty()) {
      // The form refuses an identifier no zone follows from and puts "?" in its place.
      special = "?";
      countryAt(app, prefix);
      zone = FINDSPZONE(app, special, prefix);
    }
    if (soviet && store::trim(special) == "?") ++sum.unresolvedOblast;
    out.special = std::string(store::trimRight(special));
    out.zone = zone.empty() ? "?" : zone;
  } else {
    out.special = "";
    out.zone = czones.size() == 2 ? czones : "?";
  }
  // Today's country file knows the zone of many calls the rules leave open.
  if (store::trim(out.zone) == "?" && !found.zone.empty() && found.prefix == prefix) out.zone = found.zone;
  if (store::trim(out.zone) == "?") {
    if (fileZone > 0)
      out.zone = twoDigits(fileZone);
    else
      ++sum.unresolvedZone;
  }
  return out;
}

// Our own contact carried over as it was logged: still undetermined where it says "?", and
// counted as the resolution of a new one would count it.
void countUndetermined(const Raw& raw, ImportSummary& sum) {
  if (store::trim(raw[kPrecall]) == "?") ++sum.unresolvedCountry;
  if (store::trim(raw[kQzone]) == "?") ++sum.unresolvedZone;
  if (raw[kPrecall][0] == 'U' && store::trim(raw[kSpecial]) == "?") ++sum.unresolvedOblast;
}

// Has the log a place for a field of this name (any letter case)?
bool placeFor(std::string_view name) {
  static const std::unordered_set<std::string_view> kUsed = {
      "CALL",     "QSO_DATE", "TIME_ON", "FREQ",    "BAND",         "MODE", "SUBMODE", "RST_SENT",
      "RST_RCVD", "QSL_RCVD", "LOTW_QSL_RCVD", "QSL_SENT", "QSL_VIA", "COMMENT", "COMMENT_INTL", "CQZ",
      "STATE",    "VE_PROV",  "DXCC",    "STATION_CALLSIGN", "OPERATOR", "MY_CALL", "EQSL_QSL_RCVD", "EQSL_QSLRDATE"};
  char upper[32];
  if (name.size() >= sizeof upper) return false;
  for (std::size_t i = 0; i < name.size(); ++i) upper[i] = static_cast<char>(std::toupper(static_cast<unsigned char>(name[i])));
  const std::string_view u(upper, name.size());
  if (u.substr(0, 10) == "APP_TALVO_") {
    bool escaped = false;
    return ownField(u, &escaped) >= 0;
  }
  return kUsed.count(u) != 0;
}

// The station's country prefixes (those of records not marked for deletion).
std::unordered_set<std::string> countryPrefixes(App& app) {
  std::unordered_set<std::string> countries;
  app.ws.select(kAreaCountry);
  for (std::uint32_t r = 1; r <= app.ws.table().recordCount(); ++r)
    if (const char* rec = app.ws.table().record(r); !DbfTable::isDeleted(rec))
      countries.emplace(store::trimRight(app.ws.table().text(rec, app.ws.table().fieldIndex("Prefix"))));
  return countries;
}

// What taking contacts into the log consults and keeps up to date.
struct Intake {
  const Reader& reader;
  const Layout& layout;
  const std::unordered_set<std::string>& countries;
  LoggedContacts& logged;  // the contacts taken in are added to it
};

// One record of another program made a contact of the log: converted, then resolved as the
// QSO form resolves a typed contact (our own export keeps what it says). Nothing when the
// record cannot be a contact (the problem is noted) or the log holds its call, date and time
// already (counted as a duplicate).
std::optional<Raw> contactOf(App& app, const EntityNumbers& entities, const Intake& in, const AdifRecord& r,
                             ImportSummary& sum, LineProblems& refused) {
  for (const AdifField& f : r.fields)
    if (!placeFor(f.name)) ++sum.ignoredFields[store::upperCase(f.name)];
  Converted c = in.reader.convert(r);
  if (!c.failure.empty()) {
    refused.add(r.line, c.failure);
    return std::nullopt;
  }
  const Date date = Date::fromDtos(c.raw[kDate]).value_or(Date());
  if (in.logged.contains(date, c.raw[kTime], c.raw[kCall])) {
    ++sum.duplicates;
    return std::nullopt;
  }
  if (carries(r, kPrecall)) {
    // Our own export: the country, identifier and zone as they were logged.
    const std::string precall(store::trimRight(c.raw[kPrecall]));
    if (!precall.empty() && precall != "?" && !in.countries.count(precall)) ++sum.unknownCountryPrefix;
    countUndetermined(c.raw, sum);
    if (!carries(r, kQzone)) {
      const int zone = zoneNumber(r.find("CQZ") ? *r.find("CQZ") : "");
      c.raw[kQzone] = fitted(zone > 0 ? twoDigits(zone) : "", in.layout.width(kQzone));
    }
  } else {
    const Resolved res = resolve(app, entities, r, c.raw, sum);
    c.raw[kPrecall] = fitted(res.precall, in.layout.width(kPrecall));
    c.raw[kSpecial] = fitted(res.special, in.layout.width(kSpecial));
    c.raw[kQzone] = fitted(res.zone, in.layout.width(kQzone));
  }
  in.logged.add(date, c.raw[kTime], c.raw[kCall]);
  return c.raw;
}

}  // namespace

long minutesApart(const Date& a, int hhmmA, const Date& b, int hhmmB) {
  const long ma = a.julian() * 1440 + (hhmmA / 100) * 60 + hhmmA % 100;
  const long mb = b.julian() * 1440 + (hhmmB / 100) * 60 + hhmmB % 100;
  return std::labs(ma - mb);
}

// ---------------------------------------------------------------------------------------

ExportSummary exportLog(App& app, const EntityNumbers& entities, const fs::path& file, std::optional<Date> since,
                        const std::string& stationCall, bool force) {
  const ExportTarget target =
      exportTarget(file, app.ws.hostPath(app.files.XQSO).parent_path(), app.USERSUFFIX, force);
  const DbfTable& table = qsoTable(app);
  const Layout layout(table);
  const Reader check(layout, nullptr);
  const EqslConfirmations eqsl = EqslConfirmations::read(app);
  ExportSummary sum;
  std::string out;
  out.reserve(static_cast<std::size_t>(table.recordCount()) * 330 + 512);
  out += "TALVO log export";
  if (!stationCall.empty()) out += " of " + toAscii(stationCall);
  out += "\n";
  appendAdifField(out, "ADIF_VER", "3.1.4");
  appendAdifField(out, "PROGRAMID", "TALVO");
  appendAdifField(out, "PROGRAMVERSION", app.VERSION);
  {
    std::time_t t = std::time(nullptr);
    std::tm utc{};
    gmtime_r(&t, &utc);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y%m%d %H%M%S", &utc);
    appendAdifField(out, "CREATED_TIMESTAMP", stamp);
  }
  out += "\n<EOH>\n";
  const std::string sinceText = since ? since->dtos() : "";
  for (std::uint32_t r = 1; r <= table.recordCount(); ++r) {
    const char* rec = table.record(r);
    if (DbfTable::isDeleted(rec)) {
      ++sum.markedForDeletion;
      continue;
    }
    const Raw raw = layout.read(rec);
    if (since && !(raw[kDate] >= sinceText && validDate(raw[kDate]))) {
      ++sum.beforeSince;
      continue;
    }
    const bool byEqsl = eqsl.contains(Date::fromDtos(raw[kDate]).value_or(Date()), raw[kTime], raw[kCall]);
    out += adifRecord(layout, raw, entities, stationCall, byEqsl, check, &sum.withoutEntityNumber);
    ++sum.exported;
  }
  if (target.standardOutput) {
    std::cout.write(out.data(), static_cast<std::streamsize>(out.size()));
    if (!std::cout.flush()) {
      const int error = errno;
      throw ExchangeError(std::string("TALVO cannot write to standard output: ") + std::strerror(error) + ".");
    }
  } else {
    writeWhole(target.file, out);
  }
  return sum;
}

ImportSummary importFile(App& app, const EntityNumbers& entities, const fs::path& file) {
  const std::string text = readWhole(file);
  ImportSummary sum;
  Tally tally;
  // The records' fields and values live here until the end.
  std::vector<AdifRecord> records;
  AdifFile adif;
  std::deque<std::string> cabrilloValues;
  std::deque<std::vector<AdifField>> cabrilloFields;
  LineProblems problems;
  if (looksLikeCabrillo(text)) {
    sum.format = "Cabrillo";
    const CabrilloLog log = readCabrillo(text);
    problems = log.problems;
    records = cabrilloRecords(app, log, tally, cabrilloValues, cabrilloFields);
  } else if (looksLikeAdif(text)) {
    sum.format = "ADIF";
    adif = readAdif(text);
    problems = adif.problems;
    sum.lengthsInCharacters = adif.lengthsInCharacters;
    records = adif.records;
  } else {
    throw ExchangeError(file.string() + " is neither an ADIF file nor a Cabrillo log; nothing was added.");
  }
  if (records.empty()) {
    std::string why = problems.empty() ? "it holds no contacts" : "line " + std::to_string(problems[0].line) + ": " + problems[0].why;
    throw ExchangeError("TALVO cannot read " + file.string() + " (" + why + "); nothing was added.");
  }
  sum.records = static_cast<long>(records.size());

  const std::unordered_set<std::string> countries = countryPrefixes(app);
  const DbfTable& table = qsoTable(app);
  const Layout layout(table);
  const Reader reader(layout, &tally);
  LoggedContacts logged = LoggedContacts::read(table);
  EqslConfirmations eqsl = EqslConfirmations::read(app);

  std::string added;
  LineProblems refused;
  for (const AdifRecord& r : records) {
    const std::optional<Raw> raw = contactOf(app, entities, {reader, layout, countries, logged}, r, sum, refused);
    if (!raw) continue;
    added += layout.record(*raw);
    ++sum.added;
    if (yes(r.find("EQSL_QSL_RCVD"))) {
      const Date date = Date::fromDtos((*raw)[kDate]).value_or(Date());
      eqsl.add((*raw)[kCall], date, (*raw)[kTime], (*raw)[kBand], (*raw)[kMode], receivedOn(r));
      ++sum.eqslConfirmations;
    }
  }
  problems.merge(refused);
  sum.problems = std::move(problems);
  sum.cut = tally.cut;
  sum.replacedCharacters = tally.replaced;
  sum.frequencyNotKept = tally.frequencyNotKept;
  sum.bandEdgeForFrequency = tally.bandEdgeForFrequency;
  // The eQSL marks first: one left over by a log that then could not be written names a
  // contact that is not there, which nothing reads as a confirmation.
  eqsl.save(app);
  if (sum.added > 0) replaceLog(app, allRecords(qsoTable(app)) + added);
  app.ws.select(kAreaQso);
  return sum;
}

std::vector<ContactOutcome> addContacts(App& app, const EntityNumbers& entities, const std::vector<std::string>& adif) {
  const int selected = app.ws.selected();
  const std::unordered_set<std::string> countries = countryPrefixes(app);
  const DbfTable& table = qsoTable(app);
  const Layout layout(table);
  Tally tally;
  const Reader reader(layout, &tally);
  LoggedContacts logged = LoggedContacts::read(table);
  std::vector<ContactOutcome> outcomes;
  for (const std::string& text : adif) {
    ContactOutcome& out = outcomes.emplace_back();
    const AdifFile file = readAdif(text);
    if (file.records.empty()) {
      out.why = file.problems.empty() ? "it holds no contact" : file.problems[0].why;
      continue;
    }
    ImportSummary sum;
    LineProblems problems;
    const std::optional<Raw> raw = contactOf(app, entities, {reader, layout, countries, logged}, file.records.front(),
                                             sum, problems);
    if (raw) {
      app.ws.select(kAreaQso);
      app.ws.appendRecord(layout.record(*raw));
      out.kind = ContactOutcome::Kind::Added;
    } else if (sum.duplicates > 0) {
      out.kind = ContactOutcome::Kind::Duplicate;
    } else {
      out.why = problems.empty() ? "it is no contact" : problems[0].why;
    }
  }
  app.ws.select(kAreaQso);
  app.ws.flush();
  app.ws.select(selected);
  return outcomes;
}

ConfirmSummary confirmFile(App& app, const fs::path& file, const fs::path& unmatchedFile, ConfirmService service) {
  const std::string text = readWhole(file);
  if (!looksLikeAdif(text)) throw ExchangeError(file.string() + " is not an ADIF file; nothing was confirmed.");
  AdifFile adif = readAdif(text);
  if (adif.records.empty()) {
    std::string why = adif.problems.empty() ? "it holds no records"
                                            : "line " + std::to_string(adif.problems[0].line) + ": " + adif.problems[0].why;
    throw ExchangeError("TALVO cannot read " + file.string() + " (" + why + "); nothing was confirmed.");
  }
  ConfirmSummary sum;
  sum.problems = adif.problems;
  sum.records = static_cast<long>(adif.records.size());

  const DbfTable& table = qsoTable(app);
  const Layout layout(table);
  std::string records = allRecords(table);
  const std::size_t len = static_cast<std::size_t>(layout.recordLength);
  const std::size_t confirmAt = static_cast<std::size_t>(layout.field[kConfirm].offset);
  EqslConfirmations eqsl = EqslConfirmations::read(app);
  const ConfirmingFile from = confirmingFile(adif);

  struct Logged {
    long minute;
    std::uint32_t index;  // 0-based record
  };
  std::unordered_map<std::string, std::vector<Logged>> byKey;
  auto keyOf = [](const std::string& call, const std::string& band, const std::string& category) {
    return call + "|" + band + "|" + category;
  };
  for (std::uint32_t i = 0; i < table.recordCount(); ++i) {
    const char* rec = records.data() + i * len;
    if (DbfTable::isDeleted(rec)) continue;
    const Raw raw = layout.read(rec);
    const auto date = Date::fromDtos(raw[kDate]);
    if (!date || date->empty() || !allDigits(raw[kTime])) continue;
    const double mhz = parseNumber(raw[kBand]).value_or(0);
    const std::string key =
        keyOf(store::upperCase(store::trim(raw[kCall])), adifBandOf(mhz), storedModeCategory(raw[kMode]));
    byKey[key].push_back({minutesApart(*date, std::atoi(raw[kTime].c_str()), Date::fromJulian(0), 0), i});
  }
  // Is the contact of record `index` confirmed by this service already?
  auto confirmedBy = [&](ConfirmService by, std::uint32_t index) {
    if (by != ConfirmService::Eqsl) return isTrue(records[index * len + confirmAt]);
    const Raw raw = layout.read(records.data() + index * len);
    return eqsl.contains(Date::fromDtos(raw[kDate]).value_or(Date()), raw[kTime], raw[kCall]);
  };

  std::string unmatched;
  for (const AdifRecord& r : adif.records) {
    const std::string_view* call = r.find("CALL");
    const std::string_view* date = r.find("QSO_DATE");
    const std::string_view* time = r.find("TIME_ON");
    std::string band = r.find("BAND") ? store::lowerCase(store::trim(*r.find("BAND"))) : "";
    if (band.empty() && r.find("FREQ")) band = adifBandOf(parseNumber(*r.find("FREQ")).value_or(0));
    const std::string mode(r.find("MODE") ? *r.find("MODE") : std::string_view());
    const std::string submode(r.find("SUBMODE") ? *r.find("SUBMODE") : std::string_view());
    const std::string what = std::string(call ? store::trim(*call) : "?") + " " +
                             std::string(date ? store::trim(*date) : "?") + " " +
                             std::string(time ? store::trim(*time) : "?") + " " + band + " " +
                             std::string(store::trim(mode));
    auto list = [&](const std::string& why) {
      unmatched += "line " + std::to_string(r.line) + ": " + what + " - " + why + "\n";
    };
    const std::optional<ConfirmService> by = serviceOf(r, from, service);
    if (!by) {
      ++sum.notConfirmations;
      list("confirms nothing (none of QSL_RCVD, LOTW_QSL_RCVD, EQSL_QSL_RCVD is Y)");
      continue;
    }
    if (!call || !date || !validDate(store::trim(*date)) || !time || !validTime(store::trim(*time))) {
      ++sum.unmatched;
      list("no CALL, QSO_DATE or TIME_ON TALVO can read");
      continue;
    }
    const Date day = *Date::fromDtos(store::trim(*date));
    const long minute = minutesApart(day, std::atoi(std::string(store::trim(*time).substr(0, 4)).c_str()),
                                     Date::fromJulian(0), 0);
    auto it = byKey.find(keyOf(store::upperCase(store::trim(*call)), band, fileModeCategory(mode, submode)));
    const Logged* best = nullptr;
    bool anyWithin = false;
    if (it != byKey.end()) {
      for (const Logged& l : it->second) {
        const long apart = std::labs(l.minute - minute);
        if (apart > 30) continue;
        anyWithin = true;
        if (confirmedBy(*by, l.index)) continue;
        if (!best || apart < std::labs(best->minute - minute)) best = &l;
      }
    }
    if (best && *by == ConfirmService::Eqsl) {
      const Raw raw = layout.read(records.data() + best->index * len);
      eqsl.add(raw[kCall], Date::fromDtos(raw[kDate]).value_or(Date()), raw[kTime], raw[kBand], raw[kMode],
               receivedOn(r));
      ++sum.eqslRecorded;
    } else if (best) {
      records[best->index * len + confirmAt] = 'T';
      ++sum.matched;
      if (*by == ConfirmService::Lotw) ++sum.matchedByLotw;
    } else if (anyWithin) {
      ++sum.alreadyConfirmed;
    } else {
      ++sum.unmatched;
      list("no logged contact of this call, band and mode within 30 minutes");
    }
  }
  if (!unmatched.empty())
    sum.unmatchedList = writeUnmatched(app, unmatchedFile,
                                       "Records of " + file.string() + " that TALVO did not mark confirmed:\n" + unmatched);
  eqsl.save(app);
  if (sum.matched > 0) replaceLog(app, records);
  app.ws.select(kAreaQso);
  return sum;
}

}  // namespace talvo::exchange
