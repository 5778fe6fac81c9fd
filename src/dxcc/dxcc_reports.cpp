/*
 * Prints the DXCC reference and the countries-needed lists. PRDREF runs CHKCTY twice over QSO in
 * prefix order, first with COUNTRY filtered to active countries, then to deleted ones, copying the
 * tally between the passes so printSummary can combine both. DNEEDLIST shows the category menu and
 * hands the chosen category's QSO filter to PRNEED. PRNEED steps through COUNTRY and QSO together
 * in prefix order, filling pages of two 50-line columns with countries not confirmed in that
 * category. Both check the printer first, and AwardRecovery restores QSO and COUNTRY however the
 * report ends.
 */
#include "dxcc/dxcc_reports.h"

#include <array>
#include <string_view>
#include <vector>

#include "award/band_step.h"
#include "award/recovery.h"
#include "data/app.h"
#include "data/layouts.h"
#include "dxcc/dxcc_status.h"
#include "shell/helpers.h"
#include "shell/printer.h"
#include "shell/report.h"

namespace talvo {
namespace {

using store::blanks;

// Right-aligns the meters text in three characters: "6" gives "  6 Meters." and "160" gives "160
// Meters.".
std::string bandLabel(std::size_t band) {
  const std::string meters = kAwardBands[band].meters;
  return blanks(3 - static_cast<int>(meters.size())) + meters + " Meters.";
}

// The summary page of the reference report; `active` holds the confirmed and submitted
// counters of the active countries alone, `all` the worked and confirmed of all and the
// countries and submissions of the deleted ones.
void printSummary(App& app, ReportPage& page, const DxccTally& all, const DxccTally& active) {
  auto empty = [&](int n) {
    for (int i = 0; i < n; ++i) page.line("");
  };
  auto counts = [&](long worked, long confirmed, long activeConfirmed, std::string_view label) {
    page.line(blanks(7) + countText(worked, 3) + " countries worked," + blanks(4) + countText(confirmed, 3) + "/" +
              countText(activeConfirmed, 3) + " " + std::string(label));
  };
  page.line(blanks(29) + app.USERCALL + " DXCC Summary" + blanks(18) + page.today());
  empty(4);
  // `all.CTY_TOT` counts the deleted countries only, because CHKCTY resets it on each pass; with
  // 340 active and 60 deleted this prints "400/340".
  page.line(blanks(7) + countText(active.CTY_TOT + all.CTY_TOT, 3) + "/" + countText(active.CTY_TOT, 3) +
            " total/active countries exist.");
  empty(3);
  counts(all.WKDTOT, all.CFMTOT, active.CFMTOT, "countries confirmed Mixed.");
  counts(all.WKDTOTF, all.CFMTOTF, active.CFMTOTF, "countries confirmed Phone.");
  counts(all.WKDTOTCW, all.CFMTOTCW, active.CFMTOTCW, "countries confirmed CW.");
  counts(all.WKDTOTRY, all.CFMTOTRY, active.CFMTOTRY, "countries confirmed RTTY.");
  empty(4);
  for (std::size_t b = 0; b < kAwardBands.size(); ++b)
    counts(all.workedByBand[b], all.confirmedByBand[b], active.confirmedByBand[b], "countries confirmed on " + bandLabel(b));
  std::string rule = blanks(5);
  for (int i = 0; i < 70; ++i) rule += app.HL;
  page.line(rule);
  empty(1);
  page.line(blanks(6) + countText(all.WKDTOTBAND, 4) + " Band - Countries worked.");
  empty(4);
  // Same order as kSubmittedFlags, so k picks the matching SUBMITOT counter.
  static const std::array<const char*, 9> kSubmitted = {
      "Mixed.", "Phone.", "CW.", "RTTY.", "160 Meters.", " 80 Meters.", " 40 Meters.", " 10 Meters.", "  6 Meters."};
  for (std::size_t k = 0; k < kSubmitted.size(); ++k)
    page.line(blanks(7) + countText(all.SUBMITOT[k] + active.SUBMITOT[k], 3) + "/" + countText(active.SUBMITOT[k], 3) +
              " countries submitted DXCC " + kSubmitted[k]);
}

}  // namespace

void PRDREF(App& app) {
  forms::InProcedure in(app.forms, "PRDREF");
  DxccTally tally;
  // Without a ready printer nothing is set up or changed.
  if (!CHKPRN(app)) return;
  pleaseWait(app, "TALVO is analyzing your DXCC statistics.");
  // Filter, order and colour come back however the report ends (Esc included), so a later
  // statistics screen counts the deleted countries again.
  AwardRecovery keep(app, {kAreaQso, kAreaCountry});
  app.forms.setColour(app.colours.CLRPRINT);
  store::Workspace& ws = app.ws;
  ws.select(kAreaCountry);
  // The first pass counts active countries only.
  ws.setFilter("( .NOT.deleted)");
  ws.select(kAreaQso);
  ws.setOrder(kOrderPrefix);
  runReport(app, [&](ReportPage& page) {
    app.forms.clear();
    const std::string title = app.USERCALL + " DXCC Country Reference";
    // 23 is the length of " DXCC Country Reference". With a five-letter call, 30 - 28/2 gives 16
    // blanks before the date.
    page.line(CENTER(title) + blanks(30 - (23 + static_cast<int>(app.USERCALL.size())) / 2) + page.today());
    for (int i = 0; i < 3; ++i) page.line("");
    CHKCTY(app, tally, &page, false);
    // The second CHKCTY resets CTY_TOT and SUBMITOT but adds worked and confirmed counts onto the
    // same tally. Afterwards `tally` holds deleted-only country and submission counts and
    // cumulative worked and confirmed counts, which is what printSummary expects.
    const DxccTally active = tally;  // CFATOT..., CTYACT_TOT, SUBACTOT...

    ws.select(kAreaCountry);
    ws.setFilter("(deleted)");
    page.line(CENTER(app.USERCALL + " DXCC Deleted Countries"));
    for (int i = 0; i < 3; ++i) page.line("");
    ws.select(kAreaQso);
    CHKCTY(app, tally, &page, false);

    printSummary(app, page, tally, active);
    app.forms.clear();
    page.eject();
  });
  ws.select(kAreaCountry);
  ws.setFilter("");
}

namespace {

// The exit entry has no title or filter and never reaches PRNEED.
struct NeededCategory {
  forms::MenuItem item;
  const char* title;
  const char* filter;
};

// Order matters: DNEEDLIST maps menu position n to kNeeded[n-1], and the fifteenth entry is the
// exit; an empty filter takes every contact.
const std::array<NeededCategory, 15> kNeeded = {{
    {{4, 30, "M   Needed DXCC Mixed", "Print a countries needed list for the Mixed DXCC award."}, "Mixed DXCC", ""},
    {{5, 30, "P   Needed DXCC Phone", "Print a countries needed list for the Phone DXCC award."}, "Phone DXCC",
     "(MODE2FONE(Mode) = 'Phone')"},
    {{6, 30, "C   Needed DXCC CW", "Print a countries needed list for the CW DXCC award."}, "CW DXCC",
     "((MODECLASS(Mode) = 'CW') .AND. (Date >= stdatecw))"},
    {{7, 30, "R   Needed DXCC RTTY", "Print a countries needed list for the RTTY DXCC award."}, "RTTY DXCC",
     "(MODECLASS(Mode) = 'RTTY')"},
    {{8, 30, "0   Needed DXCC 160M", "Print a countries needed list for the 160 Meter DXCC award."}, "160 Meter DXCC",
     "(INT(Band) = 1)"},
    {{9, 30, "1   Needed DXCC 80M", "Print a countries needed list for the 80 Meter DXCC award."}, "80 Meter DXCC",
     "(INT(Band) = 3)"},
    {{10, 30, "2   Needed DXCC 40M", "Print a countries needed list for the 40 Meter DXCC award."}, "40 Meter DXCC",
     "(INT(Band) = 7)"},
    {{11, 30, "3   Needed 30M", "Print a countries needed list for 30 Meters."}, "30 Meters", "(INT(Band) = 10)"},
    {{12, 30, "4   Needed 20M", "Print a countries needed list for 20 Meters."}, "20 Meters", "(INT(Band) = 14)"},
    {{13, 30, "5   Needed 17M", "Print a countries needed list for 17 Meters."}, "17 Meters", "(INT(Band) = 18)"},
    {{14, 30, "6   Needed 15M", "Print a countries needed list for 15 Meters."}, "15 Meters", "(INT(Band) = 21)"},
    {{15, 30, "7   Needed 12M", "Print a countries needed list for 12 Meters."}, "12 Meters", "(INT(Band) = 24)"},
    {{16, 30, "8   Needed DXCC 10M", "Print a countries needed list for the 10 Meter DXCC award."}, "10 Meter DXCC",
     "(INT(Band/3) = 9)"},
    {{17, 30, "9   Needed DXCC 6M", "Print a countries needed list for the 6 Meter DXCC award."}, "6 Meter DXCC",
     "(INT(Band/10) = 5)"},
    {{18, 30, "X   Exit to DXCC Menu", "Return to the DXCC Functions Menu."}, "", ""},
}};

// Lines per column; a page holds two columns printed from row 6.
constexpr int kColumnLines = 50;

// The next needed country's entry for the column, or "" when the country is confirmed in
// the category; QSO moves past the country's contacts.
std::string neededEntry(App& app) {
  store::Workspace& ws = app.ws;
  ws.select(kAreaCountry);
  const std::string prefix = ws.fieldText("Prefix");
  const std::string name = ws.fieldText("NAME");
  app.forms.clearRect(12, 0, 12, 79);
  app.forms.say(12, 30, "Checking country " + prefix);
  // May abandon the report; AwardRecovery then restores both areas.
  CHECK_ESC(app);
  ws.select(kAreaQso);
  while (!ws.eof() && ws.fieldText("Precall") < prefix) ws.skip();
  if (ws.eof() || ws.fieldText("Precall") != prefix) return blanks(6) + prefix + blanks(2) + name;
  bool confirmed = false;
  // Does not stop at the first card, so QSO ends past every contact of the country, ready for the
  // next one.
  for (; !ws.eof() && ws.fieldText("Precall") == prefix; ws.skip()) confirmed = confirmed || ws.field("Confirm").logical();
  return confirmed ? std::string() : blanks(4) + "*" + " " + prefix + blanks(2) + name;
}

}  // namespace

void PRNEED(App& app, const std::string& title, const std::string& filter) {
  forms::InProcedure in(app.forms, "PRNEED");
  if (!CHKPRN(app)) return;
  pleaseWait(app, "TALVO is analyzing your DXCC needs.");
  AwardRecovery keep(app, {kAreaQso, kAreaCountry});
  store::Workspace& ws = app.ws;
  ws.select(kAreaQso);
  ws.setOrder(kOrderPrefix);
  ws.setFilter(filter);
  ws.goTop();
  ws.select(kAreaCountry);
  ws.setFilter("( .NOT.Deleted)");
  ws.goTop();
  runReport(app, [&](ReportPage& page) {
    auto countriesLeft = [&] {
      ws.select(kAreaCountry);
      return !ws.eof();
    };
    while (countriesLeft()) {
      // A fresh buffer for each page; lines never filled print empty.
      std::vector<std::string> columnBuffer(kColumnLines);
      // Column 2 appends to the same lines as column 1, so each line carries a left and a right
      // entry. Confirmed countries take no line, and the last page ends wherever COUNTRY reaches
      // its end.
      for (int columnCount = 1; columnCount <= 2 && countriesLeft(); ++columnCount) {
        for (int lineCount = 0; lineCount < kColumnLines && countriesLeft();) {
          const std::string entry = neededEntry(app);
          if (!entry.empty()) columnBuffer[static_cast<std::size_t>(lineCount++)] += entry;
          ws.select(kAreaCountry);
          // Reselected because neededEntry leaves QSO selected.
          ws.skip();
        }
      }
      pleaseWait(app, "TALVO is printing a Countries Needed List.");
      page.say(1, 0, CENTER(app.USERCALL + " Countries Needed List for " + title));
      page.say(1, 70, page.today());
      for (int i = 0; i < kColumnLines; ++i) page.say(6 + i, 0, columnBuffer[static_cast<std::size_t>(i)]);
      page.eject();
    }
  });
  // Clears both filters on the normal way out as well.
  for (int area : {kAreaCountry, kAreaQso}) {
    ws.select(area);
    ws.setFilter("");
  }
}

void DNEEDLIST(App& app) {
  forms::InProcedure in(app.forms, "DNEEDLIST");
  std::array<forms::MenuItem, kNeeded.size()> items;
  for (std::size_t i = 0; i < kNeeded.size(); ++i) items[i] = kNeeded[i].item;
  // Kept across loops, so the menu reopens on the last category printed.
  int choice = 1;
  for (;;) {
    app.forms.setMessages(true, 21, true);
    app.forms.clear();
    app.forms.say(1, 0, CENTER("DXCC Countries Needed List Menu"));
    // Drops keys typed during printing so they cannot pick a menu item.
    app.host.keyboard.clear();
    choice = app.forms.menu(items, choice);
    // Tested before the range check: the last item leaves the menu.
    if (choice == static_cast<int>(kNeeded.size())) return;
    if (choice < 1 || choice > static_cast<int>(kNeeded.size())) {
      WARNING(app, "Invalid choice!", 2);
      continue;
    }
    const NeededCategory& c = kNeeded[static_cast<std::size_t>(choice - 1)];
    PRNEED(app, c.title, c.filter);
  }
}

}  // namespace talvo
