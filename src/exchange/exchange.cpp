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
#include "rules/band_rules.h"
#include "rules/prefix_lookup.h"
#include "rules/special_rules.h"
#include "store/backup.h"
#include "store/dbf_table.h"
#include "store/faults.h"
#include "store/file_io.h"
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

std::string padded(std::string_view text, std::size_t width) {
  std::string s(text.substr(0, width));
  s.resize(width, ' ');
  return s;
}

std::string number(double value, const store::FieldDef& def) {
  auto text = store::formatNumber(value, def.width, def.decimals);
  return text ? *text : std::string(static_cast<std::size_t>(def.width), ' ');
}

std::string logical(bool value) { return value ? "T" : "F"; }
// A logical field's byte as dBASE reads it: T, t, Y or y is true.
bool isTrue(char c) { return c == 'T' || c == 't' || c == 'Y' || c == 'y'; }
bool isTrue(const std::string& field) { return !field.empty() && isTrue(field[0]); }

// ---------------------------------------------------------------------------------------
// Bands and modes as ADIF names them

struct AdifBand {
  const char* name;
  double low, high;  // MHz, both inclusive
};
constexpr AdifBand kAdifBands[] = {
    {"2190m", 0.1357, 0.1378}, {"630m", 0.472, 0.479}, {"560m", 0.501, 0.504}, {"160m", 1.8, 2.0},
    {"80m", 3.5, 4.0},         {"60m", 5.06, 5.45},     {"40m", 7.0, 7.3},      {"30m", 10.1, 10.15},
    {"20m", 14.0, 14.35},      {"17m", 18.068, 18.168}, {"15m", 21.0, 21.45},   {"12m", 24.89, 24.99},
    {"10m", 28.0, 29.7},       {"8m", 40.0, 45.0},      {"6m", 50.0, 54.0},     {"5m", 54.000001, 69.9},
    {"4m", 70.0, 71.0},        {"2m", 144.0, 148.0},    {"1.25m", 222.0, 225.0}, {"70cm", 420.0, 450.0},
};

std::string adifBandOf(double mhz) {
  const double f = std::round(mhz * 1000.0) / 1000.0;
  for (const AdifBand& b : kAdifBands)
    if (f >= b.low - 1e-9 && f <= b.high + 1e-9) return b.name;
  return "";
}

std::optional<double> adifBandEdge(std::string_view name) {
  const std::string n = store::lowerCase(store::trim(name));
  for (const AdifBand& b : kAdifBands)
    if (n == b.name) return b.low;
  return std::nullopt;
}

// Modes of the ADIF mode list; a mode of ours outside it travels as APP_TALVO_MODE alone.
bool adifMode(std::string_view mode) {
  static const char* const kModes[] = {"AM",    "ARDOP", "ATV",  "C4FM",  "CHIP",   "CLO",    "CONTESTI", "CW",
                                       "DIGITALVOICE", "DOMINO", "DSTAR", "FAX", "FM", "FSK441", "FT8", "HELL",
                                       "ISCAT", "JT4",   "JT6M", "JT9",   "JT44",   "JT65",   "MFSK",     "MSK144",
                                       "MT63",  "OLIVIA", "OPERA", "PAC",  "PAX",    "PKT",    "PSK",      "PSK2K",
                                       "Q15",   "QRA64", "ROS",  "RTTY",  "RTTYM",  "SSB",    "SSTV",     "T10",
                                       "THOR",  "THRB",  "TOR",  "V4",    "VOI",    "WINMOR", "WSPR"};
  for (const char* m : kModes)
    if (mode == m) return true;
  return false;
}

