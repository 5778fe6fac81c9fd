// Writes the shipped tables into the shipped-files directory at build time: the country and
// oblast reference tables from reference/*.csv (the countries of the prefix lists' era with
// those since and the changes since), the dated prefix table of today's calls from the
// country file reference/cty.csv, the empty layout templates, and the marker
// TALDATA.EXE by which the installation recognises the program disk (drive A:, which maps to
// this folder). Beam headings are left 0: the installation computes them for the station's
// own position.
//
//   talvo_make_shipped <reference folder> <output folder>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include "csv_reader.h"
#include "data/layouts.h"
#include "rules/country_file.h"
#include "rules/today_table.h"
#include "store/dbf_table.h"
#include "store/faults.h"

namespace {

namespace fs = std::filesystem;
using talvo::store::Date;
using talvo::store::DbfTable;
using talvo::store::FieldDef;
using talvo::store::Value;

using talvo::csv::CsvRow;

Date isoDate(const CsvRow& row, const std::string& column) {
  const std::string& text = row[column];
  if (text.empty()) return Date();
  int y, m, d;
  if (std::sscanf(text.c_str(), "%d-%d-%d", &y, &m, &d) != 3 || !Date::valid(y, m, d))
    throw std::runtime_error("line " + std::to_string(row.line) + ": bad date " + text);
  return Date::fromYmd(y, m, d);
}

double number(const CsvRow& row, const std::string& column) {
  const std::string& text = row[column];
  size_t used = 0;
  double v = std::stod(text, &used);
  if (used != text.size()) throw std::runtime_error("line " + std::to_string(row.line) + ": bad number " + text);
  return v;
}

bool flag(const CsvRow& row, const std::string& column) {
  const std::string& text = row[column];
  return text == "T" || text == "t" || text == "Y" || text == "y";
}

std::string rightAligned(const std::string& text, size_t width) {
  return text.size() >= width ? text : std::string(width - text.size(), ' ') + text;
}

std::unique_ptr<DbfTable> createTable(const fs::path& dir, const std::string& name, std::vector<FieldDef> fields) {
  return DbfTable::create(dir / name, name, std::move(fields), talvo::store::FileEnv{});
}

void put(DbfTable& table, std::uint32_t recno, const char* field, const Value& value) {
  int index = table.fieldIndex(field);
  if (index < 0) throw std::runtime_error(std::string("no field ") + field);
  table.writeField(recno, index, value);
}

std::vector<CsvRow> rowsOf(const fs::path& reference, const char* file) {
  return talvo::csv::readCsv((reference / file).string()).rows;
}

// A country's row of countries.csv or countries_since.csv into COUNTRY's fields.
void putCountry(DbfTable& table, const CsvRow& row, bool deleted, Date DELDATE) {
  std::uint32_t r = table.appendBlank();
  put(table, r, "Prefix", Value(row["prefix"]));
  put(table, r, "PRELIST", Value(row.fields.count("prelist") ? row["prelist"] : std::string()));
  put(table, r, "NAME", Value(row["name"]));
  put(table, r, "CZONES", Value(row["czones"]));
  put(table, r, "LATITUDE", Value(number(row, "lat")));
  put(table, r, "NORTHSOUTH", Value(row["ns"]));
  put(table, r, "LONGITUDE", Value(number(row, "lon")));
  put(table, r, "EASTWEST", Value(row["ew"]));
  put(table, r, "HEADING", Value(0.0));
  put(table, r, "Deleted", Value(deleted));
  put(table, r, "EFFDATE", Value(isoDate(row, "effdate")));
  put(table, r, "DELDATE", Value(DELDATE));
  for (const char* credit : {"Mixed", "Cw", "Phone", "Rtty", "Mtrs160", "Mtrs80", "Mtrs40", "Mtrs10", "Mtrs6"})
    put(table, r, credit, Value(false));
}

// The countries of the prefix lists' era (countries.csv) with the deletions since
// (country_changes.csv), then the countries since (countries_since.csv), in prefix order.
// The countries since carry no prefix list: their calls are answered by the dated prefix
// table, and the lists stay the calls of their era.
void writeCountries(const fs::path& reference, const fs::path& out) {
  std::map<std::string, Date> deletedSince;
  for (const CsvRow& row : rowsOf(reference, "country_changes.csv"))
    if (!row["deldate"].empty()) deletedSince[row["prefix"]] = isoDate(row, "deldate");
  std::map<std::string, std::pair<const CsvRow*, int>> ordered;  // by the prefix padded as the index orders it
  const std::vector<CsvRow> era = rowsOf(reference, "countries.csv");
  const std::vector<CsvRow> since = rowsOf(reference, "countries_since.csv");
  auto key = [](const std::string& prefix) { return (prefix + "     ").substr(0, 5); };
  for (const CsvRow& row : era) ordered[key(row["prefix"])] = {&row, 0};
  for (const CsvRow& row : since) {
    if (ordered.count(key(row["prefix"])))
      throw std::runtime_error("countries_since.csv line " + std::to_string(row.line) + ": " + row["prefix"] + " twice");
    ordered[key(row["prefix"])] = {&row, 1};
  }
  auto table = createTable(out, "DXC.DBF", talvo::countryLayout());
  for (const auto& [k, entry] : ordered) {
    const CsvRow& row = *entry.first;
    auto later = deletedSince.find(row["prefix"]);
    if (later != deletedSince.end()) {
      putCountry(*table, row, true, later->second);
      deletedSince.erase(later);
    } else {
      putCountry(*table, row, flag(row, "deleted"), isoDate(row, "deldate"));
    }
  }
  if (!deletedSince.empty()) throw std::runtime_error("country_changes.csv: no country " + deletedSince.begin()->first);
}

void writeOblasts(const fs::path& reference, const fs::path& out) {
  auto table = createTable(out, "DXO.DBF", talvo::oblastLayout());
  for (const CsvRow& row : talvo::csv::readCsv((reference / "oblasts.csv").string()).rows) {
    std::uint32_t r = table->appendBlank();
    put(*table, r, "Oprefix", Value(row["oprefix"]));
    put(*table, r, "ONUMBER", Value(rightAligned(row["onumber"], 3)));
    put(*table, r, "ONAME", Value(row["oname"]));
    put(*table, r, "OZONE", Value(rightAligned(row["ozone"], 2)));
    put(*table, r, "Odeleted", Value(flag(row, "odeleted")));
    put(*table, r, "OCOMMENTS", Value(row["ocomments"]));
    for (const char* credit : {"OSUBALL", "OSUB80", "OSUB40"}) put(*table, r, credit, Value(false));
  }
}

// The ADIF entity number of every country of DXC.DBF, current and deleted (DXCCNUM.DBF): what
// the log exchange writes as DXCC and reads back to a country. Each prefix of the country
// table appears once, and every row must name a country of it. A number is given twice only
// to Eritrea's two lives (ET2 deleted in 1962, E3 since 1991): the current one comes first,
// so a number read back gives today's country.
void writeEntityNumbers(const fs::path& reference, const fs::path& out) {
  std::map<std::string, bool> countries;
  for (const char* file : {"countries.csv", "countries_since.csv"})
    for (const CsvRow& row : rowsOf(reference, file)) countries[row["prefix"]] = false;
  auto table = createTable(out, "DXCCNUM.DBF", {FieldDef::character("Prefix", 5), FieldDef::numeric("DXCC", 3)});
  std::map<double, int> uses;
  for (const char* file : {"countries_since.csv", "dxcc_entities.csv"}) {
    for (const CsvRow& row : rowsOf(reference, file)) {
      const std::string where = std::string(file) + " line " + std::to_string(row.line);
      auto country = countries.find(row["prefix"]);
      if (country == countries.end()) throw std::runtime_error(where + ": no country " + row["prefix"]);
      if (country->second) throw std::runtime_error(where + ": " + row["prefix"] + " twice");
      country->second = true;
      const double entity = number(row, "dxcc");
      if (entity < 1 || entity > 999) throw std::runtime_error(where + ": bad entity number");
      if (++uses[entity] > (entity == 51 ? 2 : 1)) throw std::runtime_error(where + ": entity number given twice");
      std::uint32_t r = table->appendBlank();
      put(*table, r, "Prefix", Value(row["prefix"]));
      put(*table, r, "DXCC", Value(entity));
    }
  }
  for (const auto& [prefix, seen] : countries)
    if (!seen) throw std::runtime_error("no entity number for " + prefix);
}

// The dated prefix table of today's calls (DXTODAY.DBF) from the country file cty.dat (it
// holds more exact calls than its twin cty.csv): its entities matched to our countries by
// the ADIF numbers cty.csv gives their primary prefixes, its prefixes in force from the
// first day the table answers for (or the country's start, or the day of
// country_changes.csv's prefixes_from when later), its exact calls from the file's date; then
// the dated rows of prefixes_dated.csv for the calls the file gives another country now.
// Every entity of the file must be one of ours.
void writeToday(const fs::path& reference, const fs::path& out) {
  const talvo::CountryFile file = talvo::readCountryFile(reference / "cty.dat");
  const talvo::CountryFile numbered = talvo::readCountryFile(reference / "cty.csv");
  talvo::ConversionInput in;
  in.file = &file;
  for (const char* name : {"countries.csv", "countries_since.csv"}) {
    for (const CsvRow& row : rowsOf(reference, name)) {
      talvo::KnownCountry k{row["prefix"], isoDate(row, "effdate"), flag(row, "deleted")};
      in.countries[k.prefix] = k;
    }
  }
  for (const CsvRow& row : rowsOf(reference, "country_changes.csv")) {
    if (!row["deldate"].empty()) in.countries.at(row["prefix"]).deleted = true;
    if (!row["prefixes_from"].empty()) in.prefixesFrom[row["prefix"]] = isoDate(row, "prefixes_from");
  }
  for (const char* name : {"countries_since.csv", "dxcc_entities.csv"})
    for (const CsvRow& row : rowsOf(reference, name))
      if (!in.countries.at(row["prefix"]).deleted) in.numbers.emplace(static_cast<int>(number(row, "dxcc")), row["prefix"]);
  for (const talvo::CountryFileEntity& e : numbered.entities)
    if (auto country = in.numbers.find(e.dxcc); country != in.numbers.end()) in.primaries[e.primary] = country->second;
  talvo::TodayConversion converted = talvo::convertCountryFile(in);
  if (!converted.added.empty()) throw std::runtime_error("cty.dat: an entity none of our countries is: " + converted.added[0].name);
  for (const CsvRow& row : rowsOf(reference, "prefixes_dated.csv")) {
    if (!in.countries.count(row["country"]))
      throw std::runtime_error("prefixes_dated.csv line " + std::to_string(row.line) + ": no country " + row["country"]);
    converted.table.rows.push_back({'P', row["prefix"], row["country"], 0, static_cast<int>(number(row, "zone")),
                                    isoDate(row, "from"), isoDate(row, "to")});
  }
  talvo::writeTodayTable(out / "DXTODAY.DBF", converted.table);
}

// The installation takes a drive holding this file for the program disk. The old program
// disk carried its shipped files packed in a self-extracting TALDATA.EXE; here they lie
// unpacked beside it, so the file only marks the folder and is never run.
void writeProgramDiskMarker(const fs::path& out) {
  std::ofstream marker(out / "TALDATA.EXE", std::ios::binary | std::ios::trunc);
  marker << "TALVO program disk: the shipped tables in this folder are installed from here.\n";
  if (!marker.flush()) throw std::runtime_error("cannot write " + (out / "TALDATA.EXE").string());
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: %s <reference folder> <output folder>\n", argv[0]);
    return 2;
  }
  try {
    fs::path reference = argv[1];
    fs::path out = argv[2];
    fs::create_directories(out);
    writeCountries(reference, out);
    writeOblasts(reference, out);
    writeEntityNumbers(reference, out);
    writeToday(reference, out);
    createTable(out, "DXQ.DBF", talvo::qsoLayout());
    createTable(out, "DXPX.DBF", talvo::dxprefixLayout());
    createTable(out, "DXCT6.DBF", talvo::ct6ImportLayout());
    createTable(out, "DXCT7.DBF", talvo::ct7ImportLayout());
    createTable(out, "DXNA.DBF", talvo::naImportLayout());
    writeProgramDiskMarker(out);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "talvo_make_shipped: %s\n", e.what());
    return 1;
  }
  return 0;
}
