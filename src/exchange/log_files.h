// The exchange's files as wholes: a file read whole, a file written whole (a reader never
// sees half of it), and the contact table replaced in one step.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "data/app.h"
#include "store/dbf_table.h"

namespace talvo::exchange {

// The whole file; ExchangeError when it is not there or cannot be read.
std::string readWhole(const std::filesystem::path& file);

// Writes a file whole through a temporary file beside it, so a reader never sees half of it.
// A leftover under the temporary name (a link, say) goes first: the new file is always new.
void writeWhole(const std::filesystem::path& file, std::string_view bytes);

// The QSO work area selected, and its table.
const store::DbfTable& qsoTable(App& app);

// The log's records as they are on disk, deletion flags included.
std::string allRecords(const store::DbfTable& table);

// Replaces the contact table in one step: a dated backup of the old one, the new table
// (`records` back to back) written beside it under the scratch name and renamed over it, the
// indexes rebuilt for it. A failure before the rename leaves the old table as it was.
void replaceLog(App& app, const std::string& records);

}  // namespace talvo::exchange
