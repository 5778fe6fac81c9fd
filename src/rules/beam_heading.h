// The beam heading from the station to each country, kept in COUNTRY's HEADING so that
// look-ups and reports show it without computing it.
#pragma once

namespace talvo {

class App;

// Recomputes HEADING from the station's position (ZLATITUDE, ZNORTSOUTH, ZLONGITUDE,
// ZEASTWEST): for every country, deleted ones included, behind a progress screen when DOALL
// is true; for the current COUNTRY record only, silently, when it is false. Leaves COUNTRY
// selected. A hemisphere other than "N" counts as south, other than "W" as east.
void NEWHEADING(App& app, bool doAll);

}  // namespace talvo
