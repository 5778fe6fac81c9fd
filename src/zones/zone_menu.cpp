/*
 * Runs the Zone Functions Menu and two of its actions. editByZone reads a zone, normalises it with
 * zoneTyped, seeks it under a temporary zone index and hands the found contact to the QSO editor.
 * PRZREF has CHKZONES print the zone grid onto a report page, then printSummary writes the totals
 * page from the same WazTally. leaveMenu puts QSO back in prefix order at the top, and with
 * MINIFILES also reopens its indexes and deletes the zone index file.
 */
#include "zones/zone_menu.h"

#include <array>
#include <string>

#include "award/indexes.h"
#include "award/recovery.h"
#include "data/abandon.h"
#include "data/app.h"
#include "data/layouts.h"
#include "data/station_files.h"
#include "edit/editor.h"
#include "shell/helpers.h"
#include "shell/printer.h"
#include "shell/report.h"
#include "zones/zone_status.h"

namespace talvo {
namespace {

using store::Value;

// How long, in seconds, each warning of this menu stays up.
constexpr double kWarningSeconds = 2;

enum Choice { kEdit = 1, kStatistics, kReference, kSubmit, kExit };

const std::array<forms::MenuItem, 5> kZoneMenu = {{
    {8, 29, "Z   Edit QSOs by Zone", "Edit QSOs arranged in order of CQ zone."},
    {9, 29, "D   Display Zone Statistics", "Display a summary of worked & confirmed CQ zone totals."},
    {10, 29, "P   Print Zone Reference", "Print a report of all CQ zones worked & confirmed."},
    {11, 29, "S   Submit WAZ Awards", "Check if you are eligible for any new Worked All Zone awards."},
    {12, 29, "X   Exit to Main Menu", "Return to the TALVO Main Menu."},
}};

using store::blanks;

// The zone typed: "?" or "01" to "40"; "" when nothing was typed, "!" when it is none of these.
std::string zoneTyped(const std::string& typed) {
  const std::string t(store::trim(typed));
  if (t.empty() || t == "?") return t;
  if (t.find_first_not_of("0123456789") != std::string::npos) return "!";
  const int n = std::stoi(t);
  if (n < 1 || n > kZones) return "!";
  // Pads the zone to the two characters Qzone holds. For example, " 7" trims to "7", stoi gives 7,
  // and the result is "07"; "41" or "7a" give "!".
  return n < 10 ? "0" + std::to_string(n) : std::to_string(n);
}

void editByZone(App& app) {
  forms::Forms& f = app.forms;
  store::Workspace& ws = app.ws;
  ws.select(kAreaQso);
  f.setMessages(false);
  // Row 21 is cleared while the prompt is read with messages off; messages return to that row
  // afterwards.
  f.clearRect(21, 0, 21, platform::Screen::kCols - 1);
  Value ZONE(std::string(2, ' '));
  f.sayGet(17, 29, "Enter a zone or ? ", ZONE, "X9", {}, "ZONE");
  f.readWithCursor();
  f.setMessages(true, 21, true);
  const std::string zone = zoneTyped(ZONE.text());
  // An empty entry leaves quietly, with no warning and no change to QSO.
  if (zone.empty()) return;
  if (zone == "!") {
    WARNING(app, "Enter a zone 1 through 40, or ?", kWarningSeconds);
    return;
  }
  // The "?" browse sees only the contacts of unknown zone; filter and order come back
  // however the editor is left.
  AwardRecovery keep(app, {kAreaQso});
  if (zone == "?") ws.setFilter("(TRIM(Qzone)=\"?\")");
  if (app.MINIFILES) pleaseWait(app, "TALVO is sorting QSOs by CQ zone.");
  ExtraQsoIndex zoneOrder(app, kOrderZone, kKeyQsoZone, app.files.XQSOZONE);
  // zoneOrder and keep end with this function, so the editor runs under the zone order and the
  // filter, and both are undone once READQSO returns.
  if (ws.seek(Value(zone))) {
    READQSO(app, false, false);
  } else {
    WARNING(app, "QSO not found!", kWarningSeconds);
  }
}

void runChoice(App& app, int choice) {
  switch (choice) {
    case kEdit: editByZone(app); break;
    case kStatistics: WAZSTAT(app); break;
    case kReference: PRZREF(app); break;
    case kSubmit: ZSUBMIT(app); break;
    default: WARNING(app, "Invalid choice!", kWarningSeconds); break;
  }
}

// QSO goes back to the prefix order the rest of the program expects; the reduced set to its
// two indexes, without a zone index file.
void leaveMenu(App& app) {
  app.forms.setMessages(true, 21, true);
  store::Workspace& ws = app.ws;
  ws.select(kAreaQso);
  if (app.MINIFILES) {
    // With MINIFILES, QSO goes back to its reduced index set, and the zone index's file is
    // removed.
    reopenQsoIndexes(app);
    ws.deleteFile(app.files.XQSOZONE);
  }
  ws.setOrder(kOrderPrefix);
  ws.goTop();
}

// The summary page of the reference: worked and confirmed zones of every category.
void printSummary(App& app, ReportPage& page, const WazTally& t) {
  auto countLine = [&](int category, const std::string& closing) {
    const auto c = static_cast<std::size_t>(category);
    page.line(blanks(11) + countText(t.WKDTOT[c], 2) + " zones worked,   " + countText(t.CFMTOT[c], 2) + " " +
              closing);
  };
  auto empty = [&](int n) {
    for (int i = 0; i < n; ++i) page.line("");
  };
  page.line(blanks(28) + app.USERCALL + " CQ Zone Summary" + blanks(12) + page.today());
  empty(5);
  countLine(kWazMixed, "zones confirmed overall.");
  empty(2);
  countLine(kWazPhone, "zones confirmed on Phone.");
  countLine(kWazSsb, "zones confirmed on SSB.");
  countLine(kWazCw, "zones confirmed on CW.");
  countLine(kWazRtty, "zones confirmed on RTTY.");
  empty(2);
  // Five Band counts zone-band pairs, up to 40 × 5 = 200, so its totals take three digits where
  // the others take two.
  page.line(blanks(10) + countText(t.WKDTOT[kWaz5b], 3) + " zones worked,  " + countText(t.CFMTOT[kWaz5b], 3) +
            " zones confirmed for 5BWAZ.");
  empty(2);
  // These four bands each have a single-band category.
  for (const char* band : {"160", "30", "17", "12"})
    countLine(wazCategory(band), "zones confirmed on " + std::string(band) + " Meters.");
  const std::array<std::pair<const char*, const char*>, 3> modes = {{{"sb", "SSB"}, {"cw", "CW"}, {"ry", "RTTY"}}};
  for (const auto& [suffix, mode] : modes) {
    empty(1);
    for (const char* band : {"80", "40", "30", "20", "17", "15", "12", "10"}) {
      const int category = wazCategory(std::string(band) + suffix);
      if (category < 0) continue;  // no 30 m SSB award
      countLine(category, "zones confirmed on " + countText(std::stol(band), 3) + " Meter " + mode + ".");
    }
  }
  page.line("");
  app.forms.clear();
  page.eject();
}

}  // namespace

// Without a ready printer, CHKPRN's false result ends the reference before anything is analysed.
void PRZREF(App& app) {
  if (!CHKPRN(app)) return;
  pleaseWait(app, "TALVO is analyzing your CQ Zone statistics.");
  AwardRecovery keep(app, {kAreaQso});
  app.forms.setColour(app.colours.CLRPRINT);
  runReport(app, [&](ReportPage& page) {
    WazTally t;
    // Passing a page makes CHKZONES take its zone-order walk, which prints the grid rows as it
    // goes and starts the second page at zone 21; nothing is tagged.
    CHKZONES(app, t, &page, false);
    app.forms.clear();
    // The grid's last page is ejected, so the summary starts on a page of its own.
    page.eject();
    printSummary(app, page, t);
  });
}

void ZONEMENU(App& app) {
  forms::InProcedure in(app.forms, "ZONEMENU");
  // leaveMenu is the callback for leaving, so QSO is in prefix order whenever the menu returns.
  subsystemMenu(app, "Zone Functions Menu", kZoneMenu, kExit, [&] { app.ws.select(kAreaQso); },
                [&](int choice) { runChoice(app, choice); },
                [&] { leaveMenu(app); });
}

}  // namespace talvo
