// The Oblast Functions Menu behind the main menu's "O   Oblast Functions": contacts edited
// in oblast order, oblasts added and edited, the statistics screen, the reference report,
// the R-O submissions and the removal of oblasts marked for deletion.
#pragma once

namespace talvo {

class App;

// Runs the menu until "X   Exit to Main Menu". With the reduced index set the oblast index
// it builds on demand lives only while the menu is open; with the full set QSO is back in
// prefix order when the menu is left.
void OBLMENU(App& app);

}  // namespace talvo
