#include "utility/logbook.h"

#include <algorithm>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "award/indexes.h"
#include "data/abandon.h"
#include "data/app.h"
#include "data/layouts.h"
#include "data/station_files.h"
#include "forms/forms.h"
#include "platform/keys.h"
#include "qso_list/qso_list.h"
#include "rules/band_rules.h"
#include "shell/helpers.h"
#include "shell/printer.h"
#include "shell/report.h"

namespace talvo {
namespace {

using store::Date;
using store::Value;

constexpr std::size_t kLastLogDate = 8;
constexpr std::size_t kLastLogTime = 4;
constexpr std::size_t kLastLogCall = 11;

using store::allDigits;
using store::blanks;
using store::fitted;

// The date part of ZLASTLOG: YYYYMMDD, or the shown form of earlier versions.
std::optional<Date> lastLogDate(std::string_view text, store::DateFormat format) {
  if (allDigits(text)) {
    std::optional<Date> date = Date::fromDtos(text);
    if (date && !date->empty()) return date;
    return std::nullopt;
  }
  for (int attempt = 0; attempt < 2; ++attempt) {
    std::optional<Date> date = store::parseDate(text, format);
    if (date && !date->empty()) return date;
    // No date in the order in force: written before the order was changed (as the
    // installed 15/11/45 is, read month first).
    format.dayFirst = !format.dayFirst;
  }
  return std::nullopt;
}

// The page loop of both lists: until the contacts run out, each page gets its heading,
// then one contact a row (after the Esc test) until the row `lastRow` has been printed, and
// is ejected. `onLastRow` runs with the contact of a page's last row current; `afterFullPage`
// once that page has gone to the printer.
struct PageLoop {
  int lastRow;
  int col;
  std::function<void(ReportPage&)> heading;
  std::function<std::string()> contactLine;
  std::function<void()> onLastRow = [] {};
  std::function<void()> afterFullPage = [] {};
};

void printPages(ReportPage& page, store::Workspace& ws, const PageLoop& loop) {
  while (!ws.eof()) {
    loop.heading(page);
    bool full = false;
    while (!ws.eof() && page.row() < loop.lastRow) {
      page.checkEsc();
      page.down(1, loop.col, loop.contactLine());
      if (page.row() == loop.lastRow) {
        full = true;
        loop.onLastRow();
      }
      ws.skip();
    }
    page.eject();
    if (full) loop.afterFullPage();
  }
}

class Logbook {
 public:
  Logbook(App& app, ReportPage& page) : app_(app), ws_(app.ws), page_(page), compressed_(page.compressed()) {}

  void print() {
    printPages(page_, ws_,
               {.lastRow = page_.pageLength(),
                .col = compressed_ ? 15 : 1,
                .heading = [this](ReportPage&) { heading(); },
                .contactLine = [this] { return contactLine(); },
                .onLastRow = [this] { lastOnPage_ = current(); },
                .afterFullPage = [this] { moveResumePoint(); }});
  }

 private:
  std::string text(const char* field) const { return ws_.fieldText(field); }

  void heading() {
    page_.centred(0, app_.USERCALL + " Logbook");
    // The order the dates below are actually printed in (ZINTDATE as applied).
    const std::string order = ws_.dateFormat().dayFirst ? "(DMY)" : "(MDY)";
    if (compressed_) {
      page_.say(3, 15, "Date        Time     Freq     Mode    Call           RST  RST    Manager    Cfm Other comments");
      page_.say(4, 15, order + "       (Z)      (MHz)                           Sent Rcd");
    } else {
      page_.say(3, 1, "Date      Time   Freq  Mode  Call         RST RST Cfm Other comments");
      page_.say(4, 1, order + "     (Z)    (MHz)                    Snt Rcd");
    }
    page_.down(1, 0, page_.rule());
  }

  std::string contactLine() const {
    const std::string date = store::formatDate(ws_.field("Date").date(), ws_.dateFormat());
    const std::string freq = RNDFREQ(ws_.field("Band").number(), 3);
    const std::string cfm = ws_.field("Confirm").logical() ? "X" : " ";
    if (compressed_) {
      return date + blanks(4) + text("Time") + blanks(4) + freq + blanks(4) + text("Mode") + blanks(4) + text("Call") +
             blanks(3) + text("RST") + blanks(2) + text("RSTRX") + blanks(4) + text("MANAGER") + blanks(2) + cfm +
             blanks(3) + text("COMMENTS");
    }
    return date + blanks(2) + text("Time") + blanks(2) + freq + " " + text("Mode") + blanks(2) + text("Call") + " " +
           text("RST") + " " + text("RSTRX") + blanks(2) + cfm + blanks(3) + text("COMMENTS");
  }

  LogbookResume current() const {
    return {ws_.field("Date").date(), fitted(text("Time"), kLastLogTime),
            std::string(store::trimRight(fitted(text("Call"), kLastLogCall)))};
  }

  // The page has reached the printer: the next run starts after its last line. A run over
  // an earlier stretch of the log never moves the resume point back.
  void moveResumePoint() {
    const LogbookResume now = readLastLog(app_.settings.text("ZLASTLOG"), ws_.dateFormat(), app_.awards.STDATE);
    if (lastOnPage_.key() > now.key()) app_.settings.set("ZLASTLOG", Value(lastLogText(lastOnPage_)));
  }

