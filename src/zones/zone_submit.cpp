// The Worked All Zones submissions: which categories the confirmed contacts newly qualify
// for, the application listing of the one chosen, and -- once the operator accepts the
// printout -- the WAZ settings that remember it.
#include <algorithm>
#include <array>
#include <cctype>
#include <string>
#include <vector>

#include "award/band_step.h"
#include "award/submission.h"
#include "data/abandon.h"
#include "data/app.h"
#include "data/layouts.h"
#include "data/station_files.h"
#include "rules/band_rules.h"
#include "shell/helpers.h"
#include "shell/printer.h"
#include "shell/report.h"
#include "zones/zone_menu.h"
#include "zones/zone_status.h"

namespace talvo {
namespace {

using store::Value;

constexpr int kCategories = AwardConstants::AWARDS_Z;
constexpr const char* kSubmitted = "     ?";
// The bands of Five Band WAZ: label, the band test of the filter.
struct FiveBand {
  const char* label;
  const char* bandTest;
};
constexpr std::array<FiveBand, 5> kFiveBands = {{{"80", "(INT(Band)=3)"},
                                                 {"40", "(INT(Band)=7)"},
                                                 {"20", "(INT(Band)=14)"},
                                                 {"15", "(INT(Band)=21)"},
                                                 {"10", "(INT(Band/3)=9)"}}};

// Where the applications go: the award manager's mailing address, three lines of 32.
constexpr std::array<const char*, 3> kMailTo = {"Mail to : CQ WAZ Award Manager", "          CQ Amateur Radio",
                                                "          Hicksville, NY  USA"};

using store::blanks;

std::string upper(std::string s) {
  std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
  return s;
}

// Builds the setting that holds a category's award from its suffix in upper case, so the suffix
// "80sb" gives "ZWAZ80SB".
std::string awardSetting(int category) { return "ZWAZ" + upper(AwardConstants::WAZ_SUFFIX[static_cast<std::size_t>(category)]); }

// A setting counts as held when its trimmed text is not empty, so an award number and the
// kSubmitted mark both count.
bool held(const App& app, const std::string& setting) { return !store::trim(app.settings.text(setting)).empty(); }

std::string repeated(const std::string& s, int times) {
  std::string out;
  for (int i = 0; i < times; ++i) out += s;
  return out;
}

// Writes zones 1 to 40 as two digits, such as 7 as "07", so that string comparison with Qzone
// follows numeric zone order.
std::string twoDigits(int zone) { return std::string(1, static_cast<char>('0' + zone / 10)) + static_cast<char>('0' + zone % 10); }

// ---- the application forms ----

class ApplicationForm {
 public:
  ApplicationForm(App& app, ReportPage& page) : app_(app), ws_(app.ws), page_(page) {}

  // The address block from `row`: the manager's address beside the applicant's call, former
  // calls and name, then the applicant's address at column 40.
  void applicant(int row) {
    // Each mail line is padded to 32 characters, so the applicant fields start at column 3 + 32 +
    // 5 = 40, in line with the address lines below.
    const std::array<std::string, 3> fields = {"Call......." + app_.USERCALL,
                                               "Ex calls..." + setting("ZOLDCALLS"), "Name......." + setting("ZNAME")};
    for (int i = 0; i < 3; ++i) {
      std::string mail = kMailTo[static_cast<std::size_t>(i)];
      mail.resize(32, ' ');
      page_.say(row + i, 3, mail + blanks(5) + fields[static_cast<std::size_t>(i)]);
    }
    page_.say(row + 3, 40, "Address...." + setting("ZADDRESS1"));
    page_.say(row + 4, 40, blanks(11) + setting("ZADDRESS2"));
    page_.say(row + 5, 40, blanks(11) + setting("ZADDRESS3"));
  }

  void heading(int row) {
    page_.say(row, 0, "  Zone       Call             Date            Time         Freq        Mode");
    page_.say(row + 1, 0, repeated(app_.HL, 78));
  }

  void rule(int row) { page_.say(row, 0, repeated(app_.HL, 78)); }

