// Contacts of another program's ADIF file or Cabrillo log added to the log, and single
// contacts handed over while the program runs. Both go one way: converted, resolved as the
// QSO form resolves a typed contact, refused when the log holds their call, date and time.
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <unordered_set>

#include "data/layouts.h"
#include "edit/logged_contacts.h"
#include "exchange/adif_values.h"
#include "exchange/cabrillo.h"
#include "exchange/eqsl_confirmations.h"
#include "exchange/exchange.h"
#include "exchange/log_files.h"
#include "exchange/log_record.h"
#include "exchange/record_reader.h"
#include "rules/prefix_lookup.h"
#include "rules/special_rules.h"
#include "store/value.h"

namespace talvo::exchange {

namespace fs = std::filesystem;
using store::allDigits;
using store::Date;
using store::DbfTable;
using store::fitted;

namespace {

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

// Was the country (COUNTRY positioned on it) on the list on that day? A contact without a
// day is not held to the list's dates.
bool countedOn(App& app, const Date& date) { return date.empty() || countryCountedOn(app, date); }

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

}  // namespace talvo::exchange
