// The dated prefix table beside COUNTRY and DXPREFIX: today's prefixes and exact calls, each
// with the country (COUNTRY's Prefix) it gives, its CQ zone, and the dates it is in force.
// The prefix lists of COUNTRY describe the calls of their era; this table answers for the
// calls since, each row from its FROMDATE to the day before its TODATE (open when empty).
// Shipped as DXTODAY.DBF, kept by each station as its ...TDY.DBF, made from a country file.
//
// Rows by KIND:
//   "E"  an entity of the country file: Testpfx its primary prefix, DXCC its ADIF number
//   "P"  a prefix, "X" an exact call (tried before the prefixes)
//   "V"  the country file's version: Testpfx "VER" + YYYYMMDD, FROMDATE its date
#pragma once

#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "rules/country_file.h"
#include "store/date.h"
#include "store/dbf_table.h"

namespace talvo {

// The day from which calls may resolve through the table: the first start of a country that
// the prefix lists of COUNTRY do not know (Slovenia and Croatia). Contacts before it resolve
// through the prefix lists alone, exactly as they always did.
store::Date todaysPrefixesFrom();

std::vector<store::FieldDef> todayLayout();

struct TodayRow {
  char kind = 'P';
  std::string call;     // Testpfx
  std::string country;  // DCPFX, trimmed
  int dxcc = 0;
  int zone = 0;  // CQ zone: the entity's (E), a prefix's or call's own (P, X); 0 when none
  store::Date from, to;

  bool inForce(const store::Date& day) const { return !(day < from) && (to.empty() || day < to); }
};

struct TodayTable {
  std::vector<TodayRow> rows;
  std::string version() const;  // "20230502", "" when none
  store::Date versionDate() const;
};

// Reads the table; throws the store's faults when it cannot be read.
TodayTable readTodayTable(const std::filesystem::path& file);
// Writes the table whole, beside the file and renamed over it.
void writeTodayTable(const std::filesystem::path& file, const TodayTable& table);

// A country of COUNTRY as the conversion needs it.
struct KnownCountry {
  std::string prefix;  // trimmed
  store::Date EFFDATE;
  bool deleted = false;
};

// A country the file has and COUNTRY lacks: appended to COUNTRY by whoever takes the file in.
struct NewCountry {
  std::string prefix, name, czones;
  int dxcc = 0;
  double latitude = 0, longitude = 0;  // east positive
  store::Date EFFDATE;
};

// What a country file makes of the table. `numbers` gives each ADIF number its country
// (current countries first); `primaries` each primary prefix of a file without numbers
// (cty.dat) its country; `prefixesFrom` the day a country's prefixes of the file come into
// force where that is later than its EFFDATE. Rows new to the table are in force from
// `newRowsFrom` (the file's date for an update; empty: from the country's start, and exact
// calls from the file's date).
struct TodayConversion {
  TodayTable table;
  std::vector<NewCountry> added;
  std::vector<std::string> unnumbered;  // entities of a cty.dat no number is known for
};

struct ConversionInput {
  const CountryFile* file = nullptr;
  std::map<int, std::string> numbers;
  std::map<std::string, std::string> primaries;
  std::map<std::string, KnownCountry> countries;  // by trimmed prefix
  std::map<std::string, store::Date> prefixesFrom;
  store::Date newRowsFrom;
};

TodayConversion convertCountryFile(const ConversionInput& in);

// Merges a conversion into the rows a station holds: rows the new file keeps stay as they
// are (with their dates); rows it drops or changes end the day `changedOn` (kept for the
// contacts before it); rows it adds begin that day. Entity and version rows are the new
// file's.
TodayTable mergeTodayTables(const TodayTable& held, const TodayTable& fresh, const store::Date& changedOn);

// The E rows' numbers and primaries, for converting a file against a held table.
std::map<int, std::string> numbersOf(const TodayTable& table);
std::map<std::string, std::string> primariesOf(const TodayTable& table);

}  // namespace talvo
