/*
 * Brings a country file into the station. updateCountries converts it against the dated prefix
 * table on disk, which takeShippedCountries seeds from the shipped tables when there is none. It
 * compares the open prefix and exact-call rows, and refuses an older file or one lacking listed
 * countries unless forced. Only an accepted file leads to backups, new COUNTRY records, the merged
 * table being written, forgetTodayPrefixes and, on request, a fresh look-up for each contact.
 * CountryUpdateReport gathers the differences and backups either way, and lines() renders them.
 */
#include "rules/country_update.h"

#include <algorithm>
#include <cmath>
#include <set>

#include "data/app.h"
#include "data/layouts.h"
#include "rules/prefix_lookup.h"
#include "rules/today_prefixes.h"
#include "store/backup.h"
#include "store/faults.h"

namespace talvo {
namespace {

// The shipped tables of the program disk.
constexpr const char* kShippedCountries = "DXC.DBF";
constexpr const char* kShippedToday = "DXTODAY.DBF";

std::string trimmed(std::string_view text) { return std::string(store::trim(text)); }

// Collects every COUNTRY record, deleted ones included, keyed by trimmed prefix. When two records
// share a prefix, the first is kept.
std::map<std::string, KnownCountry> stationCountries(App& app) {
  store::Workspace& ws = app.ws;
  ws.select(kAreaCountry);
  std::map<std::string, KnownCountry> out;
  for (ws.goTop(); !ws.eof(); ws.skip()) {
    KnownCountry k{trimmed(ws.fieldText("Prefix")), ws.field("EFFDATE").date(), ws.field("Deleted").logical()};
    out.emplace(k.prefix, k);
  }
  return out;
}

TodayTable heldTable(App& app) {
  // With no table yet, this returns empty rows, which updateCountries then refuses.
  if (!app.ws.fileExists(app.files.today)) return {};
  return readTodayTable(app.ws.hostPath(app.files.today));
}

// Positions are stored as rounded whole degrees with a hemisphere letter. Latitude -33.6 gives 34
// and S, longitude -77.4 gives 77 and W, and zero counts as N or E.
void appendCountry(App& app, const NewCountry& n) {
  store::Workspace& ws = app.ws;
  ws.select(kAreaCountry);
  ws.appendBlank();
  ws.replace({{"Prefix", store::Value(n.prefix)},
              {"NAME", store::Value(n.name)},
              {"CZONES", store::Value(n.czones)},
              {"LATITUDE", store::Value(static_cast<double>(std::lround(std::abs(n.latitude))))},
              {"NORTHSOUTH", store::Value(n.latitude < 0 ? "S" : "N")},
              {"LONGITUDE", store::Value(static_cast<double>(std::lround(std::abs(n.longitude))))},
              {"EASTWEST", store::Value(n.longitude < 0 ? "W" : "E")},
              {"EFFDATE", store::Value(n.EFFDATE)}});
}

// The rows of a kind in force today (no end yet), by call: the first country of each.
std::map<std::string, std::string> openRows(const TodayTable& table, char kind) {
  std::map<std::string, std::string> out;
  // Rows with an end date are no longer in force and are left out. emplace keeps the first row for
  // a repeated call.
  for (const TodayRow& r : table.rows)
    if (r.kind == kind && r.to.empty()) out.emplace(r.call, r.country);
  return out;
}

void compare(const std::map<std::string, std::string>& held, const std::map<std::string, std::string>& fresh,
             std::vector<CountryUpdateReport::Move>& moved, std::vector<std::string>& added,
             std::vector<std::string>& removed) {
  // A call found only in `fresh` is added, one in both with a different country is moved, and one
  // only in `held` is removed.
  for (const auto& [call, country] : fresh) {
    auto it = held.find(call);
    if (it == held.end())
      added.push_back(call);
    else if (it->second != country)
      moved.push_back({call, it->second, country});
  }
  for (const auto& [call, country] : held)
    if (!fresh.count(call)) removed.push_back(call);
}

std::set<std::string> entityCountries(const TodayTable& table) {
  std::set<std::string> out;
  for (const TodayRow& r : table.rows)
    if (r.kind == 'E') out.insert(r.country);
  return out;
}

// Does the country COUNTRY stands on need a special identifier (several zones, a Soviet
// country, Hawaii, Alaska)?
bool needsSpecial(App& app, const std::string& prefix) {
  // CZONES is read from the current record of the selected work area, so COUNTRY must be selected
  // and positioned on this country. More than two characters means several zones.
  const std::string czones = trimmed(app.ws.fieldText("CZONES"));
  return czones.size() > 2 || prefix.starts_with("U") || prefix == "KH6" || prefix == "KL7";
}

void recheckContacts(App& app, CountryUpdateReport& report) {
  store::Workspace& ws = app.ws;
  ws.select(kAreaQso);
  const std::uint32_t count = ws.lastRec();
  // Contacts are visited by record number, and the QSO area is reselected and repositioned after
  // each look-up, because CZONES is read from the country area in between. The count is taken
  // once, before the loop.
  for (std::uint32_t recno = 1; recno <= count; ++recno) {
    ws.select(kAreaQso);
    ws.goTo(recno);
    const std::string call = trimmed(ws.fieldText("Call"));
    const store::Date date = ws.field("Date").date();
    const std::string stored = trimmed(ws.fieldText("Precall"));
    const CountryCandidates found = FINDDXPX(app, call, date);
    // A country undetermined or to be chosen is no reason to forget the one stored.
    if (found.MATCHES != 1 || found.prefix == stored) continue;
    const std::string czones = trimmed(app.ws.fieldText("CZONES"));
    // The zone is the one FINDDXPX found. Otherwise it is the country's single zone when CZONES is
    // two characters, or else "? ".
    const std::string zone = !found.zone.empty() ? found.zone : czones.size() == 2 ? czones : "? ";
    const std::string special = needsSpecial(app, found.prefix) ? "?" : "";
    ws.select(kAreaQso);
    ws.goTo(recno);
    ws.replace({{"Precall", store::Value(found.prefix)}, {"Special", store::Value(special)}, {"Qzone", store::Value(zone)}});
    report.rechecked.push_back({call, date.dtos(), stored, found.prefix});
  }
}

void appendWrapped(std::vector<std::string>& out, const std::string& title, const std::vector<std::string>& items) {
  if (items.empty()) return;
  out.push_back(title + " (" + std::to_string(items.size()) + "):");
  std::string line = " ";
  for (const std::string& item : items) {
    // Items follow a leading blank, each preceded by its own blank. Lines hold at most 78
    // characters, and an item that would go past that starts a new line.
    if (line.size() + item.size() + 1 > 78) {
      out.push_back(line);
      line = " ";
    }
    line += " " + item;
  }
  out.push_back(line);
}

void appendMoves(std::vector<std::string>& out, const std::string& title,
                 const std::vector<CountryUpdateReport::Move>& moves) {
  if (moves.empty()) return;
  out.push_back(title + " (" + std::to_string(moves.size()) + "):");
  for (const auto& m : moves) out.push_back("  " + m.call + ": " + m.from + " -> " + m.to);
}

}  // namespace

std::vector<std::string> CountryUpdateReport::lines() const {
  std::vector<std::string> out;
  out.push_back("Country file version " + (newVersion.empty() ? std::string("unknown") : newVersion) +
                ", the station's was " + (oldVersion.empty() ? std::string("none") : oldVersion) + ".");
  // A refused report still lists every difference computed before the refusal. Rechecked contacts
  // appear only when the file was taken.
  if (!taken()) {
    out.push_back(refusal);
    out.push_back("Nothing was changed.");
  }
  std::vector<std::string> added;
  for (const NewCountry& c : countriesAdded) added.push_back(c.prefix + " " + c.name);
  appendWrapped(out, "Countries added", added);
  appendWrapped(out, "Countries on the list that the file lacks", countriesDropped);
  appendMoves(out, "Prefixes moved", prefixesMoved);
  appendWrapped(out, "Prefixes added", prefixesAdded);
  appendWrapped(out, "Prefixes removed", prefixesRemoved);
  appendMoves(out, "Exact calls moved", exactMoved);
  appendWrapped(out, "Exact calls added", exactAdded);
  appendWrapped(out, "Exact calls removed", exactRemoved);
  appendWrapped(out, "Countries added without an ADIF entity number (cty.csv carries them)", unnumbered);
  if (countriesAdded.empty() && countriesDropped.empty() && prefixesMoved.empty() && prefixesAdded.empty() &&
      prefixesRemoved.empty() && exactMoved.empty() && exactAdded.empty() && exactRemoved.empty())
    out.push_back("No country, prefix or exact call changed.");
  for (const auto& b : backups) out.push_back("Backup: " + b.string());
  if (taken() && !rechecked.empty()) {
    out.push_back("Contacts given another country (" + std::to_string(rechecked.size()) + "):");
    for (const auto& r : rechecked) out.push_back("  " + r.call + " " + r.date + ": " + r.from + " -> " + r.to);
  }
  return out;
}

void takeShippedCountries(App& app, const std::filesystem::path& folder) {
  store::Workspace& ws = app.ws;
  std::error_code ec;
  // Does nothing when the station already has a today table or when either shipped table is
  // missing from `folder`.
  if (ws.fileExists(app.files.today) || !std::filesystem::is_regular_file(folder / kShippedToday, ec) ||
      !std::filesystem::is_regular_file(folder / kShippedCountries, ec))
    return;
  const TodayTable today = readTodayTable(folder / kShippedToday);
  auto shipped = store::DbfTable::open(folder / kShippedCountries, kShippedCountries, store::FileEnv{}, true);
  const int prefixField = shipped->fieldIndex("Prefix");
  const int deletedField = shipped->fieldIndex("Deleted");
  const int deldateField = shipped->fieldIndex("DELDATE");
  // All three fields are used below. A table lacking any of them is refused before COUNTRY is
  // touched.
  if (prefixField < 0 || deletedField < 0 || deldateField < 0)
    throw store::DatabaseFault(kShippedCountries, "not a country table");
  ws.select(kAreaCountry);
  for (std::uint32_t n = 1; n <= shipped->recordCount(); ++n) {
    const char* rec = shipped->record(n);
    const std::string prefix(shipped->text(rec, prefixField));
    // A shipped prefix that COUNTRY cannot find is appended with each field the two tables share.
    // Fields only the shipped table has are dropped.
    if (!ws.seek(store::Value(prefix))) {
      // A country since the station was installed: the shipped record as it is.
      ws.appendBlank();
      std::vector<std::pair<std::string, store::Value>> fields;
      for (std::size_t i = 0; i < shipped->fields().size(); ++i)
        if (ws.fieldIndex(shipped->fields()[i].name) >= 0)
          fields.emplace_back(shipped->fields()[i].name, shipped->value(rec, static_cast<int>(i)));
      ws.replace(fields);
    } else if (shipped->value(rec, deletedField).logical() && !ws.field("Deleted").logical() &&
               todaysPrefixesFrom() < shipped->value(rec, deldateField).date()) {
      // Deleted since (Czechoslovakia): its prefix list stays current for its era.
      ws.replace({{"Deleted", store::Value(true)}, {"DELDATE", shipped->value(rec, deldateField)}});
    }
  }
  // The shipped today table is written as read, and forgetTodayPrefixes follows the write.
  writeTodayTable(ws.hostPath(app.files.today), today);
  forgetTodayPrefixes(app);
}

CountryUpdateReport updateCountries(App& app, const CountryFile& file, const CountryUpdateOptions& options) {
  store::Workspace& ws = app.ws;
  CountryUpdateReport report;
  if (!ws.fileExists(app.files.today)) {
    // Installed before the dated prefix table: the shipped one first, to compare the file with.
    report.backups.push_back(store::backupTable(ws, app.files.XCTY));
    takeShippedCountries(app, options.shipped);
  }
  const TodayTable held = heldTable(app);
  // There are still no rows, for example when the shipped tables were absent. The refusal comes
  // before either version is recorded.
  if (held.rows.empty()) {
    report.refusal = "The station has no country file to match this one with (the shipped DXTODAY.DBF is missing).";
    return report;
  }
  report.oldVersion = held.version();
  report.newVersion = file.version;
  // Versions are compared as text, which is date order for eight-digit, year-first versions:
  // 20230502 sorts before 20231101. The refusal does not return yet, so the differences below are
  // still computed.
  if (!options.force && !file.version.empty() && file.version < held.version())
    report.refusal = "The file is older than the station's country file (use --force to take it all the same).";

  ConversionInput in;
  in.file = &file;
  in.numbers = numbersOf(held);
  in.primaries = primariesOf(held);
  in.countries = stationCountries(app);
  // New rows start on the file's version date, or on today when the file names no version.
  in.newRowsFrom = file.date.empty() ? app.today() : file.date;
  TodayConversion fresh = convertCountryFile(in);
  report.countriesAdded = fresh.added;
  report.unnumbered = fresh.unnumbered;

  const std::set<std::string> kept = entityCountries(fresh.table);
  // A country counts as dropped only when it had entity rows, is still in COUNTRY and is not
  // marked deleted there.
  for (const std::string& country : entityCountries(held)) {
    auto known = in.countries.find(country);
    if (!kept.count(country) && known != in.countries.end() && !known->second.deleted)
      report.countriesDropped.push_back(country);
  }
  // Only the first refusal reason is kept.
  if (!report.countriesDropped.empty() && !options.force && report.refusal.empty())
    report.refusal = "The file lacks countries still on the list (use --force to take it all the same).";
  compare(openRows(held, 'P'), openRows(fresh.table, 'P'), report.prefixesMoved, report.prefixesAdded,
          report.prefixesRemoved);
  compare(openRows(held, 'X'), openRows(fresh.table, 'X'), report.exactMoved, report.exactAdded, report.exactRemoved);
  // For a refused file nothing below is written, though the seeding above may already have
  // happened.
  if (!report.taken()) return report;

  // Copies first: nothing is written before every table it rewrites has been saved.
  if (report.backups.empty()) report.backups.push_back(store::backupTable(ws, app.files.XCTY));
  if (ws.fileExists(app.files.today)) report.backups.push_back(store::backupTable(ws, app.files.today));
  if (options.recheck) report.backups.push_back(store::backupTable(ws, app.files.XQSO));

  for (const NewCountry& c : fresh.added) appendCountry(app, c);
  writeTodayTable(ws.hostPath(app.files.today), mergeTodayTables(held, fresh.table, in.newRowsFrom));
  forgetTodayPrefixes(app);
  if (options.recheck) recheckContacts(app, report);
  // The QSO area is left selected on return.
  ws.select(kAreaQso);
  return report;
}

std::filesystem::path systemCountryFile(const std::filesystem::path& folder) {
  std::error_code ec;
  // cty.csv is preferred when both files exist. An empty path means neither is there.
  for (const char* name : {"cty.csv", "cty.dat"})
    if (std::filesystem::is_regular_file(folder / name, ec)) return folder / name;
  return {};
}

}  // namespace talvo
