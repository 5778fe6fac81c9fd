#include "qsl/qsl_menu.h"

#include <array>
#include <string>
#include <string_view>

#include "data/app.h"
#include "data/layouts.h"
#include "data/station_files.h"
#include "edit/editor.h"
#include "qsl/labels.h"
#include "qsl/tag_needed.h"
#include "qso_list/qso_list.h"
#include "shell/helpers.h"
#include "shell/report.h"
#include "store/backup.h"

namespace talvo {
namespace {

using store::Value;

constexpr double kWarningSeconds = 2;

constexpr const char* kUnconfirmed = "( .NOT.Confirm)";
constexpr const char* kUnconfirmedUnknownCountry = "(( .NOT.Confirm) .AND.(TRIM(Precall)=\"?\"))";

enum Choice { kByPrefix = 1, kByCall, kByTime, kNeededList, kLabels, kManualLabels, kTag, kDeleteTags, kRemove, kExit };

const std::array<forms::MenuItem, 10> kQslMenu = {{
    {6, 28, "P   Edit QSOs by Prefix", "Change unconfirmed QSO data, ordered by TALVO Country Prefix."},
    {7, 28, "C   Edit QSOs by Call", "Change unconfirmed QSO data, ordered by Callsign."},
    {8, 28, "E   Edit QSOs by Time", "Change unconfirmed QSO data, ordered by date & time worked."},
    {9, 28, "L   Print QSL Needed List", "Print a list of unconfirmed QSOs by DXCC country."},
    {10, 28, "Q   Print QSL Data Labels", "Print QSL data labels for all QSOs which have been tagged."},
    {11, 28, "M   Print QSL Labels Manually", "Manually enter and print QSL data labels."},
    {12, 28, "T   Tag Needed QSLs", "Tag unconfirmed QSOs needed for awards for QSL data labels."},
    {13, 28, "D   Delete Print QSL Tags", "Untag all QSOs marked for QSL data labels."},
    {14, 28, "R   Remove Deleted QSOs", "Remove all QSOs that were marked for deletion."},
    {15, 28, "X   Exit to Main Menu", "Return to the TALVO Main Menu."},
}};

void readWithCursor(App& app) {
  app.forms.setCursor(true);
  app.forms.read();
  app.forms.setCursor(false);
}

// The look-up text of "P" and "C", asked on row 17 with QSO in the order it searches;
// trailing blanks removed ("" when nothing was typed).
std::string askLookup(App& app, int order, int col, std::string_view prompt, int width, std::string_view picture) {
  app.ws.select(kAreaQso);
  app.ws.setOrder(order);
  app.forms.setMessages(false);
  app.forms.clearRect(21, 0, 21, platform::Screen::kCols - 1);
  Value LOOKUP(std::string(static_cast<std::size_t>(width), ' '));
  app.forms.sayGet(17, col, prompt, LOOKUP, picture, {}, "LOOKUP");
  readWithCursor(app);
  return std::string(store::trimRight(LOOKUP.text()));
}

void editByPrefix(App& app) {
  store::Workspace& ws = app.ws;
  const std::string prefix = askLookup(app, kOrderPrefix, 27, "Enter a prefix or ? ", 5, "XXXXX");
  if (prefix.empty()) return;
  bool found;
  if (prefix == "?") {
    // Natural order and the narrower filter stay for the editor; the next pass of the menu
    // sets the normal filter again.
    ws.setOrder(kOrderRecord);
    ws.setFilter(kUnconfirmedUnknownCountry);
    ws.goTop();
    found = !ws.eof();
  } else {
    found = ws.seek(Value(prefix));
  }
  if (found) {
    READQSO(app, false, false);
  } else {
    WARNING(app, "Unconfirmed prefix not found!", kWarningSeconds);
  }
}

void editByCall(App& app) {
  const std::string call = askLookup(app, kOrderCall, 26, "Enter a callsign", 12, "@! XXXXXXXXXXX");
  if (call.empty()) return;
  if (app.ws.seek(Value(call))) {
    READQSO(app, false, false);
  } else {
    WARNING(app, "Unconfirmed call not found!", kWarningSeconds);
  }
}

bool sameFile(std::string_view a, std::string_view b) { return store::upperCase(a) == store::upperCase(b); }

// QSO in date-and-time order. The reduced set builds the date index the first time it is
// asked for and keeps it open beside the prefix and callsign indexes until the menu is left.
void selectDateOrder(App& app) {
  store::Workspace& ws = app.ws;
  const FileNames& f = app.files;
  ws.select(kAreaQso);
  const bool open = ws.indexCount() >= kOrderDate && sameFile(ws.index(kOrderDate).dosName(), f.XQSODATE);
  if (!open) {
    pleaseWait(app, "TALVO is sorting QSOs by Date & Time.");
    ws.indexOn(kKeyQsoDate, f.XQSODATE);
    ws.openIndexes({f.XQSOPFX, f.XQSOCALL, f.XQSODATE}, {kKeyQsoPrefix, kKeyQsoCall, kKeyQsoDate});
    ws.setFilter(kUnconfirmed);
  }
  ws.setOrder(kOrderDate);
}

void editByTime(App& app) {
  Value LOGDATE{store::Date()};
  Value LOGTIME{std::string(5, ' ')};
  app.forms.setMessages(false);
  app.forms.clearRect(21, 0, 21, platform::Screen::kCols - 1);
  app.forms.say(17, 17, app.forms.dateFormat().dayFirst ? "Enter a QSO date (D/M/Y) & time"
                                                        : "Enter a QSO date (M/D/Y) & time");
  app.forms.get(17, 49, LOGDATE, {}, {}, "LOGDATE");
  app.forms.get(17, 58, LOGTIME, "@R 9999Z", {}, "LOGTIME");
  readWithCursor(app);
  if (LOGDATE.date().empty()) return;
  selectDateOrder(app);
  // Soft: the first unconfirmed contact at or after that moment (a blank time: that day).
  const std::string moment = LOGDATE.date().dtos() + std::string(store::trimRight(LOGTIME.text().substr(0, 4)));
  app.ws.seek(Value(moment));
  if (!app.ws.eof()) {
    READQSO(app, false, false);
  } else {
    WARNING(app, "No unconfirmed QSOs after the given time!", kWarningSeconds);
  }
}

void deleteTags(App& app) {
  forms::Forms& f = app.forms;
  f.clear();
  f.say(11, 0, CENTER("Are you sure you want to delete ALL QSL tags?"));
  Value YESNO(false);
  f.get(13, 40, YESNO, "@! Y", {}, "YESNO");
  readWithCursor(app);
  f.clear();
  if (YESNO.logical()) {
    app.ws.select(kAreaQso);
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
  store::backupTable(app.ws, app.files.XQSO);  // the marked contacts can still be had back from it
  app.ws.pack();
}

void runChoice(App& app, int choice) {
  switch (choice) {
    case kByPrefix: editByPrefix(app); break;
    case kByCall: editByCall(app); break;
    case kByTime: editByTime(app); break;
    case kNeededList: PRQSOS(app, true, [](App& a) { return TAGNEED(a, false); }); break;
    case kLabels:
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

// QSO without filter; the reduced set back to its two indexes and the date index built for
// this menu erased; the scratch index file erased.
void leaveMenu(App& app) {
  store::Workspace& ws = app.ws;
  app.forms.setMessages(true, 21, true);
  ws.select(kAreaQso);
  ws.setFilter("");
  if (app.MINIFILES) {
    reopenQsoIndexes(app);
    ws.goTop();
    ws.deleteFile(app.files.XQSODATE);
  } else {
    ws.setOrder(kOrderPrefix);
  }
  ws.deleteFile(app.files.XSCRAP);
}

}  // namespace

void QSLMENU(App& app) {
  forms::InProcedure in(app.forms, "QSLMENU");
  try {
    subsystemMenu(app, "QSL Functions Menu", kQslMenu, kExit, [&] {
                    app.ws.select(kAreaQso);
                    app.ws.setFilter(kUnconfirmed);
                  },
                  [&](int choice) { runChoice(app, choice); });
  } catch (...) {
    leaveMenu(app);
    throw;
  }
  leaveMenu(app);
}

}  // namespace talvo
