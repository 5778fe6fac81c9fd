/*
 * Prints the Russian oblast reference report and runs the R-O award submissions. PROREF filters
 * QSO by the counting rule and tallies active oblasts through CHKOBLAST onto report pages. It then
 * refilters OBLAST to deleted oblasts and tallies again into the same OblastTally before the
 * summary page. OSUBMIT tallies under the submit rule, asks OSTICKER which grades may be offered,
 * and loops a menu whose choices call SUBOBL. SUBOBL picks cards through a SubmissionRun using the
 * grade's key and filter, prints a cover page and a listing, and on acceptance sets the grade's
 * flag on each related oblast. The selected work area is shared state, so each step selects its
 * area before reading or writing fields.
 */
#include "oblasts/oblast_awards.h"

#include <algorithm>
#include <array>
#include <string_view>
#include <vector>

#include "award/recovery.h"
#include "award/submission.h"
#include "data/abandon.h"
#include "data/app.h"
#include "data/layouts.h"
#include "data/station_files.h"
#include "oblasts/oblast_status.h"
#include "rules/band_rules.h"
#include "shell/helpers.h"
#include "shell/printer.h"
#include "shell/report.h"

namespace talvo {
namespace {

using store::Value;

// OBLAST filters that split the oblast records into active and deleted.
constexpr const char* kActiveOblasts = "( .NOT.Odeleted)";
constexpr const char* kDeletedOblasts = "(Odeleted)";
constexpr const char* kAnalyzing = "TALVO is analyzing your Russian oblast statistics.";

using store::blanks;

// Going to the top after setting the filter makes the next walk begin at the first record the
// filter lets through.
void filterArea(App& app, int area, std::string_view filter) {
  app.ws.select(area);
  app.ws.setFilter(filter);
  app.ws.goTop();
}

// ---- the reference report --------------------------------------------------------------

void referenceSummary(ReportPage& page, const OblastTally& t, const OblastTally& active, long deleted) {
  // `t` holds the totals of both passes, and `active` is the copy taken after the active pass.
  // `deleted` is the oblast count of the second pass alone.
  App& app = page.app();
  auto empty = [&](int lines) {
    for (int i = 0; i < lines; ++i) page.line("");
  };
  empty(1);
  page.line(blanks(21) + app.USERCALL + " Russian Oblast Summary" + blanks(14) + page.today());
  empty(3);
  page.line(blanks(9) + countText(active.O_TOTAL, 3) + " active oblasts,    " + countText(deleted, 3) +
            " deleted oblasts exist.");
  empty(2);
  // Each entry pairs worked and confirmed totals with the line's closing text. One blank line goes
  // between entries but none before the first.
  const std::array<std::pair<std::array<long, 2>, const char*>, 4> modes = {{
      {{t.WKDTOT, t.CFMTOT}, "oblasts confirmed Total."},
      {{t.WKDTOTF, t.CFMTOTF}, "oblasts confirmed Phone."},
      {{t.WKDTOTCW, t.CFMTOTCW}, "oblasts confirmed CW."},
      {{t.WKDTOTRY, t.CFMTOTRY}, "oblasts confirmed RTTY."},
  }};
  for (std::size_t i = 0; i < modes.size(); ++i) {
    if (i > 0) empty(1);
    page.line(oblastCountLine(modes[i].first[0], modes[i].first[1], modes[i].second));
  }
  empty(3);
  for (int b = 0; b < kOblastBands; ++b) {
    if (b > 0) empty(1);
    const auto i = static_cast<std::size_t>(b);
    page.line(oblastCountLine(t.workedByBand[i], t.confirmedByBand[i], oblastBandClosing(b)));
  }
  empty(3);
  // Submitted counts come from `active`, because CHKOBLAST zeroes O_TOTAL and the submitted
  // counters at the start of every call.
  page.line(blanks(9) + countText(active.SUBMITOT80, 3) + " oblasts submitted 1st Grade (80 Meters).");
  empty(1);
  page.line(blanks(9) + countText(active.SUBMITOT40, 3) + " oblasts submitted 2nd Grade (40 Meters).");
  empty(1);
  page.line(blanks(9) + countText(active.SUBMITOT, 3) + " oblasts submitted 3rd Grade (All bands).");
  page.line("");
  app.forms.clear();
  page.eject();
}

// ---- the applications ------------------------------------------------------------------

struct Grade {
  // Matched by gradeOf against the label SUBOBL receives.
  const char* label;  // "all", "40", "80"
  // Name of the logical OBLAST field that is set to true on each claimed oblast once a submission
  // is accepted.
  const char* flag;   // the OBLAST field of the grade
  // Expression that limits QSO to the grade's contacts, both while cards are chosen and while the
  // listing prints.
  const char* filter;
  // Key text built from Special followed by Y/N characters, handed to chooseCards.
  const char* key;
};

// Shared condition: a U prefix, a date on or after stdatobl, confirmed, and a related oblast that
// is not deleted. Adjacent string literals splice it into the 40 and 80 filters.
#define OBLAST_BASE "((LEFT(Precall,1) = \"U\") .AND. (Date >= stdatobl) .AND. Confirm .AND. (.NOT. OBLAST->Odeleted))"

const std::array<Grade, 3> kGrades = {{
    {"all", "OSUBALL", OBLAST_BASE,
     "(Special+IF(Confirm,\"Y\",\"N\")+IF((Date>=stdatobl),\"Y\",\"N\"))"},
    {"40", "OSUB40", "(" OBLAST_BASE " .AND. (INT(Band) = 7))",
     "(Special+IF((INT(Band)=7),\"Y\",\"N\")+IF(Confirm,\"Y\",\"N\")+IF((Date>=stdatobl),\"Y\",\"N\"))"},
    {"80", "OSUB80", "(" OBLAST_BASE " .AND. ((ROUND(Band,0) = 2) .OR. (ROUND(Band,0) = 4)))",
     "(Special+IF(((INT(Band)=1) .OR.(INT(Band)=3)),\"Y\",\"N\")+IF(Confirm,\"Y\",\"N\")+"
     "IF((Date>=stdatobl),\"Y\",\"N\"))"},
}};

#undef OBLAST_BASE

// An unknown label falls back to the all-band grade.
const Grade& gradeOf(const std::string& label) {
  for (const Grade& g : kGrades)
    if (label == g.label) return g;
  return kGrades[0];
}

void coverPage(ReportPage& page, const std::string& grade, const std::string& level, std::size_t claimed) {
  App& app = page.app();
  const auto setting = [&](const char* name) { return app.settings.text(name); };
  page.centred(0, grade + " R-" + level + "-O Oblast Award Submission");
  page.say(5, 5, "Callsign  :  " + app.USERCALL);
  page.say(6, 5, "Ex-calls  :  " + setting("ZOLDCALLS"));
  page.say(9, 5, "Name      :  " + setting("ZNAME"));
  page.say(10, 5, "Address   :  " + setting("ZADDRESS1"));
  page.say(11, 18, setting("ZADDRESS2"));
  page.say(12, 18, setting("ZADDRESS3"));
  page.say(16, 5, "Number of oblasts claimed is " + countText(static_cast<long>(claimed), 3) + ".");
  // The footer is anchored to the page length. With 66 lines the affirmation starts on row 61 and
  // the signature lands on row 65.
  const int foot = page.pageLength() - 5;
  page.say(foot, 5, "I affirm that I have observed all R-xxx-O award rules as well as");
  page.say(foot + 1, 5, "all pertinent governmental regulations established for Amateur");
  page.say(foot + 2, 5, "Radio in my country.");
  page.say(foot + 4, 5, "Signature" + std::string(25, '_') + blanks(2) + app.USERCALL + " on " + page.today());
  page.eject();
}

// The claimed oblasts, one card each, from the top of the filtered scratch order. Only a
// contact whose oblast record was found is a card: a contact of a deleted oblast or of an
// unknown one ("?") has nothing to claim and nothing to print.
void listingPages(ReportPage& page, SubmissionRun& run, const std::string& grade, const std::string& level,
                  std::size_t claimed) {
  App& app = page.app();
  store::Workspace& ws = app.ws;
  std::string rule78;
  // The separator is 78 copies of app.HL, used under the heading and again above the total.
  for (int i = 0; i < 78; ++i) rule78 += app.HL;
  auto heading = [&] {
    page.centred(0, app.USERCALL + " " + grade + " R-" + level + "-O Oblast Award Submission");
    page.say(4, 0, " Prefix  Obl#   Oblast name               Call          Band  Mode    Date");
    page.say(5, 0, rule78);
  };
  heading();
  ws.select(kAreaQso);
  for (ws.goTop(); !ws.eof(); ws.skip()) {
    page.checkEsc();
    // A contact whose relation found no oblast record is not counted as a printed card and takes
    // up no row.
    if (!run.relatedFound()) continue;
    // Once row 55 is reached, the page is ejected and the heading repeated before the next card.
    if (page.row() >= 55) {
      page.eject();
      heading();
    }
    const std::string date = store::formatDate(ws.field("Date").date(), ws.dateFormat());
    page.down(1, 1,
              ws.fieldText("OBLAST->Oprefix") + blanks(3) + ws.fieldText("OBLAST->ONUMBER") + blanks(4) +
                  ws.fieldText("OBLAST->ONAME") + " " + ws.fieldText("Call") + blanks(2) +
                  RNDFREQ(ws.field("Band").number(), 0) + blanks(3) + ws.fieldText("Mode") + blanks(4) + date);
  }
  page.down(1, 0, rule78);
  page.down(1, 55, countText(static_cast<long>(claimed), 3) + " oblasts claimed");
  page.eject();
}

}  // namespace

void PROREF(App& app) {
  forms::InProcedure in(app.forms, "PROREF");
  if (!CHKPRN(app)) return;
  // Filters, order, colours and the print run come back however the report is left.
  AwardRecovery keep(app, {kAreaQso, kAreaOblast});
  pleaseWait(app, kAnalyzing);
  app.forms.setColour(app.colours.CLRPRINT);
  filterArea(app, kAreaQso, kOblastCountingRule);
  filterArea(app, kAreaOblast, kActiveOblasts);
  runReport(app, [&](ReportPage& page) {
    OblastTally t;
    const std::string today = page.today();
    // The date is placed after the centred title. For a six-character call, (25 + 6) / 2 = 15, so
    // the gap is 30 - 15 = 15 blanks.
    const int gap = 30 - (25 + static_cast<int>(app.USERCALL.size())) / 2;
    app.forms.clear();
    page.line("");
    page.line(CENTER(app.USERCALL + " Russian Oblast Reference") + blanks(gap) + today);
    for (int i = 0; i < 3; ++i) page.line("");
    CHKOBLAST(app, t, &page, false);
    // Taken before the deleted pass, because the second CHKOBLAST call resets O_TOTAL and the
    // submitted counters, while worked and confirmed counts keep adding up.
    const OblastTally active = t;

    // The deleted oblasts on their own pages; the totals go on adding up.
    pleaseWait(app, kAnalyzing);
    filterArea(app, kAreaOblast, kDeletedOblasts);
    page.line("");
    page.line(CENTER(app.USERCALL + " Deleted Russian Oblasts"));
    for (int i = 0; i < 3; ++i) page.line("");
    CHKOBLAST(app, t, &page, false);
    // After the second pass t.O_TOTAL holds only the deleted oblasts, so it serves as the deleted
    // count.
    referenceSummary(page, t, active, t.O_TOTAL);
  });
}

// Examples: 120 confirmed and none submitted gives true. 160 confirmed with 110 submitted gives
// true. 180 confirmed and 155 submitted with 180 active gives true, since not all active ones are
// submitted. 130 confirmed with 110 submitted gives false.
bool OSTICKER(long confirmed, long submitted, long active) {
  if (confirmed < 105) return false;
  if (submitted == 0) return true;
  if (confirmed >= 155 && submitted < 150) return true;
  return confirmed >= active && submitted < active;
}

std::string oblastLevel(long claimed, long active) {
  // Checked first, so matching every active oblast gives "ALL" even when the count is below 155.
  if (claimed >= active) return "ALL";
  if (claimed >= 155) return "150";
  if (claimed >= 105) return "100";
  return "";
}

bool SUBOBL(App& app, const std::string& grade, const std::string& label, long active) {
  forms::InProcedure in(app.forms, "SUBOBL");
  const Grade& g = gradeOf(label);
  pleaseWait(app, "TALVO is submitting oblast awards.");
  try {
    // QSO related to OBLAST, its indexes, filters and the scratch index all come back.
    SubmissionRun run(app, "Special", "OBLAST");
    if (app.MINIFILES) app.ws.deleteFile(app.files.XQSOSPCL);
    // The number of cards chosen for the grade, which also sets the level and is printed on both
    // the cover page and the listing.
    const std::size_t claimed = run.chooseCards(g.key, g.filter, "");
    const std::string level = oblastLevel(static_cast<long>(claimed), active);
    // For example, 104 claimed out of 180 active gives "", and nothing is printed or flagged.
    if (level.empty()) {
      // The application's own count fell below the lowest level: no award to claim.
      WARNING(app, "Fewer than 105 oblasts can be claimed for this grade!", 2);
      return false;
    }
    // QSO is refiltered to the grade so that listingPages walks exactly the grade's contacts.
    app.ws.select(kAreaQso);
    app.ws.setFilter(g.filter);
    run.listing([&](ReportPage& page) {
      coverPage(page, grade, level, claimed);
      listingPages(page, run, grade, level, claimed);
    });
    // Flags are written only inside the accept callback, so a declined run changes no OBLAST
    // record.
    run.accept({}, [&] {
      store::Workspace& ws = app.ws;
      ws.select(kAreaQso);
      for (ws.goTop(); !ws.eof(); ws.skip()) {
        if (!run.relatedFound()) continue;  // never written through a relation that found nothing
        // Writing in OBLAST reaches the related oblast record. Reselecting QSO afterwards lets
        // skip() continue the contact walk.
        ws.select(kAreaOblast);
        ws.replace(g.flag, Value(true));
        ws.select(kAreaQso);
      }
    });
  } catch (const Abandon&) {
    // Abandon unwinds through `run`, so the state it keeps is restored before false is returned.
    return false;
  }
  return true;
}

void OSUBMIT(App& app) {
  forms::InProcedure in(app.forms, "OSUBMIT");
  forms::Forms& f = app.forms;
  OblastTally t;
  pleaseWait(app, kAnalyzing);
  if (!CHKPRN(app)) return;
  AwardRecovery keep(app, {kAreaQso, kAreaOblast});
  try {
    filterArea(app, kAreaQso, kOblastSubmitRule);
    filterArea(app, kAreaOblast, kActiveOblasts);
    CHKOBLAST(app, t, nullptr, false);
  } catch (const Abandon&) {
    return;
  }
  // Eligibility is computed once here. Each flag is later cleared only when its grade is submitted
  // successfully.
  bool submitAll = OSTICKER(t.CFMTOT, t.SUBMITOT, t.O_TOTAL);
  bool submit40 = OSTICKER(t.CFMTOT40(), t.SUBMITOT40, t.O_TOTAL);
  bool submit80 = OSTICKER(t.CFMTOT80(), t.SUBMITOT80, t.O_TOTAL);  // the 1st grade is judged on 80 m

  f.clear();
  f.say(1, 0, CENTER(app.USERCALL + " Russian Oblast Award Statistics"));
  f.say(8, 10, countText(t.O_TOTAL, 3) + " active oblasts exist.");
  f.say(10, 10, countText(t.CFMTOT, 3) + " oblasts confirmed,  " + countText(t.SUBMITOT, 3) +
                    " oblasts submitted all bands.");
  f.say(12, 10, countText(t.CFMTOT40(), 3) + " oblasts confirmed,  " + countText(t.SUBMITOT40, 3) +
                    " oblasts submitted 40 M.");
  f.say(14, 10, countText(t.CFMTOT80(), 3) + " oblasts confirmed,  " + countText(t.SUBMITOT80, 3) +
                    " oblasts submitted 80 M.");
  pressAnyKey(app, "");

  if (!submitAll && !submit40 && !submit80) {
    f.clear();
    f.say(11, 0, CENTER("You are not eligible for any oblast submissions at this time."));
    pressAnyKey(app, "");
    return;
  }
  struct Offer {
    bool* may;
    forms::MenuItem item;
    const char* grade;
    const char* label;
  };
  // Offers are listed in menu order. Each one points at its flag, so clearing a flag removes the
  // offer from the next menu.
  const std::array<Offer, 3> offers = {{
      {&submitAll,
       {0, 27, "A   Submit All Band Oblasts", "Print submission or endorsement forms for the All Band oblast award."},
       "3rd Grade (All Band)", "all"},
      {&submit80,
       {0, 27, "8   Submit 80 Meter Oblasts", "Print submission or endorsement forms for the 80 Meter oblast award."},
       "1st Grade (80 Meter)", "80"},
      {&submit40,
       {0, 27, "4   Submit 40 Meter Oblasts", "Print submission or endorsement forms for the 40 Meter oblast award."},
       "2nd Grade (40 Meter)", "40"},
  }};
  int menuChoice = 1;
  while (submitAll || submit40 || submit80) {
    std::vector<forms::MenuItem> items;
    std::vector<const Offer*> shown;
    for (const Offer& o : offers) {
      if (!*o.may) continue;
      items.push_back(o.item);
      // Visible items take consecutive rows from 10, so a hidden grade leaves no gap.
      items.back().row = 10 + static_cast<int>(shown.size());
      shown.push_back(&o);
    }
    items.push_back({10 + static_cast<int>(shown.size()), 27, "X   Exit to Oblast Menu",
                     "Return to the Oblast Functions Menu"});
    f.clear();
    f.say(1, 0, CENTER("Russian Oblast Awards Submission Menu"));
    app.host.keyboard.clear();
    f.setMessages(true, 21, true);
    // The previous choice is clamped because the list shrinks as grades are submitted. For
    // example, choice 3 becomes 2 when only one grade and Exit remain.
    menuChoice = f.menu(items, std::min<int>(menuChoice, static_cast<int>(items.size())));
    // Exit is always the last item.
    if (menuChoice == static_cast<int>(items.size())) break;
    if (menuChoice < 1) {
      WARNING(app, "Invalid selection!", 2);
      continue;
    }
    // `shown` lists the visible offers in item order, so menuChoice - 1 indexes it directly.
    const Offer& chosen = *shown[static_cast<std::size_t>(menuChoice - 1)];
    // The loop ends once all three grades have been submitted, or when Exit is chosen.
    if (SUBOBL(app, chosen.grade, chosen.label, t.O_TOTAL)) *chosen.may = false;
  }
  saveSettings(app);
}

}  // namespace talvo
