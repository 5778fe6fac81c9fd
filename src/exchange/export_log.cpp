// The log written as an ADIF file: every contact's fields under ADIF's names where they
// carry the value back exactly, under our own names besides where they do not.
#include <cerrno>
#include <cstring>
#include <ctime>
#include <iostream>

#include "exchange/adif_values.h"
#include "exchange/eqsl_confirmations.h"
#include "exchange/exchange.h"
#include "exchange/export_target.h"
#include "exchange/log_files.h"
#include "exchange/log_record.h"
#include "exchange/record_reader.h"
#include "rules/mode_table.h"
#include "store/value.h"

namespace talvo::exchange {

namespace fs = std::filesystem;
using store::allDigits;
using store::Date;
using store::DbfTable;

namespace {

// A dB report as ADIF's files carry it: the sign and at least two digits ("-5" is "-05").
std::string adifReport(std::string_view report) {
  if (!signedReport(report) || report.size() >= 3) return std::string(report);
  return std::string(1, report[0]) + "0" + std::string(report.substr(1));
}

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
    add("MODE", adif.adifMode);
    if (!adif.adifSubmode.empty()) {
      add("SUBMODE", adif.adifSubmode);
    } else if (adif.adifMode == "SSB" && mhz && *mhz > 0) {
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

}  // namespace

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
  writeToTarget(target, out);
  return sum;
}

}  // namespace talvo::exchange
