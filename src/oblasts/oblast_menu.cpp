#include "oblasts/oblast_menu.h"

#include <array>
#include <string>
#include <string_view>

#include "data/app.h"
#include "data/layouts.h"
#include "data/station_files.h"
#include "edit/editor.h"
#include "oblasts/oblast_awards.h"
#include "oblasts/oblast_status.h"
#include "shell/helpers.h"
#include "shell/report.h"
#include "shell/errors.h"

namespace talvo {
namespace {

using store::Value;

constexpr double kWarningSeconds = 2;

// Every U station, and CE9 stations credited to an oblast.
constexpr const char* kOblastContacts =
    "((LEFT(Precall,1)=\"U\") .OR.((LEFT(Precall,3)=\"CE9\") .AND.((LEFT(Special,1)=\"U\") "
    ".OR.(LEFT(Special,1)=\"4\"))))";
// U stations whose oblast is still unknown.
constexpr const char* kUnknownOblast = "((LEFT(Precall,1)=\"U\") .AND.(LEFT(Special,1)=\"?\"))";

enum Choice { kEditQsos = 1, kAdd, kEdit, kStatistics, kReference, kSubmit, kRemove, kExit };

const std::array<forms::MenuItem, 8> kOblastMenu = {{
    {7, 28, "O   Edit QSOs by Oblast", "Edit QSOs arranged in order of Russian oblast."},
    {8, 28, "A   Add Russian Oblasts", "Add a new Russian oblast to the database."},
    {9, 28, "E   Edit Russian Oblasts", "Change Russian oblast information, ordered by prefix."},
    {10, 28, "D   Display Oblast Statistics", "Display a summary of worked & confirmed oblast totals."},
    {11, 28, "P   Print Oblast Reference", "Print a report showing worked & confirmed status of Russian oblasts."},
    {12, 28, "S   Submit Oblast Awards", "Check if you are eligible for any new Russian oblast awards."},
    {13, 28, "R   Remove Deleted Oblasts", "Remove all Russian oblasts that were marked for deletion."},
    {14, 28, "X   Exit to Main Menu", "Return to the TALVO Main Menu."},
}};

bool sameFile(std::string_view a, std::string_view b) { return store::upperCase(a) == store::upperCase(b); }

// The oblast look-up text, asked on row 17 in a five-character field; trailing blanks
// removed ("" when nothing was typed).
std::string askOblast(App& app, int col, std::string_view prompt) {
  app.forms.setMessages(false);
  app.forms.clearRect(21, 0, 21, platform::Screen::kCols - 1);
  Value LOOKUP(std::string(5, ' '));
  app.forms.sayGet(17, col, prompt, LOOKUP, "!!#!X", {}, "LOOKUP");
  app.forms.readWithCursor();
  return std::string(store::trimRight(LOOKUP.text()));
}

// "#5": the first oblast whose number, right-aligned in three places, is 5. OBLAST stands
// on it when found.
bool findOblastNumber(App& app, const std::string& lookup) {
  std::string number(store::trim(std::string_view(lookup).substr(1)));
  if (number.size() < 3) number.insert(0, 3 - number.size(), ' ');
  store::Workspace& ws = app.ws;
  ws.select(kAreaOblast);
  for (ws.goTop(); !ws.eof(); ws.skip())
    if (ws.fieldText("ONUMBER") == number) return true;
  return false;
}

// QSO in oblast order. The full index set keeps the oblast index open; the reduced set
// builds it the first time it is asked for and keeps it open, as order 3 after the prefix
// and callsign indexes, until the menu is left. An oblast index file that is not open is
// not trusted: contacts may have changed while nobody kept it.
void selectOblastOrder(App& app) {
  store::Workspace& ws = app.ws;
  const FileNames& f = app.files;
  ws.select(kAreaQso);
  if (!app.MINIFILES) {
    ws.setOrder(kOrderSpecial);
    return;
  }
  const bool open = ws.indexCount() >= 3 && sameFile(ws.index(3).dosName(), f.XQSOSPCL);
  if (!open) {
    pleaseWait(app, "TALVO is sorting QSOs by Russian oblast.");
    ws.indexOn(kKeyQsoSpecial, f.XQSOSPCL);
    ws.openIndexes({f.XQSOPFX, f.XQSOCALL, f.XQSOSPCL}, {kKeyQsoPrefix, kKeyQsoCall, kKeyQsoSpecial});
  }
  ws.setOrder(3);
}

void editQsosByOblast(App& app) {
  store::Workspace& ws = app.ws;
  ws.select(kAreaQso);
  const std::string lookup = askOblast(app, 19, "Enter an oblast prefix, #number, or ?");
  if (lookup.empty()) return;
  // The filter goes again however the editor is left, so the rest of the system sees every
  // contact.
  WorkAreaGuard keep(ws, {kAreaQso});
  selectOblastOrder(app);
  ws.setFilter(kOblastContacts);
  std::string key = lookup;
  if (lookup[0] == '#') {
    if (!findOblastNumber(app, lookup)) {
      WARNING(app, "Oblast number not found!", kWarningSeconds);
      return;
    }
    key = ws.fieldText("Oprefix");
  } else if (lookup == "?") {
    ws.select(kAreaQso);
    ws.setFilter(kUnknownOblast);
  } else {
    ws.select(kAreaOblast);
    if (!ws.seek(Value(lookup))) {
      WARNING(app, "Oblast prefix not found!", kWarningSeconds);
      return;
    }
  }
  ws.select(kAreaQso);
  if (ws.seek(Value(key))) {
    READQSO(app, false, false);
  } else {
    WARNING(app, "QSO not found!", kWarningSeconds);
  }
}

void editOblasts(App& app) {
  store::Workspace& ws = app.ws;
  const std::string lookup = askOblast(app, 22, "Enter an oblast prefix or #number");
  if (lookup.empty()) return;
  bool found;
  if (lookup[0] == '#') {
    found = findOblastNumber(app, lookup);
  } else {
    ws.select(kAreaOblast);
    found = ws.seek(Value(lookup));
  }
  if (found) {
    READOBL(app, false);
  } else {
    WARNING(app, "Oblast prefix or # not found!", kWarningSeconds);
  }
}

void removeDeleted(App& app) {
  pleaseWait(app, "TALVO is removing oblasts marked for deletion.");
  app.ws.select(kAreaOblast);
  keepBackup(app, app.files.XOBL);  // the marked oblasts can still be had back from it
  app.ws.pack();
}

void runChoice(App& app, int choice) {
  switch (choice) {
    case kEditQsos: editQsosByOblast(app); break;
    case kAdd: READOBL(app, true); break;
    case kEdit: editOblasts(app); break;
    case kStatistics: OBLSTAT(app); break;
    case kReference: PROREF(app); break;
    case kSubmit: OSUBMIT(app); break;
    case kRemove: removeDeleted(app); break;
    default: WARNING(app, "Invalid choice!", kWarningSeconds); break;
  }
}

// QSO as before the menu, the oblast index built for it deleted.
void leaveMenu(App& app) {
  app.forms.setMessages(true, 21, true);
  restoreQsoAfterMenu(app, app.files.XQSOSPCL);
}

}  // namespace

void OBLMENU(App& app) {
  forms::InProcedure in(app.forms, "OBLMENU");
  subsystemMenu(app, "Oblast Functions Menu", kOblastMenu, kExit, [&] { app.ws.select(kAreaOblast); },
                [&](int choice) { runChoice(app, choice); },
                [&] { leaveMenu(app); });
}

}  // namespace talvo