// The award category a confirmation service matches modes by.
std::string modeCategory(std::string_view mode) {
  const std::string m = store::upperCase(store::trim(mode));
  if (m == "CW") return "CW";
  if (m == "SSB" || m == "AM" || m == "FM" || m == "USB" || m == "LSB" || m == "DIGITALVOICE" || m == "PH" ||
      m == "PHONE")
    return "PHONE";
  return "DATA";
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

// The report the QSO form makes of a typed one: a missing report becomes the mode's full one,
// a phone report loses its third digit, a CW or RTTY report gains it.
std::string formReport(std::string report, std::string_view mode) {
  const std::string m(store::trimRight(mode));
  const bool phone = isPhoneMode(m);
  const std::string t(store::trim(report));
  if (t.size() < 2) return phone ? "59" : "599";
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

bool digitsOnly(std::string_view s) {
  if (s.empty()) return false;
  for (char c : s)
    if (c < '0' || c > '9') return false;
  return true;
}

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
  if (!digitsOnly(t) || t.size() > 2) return 0;
  const int z = std::atoi(t.c_str());
  return z >= 1 && z <= 40 ? z : 0;
}

// A zone 1-40 as its two digits.
std::string twoDigits(int n) { return {static_cast<char>('0' + n / 10 % 10), static_cast<char>('0' + n % 10)}; }

bool validTime(std::string_view t) {
  if (!digitsOnly(t) || (t.size() != 4 && t.size() != 6)) return false;
  return std::atoi(std::string(t.substr(0, 2)).c_str()) < 24 && std::atoi(std::string(t.substr(2, 2)).c_str()) < 60;
}

bool validDate(std::string_view d) { return digitsOnly(d) && d.size() == 8 && Date::fromDtos(d).has_value(); }

// Which of our fields an APP_TALVO_<FIELD> name carries (any letter case), or -1.
int ownField(std::string_view name) {
  constexpr std::string_view kPrefix = "APP_TALVO_";
  if (name.size() <= kPrefix.size()) return -1;
  const auto caseless = [](std::string_view a, std::string_view upper) {
    if (a.size() != upper.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
      if (std::toupper(static_cast<unsigned char>(a[i])) != upper[i]) return false;
    return true;
  };
  if (!caseless(name.substr(0, kPrefix.size()), kPrefix)) return -1;
  for (int f = 0; f < kFieldCount; ++f)
    if (caseless(name, appName(f))) return f;
  return -1;
}

// What reading one record counted (cuts, replaced letters); nullptr when nobody asks.
struct Tally {
  std::map<std::string, long> cut;
  long replaced = 0;
  long frequencyNotKept = 0;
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
    const auto has = [&](int f) { return r.find(appName(f)) != nullptr; };

    const std::string_view* call = r.find("CALL");
    std::string callText = call ? store::upperCase(store::trim(text(*call, false))) : "";
    if (callText.empty() && !has(kCall)) c.failure = "no CALL";
    raw[kCall] = fit(kCall, callText);

    const std::string_view* date = r.find("QSO_DATE");
    if (date && validDate(store::trim(*date))) {
      raw[kDate] = std::string(store::trim(*date));
    } else {
      raw[kDate] = padded("", L_.width(kDate));
      if (!has(kDate) && c.failure.empty())
        c.failure = date ? "QSO_DATE " + std::string(store::trim(*date)) + " is not a day YYYYMMDD" : "no QSO_DATE";
    }
    const std::string_view* time = r.find("TIME_ON");
    if (time && validTime(store::trim(*time))) {
      raw[kTime] = fit(kTime, store::trim(*time).substr(0, 4));
    } else {
      raw[kTime] = padded("", L_.width(kTime));
      if (!has(kTime) && c.failure.empty())
        c.failure = time ? "TIME_ON " + std::string(store::trim(*time)) + " is not a time HHMM" : "no TIME_ON";
    }

    double mhz = 0;
    bool stated = false;
    if (const std::string_view* freq = r.find("FREQ")) {
      if (auto v = parseNumber(*freq); v && *v > 0) {
        mhz = *v;
        stated = true;
      }
    }
    if (!stated) {
      if (const std::string_view* band = r.find("BAND")) {
        if (auto edge = adifBandEdge(*band)) {
          mhz = *edge;
          stated = true;
        }
      }
    }
    if (stated && std::round(mhz * 1000.0) / 1000.0 > 99.999) {
      mhz = 0;
      if (tally_ && !has(kBand)) ++tally_->frequencyNotKept;
    }
    raw[kBand] = number(mhz, L_.field[kBand]);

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
    raw[kQsldata] = padded("", L_.width(kQsldata));
    const std::string_view* comment = r.find("COMMENT");
    if (!comment) comment = r.find("COMMENT_INTL");
    raw[kComments] = fit(kComments, comment ? std::string(store::trimRight(text(*comment, false))) : "");
    raw[kTagflag] = raw[kTagmode] = raw[kTagband] = "F";
    raw[kPrecall] = padded("", L_.width(kPrecall));
    raw[kSpecial] = padded("", L_.width(kSpecial));
    raw[kQzone] = padded("", L_.width(kQzone));

    for (const AdifField& field : r.fields)
      if (const int f = ownField(field.name); f >= 0) raw[f] = ownValue(f, field.value);
    return c;
  }

  // One of our own fields exactly as the export wrote it.
  std::string ownValue(int f, std::string_view value) const {
    const store::FieldDef& def = L_.field[f];
    const std::string t = text(value, true);
    if (def.type == store::FieldType::Numeric) {
      std::string n(store::trim(t));
      if (n.size() > L_.width(f)) return padded(n, L_.width(f));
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
    return padded(value, L_.width(f));
  }

  std::string modeOf(const AdifRecord& r, double mhz) const {
    const std::string_view* m = r.find("MODE");
    const std::string_view* s = r.find("SUBMODE");
    const std::string mode = m ? store::upperCase(store::trim(*m)) : "";
    const std::string sub = s ? store::upperCase(store::trim(*s)) : "";
    if (mode.empty()) return modeOfFrequency(mhz);
    if (mode == "USB" || mode == "LSB" || mode == "SSB") return "SSB";
    if (mode == "CW" || mode == "RTTY" || mode == "AM" || mode == "FM") return mode;
    if (!sub.empty() && sub.size() <= L_.width(kMode)) return sub;
    return mode;
  }

  const Layout& L_;
  Tally* tally_;
};

// ---------------------------------------------------------------------------------------
// Our record -> ADIF

std::string adifRecord(const Layout& L, const Raw& raw, const EntityNumbers& entities, const std::string& stationCall,
                       const Reader& check, long* withoutEntity) {
  std::vector<AdifField> fields;
  std::vector<std::string> values;  // what the fields' views point at (never reallocated)
  values.reserve(24);
  fields.reserve(24);
  auto add = [&](std::string_view name, std::string value) {
    values.push_back(std::move(value));
    fields.push_back({name, values.back(), 0});
  };
  const std::string call(store::trim(raw[kCall]));
  if (!call.empty()) add("CALL", toUtf8(call));
  if (validDate(raw[kDate])) add("QSO_DATE", raw[kDate]);
  if (digitsOnly(raw[kTime]) && validTime(raw[kTime])) add("TIME_ON", raw[kTime]);
  const auto mhz = parseNumber(raw[kBand]);
  if (mhz && *mhz > 0) {
    std::string freq(store::trim(number(*mhz, L.field[kBand])));
    add("FREQ", freq);
    if (const std::string band = adifBandOf(*mhz); !band.empty()) add("BAND", band);
  }
  const std::string mode(store::trim(raw[kMode]));
  if (mode == "SSB") {
    add("MODE", "SSB");
    // The sideband of the convention: lower below 10 MHz, upper above (and on 60 m).
    if (mhz && *mhz > 0) add("SUBMODE", *mhz < 10 && !(*mhz >= 5 && *mhz < 6) ? "LSB" : "USB");
  } else if (adifMode(mode)) {
    add("MODE", mode);
  } else if (mode == "FT4" || mode == "JS8") {
    add("MODE", "MFSK");
    add("SUBMODE", mode);
  }
  const std::string rst(store::trim(raw[kRst])), rstrx(store::trim(raw[kRstrx]));
  if (!rst.empty()) add("RST_SENT", toUtf8(rst));
  if (!rstrx.empty()) add("RST_RCVD", toUtf8(rstrx));
  // An absent QSL_RCVD or QSL_SENT reads as "N".
  if (isTrue(raw[kConfirm])) add("QSL_RCVD", "Y");
  if (isTrue(raw[kSentqsl]) || isTrue(raw[kPrintqsl])) add("QSL_SENT", isTrue(raw[kSentqsl]) ? "Y" : "Q");
  const std::string manager(store::trim(raw[kManager]));
  if (!manager.empty()) add("QSL_VIA", toUtf8(manager));
  const std::string comment(store::trimRight(raw[kComments]));
  if (!comment.empty()) add("COMMENT", toUtf8(comment));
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
  if (precall == "VE")
    if (const char* prov = provinceOut(special)) add("VE_PROV", prov);
  if (!stationCall.empty()) add("STATION_CALLSIGN", stationCall);

  // Our own fields wherever the names above do not carry them back exactly.
  const AdifRecord standard{fields, 0};
  const Converted back = check.convert(standard);
  std::string out;
  out.reserve(400);
  for (const AdifField& f : standard.fields) appendAdifField(out, f.name, f.value);
  auto own = [&](int f) {
    std::string value(L.field[f].type == store::FieldType::Numeric ? store::trim(raw[f]) : store::trimRight(raw[f]));
    appendAdifField(out, appName(f), toUtf8(value));
  };
  own(kPrecall);
  if (!special.empty()) own(kSpecial);
  if (!store::trim(raw[kQzone]).empty() && !(zoneNumber(raw[kQzone]) > 0 && raw[kQzone] == twoDigits(zoneNumber(raw[kQzone]))))
    own(kQzone);
  for (int f : {kCall, kDate, kTime, kBand, kMode, kRst, kRstrx, kConfirm, kPrintqsl, kSentqsl, kManager, kQsldata,
                kComments, kTagflag, kTagmode, kTagband}) {
    const bool missing = (f == kCall && call.empty()) || (f == kDate && !validDate(raw[kDate])) ||
                         (f == kTime && !(digitsOnly(raw[kTime]) && validTime(raw[kTime])));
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
  if (!in) throw ExchangeError("TALVO cannot read " + file.string() + ": " + std::strerror(errno) + ".");
  std::string text(static_cast<std::size_t>(fs::file_size(file, ec)), '\0');
  in.read(text.data(), static_cast<std::streamsize>(text.size()));
  if (ec || in.bad() || static_cast<std::size_t>(in.gcount()) != text.size())
    throw ExchangeError("TALVO cannot read " + file.string() + ".");
  return text;
}

// Writes a file whole through a temporary file beside it, so a reader never sees half of it.
void writeWhole(const fs::path& file, const std::string& text) {
  fs::path tmp = file;
  tmp += ".~tmp";
  {
    std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
    out << text;
    if (!out.flush()) {
      std::error_code ignored;
      fs::remove(tmp, ignored);
      throw ExchangeError("TALVO cannot write " + file.string() + ": " + std::strerror(errno) + ".");
    }
  }
  std::error_code ec;
  fs::rename(tmp, file, ec);
  if (ec) {
    std::error_code ignored;
    fs::remove(tmp, ignored);
    throw ExchangeError("TALVO cannot write " + file.string() + ": " + ec.message() + ".");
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
  try {
    {
      auto fresh = DbfTable::create(tmp, app.files.XSCRAP2, fields, store::FileEnv{});
      fresh->appendRecords(records, static_cast<std::uint32_t>(records.size() / len));
    }
    store::renameFile(tmp, path, app.files.XQSO, store::FileEnv{});
  } catch (...) {
    std::error_code ignored;
    fs::remove(tmp, ignored);
    app.ws.use(app.files.XQSO, "QSO");
    reopenQsoIndexes(app);
    throw;
  }
  app.ws.use(app.files.XQSO, "QSO");
  reopenQsoIndexes(app);
}

// ---------------------------------------------------------------------------------------
// Cabrillo contacts as ADIF records, so both go one way into the log

bool reportLike(const std::string& t) {
  return (t.size() == 2 || t.size() == 3) && digitsOnly(t) && t[0] >= '1' && t[0] <= '5';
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
  return app.ws.seek(store::Value(padded(prefix, 5))) && app.ws.found();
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
    if (prefix == "VE" && store::trim(special) == "?") {
      if (const std::string_view* pv = r.find("VE_PROV"))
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

// Has the log a place for a field of this name (any letter case)?
bool placeFor(std::string_view name) {
  static const std::unordered_set<std::string_view> kUsed = {
      "CALL",     "QSO_DATE", "TIME_ON", "FREQ",    "BAND",         "MODE", "SUBMODE", "RST_SENT",
      "RST_RCVD", "QSL_RCVD", "LOTW_QSL_RCVD", "QSL_SENT", "QSL_VIA", "COMMENT", "COMMENT_INTL", "CQZ",
      "STATE",    "VE_PROV",  "DXCC",    "STATION_CALLSIGN", "OPERATOR", "MY_CALL"};
  char upper[32];
  if (name.size() >= sizeof upper) return false;
  for (std::size_t i = 0; i < name.size(); ++i) upper[i] = static_cast<char>(std::toupper(static_cast<unsigned char>(name[i])));
  const std::string_view u(upper, name.size());
  if (u.substr(0, 10) == "APP_TALVO_") {
    for (int f = 0; f < kFieldCount; ++f)
      if (u == appName(f)) return true;
    return false;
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
                             ImportSummary& sum, std::vector<LineProblem>& problems) {
  for (const AdifField& f : r.fields)
    if (!placeFor(f.name)) ++sum.ignoredFields[store::upperCase(f.name)];
  Converted c = in.reader.convert(r);
  if (!c.failure.empty()) {
    problems.push_back({r.line, c.failure});
    return std::nullopt;
  }
  const Date date = Date::fromDtos(c.raw[kDate]).value_or(Date());
  if (in.logged.contains(date, c.raw[kTime], c.raw[kCall])) {
    ++sum.duplicates;
    return std::nullopt;
  }
  if (r.find(appName(kPrecall))) {
    // Our own export: the country, identifier and zone as they were logged.
    const std::string precall(store::trimRight(c.raw[kPrecall]));
    if (!precall.empty() && precall != "?" && !in.countries.count(precall)) ++sum.unknownCountryPrefix;
    if (!r.find(appName(kQzone))) {
      const int zone = zoneNumber(r.find("CQZ") ? *r.find("CQZ") : "");
      c.raw[kQzone] = padded(zone > 0 ? twoDigits(zone) : "", in.layout.width(kQzone));
    }
  } else {
    const Resolved res = resolve(app, entities, r, c.raw, sum);
    c.raw[kPrecall] = padded(res.precall, in.layout.width(kPrecall));
    c.raw[kSpecial] = padded(res.special, in.layout.width(kSpecial));
    c.raw[kQzone] = padded(res.zone, in.layout.width(kQzone));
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
                        const std::string& stationCall) {
  const DbfTable& table = qsoTable(app);
  const Layout layout(table);
  const Reader check(layout, nullptr);
  ExportSummary sum;
  std::string out;
  out.reserve(static_cast<std::size_t>(table.recordCount()) * 330 + 512);
  out += "TALVO log export";
  if (!stationCall.empty()) out += " of " + stationCall;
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
    out += adifRecord(layout, raw, entities, stationCall, check, &sum.withoutEntityNumber);
    ++sum.exported;
  }
  writeWhole(file, out);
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
  std::vector<LineProblem> problems;
  if (looksLikeCabrillo(text)) {
    sum.format = "Cabrillo";
    const CabrilloLog log = readCabrillo(text);
    for (const auto& p : log.problems) problems.push_back({p.line, p.why});
    records = cabrilloRecords(app, log, tally, cabrilloValues, cabrilloFields);
  } else if (looksLikeAdif(text)) {
    sum.format = "ADIF";
    adif = readAdif(text);
    for (const auto& p : adif.problems) problems.push_back({p.line, p.why});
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

  std::string added;
  for (const AdifRecord& r : records) {
    if (const std::optional<Raw> raw = contactOf(app, entities, {reader, layout, countries, logged}, r, sum, problems)) {
      added += layout.record(*raw);
      ++sum.added;
    }
  }
  std::sort(problems.begin(), problems.end(), [](const LineProblem& a, const LineProblem& b) { return a.line < b.line; });
  sum.problems = std::move(problems);
  sum.cut = tally.cut;
  sum.replacedCharacters = tally.replaced;
  sum.frequencyNotKept = tally.frequencyNotKept;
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
      out.why = file.problems.empty() ? "it holds no contact" : file.problems.front().why;
      continue;
    }
    ImportSummary sum;
    std::vector<LineProblem> problems;
    const std::optional<Raw> raw = contactOf(app, entities, {reader, layout, countries, logged}, file.records.front(),
                                             sum, problems);
    if (raw) {
      app.ws.select(kAreaQso);
      app.ws.appendRecord(layout.record(*raw));
      out.kind = ContactOutcome::Kind::Added;
    } else if (sum.duplicates > 0) {
      out.kind = ContactOutcome::Kind::Duplicate;
    } else {
      out.why = problems.empty() ? "it is no contact" : problems.front().why;
    }
  }
  app.ws.select(kAreaQso);
  app.ws.flush();
  app.ws.select(selected);
  return outcomes;
}

ConfirmSummary confirmFile(App& app, const fs::path& file, const fs::path& unmatchedFile) {
  const std::string text = readWhole(file);
  if (!looksLikeAdif(text)) throw ExchangeError(file.string() + " is not an ADIF file; nothing was confirmed.");
  AdifFile adif = readAdif(text);
  if (adif.records.empty()) {
    std::string why = adif.problems.empty() ? "it holds no records"
                                            : "line " + std::to_string(adif.problems[0].line) + ": " + adif.problems[0].why;
    throw ExchangeError("TALVO cannot read " + file.string() + " (" + why + "); nothing was confirmed.");
  }
  ConfirmSummary sum;
  for (const auto& p : adif.problems) sum.problems.push_back({p.line, p.why});
  sum.records = static_cast<long>(adif.records.size());

  const DbfTable& table = qsoTable(app);
  const Layout layout(table);
  std::string records = allRecords(table);
  const std::size_t len = static_cast<std::size_t>(layout.recordLength);
  const std::size_t confirmAt = static_cast<std::size_t>(layout.field[kConfirm].offset);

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
    if (!date || date->empty() || !digitsOnly(raw[kTime])) continue;
    const double mhz = parseNumber(raw[kBand]).value_or(0);
    const std::string key = keyOf(store::upperCase(store::trim(raw[kCall])), adifBandOf(mhz), modeCategory(raw[kMode]));
    byKey[key].push_back({minutesApart(*date, std::atoi(raw[kTime].c_str()), Date::fromJulian(0), 0), i});
  }

  std::string unmatched;
  std::vector<std::uint32_t> toConfirm;
  for (const AdifRecord& r : adif.records) {
    const std::string_view* call = r.find("CALL");
    const std::string_view* date = r.find("QSO_DATE");
    const std::string_view* time = r.find("TIME_ON");
    std::string band = r.find("BAND") ? store::lowerCase(store::trim(*r.find("BAND"))) : "";
    if (band.empty() && r.find("FREQ")) band = adifBandOf(parseNumber(*r.find("FREQ")).value_or(0));
    const std::string mode(r.find("MODE") ? *r.find("MODE") : std::string_view());
    const std::string what = std::string(call ? store::trim(*call) : "?") + " " +
                             std::string(date ? store::trim(*date) : "?") + " " +
                             std::string(time ? store::trim(*time) : "?") + " " + band + " " +
                             std::string(store::trim(mode));
    auto list = [&](const std::string& why) {
      unmatched += "line " + std::to_string(r.line) + ": " + what + " - " + why + "\n";
    };
    if (!(yes(r.find("QSL_RCVD")) || yes(r.find("LOTW_QSL_RCVD")))) {
      ++sum.notConfirmations;
      list("confirms nothing (neither QSL_RCVD nor LOTW_QSL_RCVD is Y)");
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
    auto it = byKey.find(keyOf(store::upperCase(store::trim(*call)), band, modeCategory(mode)));
    const Logged* best = nullptr;
    bool anyWithin = false;
    if (it != byKey.end()) {
      for (const Logged& l : it->second) {
        const long apart = std::labs(l.minute - minute);
        if (apart > 30) continue;
        anyWithin = true;
        if (isTrue(records[l.index * len + confirmAt])) continue;
        if (!best || apart < std::labs(best->minute - minute)) best = &l;
      }
    }
    if (best) {
      records[best->index * len + confirmAt] = 'T';
      toConfirm.push_back(best->index);
      ++sum.matched;
    } else if (anyWithin) {
      ++sum.alreadyConfirmed;
    } else {
      ++sum.unmatched;
      list("no logged contact of this call, band and mode within 30 minutes");
    }
  }
  if (!unmatched.empty())
    writeWhole(unmatchedFile, "Records of " + file.string() + " that TALVO did not mark confirmed:\n" + unmatched);
  if (sum.matched > 0) replaceLog(app, records);
  app.ws.select(kAreaQso);
  return sum;
}

}  // namespace talvo::exchange
