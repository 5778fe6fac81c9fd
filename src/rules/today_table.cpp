/*
 * Reads, writes, builds and merges the dated prefix table kept as a DBF file. readTodayTable keeps
 * only live E, P, X and V records that have a call. writeTodayTable writes every row to a sibling
 * temporary file and renames it onto the target. convertCountryFile turns a parsed country file
 * into one E row per entity and a P or X row per alias. It maps each entity to a COUNTRY prefix by
 * DXCC number or primary prefix, and makes up prefixes for entities COUNTRY lacks.
 * mergeTodayTables dates the differences between a held table and a fresh one, so old rows survive
 * as history. numbersOf and primariesOf build convertCountryFile's look-up maps from a held table.
 */
#include "rules/today_table.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <tuple>

#include "store/faults.h"
#include "store/file_io.h"
#include "store/value.h"

namespace talvo {
namespace {

constexpr int kCallWidth = static_cast<int>(kCountryFileMaxAlias);
constexpr int kCountryWidth = 5;

// Truncates, then pads with blanks: fitted("K1", 5) gives "K1   ".
std::string fitted(std::string_view text, std::size_t width) {
  std::string out(text.substr(0, std::min(text.size(), width)));
  out.resize(width, ' ');
  return out;
}

// Zero or a negative zone gives two blanks; 5 gives "05"; 123 gives "23" through % 100.
std::string twoDigits(int zone) {
  if (zone <= 0) return "  ";
  char buf[3];
  std::snprintf(buf, sizeof buf, "%02d", zone % 100);
  return buf;
}

// Zero or less gives only blanks: rightAligned(42, 3) gives " 42" and rightAligned(0, 3) gives "
// ".
std::string rightAligned(int n, std::size_t width) {
  std::string digits = n > 0 ? std::to_string(n) : std::string();
  return std::string(width > digits.size() ? width - digits.size() : 0, ' ') + digits;
}

// Ties return a.
const store::Date& later(const store::Date& a, const store::Date& b) { return a < b ? b : a; }

// A prefix of our own for a country the file has and COUNTRY lacks: the file's prefix in
// upper case, or with a lower-case letter from its name after it where that is taken, as
// the countries sharing a call prefix are told apart.
std::string freePrefix(const CountryFileEntity& e, const std::map<std::string, KnownCountry>& countries,
                       const std::vector<NewCountry>& added) {
  // A prefix is taken when COUNTRY has it or an entity added earlier in this conversion got it.
  auto taken = [&](const std::string& p) {
    if (countries.count(p)) return true;
    return std::any_of(added.begin(), added.end(), [&](const NewCountry& n) { return n.prefix == p; });
  };
  // Slashes are removed, the text is upper-cased and the first four characters are kept: "VP8/h"
  // gives "VP8H".
  std::string base;
  for (char c : e.primary)
    if (c != '/') base += static_cast<char>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
  base = base.substr(0, 4);
  if (!taken(base)) return base;
  // The letters of the name come first, then a to z. For name "Cuba" with "CM" taken, it tries
  // "CMc", "CMu", "CMb", "CMa", then the alphabet.
  for (char c : e.name + "abcdefghijklmnopqrstuvwxyz") {
    const char lower = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    if (lower < 'a' || lower > 'z') continue;
    if (!taken(base + lower)) return base + lower;
  }
  // Reached only when the base and every one of the 26 one-letter suffixes are taken.
  throw CountryFileError("no free prefix for " + e.name);
}

NewCountry newCountry(const CountryFileEntity& e, std::string prefix, const store::Date& from) {
  NewCountry n;
  n.prefix = std::move(prefix);
  n.name = e.name.substr(0, 25);
  n.czones = twoDigits(e.cqZone);
  n.dxcc = e.dxcc;
  n.latitude = e.latitude;
  n.longitude = e.longitude;
  n.EFFDATE = from;
  return n;
}

using RowKey = std::tuple<char, std::string, std::string, int>;
// Dates and DXCC are not part of the key, so a row whose DXCC alone changed counts as the same row
// in a merge.
RowKey keyOf(const TodayRow& r) { return {r.kind, r.call, r.country, r.zone}; }

}  // namespace

// The earliest date from which any prefix row may start.
store::Date todaysPrefixesFrom() { return store::Date::fromYmd(1991, 6, 26); }

// The field order must match the raw records writeTodayTable builds.
std::vector<store::FieldDef> todayLayout() {
  using store::FieldDef;
  return {FieldDef::character("KIND", 1),          FieldDef::character("Testpfx", kCallWidth),
          FieldDef::character("DCPFX", kCountryWidth), FieldDef::numeric("DXCC", 3),
          FieldDef::character("CQZONE", 2),        FieldDef::date("FROMDATE"),
          FieldDef::date("TODATE")};
}

std::string TodayTable::version() const {
  // Only a V row of 11 characters counts; substr(3) drops the three characters that
  // convertCountryFile puts before the version.
  for (const TodayRow& r : rows)
    if (r.kind == 'V' && r.call.size() == 11) return r.call.substr(3);
  return "";
}

store::Date TodayTable::versionDate() const {
  // Takes the first V row whatever its length; an empty date when there is none.
  for (const TodayRow& r : rows)
    if (r.kind == 'V') return r.from;
  return store::Date();
}

TodayTable readTodayTable(const std::filesystem::path& file) {
  auto dbf = store::DbfTable::open(file, file.filename().string(), store::FileEnv{}, true);
  const auto field = [&](const char* name) {
    const int i = dbf->fieldIndex(name);
    if (i < 0) throw store::DatabaseFault(file.filename().string(), std::string("no field ") + name);
    return i;
  };
  const int kindField = field("KIND"), Testpfx = field("Testpfx"), dcPrefix = field("DCPFX"), dxcc = field("DXCC"),
            cqZone = field("CQZONE"), fromDate = field("FROMDATE"), toDate = field("TODATE");
  TodayTable out;
  out.rows.reserve(dbf->recordCount());
  for (std::uint32_t n = 1; n <= dbf->recordCount(); ++n) {
    const char* rec = dbf->record(n);
    // Deleted records, kinds other than E, P, X and V, and blank calls are skipped.
    if (store::DbfTable::isDeleted(rec)) continue;
    TodayRow r;
    const std::string_view kind = dbf->text(rec, kindField);
    r.kind = kind.empty() ? ' ' : kind[0];
    if (r.kind != 'E' && r.kind != 'P' && r.kind != 'X' && r.kind != 'V') continue;
    r.call = std::string(store::trim(dbf->text(rec, Testpfx)));
    // The country is trimmed on the right only, matching the right-trimmed COUNTRY keys.
    r.country = std::string(store::trimRight(dbf->text(rec, dcPrefix)));
    if (r.call.empty()) continue;
    r.dxcc = static_cast<int>(dbf->number(rec, dxcc));
    const std::string_view zone = store::trim(dbf->text(rec, cqZone));
    // Only exactly two digits after trimming give a zone: "07" gives 7, while "5" and blanks give
    // 0.
    r.zone = zone.size() == 2 && std::isdigit(static_cast<unsigned char>(zone[0])) &&
                     std::isdigit(static_cast<unsigned char>(zone[1]))
                 ? (zone[0] - '0') * 10 + (zone[1] - '0')
                 : 0;
    r.from = dbf->value(rec, fromDate).date();
    r.to = dbf->value(rec, toDate).date();
    out.rows.push_back(std::move(r));
  }
  return out;
}

void writeTodayTable(const std::filesystem::path& file, const TodayTable& table) {
  const std::filesystem::path temporary = store::siblingTempPath(file);
  const std::string dosName = file.filename().string();
  try {
    {
      auto dbf = store::DbfTable::create(temporary, dosName, todayLayout(), store::FileEnv{});
      std::string raw;
      raw.reserve(table.rows.size() * static_cast<std::size_t>(dbf->recordLength()));
      for (const TodayRow& r : table.rows) {
        // The leading blank is the DBF deletion flag of a live record; the fields follow in
        // todayLayout's order.
        raw += ' ';
        raw += r.kind;
        raw += fitted(r.call, kCallWidth);
        raw += fitted(r.country, kCountryWidth);
        raw += rightAligned(r.dxcc, 3);
        raw += twoDigits(r.zone);
        raw += r.from.dtos();
        raw += r.to.dtos();
      }
      dbf->appendRecords(raw, static_cast<std::uint32_t>(table.rows.size()));
    }
    // The target changes only here; on any exception the temporary file is removed and the
    // exception rethrown.
    store::renameFile(temporary, file, dosName, store::FileEnv{});
  } catch (...) {
    std::error_code ec;
    std::filesystem::remove(temporary, ec);
    throw;
  }
}

TodayConversion convertCountryFile(const ConversionInput& in) {
  const CountryFile& file = *in.file;
  TodayConversion out;
  // A file without a date counts from todaysPrefixesFrom.
  const store::Date fileDate = file.date.empty() ? todaysPrefixesFrom() : file.date;
  const store::Date entitiesFrom = in.newRowsFrom.empty() ? fileDate : in.newRowsFrom;
  // Stored as "VER" plus the version, which is what TodayTable::version strips.
  if (!file.version.empty()) out.table.rows.push_back({'V', "VER" + file.version, "", 0, 0, fileDate, {}});

  for (const CountryFileEntity& e : file.entities) {
    std::string country;
    int dxcc = e.dxcc;
    // A numbered file maps by DXCC number. Otherwise it maps by primary prefix, and dxcc becomes
    // the number of the last matching entry in ascending map order.
    if (file.numbered) {
      if (auto it = in.numbers.find(e.dxcc); it != in.numbers.end()) country = it->second;
    } else if (auto it = in.primaries.find(e.primary); it != in.primaries.end()) {
      country = it->second;
      for (const auto& [number, prefix] : in.numbers)
        if (prefix == country) dxcc = number;
    }
    store::Date countryStart;
    if (country.empty()) {
      // Part of a parent the station does not know: nothing to give its calls.
      if (e.waeOnly) continue;
      if (!file.numbered) out.unnumbered.push_back(e.name);
      out.added.push_back(newCountry(e, freePrefix(e, in.countries, out.added), entitiesFrom));
      country = out.added.back().prefix;
      countryStart = entitiesFrom;
    } else if (auto known = in.countries.find(country); known != in.countries.end()) {
      countryStart = known->second.EFFDATE;
    }
    out.table.rows.push_back({'E', e.primary, country, dxcc, e.cqZone, entitiesFrom, {}});

    // Prefix rows start at the latest of the fixed start, the country's start, and any per-country
    // start the caller gave.
    store::Date prefixesFrom = later(todaysPrefixesFrom(), countryStart);
    if (auto it = in.prefixesFrom.find(country); it != in.prefixesFrom.end()) prefixesFrom = later(prefixesFrom, it->second);
    const store::Date& exactFrom = later(todaysPrefixesFrom(), fileDate);
    for (const CountryFileAlias& a : e.aliases) {
      TodayRow r{a.exact ? 'X' : 'P', a.text, country, dxcc, a.cqZone, {}, {}};
      // A given newRowsFrom overrides both start dates for every alias.
      r.from = !in.newRowsFrom.empty() ? in.newRowsFrom : a.exact ? exactFrom : prefixesFrom;
      out.table.rows.push_back(std::move(r));
    }
  }
  return out;
}

TodayTable mergeTodayTables(const TodayTable& held, const TodayTable& fresh, const store::Date& changedOn) {
  // freshKeys holds the fresh P and X rows; heldOpen holds those the held table already has open.
  std::set<RowKey> freshKeys, heldOpen;
  for (const TodayRow& r : fresh.rows)
    if (r.kind == 'P' || r.kind == 'X') freshKeys.insert(keyOf(r));
  TodayTable out;
  // E and V rows come only from the fresh table; the held table's are dropped.
  for (const TodayRow& r : fresh.rows)
    if (r.kind == 'E' || r.kind == 'V') out.rows.push_back(r);
  for (const TodayRow& r : held.rows) {
    if (r.kind != 'P' && r.kind != 'X') continue;
    // Rows already closed are kept unchanged as history.
    if (!r.to.empty()) {
      out.rows.push_back(r);
      continue;
    }
    // Still present and open: the held row keeps its own start date, and heldOpen stops the fresh
    // copy below.
    if (freshKeys.count(keyOf(r))) {
      heldOpen.insert(keyOf(r));
      out.rows.push_back(r);
    } else if (r.from < changedOn) {
      TodayRow ended = r;
      ended.to = changedOn;
      out.rows.push_back(std::move(ended));
    }
  }
  // New rows start on changedOn, whatever start date the fresh table gave them.
  for (const TodayRow& r : fresh.rows) {
    if ((r.kind != 'P' && r.kind != 'X') || heldOpen.count(keyOf(r))) continue;
    TodayRow begun = r;
    begun.from = changedOn;
    out.rows.push_back(std::move(begun));
  }
  return out;
}

std::map<int, std::string> numbersOf(const TodayTable& table) {
  std::map<int, std::string> out;
  for (const TodayRow& r : table.rows)
    if (r.kind == 'E' && r.dxcc > 0) out.emplace(r.dxcc, r.country);
  return out;
}

std::map<std::string, std::string> primariesOf(const TodayTable& table) {
  std::map<std::string, std::string> out;
  for (const TodayRow& r : table.rows)
    if (r.kind == 'E') out.emplace(r.call, r.country);
  return out;
}

}  // namespace talvo
