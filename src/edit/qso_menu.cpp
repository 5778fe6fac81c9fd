/*
 * The Edit QSO menu: QSOMENU hands subsystemMenu the seven entries, a lambda that selects the QSO
 * work area, the dispatch in runChoice and the exit step leaveMenu. Adding goes through addQsos,
 * which checks free space before opening the editor; the three edit entries call the shared
 * look-ups with this menu's wording and column 27. On leaving, the message line comes back on row
 * 21, and with the reduced index set the date index built by the time look-up is dropped again.
 */
#include "edit/qso_menu.h"

#include <array>
#include <string>
#include <string_view>

#include "data/app.h"
#include "shell/errors.h"
#include "data/layouts.h"
#include "data/station_files.h"
#include "edit/editor.h"
#include "edit/qso_lookups.h"
#include "qso_list/qso_list.h"
#include "shell/helpers.h"
#include "shell/report.h"

namespace talvo {
namespace {

using store::Value;

constexpr double kWarningSeconds = 2;

const QsoLookupWords kWords = {27, "Prefix not found!", "Callsign not found!", "No QSOs after the given time!"};

// The values run 1 to 7 in the order of kQsoMenu's entries; kExit, the seventh, is the exit choice
// passed to subsystemMenu.
enum Choice { kAdd = 1, kByPrefix, kByCall, kByTime, kList, kRemove, kExit };

const std::array<forms::MenuItem, 7> kQsoMenu = {{
    {7, 29, "A   Add QSOs", "Add a new QSO to the database."},
    {8, 29, "P   Edit QSOs by Prefix", "Change QSO data, ordered by TALVO Country Prefix."},
    {9, 29, "C   Edit QSOs by Call", "Change QSO data, ordered by Callsign."},
    {10, 29, "E   Edit QSOs by Time", "Change QSO data, ordered by date & time worked."},
    {11, 29, "L   Print QSO List by Country", "Print a complete list of QSOs by DXCC country."},
    {12, 29, "R   Remove Deleted QSOs", "Remove all QSOs that were marked for deletion."},
    {13, 29, "X   Exit to Main Menu", "Return to the TALVO Main Menu."},
}};

}  // namespace

void addQsos(App& app, const ContactStart* start) {
  app.ws.select(kAreaQso);
  app.ws.setOrder(kOrderCall);
  // Below kAddQsoFreeBytes (42000 bytes) on the data drive no editor opens; the out-of-space
  // screen is shown instead.
  if (app.ws.freeBytes(app.DISKNUM) >= kAddQsoFreeBytes) {
    if (start)
      READQSO(app, false, *start);
    else
      READQSO(app, true, false);
    return;
  }
  app.forms.clear();
  app.forms.say(9, 0, CENTER("You are nearly out of disk space and cannot add more QSOs."));
  app.forms.say(12, 0, CENTER("You must delete QSOs to add others."));
  pressAnyKey(app, "ERROR");
}

namespace {

void removeDeleted(App& app) {
  app.ws.select(kAreaQso);
  pleaseWait(app, "TALVO is removing QSOs marked for deletion.");
  // The backup is taken before pack, which removes the marked records from the table for good.
  keepBackup(app, app.files.XQSO);  // the marked contacts can still be had back from it
  app.ws.pack();
}

void runChoice(App& app, int choice) {
  switch (choice) {
    case kAdd: addQsos(app); break;
    case kByPrefix: editQsosByPrefix(app, kWords); break;
    case kByCall: editQsosByCall(app, kWords); break;
    case kByTime: editQsosByTime(app, kWords); break;
    case kList: PRQSOS(app, false); break;
    case kRemove: removeDeleted(app); break;
    // Any number outside kAdd to kRemove warns for kWarningSeconds.
    default: WARNING(app, "Invalid choice!", kWarningSeconds); break;
  }
}

// The reduced index set goes back to its two indexes; the date index built for this menu
// is deleted.
void leaveMenu(App& app) {
  app.forms.setMessages(true, 21, true);
  // With the full index set the date index stays open, so nothing more is done.
  if (!app.MINIFILES) return;
  reopenQsoIndexes(app);
  app.ws.deleteFile(app.files.XQSODATE);
}

}  // namespace

void QSOMENU(App& app) {
  forms::InProcedure in(app.forms, "QSOMENU");
  subsystemMenu(app, "Edit QSO Menu", kQsoMenu, kExit, [&] { app.ws.select(kAreaQso); },
                [&](int choice) { runChoice(app, choice); },
                [&] { leaveMenu(app); });
}

}  // namespace talvo
