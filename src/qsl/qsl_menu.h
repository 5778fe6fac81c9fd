// The QSL Functions Menu behind the main menu's "Q   QSL Functions": editing the contacts
// whose card has not arrived (by prefix, callsign or date and time), the QSLs-needed list,
// needed-QSL tagging, QSL data labels, deleting every print request and removing the
// contacts marked for deletion.
#pragma once

namespace talvo {

class App;

// Runs the menu until "X   Exit to Main Menu". While it runs only unconfirmed contacts are
// visible to the edit entries; on leaving QSO has no filter, the reduced index set is back
// to its two indexes and the scratch index file is erased.
void QSLMENU(App& app);

}  // namespace talvo
