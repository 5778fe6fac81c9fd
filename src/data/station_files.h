// The station's files: where they are (DEFINENVR), the settings file, and opening the four
// tables with their index files at start-up.
#pragma once

#include <string>

#include "data/app.h"

namespace talvo {

// Free space below this on the data drive selects the reduced index set.
inline constexpr std::uint64_t kMiniFilesThreshold = 1000000;

// With DRIVE, DISKNUM, USERCALL and USERSUFFIX set: decides MINIFILES, makes B: the default
// drive when the data lives there, restores the settings file when it exists and derives
// every file name.
void DEFINENVR(App& app);

// Writes every Z... setting to MEMFILE (replacing the file).
void saveSettings(App& app);
// Assigns every variable of MEMFILE; those not in the file keep their values.
void restoreSettings(App& app);

// Opens DXPREFIX (area 4), OBLAST (3), COUNTRY (2) and QSO (1) with their index files,
// building those that are missing (the reduced index set keeps only the prefix and call
// indexes of QSO and deletes the others). Area 1 stays selected.
void openStationTables(App& app);

// The program's own scratch files that a killed run left in the station's folder and its
// backup folder: "~*.TMP" (scratch tables, the contest import's working indexes) and names
// ending in ".~tmp" or ".~pk" (a whole-file write or a pack cut off before its rename), some
// as large as the log. Only for a caller holding the station lock: no run is using them then.
void removeLeftoverScratch(App& app);

// The program's start: deletes the scratch files, then openStationTables. (Reports printed to
// disk are kept: the shell moves them aside first.)
void openStationFiles(App& app);

// Reopens QSO's indexes of the index set in force (after a temporary index, an import ...).
void reopenQsoIndexes(App& app);

// QSO as the rest of the program expects it after a menu that filtered and ordered it its
// own way: no filter; the reduced index set back to its two indexes, with `menuIndex` (the
// index file the menu built for itself) deleted; the full set back in prefix order.
void restoreQsoAfterMenu(App& app, const std::string& menuIndex);

}  // namespace talvo
