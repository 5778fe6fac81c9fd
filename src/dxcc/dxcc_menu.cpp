/*
 * The DXCC Functions Menu: subsystemMenu shows kDxccMenu with COUNTRY selected on entry, hands
 * each choice to runChoice and calls leaveDxcc when the menu ends. Adding, editing and removing
 * countries work on COUNTRY, while statistics, reference, needed list and submission go to their
 * own modules. Removal packs COUNTRY and sets buffer.PFXBUILD, which leaveDxcc reads to rebuild
 * the prefix table once on the way out, before QSO is selected again.
 */
#include "dxcc/dxcc_menu.h"

#include <array>
#include <string>

#include "data/app.h"
#include "data/layouts.h"
#include "dxcc/dxcc_reports.h"
#include "dxcc/dxcc_status.h"
#include "dxcc/dxcc_submit.h"
#include "edit/editor.h"
#include "rules/prefix_lookup.h"
#include "shell/helpers.h"
#include "store/scope_guard.h"

namespace talvo {
namespace {

using store::Value;

// Numbered from 1 in kDxccMenu's order, so a menu position is its choice; kExit, the eighth item,
// is the exit choice given to subsystemMenu.
enum Choice { kAdd = 1, kEdit, kStatistics, kReference, kNeeded, kSubmit, kRemove, kExit };

const std::array<forms::MenuItem, 8> kDxccMenu = {{
    {7, 28, "A   Add DXCC Countries", "Add a new DXCC country to the database."},
    {8, 28, "E   Edit DXCC Countries", "Change DXCC country information, ordered by prefix."},
    {9, 28, "D   Display DXCC Statistics", "Display a summary of worked & confirmed DXCC totals."},
    {10, 28, "P   Print DXCC Reference", "Print a report showing worked & confirmed status of all DXCC countries."},
    {11, 28, "N   Print Countries Needed List", "Print a list of DXCC countries not worked & confirmed."},
    {12, 28, "S   Submit DXCC Awards", "Check if you are eligible for any new DXCC awards."},
    {13, 28, "R   Remove Deleted Countries", "Remove all DXCC countries that were marked for deletion."},
    {14, 28, "X   Exit to Main Menu", "Return to the TALVO Main Menu."},
}};

// A blank entry returns without touching COUNTRY; otherwise the trimmed prefix is sought in
// COUNTRY's order 1, and READCTY edits the found record (false: not adding).
void editCountry(App& app) {
  app.forms.setMessages(false);
  app.forms.clearRect(21, 0, 21, 79);
  // Five blanks, the width of the "XXXXX" picture.
  Value LOOKUP(std::string(5, ' '));
  app.forms.sayGet(17, 29, "Enter a prefix", LOOKUP, "XXXXX", {}, "LOOKUP");
  app.forms.readWithCursor();
  const std::string prefix(store::trimRight(LOOKUP.text()));
  if (prefix.empty()) return;
  app.ws.select(kAreaCountry);
  app.ws.setOrder(1);
  if (app.ws.seek(Value(prefix))) {
    READCTY(app, false);
  } else {
    WARNING(app, "No such prefix found!", 2);
  }
}

// Only an answer of Y packs COUNTRY. The default is No. Whichever way it goes, the result message
// stays up for f.inkey(2).
void removeDeleted(App& app) {
  forms::Forms& f = app.forms;
  f.clear();
  f.say(8, 0, CENTER("You are about to delete DXCC countries!"));
  f.say(11, 0, CENTER("You will have to find any QSOs with those countries and change them!"));
  f.say(12, 0, CENTER("Are you sure you want to do this?"));
  BEEP(app, "WARNING");
  Value YESNO(false);
  f.get(14, 40, YESNO, "@! Y", {}, "YESNO");
  f.readWithCursor();
  f.clear();
  if (YESNO.logical()) {
    // Set before the pack, so a pack cut short still leaves the flag for leaveDxcc.
    app.buffer.PFXBUILD = true;
    f.say(9, 0, CENTER("TALVO is removing countries marked for deletion."));
    f.say(12, 0, CENTER("Please wait a few moments..."));
    app.ws.select(kAreaCountry);
    app.ws.pack();
  } else {
    f.say(11, 0, CENTER("No delete was performed."));
    BEEP(app, "WARNING");
  }
  f.inkey(2);
}

// Any value outside kAdd..kRemove, kExit included, falls to the warning.
void runChoice(App& app, int choice) {
  switch (choice) {
    case kAdd: READCTY(app, true); break;
    case kEdit: editCountry(app); break;
    case kStatistics: DXCCSTAT(app); break;
    case kReference: PRDREF(app); break;
    case kNeeded: DNEEDLIST(app); break;
    case kSubmit: DSUBMIT(app); break;
    case kRemove: removeDeleted(app); break;
    default: WARNING(app, "Invalid choice!", 2); break;
  }
}

// The prefix table follows the country table on every way out after a change (an abandon
// included): left stale, later look-ups would still find removed countries.
void rebuildPrefixesIfChanged(App& app) {
  if (!app.buffer.PFXBUILD) return;
  BUILDPFX(app);
  // Cleared only once BUILDPFX returns, so a rebuild that throws leaves it set.
  app.buffer.PFXBUILD = false;
}

// On every way out of the menu: QSO selected again, whatever the rebuild does.
void leaveDxcc(App& app) {
  app.forms.setMessages(true, 21, true);
  // The guard runs as the scope ends, so QSO is reselected even if BUILDPFX throws.
  store::OnExit backToQso([&] { app.ws.select(kAreaQso); });
  rebuildPrefixesIfChanged(app);
}

}  // namespace

void DXCCMENU(App& app) {
  forms::InProcedure in(app.forms, "DXCCMENU");
  subsystemMenu(app, "DXCC Functions Menu", kDxccMenu, kExit, [&] { app.ws.select(kAreaCountry); },
                [&](int choice) { runChoice(app, choice); }, [&] { leaveDxcc(app); });
}

}  // namespace talvo
