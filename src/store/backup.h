// Dated backups of a table: before a change that cannot be undone (a pack, an import, an
// installation over old files) and at the end of a run that changed the log, a copy of the
// table goes into the folder backup/ beside it, named after the table and the UTC date and
// time (HAMQSO-20260301-141503Z.DBF). A copy counts only once it has been read back whole;
// the newest ten of each table are kept.
#pragma once

#include <filesystem>
#include <string_view>

#include "store/workspace.h"

namespace talvo::store {

inline constexpr int kBackupsKept = 10;

// Writes every pending change, copies the table `dosName` into its backup folder, checks the
// copy and drops the oldest copies beyond `keep`. Returns the copy's path. Throws the store's
// faults when the copy cannot be written or does not read back whole (it is then removed).
std::filesystem::path backupTable(Workspace& ws, std::string_view dosName, int keep = kBackupsKept);

// The backup folder of the tables in the folder of `table`.
std::filesystem::path backupFolder(const std::filesystem::path& table);

}  // namespace talvo::store
