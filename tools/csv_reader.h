// The reader of the reference CSV files, shared by the shipped-table generator and the
// tests: a header line, then one record per line; fields may be quoted ("a,b" and "" for a
// quote); lines starting with "#" and empty lines are skipped.
#pragma once

#include <fstream>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

namespace talvo::csv {

struct CsvRow {
  int line = 0;  // line number in the file, for messages
  std::map<std::string, std::string> fields;

  const std::string& operator[](const std::string& column) const {
    auto it = fields.find(column);
    if (it == fields.end()) throw std::runtime_error("no column " + column);
    return it->second;
  }
};

inline std::vector<std::string> splitCsvLine(const std::string& line) {
  std::vector<std::string> out;
  std::string cur;
  bool quoted = false;
  for (size_t i = 0; i < line.size(); ++i) {
    char c = line[i];
    if (quoted) {
      if (c == '"' && i + 1 < line.size() && line[i + 1] == '"') {
        cur += '"';
        ++i;
      } else if (c == '"') {
        quoted = false;
      } else {
        cur += c;
      }
    } else if (c == '"') {
      quoted = true;
    } else if (c == ',') {
      out.push_back(cur);
      cur.clear();
    } else if (c != '\r') {
      cur += c;
    }
  }
  if (quoted) throw std::runtime_error("unterminated quote in: " + line);
  out.push_back(cur);
  return out;
}

struct CsvFile {
  std::vector<std::string> header;
  std::vector<CsvRow> rows;
};

inline CsvFile readCsv(const std::string& path) {
  std::ifstream in(path);
  if (!in) throw std::runtime_error("cannot open " + path);
  CsvFile file;
  std::string line;
  int number = 0;
  while (std::getline(in, line)) {
    ++number;
    if (line.empty() || line[0] == '#') continue;
    auto cells = splitCsvLine(line);
    if (file.header.empty()) {
      file.header = cells;
      continue;
    }
    if (cells.size() != file.header.size())
      throw std::runtime_error(path + ":" + std::to_string(number) + ": " +
                               std::to_string(cells.size()) + " fields, header has " +
                               std::to_string(file.header.size()));
    CsvRow row;
    row.line = number;
    for (size_t i = 0; i < cells.size(); ++i) row.fields[file.header[i]] = cells[i];
    file.rows.push_back(std::move(row));
  }
  return file;
}

}  // namespace talvo::csv
