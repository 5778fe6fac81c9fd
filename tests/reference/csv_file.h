// The reference CSV files and test-case lists, read with the generator's own reader.
#pragma once

#include <string>

#include "csv_reader.h"

namespace talvo::testing {

using csv::CsvFile;
using csv::CsvRow;
using csv::readCsv;

inline std::string referencePath(const std::string& name) {
  return std::string(TALVO_SOURCE_DIR) + "/reference/" + name;
}

}  // namespace talvo::testing
