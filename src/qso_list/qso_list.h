// The QSO list by country and the QSLs-needed list: the log grouped under its DXCC
// countries, then the contacts of unknown country, then a summary page.
#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace talvo {

class App;

namespace store {
class Workspace;
}

// Tags the needed contacts (the needed-QSL tagging without print requests) and returns the
// categories chosen (NEED_TYPE), for the title of the needed list.
using NeededTagging = std::function<std::string(App&)>;

// ONLYNEED false: every contact, the calls of unconfirmed ones in lower case. True: the
// QSLs-needed list of the contacts TAGNEED tags (given the tagging; without one, of the
// contacts tagged as they stand). Needs a ready printer (CHKPRN). Leaves QSO without filter,
// the printer in normal print and the output on the screen.
void PRQSOS(App& app, bool onlyNeeded, const NeededTagging& tagNeeded = {});

// The current contact as the lists by callsign print it (this list's contacts of unknown
// country, the QSO list by call): the callsign as given, frequency, mode, date, time, the
// reports, in compressed print the sent mark, then manager and route.
std::string callListLine(const store::Workspace& ws, std::string_view call, bool compressed);

}  // namespace talvo
