// Writes the shipped tables into the shipped-files directory at build time: the country and
// oblast reference tables from reference/*.csv, the empty layout templates, and the marker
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

void writeCountries(const fs::path& reference, const fs::path& out) {
  auto table = createTable(out, "DXC.DBF", talvo::countryLayout());
  for (const CsvRow& row : talvo::csv::readCsv((reference / "countries.csv").string()).rows) {
    std::uint32_t r = table->appendBlank();
    put(*table, r, "Prefix", Value(row["prefix"]));
    put(*table, r, "PRELIST", Value(row["prelist"]));
    put(*table, r, "NAME", Value(row["name"]));
    put(*table, r, "CZONES", Value(row["czones"]));
    put(*table, r, "LATITUDE", Value(number(row, "lat")));
    put(*table, r, "NORTHSOUTH", Value(row["ns"]));
    put(*table, r, "LONGITUDE", Value(number(row, "lon")));
    put(*table, r, "EASTWEST", Value(row["ew"]));
    put(*table, r, "HEADING", Value(0.0));
    put(*table, r, "Deleted", Value(flag(row, "deleted")));
    put(*table, r, "EFFDATE", Value(isoDate(row, "effdate")));
    put(*table, r, "DELDATE", Value(isoDate(row, "deldate")));
    for (const char* credit : {"Mixed", "Cw", "Phone", "Rtty", "Mtrs160", "Mtrs80", "Mtrs40", "Mtrs10", "Mtrs6"})
      put(*table, r, credit, Value(false));
  }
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
// table appears once, and every row must name a country of it.
void writeEntityNumbers(const fs::path& reference, const fs::path& out) {
  std::map<std::string, bool> countries;
  for (const CsvRow& row : talvo::csv::readCsv((reference / "countries.csv").string()).rows)
    countries[row["prefix"]] = false;
  auto table = createTable(out, "DXCCNUM.DBF", {FieldDef::character("Prefix", 5), FieldDef::numeric("DXCC", 3)});
  for (const CsvRow& row : talvo::csv::readCsv((reference / "dxcc_entities.csv").string()).rows) {
    auto country = countries.find(row["prefix"]);
    if (country == countries.end())
      throw std::runtime_error("dxcc_entities.csv line " + std::to_string(row.line) + ": no country " + row["prefix"]);
    if (country->second)
      throw std::runtime_error("dxcc_entities.csv line " + std::to_string(row.line) + ": " + row["prefix"] + " twice");
    country->second = true;
    const double entity = number(row, "dxcc");
    if (entity < 1 || entity > 999)
      throw std::runtime_error("dxcc_entities.csv line " + std::to_string(row.line) + ": bad entity number");
    std::uint32_t r = table->appendBlank();
    put(*table, r, "Prefix", Value(row["prefix"]));
    put(*table, r, "DXCC", Value(entity));
  }
  for (const auto& [prefix, seen] : countries)
    if (!seen) throw std::runtime_error("dxcc_entities.csv: no entity number for " + prefix);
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
