#include "edit/qso_menu.h"

#include <array>
#include <string>
#include <string_view>

#include "data/app.h"
#include "store/backup.h"
#include "data/layouts.h"
#include "data/station_files.h"
#include "edit/editor.h"
#include "qso_list/qso_list.h"
#include "shell/helpers.h"
#include "shell/report.h"

namespace talvo {
namespace {

using store::Value;

constexpr double kWarningSeconds = 2;

// Contacts whose country is still to be determined.
constexpr const char* kUndeterminedCountry = "(TRIM(Precall)=\"?\")";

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

// The look-up entries ask on row 17, where the menu's message line would be in the way.
void messageLineOff(App& app) {
  app.forms.setMessages(false);
  app.forms.clearRect(21, 0, 21, platform::Screen::kCols - 1);
}

void readWithCursor(App& app) {
  app.forms.setCursor(true);
  app.forms.read();
  app.forms.setCursor(false);
}

std::string trimmed(const Value& text) { return std::string(store::trimRight(text.text())); }

bool sameFile(std::string_view a, std::string_view b) { return store::upperCase(a) == store::upperCase(b); }

void addQsos(App& app) {
  app.ws.setOrder(kOrderCall);
  if (app.ws.freeBytes(app.DISKNUM) >= kAddQsoFreeBytes) {
    READQSO(app, true, false);
    return;
  }
  app.forms.clear();
  app.forms.say(9, 0, CENTER("You are nearly out of disk space and cannot add more QSOs."));
  app.forms.say(12, 0, CENTER("You must delete QSOs to add others."));
  pressAnyKey(app, "ERROR");
}

// The look-up text of "P" and "C", asked on row 17 with QSO in the order it searches;
// trailing blanks removed ("" when nothing was typed).
std::string askLookup(App& app, int order, std::string_view prompt, int width, std::string_view picture) {
  app.ws.setOrder(order);
  messageLineOff(app);
  Value LOOKUP(std::string(static_cast<std::size_t>(width), ' '));
  app.forms.sayGet(17, 27, prompt, LOOKUP, picture, {}, "LOOKUP");
  readWithCursor(app);
  return trimmed(LOOKUP);
}

void editByPrefix(App& app) {
  store::Workspace& ws = app.ws;
  const std::string prefix = askLookup(app, kOrderPrefix, "Enter a prefix or ? ", 5, "XXXXX");
  if (prefix.empty()) return;

  // The "?" browse sees only the contacts without a country; the filter goes again however
  // the editor is left, so the rest of the system sees every contact.
  WorkAreaGuard keep(ws, {kAreaQso});
  bool found;
  if (prefix == "?") {
    ws.setOrder(kOrderRecord);
    ws.setFilter(kUndeterminedCountry);
    ws.goTop();
    found = !ws.eof();
  } else {
    found = ws.seek(Value(prefix));
  }
  if (found) {
    READQSO(app, false, false);
  } else {
    WARNING(app, "Prefix not found!", kWarningSeconds);
  }
}

void editByCall(App& app) {
  const std::string call = askLookup(app, kOrderCall, "Enter a callsign", 12, "@! XXXXXXXXXXX");
  if (call.empty()) return;
  if (app.ws.seek(Value(call))) {
    READQSO(app, false, false);
  } else {
    WARNING(app, "Callsign not found!", kWarningSeconds);
  }
}

// QSO in date-and-time order. The full index set keeps the date index open; the reduced set
// builds it the first time it is asked for and keeps it open, as order 3 after the prefix
// and callsign indexes, until the menu is left. A date index file that is not open is not
// trusted: contacts may have changed while nobody kept it.
void selectDateOrder(App& app) {
  store::Workspace& ws = app.ws;
  const FileNames& f = app.files;
  ws.select(kAreaQso);
  const bool open = ws.indexCount() >= kOrderDate && sameFile(ws.index(kOrderDate).dosName(), f.XQSODATE);
  if (!open) {
    pleaseWait(app, "TALVO is sorting QSOs by Date & Time.");
    ws.indexOn(kKeyQsoDate, f.XQSODATE);
    if (app.MINIFILES) {
      ws.openIndexes({f.XQSOPFX, f.XQSOCALL, f.XQSODATE}, {kKeyQsoPrefix, kKeyQsoCall, kKeyQsoDate});
    } else {
      reopenQsoIndexes(app);
    }
    ws.goTop();
  }
  ws.setOrder(kOrderDate);
}

void editByTime(App& app) {
  Value LOGDATE{store::Date()};
  Value LOGTIME{std::string(5, ' ')};
  messageLineOff(app);
  // The label names the order the date is actually read in.
  app.forms.say(17, 17, app.forms.dateFormat().dayFirst ? "Enter a QSO date (D/M/Y) & time"
                                                        : "Enter a QSO date (M/D/Y) & time");
  app.forms.get(17, 49, LOGDATE, {}, {}, "LOGDATE");
  app.forms.get(17, 58, LOGTIME, "@R 9999Z", {}, "LOGTIME");
  readWithCursor(app);
  if (LOGDATE.date().empty()) return;

  selectDateOrder(app);
  // A blank time seeks the date alone: the first contact of that day.
  const std::string moment = LOGDATE.date().dtos() + std::string(store::trimRight(LOGTIME.text().substr(0, 4)));
  app.ws.seek(Value(moment));
  if (!app.ws.eof()) {
    READQSO(app, false, false);
  } else {
    WARNING(app, "No QSOs after the given time!", kWarningSeconds);
  }
}

void removeDeleted(App& app) {
  app.ws.select(kAreaQso);
  pleaseWait(app, "TALVO is removing QSOs marked for deletion.");
  store::backupTable(app.ws, app.files.XQSO);  // the marked contacts can still be had back from it
  app.ws.pack();
}

void runChoice(App& app, int choice) {
  switch (choice) {
    case kAdd: addQsos(app); break;
    case kByPrefix: editByPrefix(app); break;
    case kByCall: editByCall(app); break;
    case kByTime: editByTime(app); break;
    case kList: PRQSOS(app, false); break;
    case kRemove: removeDeleted(app); break;
    default: WARNING(app, "Invalid choice!", kWarningSeconds); break;
  }
}

// The reduced index set goes back to its two indexes; the date index built for this menu
// is deleted.
void leaveMenu(App& app) {
  app.forms.setMessages(true, 21, true);
  if (!app.MINIFILES) return;
  reopenQsoIndexes(app);
  app.ws.deleteFile(app.files.XQSODATE);
}

}  // namespace

void QSOMENU(App& app) {
  forms::InProcedure in(app.forms, "QSOMENU");
  try {
    subsystemMenu(app, "Edit QSO Menu", kQsoMenu, kExit, [&] { app.ws.select(kAreaQso); },
                  [&](int choice) { runChoice(app, choice); });
  } catch (...) {
    leaveMenu(app);
    throw;
  }
  leaveMenu(app);
}

}  // namespace talvo
