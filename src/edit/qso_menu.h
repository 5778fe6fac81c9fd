// The Edit QSO menu behind the main menu's "E   Edit QSOs": adding contacts, editing them by
// country prefix, callsign or date and time, the QSO list by country and the removal of the
// contacts marked for deletion.
#pragma once

#include <cstdint>

namespace talvo {

class App;

// Adding needs at least this much free space on the station's data drive.
inline constexpr std::uint64_t kAddQsoFreeBytes = 42000;

// Runs the menu until "X   Exit to Main Menu". With the reduced index set, the date index
// it builds on demand lives only while the menu is open.
void QSOMENU(App& app);

}  // namespace talvo
