// Bringing a station table of an earlier version into the current layout, record by record
// and field by field.
#pragma once

#include <cstdint>
#include <string>

namespace talvo {

class App;

// Rebuilds the station table `table` in the layout of the table `layout` (a shipped file):
// every record is kept, in its order and with its deletion mark, and every field the two
// layouts share keeps its value by name; fields new in the layout start blank, fields it
// no longer has are dropped. The records are gathered in XSCRAP, which then takes the
// table's place in one rename, so the table is never missing.
//
// With `firstPass` above zero (a disk short of space) the records beyond the first
// `firstPass` leave the old table only after those have been moved and packed out of it,
// so the two copies together never take much more room than the table alone.
//
// Closes every work area.
void convertTable(App& app, const std::string& table, const std::string& layout, std::uint32_t firstPass = 0);

}  // namespace talvo
