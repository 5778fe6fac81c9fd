/*
 * Runs the Utilities Menu through subsystemMenu. kUtilMenu gives each line its row, column, label
 * and help text, and runChoice turns the number of the chosen line into a call to the print,
 * import, setup, country-file or chart procedure. The first callback handed to subsystemMenu
 * selects the QSO work area. QSO is selected again when the menu returns.
 */
#include "utility/util_menu.h"

#include <array>

#include "charts/chart_screen.h"
#include "data/app.h"
#include "data/layouts.h"
#include "forms/forms.h"
#include "shell/helpers.h"
#include "utility/country_file_screen.h"
#include "utility/import_files.h"
#include "utility/logbook.h"
#include "utility/setup.h"

namespace talvo {
namespace {

// The enumerators follow the order of kUtilMenu's lines, counting from 1, so kExit (8) is the Exit
// line's number, and subsystemMenu is given it as the line that ends the menu.
enum Choice { kLogbook = 1, kCallList, kImportCt, kQslsCt, kImportNa, kQslsNa, kSetup, kExit, kCountryFile, kCharts };

// The country-file update and the charts stand below the Exit line, so every other line keeps
// its place.
const std::array<forms::MenuItem, 10> kUtilMenu = {{
    {7, 29, "1   Print Logbook", "Print a selected portion of your logbook."},
    {8, 29, "2   Print QSO List by Call", "Print a complete list of QSOs by callsign."},
    {9, 29, "3   Import from CT", "Import QSOs from the ZARB ConTest program."},
    {10, 29, "4   QSLs from CT", "Print QSLs from the ZARB ConTest program."},
    {11, 29, "5   Import from NA", "Import QSOs from the ZOTH NA program."},
    {12, 29, "6   QSLs from NA", "Print QSLs from the ZOTH NA program."},
    {13, 29, "7   Setup TALVO", "Change TALVO configuration, personal, and award information."},
    {14, 29, "X   Exit to Main Menu", "Return to the TALVO Main Menu."},
    {16, 29, "C   Update Country File", "Take in a newer country file (cty.csv or cty.dat) for today's calls."},
    {17, 29, "H   Hunt Charts", "See the hunt: progress by year, band slots, activity, cards still missing."},
}};

// The import takes its two switches by reference, as the contest-file procedures share them.
void importFiles(App& app, bool qslOnly, bool ct) { IMPFILES(app, qslOnly, ct); }

void runChoice(App& app, int choice) {
  switch (choice) {
    case kLogbook: PRLOGBK(app); break;
    case kCallList: PRCALLS(app); break;
    // The flags are qslOnly, then ct: the CT lines pass ct true and the NA lines false, and only
    // the QSL lines set qslOnly.
    case kImportCt: importFiles(app, false, true); break;
    case kQslsCt: importFiles(app, true, true); break;
    case kImportNa: importFiles(app, false, false); break;
    case kQslsNa: importFiles(app, true, false); break;
    case kSetup: SETUPDX(app); break;
    case kCountryFile: updateCountryFile(app); break;
    case kCharts: huntCharts(app); break;
    // Any number not listed gets the warning; kExit is one such number, since the switch has no
    // case for it.
    default: WARNING(app, "Invalid choice!", 2); break;
  }
}

}  // namespace

void UTILMENU(App& app) {
  forms::InProcedure in(app.forms, "UTILMENU");
  subsystemMenu(app, "Utilities Menu", kUtilMenu, kExit, [&] { app.ws.select(kAreaQso); },
                [&](int choice) { runChoice(app, choice); });
  // Whatever area the last procedure left selected, QSO is current again for the main menu.
  app.ws.select(kAreaQso);
}

}  // namespace talvo
