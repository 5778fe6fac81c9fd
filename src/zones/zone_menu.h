// The Zone Functions Menu behind the main menu's "Z   Zone Functions": editing contacts in
// zone order, the statistics screen, the printed zone reference and the Worked All Zones
// submissions.
#pragma once

#include <string>

namespace talvo {

class App;

// Runs the menu until "X   Exit to Main Menu". On leaving, QSO is back in prefix order
// (with the reduced index set: the prefix and call indexes, the zone index file deleted).
void ZONEMENU(App& app);

// "P   Print Zone Reference": the two pages of the zone grid and the summary page.
void PRZREF(App& app);

// "S   Submit WAZ Awards": the categories newly qualified for, their applications, and the
// WAZ settings of the accepted ones.
void ZSUBMIT(App& app);

// One category's application (display name and suffix of the category).
void SUBWAZ(App& app, const std::string& name, const std::string& suffix);

// The Five Band application (an endorsement of a held award, or the initial one), given the
// Five Band counts of ZSUBMIT.
struct FiveBandCounts {
  long SUBZTOT5B = 0;  // zone-bands already submitted ("X" in the ZONES settings)
  long CFMTOT5B = 0;   // zone-bands confirmed now
};
void SUB5BWAZ(App& app, bool endorse, const FiveBandCounts& counts);

}  // namespace talvo
