/*
 * Runs the QSL Functions Menu through subsystemMenu with three callbacks. On entry QSO is selected
 * and filtered to contacts without Confirm, and each picked entry goes to runChoice. On leaving,
 * leaveMenu restores QSO and erases the scratch index. Editing, listing, tagging and labels are
 * passed to other modules. Only deleting every print request and removing deleted contacts are
 * done here, and both drop the unconfirmed filter so they reach every record.
 */
#include "qsl/qsl_menu.h"

#include <array>
#include <string>
#include <string_view>

#include "data/app.h"
#include "data/layouts.h"
#include "data/station_files.h"
#include "edit/editor.h"
#include "edit/qso_lookups.h"
#include "qsl/labels.h"
#include "qsl/tag_needed.h"
#include "qso_list/qso_list.h"
#include "shell/helpers.h"
#include "shell/report.h"
#include "shell/errors.h"

namespace talvo {
namespace {

using store::Value;

constexpr double kWarningSeconds = 2;

constexpr const char* kUnconfirmed = "( .NOT.Confirm)";

const QsoLookupWords kWords = {26, "Unconfirmed prefix not found!", "Unconfirmed call not found!",
                               "No unconfirmed QSOs after the given time!"};

// Values start at 1 and follow the order of kQslMenu, so the number the menu returns for an entry
// is its Choice; kExit, the tenth, is the one that ends subsystemMenu.
enum Choice { kByPrefix = 1, kByCall, kByTime, kNeededList, kLabels, kManualLabels, kTag, kDeleteTags, kRemove, kExit };

const std::array<forms::MenuItem, 10> kQslMenu = {{
    {6, 28, "P   Edit QSOs by Prefix", "Change unconfirmed QSO data, ordered by TALVO Country Prefix."},
    {7, 28, "C   Edit QSOs by Call", "Change unconfirmed QSO data, ordered by Callsign."},
    {8, 28, "E   Edit QSOs by Time", "Change unconfirmed QSO data, ordered by date & time worked."},
    {9, 28, "L   Print QSLs Needed List", "Print a list of unconfirmed QSOs by DXCC country."},
    {10, 28, "Q   Print QSL Data Labels", "Print QSL data labels for all QSOs which have been tagged."},
    {11, 28, "M   Print QSL Labels Manually", "Manually enter and print QSL data labels."},
    {12, 28, "T   Tag Needed QSLs", "Tag unconfirmed QSOs needed for awards for QSL data labels."},
    {13, 28, "D   Delete Print QSL Tags", "Untag all QSOs marked for QSL data labels."},
    {14, 28, "R   Remove Deleted QSOs", "Remove all QSOs that were marked for deletion."},
    {15, 28, "X   Exit to Main Menu", "Return to the TALVO Main Menu."},
}};

// Only an answer of Y clears Printqsl, and it does so on every contact; any other answer shows
// Aborted! and waits up to two seconds. The keyboard buffer is emptied either way, so keys typed
// during the wait do not reach the menu.
void deleteTags(App& app) {
  forms::Forms& f = app.forms;
  f.clear();
  f.say(11, 0, CENTER("Are you sure you want to delete ALL QSL tags?"));
  Value YESNO(false);
  f.get(13, 40, YESNO, "@! Y", {}, "YESNO");
  app.forms.readWithCursor();
  f.clear();
  if (YESNO.logical()) {
    app.ws.select(kAreaQso);
    // The menu's unconfirmed filter is dropped so that confirmed contacts lose their print
    // requests too.
    app.ws.setFilter("");
    pleaseWait(app, "TALVO is deleting Print QSL Tags.");
    app.ws.replaceAll("Printqsl", Value(false));
  } else {
    f.say(11, 0, CENTER("Aborted!"));
    BEEP(app, "WARNING");
    f.inkey(2);
  }
  app.host.keyboard.clear();
}

void removeDeleted(App& app) {
  app.ws.select(kAreaQso);
  app.ws.setFilter("");
  pleaseWait(app, "TALVO is removing QSOs marked for deletion.");
  keepBackup(app, app.files.XQSO);  // the marked contacts can still be had back from it
  app.ws.pack();
}

void runChoice(App& app, int choice) {
  switch (choice) {
    case kByPrefix: editQsosByPrefix(app, kWords); break;
    case kByCall: editQsosByCall(app, kWords); break;
    case kByTime: editQsosByTime(app, kWords); break;
    // TAGNEED runs without label tagging, so only Tagflag changes; the category names it returns
    // become the tail of the list title.
    case kNeededList: PRQSOS(app, true, [](App& a) { return TAGNEED(a, false); }); break;
    case kLabels:
      // Labels follow QSO's country-prefix order.
      app.ws.setOrder(kOrderPrefix);
      PRLABELS(app);
      break;
    case kManualLabels: MLABELS(app); break;
    case kTag: TAGNEED(app, true); break;
    case kDeleteTags: deleteTags(app); break;
    case kRemove: removeDeleted(app); break;
    default: WARNING(app, "Invalid choice!", kWarningSeconds); break;
  }
}

// QSO as before the menu, the date index built for it deleted; the scratch index file
// deleted.
void leaveMenu(App& app) {
  app.forms.setMessages(true, 21, true);
  restoreQsoAfterMenu(app, app.files.XQSODATE);
  app.ws.deleteFile(app.files.XSCRAP);
}

}  // namespace

void QSLMENU(App& app) {
  forms::InProcedure in(app.forms, "QSLMENU");
  subsystemMenu(app, "QSL Functions Menu", kQslMenu, kExit, [&] {
                  app.ws.select(kAreaQso);
                  app.ws.setFilter(kUnconfirmed);
                },
                [&](int choice) { runChoice(app, choice); },
                [&] { leaveMenu(app); });
}

}  // namespace talvo