  // Skips the contacts of lower zones; true when QSO then stands on one of `zone`.
  bool zoneHere(int zone) {
    // Assumes QSO is ordered by Qzone, as the scratch keys are. The loop leaves the record on the
    // first contact of the zone, and the next call skips that zone's other contacts. A zone with
    // no contact leaves QSO on a higher zone, which the next calls still find.
    const std::string reportText = twoDigits(zone);
    while (!ws_.eof() && ws_.fieldText("Qzone") < reportText) ws_.skip();
    // Only the equality test trims the field's trailing blanks; the ordering test above compares
    // the raw text.
    return !ws_.eof() && store::trimRight(ws_.fieldText("Qzone")) == reportText;
  }

  // A zone without a contact to list still gets its row with just its number, so every zone keeps
  // one row.
  void zoneOnly(int row, int zone) { page_.say(row, 0, countText(zone, 5)); }

  void contactLine(int row, int zone) {
    page_.say(row, 0,
              countText(zone, 5) + blanks(8) + ws_.fieldText("Call") + blanks(5) +
                  store::formatDate(ws_.field("Date").date(), ws_.dateFormat()) + blanks(8) + ws_.fieldText("Time") +
                  "Z" + blanks(8) + RNDFREQ(ws_.field("Band").number(), 0) + blanks(10) + ws_.fieldText("Mode"));
  }

  void certification(int row) {
    page_.say(row, 3, "Printed " + page_.today() + blanks(10) + "Certified by" + std::string(20, '_') + " Call" +
                          std::string(12, '_'));
    page_.say(row + 2, 29, "checkpoint" + std::string(22, '_') + " DX Club or assoc");
  }

  // Prints the form number on the last line of the page, at row pageLength().
  void formNumber(const std::string& form) { page_.say(page_.pageLength(), 3, form); }

