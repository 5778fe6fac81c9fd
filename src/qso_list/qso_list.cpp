/*
 * Prints the QSO list by country or, with ONLYNEED, the QSLs needed list of tagged contacts.
 * PRQSOS checks the printer, keeps the QSO and COUNTRY work areas, and puts QSO in prefix order
 * under a filter. For the needed list it first runs the tagging callback, whose result names the
 * list. QsoList then prints a merged prefix walk of COUNTRY and QSO, an unknown-country section
 * and a summary. Each part changes QSO's filter or position, so their order matters.
 */
#include "qso_list/qso_list.h"

#include <cctype>
#include <string_view>

#include "data/app.h"
#include "data/layouts.h"
#include "rules/band_rules.h"
#include "shell/helpers.h"
#include "shell/printer.h"
#include "shell/report.h"

namespace talvo {
namespace {

// A Precall of "? " marks a contact of unknown country; the needed variants add Tagflag, so only
// tagged contacts pass.
constexpr const char* kKnownCountry = "(Precall<>\"? \")";
constexpr const char* kUnknownCountry = "(Precall=\"? \")";
constexpr const char* kNeededKnown = "(Tagflag .AND.(Precall<>\"? \"))";
constexpr const char* kNeededUnknown = "(Tagflag .AND.(Precall=\"? \"))";

using store::blanks;

class QsoList {
 public:
  QsoList(App& app, ReportPage& page, bool onlyNeed)
      : app_(app), ws_(app.ws), page_(page), onlyNeed_(onlyNeed), compressed_(page.compressed()) {}

  void countryWalk();
  void unknownCountry();
  void summary();

 private:
  std::string text(const char* field) const { return ws_.fieldText(field); }
  std::string callText() const;
  std::string qsoLine(bool unknownSection) const;
  void printQso(bool unknownSection);

