// Dated backups of a table: before a change that cannot be undone (a pack, an import, an
// installation over old files) and at the end of a run that changed the log, a copy of the
// table goes into the folder backup/ beside it, named after the table and the UTC date and
// time (HAMQSO-20260301-141503Z.DBF). A copy counts only once it has been read back whole;
// the newest ten of each table are kept.
//
// Names sort in the order the copies were made, whatever the rate: a copy made in the same
// second as the newest one (or while the clock stands behind it) takes that one's time and
// the next number after an underscore, three digits (HAMQSO-20260301-141503Z_001.DBF,
// _002 ...; "_" sorts after the "." of the plain name). Past _999 the time moves on a second.
#pragma once

#include <ctime>
#include <filesystem>
#include <string_view>
#include <vector>

#include "store/workspace.h"

namespace talvo::store {

inline constexpr int kBackupsKept = 10;

// Writes every pending change, copies the table `dosName` into its backup folder, checks the
// copy and drops the oldest copies beyond `keep`. Returns the copy's path. When the disk has
// no room for the copy, the oldest copies go one by one to make room (the newest one stays
// whatever happens). Throws the store's faults when the copy cannot be written or does not
// read back whole (it is then removed); the table itself is never touched.
std::filesystem::path backupTable(Workspace& ws, std::string_view dosName, int keep = kBackupsKept);
// The same, made at `now` (seconds since 1970, UTC) instead of the host's clock.
std::filesystem::path backupTableAt(Workspace& ws, std::string_view dosName, std::time_t now,
                                    int keep = kBackupsKept);

// The backup folder of the tables in the folder of `table`.
std::filesystem::path backupFolder(const std::filesystem::path& table);

// The dated copies of `table` in its backup folder, oldest first. Files of other names there
// (the operator's own) are none of them and are never pruned.
std::vector<std::filesystem::path> datedBackups(const std::filesystem::path& table);

}  // namespace talvo::store
