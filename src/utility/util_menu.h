// The Utilities Menu: the logbook and the QSO list by callsign, the import of contest logs
// and the QSL labels straight from them, and the station setup.
#pragma once

namespace talvo {

class App;

// The menu until its Exit line is chosen; QSO is selected again when it returns.
void UTILMENU(App& app);

}  // namespace talvo