  App& app_;
  store::Workspace& ws_;
  ReportPage& page_;
  bool compressed_;
  LogbookResume lastOnPage_;
};

void aborted(App& app, std::string_view message) {
  app.forms.clear();
  app.forms.say(11, 0, CENTER(message));
  BEEP(app, "WARNING");
  app.host.keyboard.clear();
  app.forms.inkey(2);
}

// The range form; false when it was left with Esc.
bool askRange(App& app, Date& startDate, Date& endDate) {
  forms::Forms& f = app.forms;
  f.clear();
  f.setCursor(true);
  f.say(9, 0, CENTER("Enter the range of dates desired for your Logbook."));
  Value start(startDate);
  Value end(endDate);
  f.sayGet(12, 24, "From ", start, "@D", {}, "STARTDATE");
  f.sayGet(12, 43, "To ", end, "@D", {}, "ENDDATE");
  const int exitKey = f.read();
  f.setCursor(false);
  startDate = start.date();
  endDate = end.date();
  return exitKey != platform::key::kEsc;
}

// Puts QSO on the first contact to print: the one after the resume point's contact when it
// is still there, otherwise the first of the start date or later. False when there is no
// contact to print (within the end date) at or after the resume point.
bool findStart(store::Workspace& ws, const LogbookResume& resume, const Date& startDate) {
  // The stored time and call name a contact only on the stored date, and a resume point
  // without a call (the installation's) names none: a start date typed over it starts at
  // that date's first contact.
  if (startDate == resume.date && !resume.call.empty()) {
    if (ws.seek(Value(resume.key()))) {
      ws.skip();
      return true;
    }
    if (ws.eof()) return false;
  }
  ws.seek(Value(startDate.dtos()));
  return !ws.eof();
}

}  // namespace

std::string LogbookResume::key() const {
  return date.dtos() + fitted(time, kLastLogTime) + fitted(call, kLastLogCall);
}

std::string lastLogText(const LogbookResume& resume) {
  return fitted(resume.date.dtos(), kLastLogDate) + fitted(resume.time, kLastLogTime) + fitted(resume.call, kLastLogCall);
}

LogbookResume readLastLog(std::string_view text, const store::DateFormat& format, const Date& fallback) {
  const std::string whole = fitted(text, kLastLogDate + kLastLogTime + kLastLogCall);
  LogbookResume resume;
  resume.date = lastLogDate(std::string_view(whole).substr(0, kLastLogDate), format).value_or(fallback);
  resume.time = whole.substr(kLastLogDate, kLastLogTime);
  resume.call = std::string(store::trimRight(whole.substr(kLastLogDate + kLastLogTime)));
  return resume;
}

void PRLOGBK(App& app) {
  forms::InProcedure in(app.forms, "PRLOGBK");
  if (!CHKPRN(app)) return;
  if (app.settings.number("ZPRINTER") > 1) SETPRN(app, "COMPRESSED");
  store::Workspace& ws = app.ws;
  const LogbookResume resume = readLastLog(app.settings.text("ZLASTLOG"), ws.dateFormat(), app.awards.STDATE);
  Date startDate = resume.date;
  Date endDate = app.today();
  bool completed = false;
  try {
    if (!askRange(app, startDate, endDate)) {
      aborted(app, "Aborted!");
      throw Abandon();
    }
    WorkAreaGuard keep(ws, {kAreaQso});
    pleaseWait(app, "TALVO is organizing your Logbook.");
    ExtraQsoIndex byDate(app, kOrderDate, kKeyQsoDate, app.files.XQSODATE);
    ws.setFilter("(DTOS(Date)<=\"" + endDate.dtos() + "\")");
    if (!findStart(ws, resume, startDate)) {
      aborted(app, "No QSO during that period was found!");
      throw Abandon();
    }
    pleaseWait(app, "TALVO is printing your Logbook.");
    completed = runReport(app, [&](ReportPage& page) { Logbook(app, page).print(); });
  } catch (const Abandon&) {
    endPrintRun(app, true);
  }
  if (completed) saveSettings(app);
}

void PRCALLS(App& app) {
  forms::InProcedure in(app.forms, "PRCALLS");
  if (!CHKPRN(app)) return;
  if (app.settings.number("ZPRINTER") > 1) SETPRN(app, "COMPRESSED");
  store::Workspace& ws = app.ws;
  pleaseWait(app, "TALVO is printing a QSO List by Callsign.");
  WorkAreaGuard keep(ws, {kAreaQso});
  ws.select(kAreaQso);
  ws.setOrder(kOrderCall);
  ws.goTop();
  runReport(app, [&](ReportPage& page) {
    const bool compressed = page.compressed();
    page.title(0, app.USERCALL + " QSO List by Call");
    printPages(page, ws,
               {.lastRow = page.pageLength() + 1,
                .col = compressed ? 10 : 0,
                .heading =
                    [compressed](ReportPage& p) {
                      if (compressed) {
                        p.say(2, 10, "Call           Freq      Mode    Date        Time     Rst  Rxd    Sent?  via");
                      } else {
                        p.say(2, 0, "Call         Frq Mode Date     Time  Rst Sent via");
                      }
                      p.say(3, 0, p.rule());
                    },
                .contactLine =
                    [&ws, compressed] {
                      // An unconfirmed contact stands out by its lower-case call.
                      std::string call = ws.fieldText("Call");
                      if (!ws.field("Confirm").logical()) call = store::lowerCase(call);
                      return callListLine(ws, call, compressed);
                    }});
  });
}

}  // namespace talvo
