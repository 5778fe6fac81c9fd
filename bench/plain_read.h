// The limit the award benchmarks measure against: one sequential read of a table file with
// the fields a procedure reads decoded as their types say (texts copied out, numbers parsed,
// dates read, logicals tested), as a program doing nothing else with them would read them.
#pragma once

#include <charconv>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "store/date.h"
#include "store/dbf_table.h"

namespace talvo::bench {

// Seconds for the read of `file`, laid out as `table`, decoding the named fields.
inline double plainRead(const store::DbfTable& table, const std::filesystem::path& file,
                        const std::vector<const char*>& names) {
  struct Field {
    std::size_t offset, width;
    store::FieldType type;
  };
  std::vector<Field> fields;
  for (const char* name : names) {
    const store::FieldDef& f = table.fields()[static_cast<std::size_t>(table.fieldIndex(name))];
    fields.push_back({static_cast<std::size_t>(f.offset), static_cast<std::size_t>(f.width), f.type});
  }
  const std::size_t recordLength = static_cast<std::size_t>(table.recordLength());
  const long n = table.recordCount();
  const auto t0 = std::chrono::steady_clock::now();
  double sink = 0;
  std::FILE* in = std::fopen(file.c_str(), "rb");
  std::vector<char> buffer(1 << 20);
  std::fseek(in, table.headerLength(), SEEK_SET);
  std::string carry;
  long records = 0;
  for (std::size_t got; (got = std::fread(buffer.data(), 1, buffer.size(), in)) > 0;) {
    carry.append(buffer.data(), got);
    std::size_t pos = 0;
    for (; pos + recordLength <= carry.size() && records < n; pos += recordLength, ++records) {
      const char* rec = carry.data() + pos;
      for (const Field& f : fields) {
        const char* at = rec + f.offset;
        switch (f.type) {
          case store::FieldType::Character: sink += static_cast<double>(std::string(at, f.width).size()); break;
          case store::FieldType::Numeric: {
            double number = 0;
            const char* digits = at;
            while (digits < at + f.width && *digits == ' ') ++digits;
            std::from_chars(digits, at + f.width, number);
            sink += number;
            break;
          }
          case store::FieldType::Date: {
            const auto date = store::Date::fromDtos(std::string_view(at, 8));
            sink += static_cast<double>(date ? date->julian() : 0);
            break;
          }
          case store::FieldType::Logical: sink += *at == 'T' ? 1 : 0; break;
        }
      }
    }
    carry.erase(0, pos);
  }
  std::fclose(in);
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  if (sink < 0) std::printf("%f\n", sink);
  return seconds;
}

}  // namespace talvo::bench
