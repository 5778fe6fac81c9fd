// The Edit QSO menu behind the main menu's "E   Edit QSOs": adding contacts, editing them by
// country prefix, callsign or date and time, the QSO list by country and the removal of the
// contacts marked for deletion.
#pragma once

#include <cstdint>

namespace talvo {

class App;
struct ContactStart;

// Adding needs at least this much free space on the station's data drive.
inline constexpr std::uint64_t kAddQsoFreeBytes = 42000;

// Runs the menu until "X   Exit to Main Menu". With the reduced index set, the date index
// it builds on demand lives only while the menu is open.
void QSOMENU(App& app);

// "A   Add QSOs": contacts added on the QSO form until the operator leaves it, refused when
// the data drive is nearly full. With `start`, the first form comes with its call, frequency
// and mode typed in (a spot being logged).
void addQsos(App& app, const ContactStart* start = nullptr);

}  // namespace talvo