  App& app_;
  store::Workspace& ws_;
  ReportPage& page_;
  bool onlyNeed_;
  bool compressed_;
};

// In the full list an unconfirmed contact stands out by its lower-case call.
std::string QsoList::callText() const {
  std::string call = text("Call");
  if (!onlyNeed_ && !ws_.field("Confirm").logical())
    call = store::lowerCase(call);
  return call;
}

std::string QsoList::qsoLine(bool unknownSection) const {
  // The unknown-country section and the uncompressed list share callListLine; only the compressed
  // known-country line adds the Special field.
  if (!compressed_ || unknownSection) return callListLine(ws_, callText(), compressed_);
  const double band = ws_.field("Band").number();
  const std::string date = store::formatDate(ws_.field("Date").date(), ws_.dateFormat());
  // Q marks a contact already sent a card; when it has not been sent one, four blanks keep the
  // later columns aligned.
  const std::string questionMark = ws_.field("Sentqsl").logical() ? "Q   " : blanks(4);
  return callText() + blanks(3) + text("Special") + blanks(3) + RNDFREQ(band, 3) + blanks(3) + text("Mode") +
         blanks(3) + date + blanks(3) + text("Time") + "Z" + blanks(3) + text("RST") + " " + text("RSTRX") +
         blanks(3) + questionMark + blanks(4) + text("MANAGER") + blanks(2) + text("QSLDATA");
}

// One contact on the next line; a full page is ejected first (the heading is not repeated).
void QsoList::printQso(bool unknownSection) {
  page_.checkEsc();
  if (page_.row() >= page_.pageLength()) page_.eject();
  page_.down(1, compressed_ ? 10 : 0, qsoLine(unknownSection));
}

// One forward walk over COUNTRY and QSO together, both in prefix order.
void QsoList::countryWalk() {
  ws_.select(kAreaQso);
  std::string precall = text("Precall");
  ws_.select(kAreaCountry);
  ws_.setOrder(1);
  ws_.goTop();
  for (;;) {
    ws_.select(kAreaCountry);
    while (!ws_.eof() && text("Prefix") < precall) ws_.skip();
    const bool countryEnd = ws_.eof();
    const bool hasCountry = !countryEnd && text("Prefix") == precall;
    ws_.select(kAreaQso);
    if (countryEnd || ws_.eof()) break;
    if (!hasCountry) {
      // Contacts whose country was removed from the list are not printed.
      while (!ws_.eof() && text("Precall") == precall) ws_.skip();
      precall = text("Precall");
      continue;
    }
    // When fewer than seven rows are left a new page starts, so a country heading does not sit at
    // the foot of a page with no contacts under it.
    if (page_.row() >= page_.pageLength() - 7) page_.eject();
    ws_.select(kAreaCountry);
    if (compressed_) {
      page_.down(3, 16, text("Prefix") + blanks(4) + text("NAME") + blanks(5) + "Zone " + text("CZONES"));
    } else {
      page_.down(2, 6, text("Prefix") + blanks(5) + text("NAME") + blanks(7) + "Zone " + text("CZONES"));
    }
    page_.down(1, 0, page_.rule());
    ws_.select(kAreaQso);
    while (!ws_.eof() && text("Precall") == precall) {
      printQso(false);
      ws_.skip();
    }
    // The next group's precall is read before COUNTRY moves past the matched prefix.
    precall = text("Precall");
    ws_.select(kAreaCountry);
    ws_.skip();
  }
  page_.eject();
}

void QsoList::unknownCountry() {
  ws_.select(kAreaQso);
  // The known-country filter is replaced; the section, with its own eject, is printed only when
  // some contact passes.
  ws_.setFilter(onlyNeed_ ? kNeededUnknown : kUnknownCountry);
  const std::size_t unknownTotal = ws_.count();
  ws_.goTop();
  if (unknownTotal == 0) return;
  page_.line("");
  page_.down(1, 10, "QSOs of unknown DXCC country...");
  page_.down(1, 0, page_.rule());
  for (; !ws_.eof(); ws_.skip()) printQso(true);
  page_.eject();
}

void QsoList::summary() {
  ws_.select(kAreaQso);
  ws_.setFilter("");
  page_.centred(page_.row() + 1, app_.USERCALL + " QSO Summary" + blanks(12) + page_.today());
  page_.down(5, 10, "Number of QSOs entered in TALVO :");
  // Every record, also those marked for deletion and those outside the list.
  page_.down(2, 40, countText(ws_.lastRec(), 5) + " QSOs total");
  // With the filter cleared, every tagged contact counts, including those of unknown country.
  if (onlyNeed_) page_.down(1, 40, countText(ws_.count("Tagflag"), 5) + " QSOs needed");
  page_.eject();
}

}  // namespace

// Uncompressed, the fields are joined by single spaces and the band is rounded to no decimals.
// Compressed, the columns are wider, the band keeps three decimals, and the received report and Q
// mark are added. The call comes from the caller, so it may be lower-cased.
std::string callListLine(const store::Workspace& ws, std::string_view logged, bool compressed) {
  auto text = [&ws](const char* field) { return ws.fieldText(field); };
  const double band = ws.field("Band").number();
  const std::string date = store::formatDate(ws.field("Date").date(), ws.dateFormat());
  const std::string call(logged);
  if (!compressed) {
    return call + " " + RNDFREQ(band, 0) + " " + text("Mode") + " " + date + " " + text("Time") + "Z " + text("RST") +
           " " + text("MANAGER") + " " + text("QSLDATA");
  }
  const std::string questionMark = ws.field("Sentqsl").logical() ? "Q   " : blanks(4);
  return call + blanks(3) + RNDFREQ(band, 3) + blanks(4) + text("Mode") + blanks(4) + date + blanks(4) + text("Time") +
         "Z" + blanks(4) + text("RST") + blanks(2) + text("RSTRX") + blanks(4) + questionMark + blanks(4) + text("MANAGER") +
         blanks(2) + text("QSLDATA");
}

void PRQSOS(App& app, bool ONLYNEED, const NeededTagging& tagNeeded) {
  if (!CHKPRN(app)) return;
  store::Workspace& ws = app.ws;
  WorkAreaGuard keep(ws, {kAreaQso, kAreaCountry});
  ws.select(kAreaQso);
  ws.setOrder(kOrderPrefix);
  std::string title;
  if (ONLYNEED) {
    // The callback may reselect or reorder QSO, so the work area and the prefix order are set
    // again after it.
    const std::string needType = tagNeeded ? tagNeeded(app) : std::string();
    ws.select(kAreaQso);
    ws.setOrder(kOrderPrefix);
    title = "QSLs Needed List for " + needType;
    ws.setFilter(kNeededKnown);
  } else {
    title = "QSO List by Country";
    ws.setFilter(kKnownCountry);
  }
  pleaseWait(app, "TALVO is printing a " + title + ".");
  ws.goTop();
  if (app.settings.number("ZPRINTER") > 1) SETPRN(app, "COMPRESSED");
  runReport(app, [&](ReportPage& page) {
    page.title(0, app.USERCALL + " " + title);
    page.say(2, 0, "");
    QsoList list(app, page, ONLYNEED);
    list.countryWalk();
    list.unknownCountry();
    list.summary();
  });
}

}  // namespace talvo
