#include "edit/qso_lookups.h"

#include <string>
#include <string_view>

#include "data/app.h"
#include "data/layouts.h"
#include "data/station_files.h"
#include "edit/editor.h"
#include "shell/helpers.h"
#include "shell/report.h"

namespace talvo {
namespace {

using store::Value;

constexpr double kWarningSeconds = 2;

// Contacts whose country is still to be determined.
constexpr const char* kUndeterminedCountry = "(TRIM(Precall)=\"?\")";

// The look-up entries ask on row 17, where the menu's message line would be in the way.
void messageLineOff(App& app) {
  app.forms.setMessages(false);
  app.forms.clearRect(21, 0, 21, platform::Screen::kCols - 1);
}

// The look-up text of "P" and "C", asked on row 17 with QSO in the order it searches;
// trailing blanks removed ("" when nothing was typed).
std::string askLookup(App& app, int order, int col, std::string_view prompt, int width, std::string_view picture) {
  app.ws.select(kAreaQso);
  app.ws.setOrder(order);
  messageLineOff(app);
  Value lookup(std::string(static_cast<std::size_t>(width), ' '));
  app.forms.sayGet(17, col, prompt, lookup, picture, {}, "LOOKUP");
  app.forms.readWithCursor();
  return std::string(store::trimRight(lookup.text()));
}

void editFoundOrWarn(App& app, bool found, const char* notFound) {
  if (found) {
    READQSO(app, false, false);
  } else {
    WARNING(app, notFound, kWarningSeconds);
  }
}

bool sameFile(std::string_view a, std::string_view b) { return store::upperCase(a) == store::upperCase(b); }

// QSO in date-and-time order, within its filter. The full index set keeps the date index
// open; the reduced set builds it the first time it is asked for and keeps it open, as order
// 3 after the prefix and callsign indexes, until the menu is left. A date index file that is
// not open is not trusted: contacts may have changed while nobody kept it.
void selectDateOrder(App& app) {
  store::Workspace& ws = app.ws;
  const FileNames& f = app.files;
  ws.select(kAreaQso);
  const bool open = ws.indexCount() >= kOrderDate && sameFile(ws.index(kOrderDate).dosName(), f.XQSODATE);
  if (!open) {
    const std::string filter = ws.filter();
    pleaseWait(app, "TALVO is sorting QSOs by Date & Time.");
    ws.indexOn(kKeyQsoDate, f.XQSODATE);
    if (app.MINIFILES) {
      ws.openIndexes({f.XQSOPFX, f.XQSOCALL, f.XQSODATE}, {kKeyQsoPrefix, kKeyQsoCall, kKeyQsoDate});
    } else {
      reopenQsoIndexes(app);
    }
    ws.setFilter(filter);
    ws.goTop();
  }
  ws.setOrder(kOrderDate);
}

}  // namespace

void editQsosByPrefix(App& app, const QsoLookupWords& words) {
  store::Workspace& ws = app.ws;
  const std::string prefix = askLookup(app, kOrderPrefix, 27, "Enter a prefix or ? ", 5, "XXXXX");
  if (prefix.empty()) return;
  // The "?" browse sees only the contacts without a country (within the menu's filter); the
  // filter and order come back however the editor is left.
  WorkAreaGuard keep(ws, {kAreaQso});
  bool found;
  if (prefix == "?") {
    const std::string filter(store::trim(ws.filter()));
    ws.setOrder(kOrderRecord);
    ws.setFilter(filter.empty() ? std::string(kUndeterminedCountry)
                                : "(" + filter + " .AND." + kUndeterminedCountry + ")");
    ws.goTop();
    found = !ws.eof();
  } else {
    found = ws.seek(Value(prefix));
  }
  editFoundOrWarn(app, found, words.prefixNotFound);
}

void editQsosByCall(App& app, const QsoLookupWords& words) {
  const std::string call = askLookup(app, kOrderCall, words.callColumn, "Enter a callsign", 12, "@! XXXXXXXXXXX");
  if (call.empty()) return;
  editFoundOrWarn(app, app.ws.seek(Value(call)), words.callNotFound);
}

void editQsosByTime(App& app, const QsoLookupWords& words) {
  Value logDate{store::Date()};
  Value logTime{std::string(5, ' ')};
  messageLineOff(app);
  // The label names the order the date is actually read in.
  app.forms.say(17, 17, app.forms.dateFormat().dayFirst ? "Enter a QSO date (D/M/Y) & time"
                                                        : "Enter a QSO date (M/D/Y) & time");
  app.forms.get(17, 49, logDate, {}, {}, "LOGDATE");
  app.forms.get(17, 58, logTime, "@R 9999Z", {}, "LOGTIME");
  app.forms.readWithCursor();
  if (logDate.date().empty()) return;
  selectDateOrder(app);
  // Soft: the first contact at or after that moment (a blank time: the first of that day).
  const std::string moment = logDate.date().dtos() + std::string(store::trimRight(logTime.text().substr(0, 4)));
  app.ws.seek(Value(moment));
  editFoundOrWarn(app, !app.ws.eof(), words.timeNotFound);
}

}  // namespace talvo