 private:
  std::string setting(const char* name) const { return std::string(store::trimRight(app_.settings.text(name))); }
  App& app_;
  store::Workspace& ws_;
  ReportPage& page_;
};

// The scratch key and filter that list one contact per zone for a category.
struct CategoryListing {
  std::string key;
  std::string filter;
};

// Each key starts with Qzone, which is the order zoneHere needs. Within a zone, the contact whose
// key sorts lowest is the one the form prints. Each filter always requires Confirm, so the "T"/"F"
// part of the key never separates two listed contacts.
CategoryListing listingFor(int category) {
  const std::string suffix = AwardConstants::WAZ_SUFFIX[static_cast<std::size_t>(category)];
  // 60 m lies inside the range but counts for no zone award: its cards are passed over, as
  // the status passes them.
  const std::string hf = "(Band>=3.5 .AND. Band<=29.7 .AND. FREQ2EDGE(Band)<>0)";
  switch (category) {
    case kWazMixed: return {"(Qzone+IF(Confirm,\"T\",\"F\")+STR(Band,2))", "(Confirm .AND." + hf + ")"};
    case kWazPhone:
    case kWazSsb:
    case kWazCw:
    case kWazRtty: {
      // MODECLASS results are compared as four-character texts padded with blanks. CW counts only
      // from the stdatzcw date onward.
      const char* mode = category == kWazPhone ? "(MODE2FONE(Mode)=\"Phone\")"
                         : category == kWazSsb ? "(MODECLASS(Mode)=\"SSB \")"
                         : category == kWazCw  ? "(MODECLASS(Mode)=\"CW  \" .AND. Date>=stdatzcw)"
                                               : "(MODECLASS(Mode)=\"RTTY\")";
      return {"(Qzone+IF(Confirm,\"T\",\"F\")+Mode+STR(Band,2))", "(Confirm .AND." + hf + " .AND." + mode + ")"};
    }
    case kWaz160:
      // The filter requires Date>=stdatz16, so the date flag at the end of the key is "T" for
      // every listed contact.
      return {"(Qzone+IF(Confirm,\"T\",\"F\")+STR(Band,2)+IF(Date>=stdatz16,\"T\",\"F\"))",
              "(Confirm .AND.(INT(Band)=1) .AND.(Date>=stdatz16))"};
    default: break;
  }
  // A single band (30, 17, 12 m) or a band and mode ("80sb" ...).
  const std::size_t digits = suffix.find_first_not_of("0123456789");
  const std::string band = suffix.substr(0, digits);
  const std::string mode = digits == std::string::npos ? "" : suffix.substr(digits);
  // Any band label not listed falls through to "24", the 12 m test. For 10 m, INT(Band/3)=9 holds
  // for any Band from 27 up to but not including 30.
  const std::string bandTest = band == "10" ? "(INT(Band/3)=9)"
                                            : "(INT(Band)=" + std::string(band == "80"   ? "3"
                                                                          : band == "40" ? "7"
                                                                          : band == "30" ? "10"
                                                                          : band == "20" ? "14"
                                                                          : band == "17" ? "18"
                                                                          : band == "15" ? "21"
                                                                                         : "24") +
                                                  ")";
  std::string filter = "(Confirm .AND." + bandTest;
  if (!mode.empty()) {
    // "sb" maps to "SSB " and "cw" to "CW  "; any other mode text becomes "RTTY".
    filter += " .AND.(MODECLASS(Mode)=\"" + std::string(mode == "sb" ? "SSB " : mode == "cw" ? "CW  " : "RTTY") + "\")";
    // The band-mode awards of the five classic bands count from their start date.
    if (band == "80" || band == "40" || band == "20" || band == "15" || band == "10")
      filter += " .AND.(Date>=stdatzband)";
  }
  return {"(Qzone+IF(Confirm,\"T\",\"F\")+STR(Band,2)+Mode+IF(Date>=stdatzband,\"T\",\"F\"))", filter + ")"};
}

// One page of the Five Band application: the band's contacts not submitted before, marked
// in the working copy of its ZONES setting.
void PR5BWAZ(App& app, ReportPage& page, int pageNumber, bool endorse, const FiveBandCounts& counts, std::string& newWorkedOn) {
  store::Workspace& ws = app.ws;
  ApplicationForm form(app, page);
  std::string awardType = "Five Band";
  std::string awardNumber = app.settings.text("ZWAZ5B");
  // For an initial award, the form quotes the first basic award held, in the order Mixed, Phone,
  // SSB, CW, RTTY. An endorsement keeps "Five Band" and the ZWAZ5B number.
  if (!endorse) {
    const std::array<std::pair<const char*, const char*>, 5> basic = {
        {{"Mixed", "ZWAZ"}, {"Phone", "ZWAZF"}, {"SSB", "ZWAZSB"}, {"CW", "ZWAZCW"}, {"RTTY", "ZWAZRY"}}};
    for (const auto& [type, setting] : basic) {
      if (!held(app, setting)) continue;
      awardType = type;
      awardNumber = app.settings.text(setting);
      break;
    }
  }
  // Each band's page runs under its own filter, so the zone walk must start again from the top.
  ws.goTop();
  page.centred(0, std::string("Application for Five Band WAZ ") + (endorse ? "Endorsement" : "Initial Award"));
  form.applicant(2);
  form.heading(10);
  for (int zone = 1; zone <= kZones; ++zone) {
    page.checkEsc();
    if (!form.zoneHere(zone)) {
      form.zoneOnly(zone + 11, zone);
      continue;
    }
    // The band's text has 40 places, one per zone, at index zone-1. An 'X' marks a zone already
    // submitted on that band, and such a zone shows only its number. Marking a newly listed zone
    // changes only the caller's working copy, which reaches the ZONES setting only if the run is
    // accepted.
    char& mark = newWorkedOn[static_cast<std::size_t>(zone - 1)];
    if (mark == 'X') {
      form.zoneOnly(zone + 11, zone);
      continue;
    }
    mark = 'X';
    // Zone rows take rows 12 to 51, which puts the closing rule on row 52.
    form.contactLine(zone + 11, zone);
  }
  form.rule(52);
  // Page 1 carries the certification. Page 5, the last band, carries the totals.
  if (pageNumber == 1) form.certification(54);
  if (pageNumber == 5) {
    page.say(54, 13, "I hold " + awardType + " WAZ #" + std::string(store::trim(awardNumber)) + ".");
    // With 160 submitted and 172 confirmed, the line reads "160 zones submitted previously +  12
    // new zones = 172 total zones"; the widths 3, 2 and 3 come from countText.
    page.say(56, 13,
             endorse ? countText(counts.SUBZTOT5B, 3) + " zones submitted previously + " +
                           countText(counts.CFMTOT5B - counts.SUBZTOT5B, 2) + " new zones = " +
                           countText(counts.CFMTOT5B, 3) + " total zones."
                     : countText(counts.CFMTOT5B, 3) + " total zones submitted.");
  }
  form.formNumber("CQ/TALVO form 1479-5B");
  page.eject();
}

// ---- the eligibility of a run ----

struct Eligibility {
  std::array<bool, kCategories> SUBMIT{};
  bool ENDORSE = false;
  FiveBandCounts counts;
};

Eligibility eligibility(App& app, const WazTally& t, long submitted5Band) {
  Eligibility e;
  e.counts = {submitted5Band, t.CFMTOT[kWaz5b]};
  for (int c = 0; c < kCategories; ++c)
    if (c != kWaz5b) e.SUBMIT[static_cast<std::size_t>(c)] = t.CFMTOT[static_cast<std::size_t>(c)] == kZones && !held(app, awardSetting(c));
  const long confirmed5Band = t.CFMTOT[kWaz5b];
  const bool basicHeld = held(app, "ZWAZ") || held(app, "ZWAZSB") || held(app, "ZWAZCW") || held(app, "ZWAZRY") ||
                         held(app, "ZWAZF");
  bool five = false;
  // Five Band needs at least 155 confirmed band-zones plus a basic award. 200 is 5 bands × 40
  // zones. Once ZWAZ5B is held, an endorsement needs either all 200 with some not yet submitted,
  // or at least 10 new. With 160 submitted, 169 confirmed does not qualify, but 170 does.
  if (confirmed5Band >= 155 && basicHeld) {
    if (!held(app, "ZWAZ5B")) {
      five = true;
    } else if ((confirmed5Band == 200 && submitted5Band < confirmed5Band) || confirmed5Band - submitted5Band >= 10) {
      five = true;
      e.ENDORSE = true;
    }
  }
  // Fewer confirmed than submitted rules Five Band out whatever was decided above; ZSUBMIT then
  // shows the warning.
  if (confirmed5Band < submitted5Band) five = false;
  e.SUBMIT[kWaz5b] = five;
  return e;
}

void pause(App& app) { pressAnyKey(app, ""); }

// Every print run ends by closing the printer, so an application after the first of a run
// connects it again (the next report file); one that cannot be printed records nothing.
void printerReady(App& app) {
  // Throwing Abandon here means the run records nothing and the caller offers the category again.
  if (!app.printer.attached() && !CHKPRN(app)) throw Abandon();
}

void fewerThanSubmitted(App& app) {
  forms::Forms& f = app.forms;
  f.clear();
  f.say(1, 0, CENTER("Warning!"));
  f.say(8, 0, CENTER("Your Five Band WAZ records indicate fewer zones worked than submitted."));
  f.say(12, 0, CENTER("Check WAZ Awards Information to verify submitted zones."));
  f.say(14, 0, CENTER("Check your Zone Reference to find the missing zones."));
  pressAnyKey(app, "ERROR");
}

void confirmedScreens(App& app, const WazTally& t, long submitted5Band) {
  forms::Forms& f = app.forms;
  auto cfm = [&](int c) { return countText(t.CFMTOT[static_cast<std::size_t>(c)], 2); };
  f.clear();
  f.say(1, 0, CENTER(app.USERCALL + " CQ Zones Confirmed by Mode"));
  f.say(6, 28, "WAZ Mixed    " + cfm(kWazMixed));
  f.say(8, 28, "WAZ Phone    " + cfm(kWazPhone));
  f.say(10, 28, "WAZ SSB      " + cfm(kWazSsb));
  f.say(12, 28, "WAZ CW       " + cfm(kWazCw));
  f.say(14, 28, "WAZ RTTY     " + cfm(kWazRtty));
  f.say(16, 28, "5 Band WAZ  " + countText(t.CFMTOT[kWaz5b], 3) + "    (" + countText(submitted5Band, 3) + " submitted)");
  pause(app);

  f.clear();
  f.say(1, 0, CENTER(app.USERCALL + " CQ Zones Confirmed by Band"));
  f.say(4, 30, "Mixed     SSB       CW      RTTY");
  for (int band = 0; band < kZoneBands; ++band) {
    const std::string meters = kAwardBands[static_cast<std::size_t>(band)].meters;
    // Labels shorter than three characters get a leading blank, so "80 Meters" lines up with "160
    // Meters".
    std::string line = (meters.size() < 3 ? " " : "") + meters + " Meters";
    const int single = wazCategory(meters), ssb = wazCategory(meters + "sb");
    line += single >= 0 ? blanks(5) + cfm(single) : blanks(7);
    // Band 0 shows only the first column; every other band also fills the SSB, CW and RTTY
    // columns.
    if (band != 0) {
      line += ssb >= 0 ? blanks(8) + cfm(ssb) : blanks(10);
      line += blanks(7) + cfm(wazCategory(meters + "cw")) + blanks(7) + cfm(wazCategory(meters + "ry"));
    }
    f.say(5 + 2 * band, 16, line);
  }
  pause(app);
}

// The submission menu: the categories that may be submitted, at most thirteen at a time.
void submissionMenu(App& app, Eligibility& e) {
  forms::Forms& f = app.forms;
  int choice = 1;
  for (;;) {
    std::vector<forms::MenuItem> items;
    std::vector<int> categories;
    int row = 8;
    // Menu rows 8 to 20 leave room for thirteen categories. Later eligible categories appear only
    // after earlier ones are submitted and drop off the list.
    for (int c = 0; c < kCategories && row <= 20; ++c) {
      if (!e.SUBMIT[static_cast<std::size_t>(c)]) continue;
      const std::string name = WAZ_TEXT[static_cast<std::size_t>(c)];
      items.push_back({row++, 30, "*   Submit " + name + " WAZ", "Print submission forms for the " + name + " WAZ award."});
      categories.push_back(c);
    }
    // Once every offered category has been submitted, the menu closes on its own.
    if (items.empty()) return;
    items.push_back({row, 30, "X   Exit to WAZ Menu", "Return to the WAZ Functions Menu"});
    f.clear();
    f.say(1, 0, CENTER("WAZ Submission Menu"));
    app.host.keyboard.clear();
    f.setMessages(true, 23, true);
    // The cursor stays on the previous choice, clamped to the shorter list that follows a
    // submission.
    choice = f.menu(items, std::min<int>(choice, static_cast<int>(items.size())));
    if (choice == 0) continue;
    // The last item is always the exit entry added above.
    if (choice == static_cast<int>(items.size())) return;
    const int c = categories[static_cast<std::size_t>(choice - 1)];
    try {
      if (c == kWaz5b) {
        SUB5BWAZ(app, e.ENDORSE, e.counts);
      } else {
        SUBWAZ(app, WAZ_TEXT[static_cast<std::size_t>(c)], AwardConstants::WAZ_SUFFIX[static_cast<std::size_t>(c)]);
      }
      // Only a submission that returns without Abandon removes the category from the next round of
      // the menu.
      e.SUBMIT[static_cast<std::size_t>(c)] = false;
    } catch (const Abandon&) {
      // Refused or abandoned: nothing recorded, the category is offered again.
    }
  }
}

}  // namespace

void SUBWAZ(App& app, const std::string& name, const std::string& suffix) {
  const int category = wazCategory(suffix);
  // Unknown suffixes are ignored, and Five Band has its own route in SUB5BWAZ.
  if (category < 0 || category == kWaz5b) return;
  printerReady(app);
  pleaseWait(app, "Your " + name + " WAZ submission is being processed.");
  SubmissionRun run(app, "", "");
  const CategoryListing listing = listingFor(category);
  // The scratch order is built from the key before the filter is set and the walk starts at the
  // top.
  run.buildScratch(listing.key);
  store::Workspace& ws = app.ws;
  ws.setFilter(listing.filter);
  ws.goTop();
  run.listing([&](ReportPage& page) {
    ApplicationForm form(app, page);
    page.centred(0, "Application for " + name + " WAZ");
    form.applicant(1);
    form.heading(9);
    // Zone rows run from 11 to 50, with the rule on 51 and the certification on 53.
    for (int zone = 1; zone <= kZones; ++zone) {
      page.checkEsc();
      if (form.zoneHere(zone)) {
        form.contactLine(zone + 10, zone);
      } else {
        form.zoneOnly(zone + 10, zone);
      }
    }
    form.rule(51);
    form.certification(53);
    form.formNumber("CQ/TALVO form 1479");
    page.eject();
  });
  // Only on acceptance does the award setting get kSubmitted, which held() then reports as held,
  // so later runs no longer offer the category.
  run.accept({{awardSetting(category), Value(std::string(kSubmitted))}}, {});
}

void SUB5BWAZ(App& app, bool ENDORSE, const FiveBandCounts& counts) {
  printerReady(app);
  std::array<std::string, 5> newWorkedOn;
  // Each band's working copy starts from its stored ZONES text, padded to 40 places. The pages
  // mark new zones in these copies, and the copies are saved below.
  for (std::size_t b = 0; b < kFiveBands.size(); ++b) newWorkedOn[b] = zonesSubmitted(app, kFiveBands[b].label);
  pleaseWait(app, "Your Five Band WAZ submission is being processed.");
  SubmissionRun run(app, "", "");
  run.buildScratch("(Qzone+IF(Confirm,\"T\",\"F\")+RNDFREQ(Band,0)+IF(Date>=stdatz5b,\"T\",\"F\"))");
  store::Workspace& ws = app.ws;
  run.listing([&](ReportPage& page) {
    for (std::size_t b = 0; b < kFiveBands.size(); ++b) {
      // Every band page reselects QSO and replaces the filter with that band's test; all five
      // pages share one report.
      ws.select(kAreaQso);
      ws.setFilter(std::string("(Confirm .AND.(Date>=stdatz5b) .AND.") + kFiveBands[b].bandTest + ")");
      PR5BWAZ(app, page, static_cast<int>(b) + 1, ENDORSE, counts, newWorkedOn[b]);
    }
  });
  SettingChanges changes;
  for (std::size_t b = 0; b < kFiveBands.size(); ++b)
    changes.emplace_back(std::string("ZONES") + kFiveBands[b].label, Value(newWorkedOn[b]));
  // An initial award also marks ZWAZ5B; an endorsement leaves the existing award number as it is.
  if (!ENDORSE) changes.emplace_back("ZWAZ5B", Value(std::string(kSubmitted)));
  run.accept(changes, {});
}

void ZSUBMIT(App& app) {
  pleaseWait(app, "TALVO is analyzing your WAZ statistics.");
  // Without a printer, nothing is analyzed and the settings are not saved.
  if (!CHKPRN(app)) return;
  store::Workspace& ws = app.ws;
  try {
    AwardRecovery keep(app, {kAreaQso});
    ws.select(kAreaQso);
    ws.setFilter("Confirm");
    long submitted5Band = 0;
    // Adds up the 'X' marks across the five ZONES texts, which is at most 200.
    for (const FiveBand& band : kFiveBands) submitted5Band += COUNT('X', zonesSubmitted(app, band.label));
    // With only confirmed contacts visible every confirmed counter is a count of zones
    // confirmed in its category.
    WazTally t;
    // The call passes no report, no tagging and a "Confirm" filter, so the default route may use
    // the single-read tally.
    CHKZONES(app, t, nullptr, false);
    Eligibility e = eligibility(app, t, submitted5Band);
    if (t.CFMTOT[kWaz5b] < submitted5Band) fewerThanSubmitted(app);
    confirmedScreens(app, t, submitted5Band);
    if (std::none_of(e.SUBMIT.begin(), e.SUBMIT.end(), [](bool b) { return b; })) {
      app.forms.clear();
      app.forms.say(11, 0, CENTER("You are not eligible for new WAZ awards at this time."));
      pause(app);
    } else {
      submissionMenu(app, e);
    }
  } catch (const Abandon&) {
    // "No Zones!" or Esc: the settings are saved unchanged below.
  }
  // This cleanup runs after both a normal finish and an abandon. It clears QSO's filter, deletes
  // the scratch file and saves the settings.
  app.forms.setMessages(true, 21, true);
  ws.select(kAreaQso);
  ws.setFilter("");
  ws.goTop();
  ws.deleteFile(app.files.XSCRAP);
  saveSettings(app);
}

}  // namespace talvo
