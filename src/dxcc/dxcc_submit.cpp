/*
 * Runs a DXCC submission session: it counts confirmed countries per award category, decides which
 * of nine categories and Five Band DXCC are due, and offers them in a menu that shrinks as each is
 * handled. Choosing a category tags its cards, fills its column of the application form and queues
 * setting changes in pending_. When the menu closes, one DXCC application and card list are
 * printed, and pending_ is handed to run.accept with recordCards as its callback. Five Band prints
 * and accepts its own cover page and per-band country lists at once, apart from pending_. Abandon
 * ends a step without recording it, and settings not saved are restored at the end.
 */
#include "dxcc/dxcc_submit.h"

#include <array>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "award/band_step.h"
#include "award/recovery.h"
#include "award/submission.h"
#include "rules/mode_table.h"
#include "data/abandon.h"
#include "data/app.h"
#include "data/layouts.h"
#include "data/station_files.h"
#include "dxcc/dxcc_status.h"
#include "rules/band_rules.h"
#include "shell/helpers.h"
#include "shell/printer.h"
#include "shell/report.h"

namespace talvo {
namespace {

using store::Value;
using store::Workspace;

using store::blanks;
// Builds rule lines from the printer's line strings, which may be longer than one character; n of
// zero or less gives an empty string.
std::string repeat(const std::string& s, int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out += s;
  return out;
}

// Seven characters wide, to fill the seven-wide New or Endorse cell of a chosen category.
const std::string kMarked = "   X   ";
// Stored as the award number of a first application, so a later run finds a non-blank number and
// treats the category as an endorsement.
const std::string kApplied = "     ?";

// The step between submissions narrows as submitted rises. Below 100 it is 105. At 100–249 the
// first rule uses 25. The second rule uses 10, then 5 from 200. At 250 and above the first rule
// uses 10, then 5 from 300. A category is due once confirmed reaches the next multiple of the
// step. Example: step 25, submitted 120, confirmed 130 gives 10 + 20 = 30 ≥ 25, so it is due.
bool sticker(bool second, long confirmed, long submitted, const store::Date& dated, const store::Date& today) {
  long increment = 105;
  bool yearRule = false;
  if (submitted >= 300) {
    increment = 5, yearRule = true;
  } else if (submitted >= 250) {
    increment = second ? 5 : 10, yearRule = true;
  } else if (submitted >= 200) {
    increment = second ? 5 : 25, yearRule = second;
  } else if (submitted >= 150) {
    increment = second ? 10 : 25, yearRule = second;
  } else if (submitted >= 100) {
    increment = second ? 10 : 25;
  }
  // With the default step and submitted under 100, submitted % 105 equals submitted, so the test
  // reduces to confirmed ≥ 105.
  if ((confirmed - submitted) + (submitted % increment) >= increment) return true;
  // An empty date counts as more than a year old, so an undated category passes the age test.
  const bool yearOld = dated.empty() || dated.julian() + 365 < today.julian();
  // In the tiers with yearRule, a single new country is enough after a year. Example: second rule,
  // submitted 160, confirmed 163, dated over a year ago: 3 + 0 < 10, but yearRule, yearOld and 163
  // > 160 give true.
  return yearRule && yearOld && confirmed > submitted;
}

// The nine categories SUBDXCC handles, in menu order.
struct Category {
  // Award name used in the user messages.
  const char* AWARDTXT;
  // Appended to the ZAWARDNO and ZSUBDATE setting names, for example ZSUBDATEf for Phone. It is
  // empty for Mixed, which uses the bare names.
  const char* SFX;
  // Index into tally_.SUBMITOT, the count already submitted.
  SubmittedCategory submitted;
  long DxccTally::*confirmedTotal;  // null: a band counter
  int band;                         // index into kAwardBands for the band counters
  bool secondRule;                  // STICKER2
  // Key expression passed to chooseCards. One card is kept per distinct key value.
  const char* uniqueKey;
  // Takes confirmed cards with a known prefix whose country is not yet flagged as submitted for
  // this category.
  const char* filter;
  // Tag field that chosen cards carry; recordCards reads it to decide which country flag to set.
  const char* flag;
  // Its row is overwritten in menuLoop, so the zero here is never shown.
  forms::MenuItem item;
};

// The Mixed and mode categories' keys end in whether the contact lies on a band the award
// counts, and their filters take only those: a country's card on 60 m, 4 m or no band at all
// would otherwise be the one entry its key keeps, and hide the country's cards of the bands.
#define TALVO_ON_AWARD_BAND "IF(FREQ2EDGE(Band)<>0,\"T\",\"F\")"
// One card per country, confirmation state, mode, and on-band or off-band.
constexpr const char* kKeyMode = "(Precall+IF(Confirm,\"T\",\"F\")+Mode+" TALVO_ON_AWARD_BAND ")";
// One card per country, confirmation state and rounded band.
constexpr const char* kKeyBand = "(Precall+IF(Confirm,\"T\",\"F\")+RNDFREQ(Band,-1))";

// The order is shared by SUBMIT_, columns_, statisticsScreen's rows and labels, and
// printApplication's rows 0–8, so entries must not be reordered alone. The CW key adds whether the
// date is on or after stdatecw, as its filter does.
const std::array<Category, 9> kCategories = {{
    {"Mixed", "", kSubMixed, &DxccTally::CFMTOT, -1, false, "(Precall+IF(Confirm,\"T\",\"F\")+" TALVO_ON_AWARD_BAND ")",
     "(Confirm .AND.(Precall<>\"?    \") .AND.( .NOT.COUNTRY->Mixed) .AND.(FREQ2EDGE(Band)<>0))", "Tagflag",
     {0, 29, "M   Submit DXCC Mixed", "Process submission or endorsement forms for the Mixed DXCC award."}},
    {"Phone", "f", kSubPhone, &DxccTally::CFMTOTF, -1, false, kKeyMode,
     "(Confirm .AND.(Precall<>\"?    \") .AND.( .NOT.COUNTRY->Phone) .AND.(FREQ2EDGE(Band)<>0) .AND.(MODE2FONE(Mode)=\"Phone\"))",
     "Tagmode", {0, 29, "P   Submit DXCC Phone", "Process submission or endorsement forms for the Phone DXCC award."}},
    {"CW", "cw", kSubCw, &DxccTally::CFMTOTCW, -1, false,
     "(Precall+IF(Confirm,\"T\",\"F\")+Mode+IF(Date>=stdatecw,\"T\",\"F\")+" TALVO_ON_AWARD_BAND ")",
     "(Confirm .AND.(Precall<>\"?    \") .AND.( .NOT.COUNTRY->Cw) .AND.(FREQ2EDGE(Band)<>0) .AND.(MODECLASS(Mode)=\"CW\") .AND.(Date>=stdatecw))",
     "Tagmode", {0, 29, "C   Submit DXCC CW", "Process submission or endorsement forms for the CW DXCC award."}},
    {"RTTY", "ry", kSubRtty, &DxccTally::CFMTOTRY, -1, false, kKeyMode,
     "(Confirm .AND.(Precall<>\"?    \") .AND.( .NOT.COUNTRY->Rtty) .AND.(FREQ2EDGE(Band)<>0) .AND.(MODECLASS(Mode)=\"RTTY\"))", "Tagmode",
     {0, 29, "R   Submit DXCC RTTY", "Process submission or endorsement forms for the RTTY DXCC award."}},
    {"160 Meter", "16", kSub160, nullptr, 0, true, "(Precall+IF(Confirm,\"T\",\"F\")+STR(Band,2))",
     "(Confirm .AND.(Precall<>\"?    \") .AND.( .NOT.COUNTRY->Mtrs160) .AND.(INT(Band)=1))", "Tagband",
     {0, 29, "T   Submit DXCC 160 Meters", "Process submission or endorsement forms for the 160 Meter DXCC award."}},
    {"80 Meter", "80", kSub80, nullptr, 1, true, kKeyBand,
     "(Confirm .AND.(Precall<>\"?    \") .AND.( .NOT.COUNTRY->Mtrs80) .AND.(INT(Band)=3))", "Tagband",
     {0, 29, "8   Submit DXCC 80 Meters", "Process submission or endorsement forms for the 80 Meter DXCC award."}},
    {"40 Meter", "40", kSub40, nullptr, 2, true, kKeyBand,
     "(Confirm .AND.(Precall<>\"?    \") .AND.( .NOT.COUNTRY->Mtrs40) .AND.(INT(Band)=7))", "Tagband",
     {0, 29, "4   Submit DXCC 40 Meters", "Process submission or endorsement forms for the 40 Meter DXCC award."}},
    {"10 Meter", "10", kSub10, nullptr, 8, false, kKeyBand,
     "(Confirm .AND.(Precall<>\"?    \") .AND.( .NOT.COUNTRY->Mtrs10) .AND.(INT(Band/3)=9))", "Tagband",
     {0, 29, "1   Submit DXCC 10 Meters", "Process submission or endorsement forms for the 10 Meter DXCC award."}},
    {"6 Meter", "6", kSub6, nullptr, 9, true, kKeyBand,
     "(Confirm .AND.(Precall<>\"?    \") .AND.( .NOT.COUNTRY->Mtrs6) .AND.(INT(Band/10)=5))", "Tagband",
     {0, 29, "6   Submit DXCC 6 Meters", "Process submission or endorsement forms for the 6 Meter DXCC award."}},
}};
#undef TALVO_ON_AWARD_BAND

// menuLoop maps this entry to the value 9.
const forms::MenuItem kFiveBandItem = {0, 29, "5   Submit Five Band DXCC",
                                       "Process submission or endorsement forms for Five Band DXCC."};
const forms::MenuItem kExitItem = {0, 29, "X   Complete and Exit",
                                   "Complete all forms and return to the DXCC Functions Menu"};

// The Five Band bands of a first application, and the endorsements in order of preference.
struct FiveBandList {
  int band;  // index into kAwardBands
  const char* AWARDBND;
  const char* bandTest;
  const char* endorsement;  // the Z5B setting, or null for the bands of the first application
};
// A first Five Band application needs at least 105 confirmed on each of these five bands.
const std::array<FiveBandList, 5> kFiveBands = {{{1, "80 Meters", "(INT(Band)=3)", nullptr},
                                                 {2, "40 Meters", "(INT(Band)=7)", nullptr},
                                                 {4, "20 Meters", "(INT(Band)=14)", nullptr},
                                                 {6, "15 Meters", "(INT(Band)=21)", nullptr},
                                                 {8, "10 Meters", "(INT(Band/3)=9)", nullptr}}};
// endorsementDue takes the first entry whose band has 105 confirmed and whose setting is "N". When
// several qualify, 160 m comes before 17 m, 12 m and 6 m.
const std::array<FiveBandList, 4> kEndorsements = {{{0, "160 Meters", "(INT(Band)=1)", "Z5B160"},
                                                    {5, "17 Meters", "(INT(Band)=18)", "Z5B17"},
                                                    {7, "12 Meters", "(INT(Band)=24)", "Z5B12"},
                                                    {9, "6 Meters", "(INT(Band/10)=5)", "Z5B6"}}};

std::string trimmed(std::string_view s) { return std::string(store::trim(s)); }

// Holds one session's state: the tally, which categories remain due, the form columns filled per
// chosen category, and the queued settings. Its only public entry is run().
class Submission {
 public:
  explicit Submission(App& app) : app_(app), ws_(app.ws) {}
  void run();

 private:
  long confirmedOf(const Category& c) const {
    // A category without a total member reads its band's counter from confirmedByBand.
    return c.confirmedTotal ? tally_.*c.confirmedTotal : tally_.confirmedByBand[static_cast<std::size_t>(c.band)];
  }
  long submittedOf(const Category& c) const { return tally_.SUBMITOT[c.submitted]; }
  std::string setting(const std::string& name) const { return app_.settings.text(name); }
  // Gives an empty Date when the setting is absent or not a date, which sticker treats as over a
  // year old.
  store::Date dateSetting(const std::string& name) const {
    const Value* v = app_.settings.find(name);
    return v && v->isDate() ? v->date() : store::Date();
  }
  const FiveBandList* endorsementDue() const;
  bool fiveBandDue() const;
  void analyse();
  bool statisticsScreen();
  void menuLoop(SubmissionRun& run);
  void SUBDXCC(SubmissionRun& run, std::size_t k);
  void PRDXCC(SubmissionRun& run);
  void SUB5BDXCC(SubmissionRun& run);
  void PR254(SubmissionRun& run, ReportPage& page, const std::string& awardBand);
  void PRCOVER5B(ReportPage& page);
  void printApplication(ReportPage& page, long cardCount);
  void printCardList(SubmissionRun& run, ReportPage& page, long cardCount);
  void recordCards(SubmissionRun& run);
  void ensurePrinter();
  void clearScratchpads();

  App& app_;
  Workspace& ws_;
  DxccTally tally_;
  // SUBDXCC clears an entry once it is chosen, so the next menu pass drops that category.
  std::array<bool, 9> SUBMIT_{};
  bool SUBMIT5B_ = false;
  // Set by SUBDXCC; run() prints the DXCC application only when it is set.
  bool PRCOVER_ = false;
  struct Columns {
    // Cells stay blank for categories not chosen. printApplication asks for a certificate name
    // only if some NEWAPP is marked.
    std::string NEWAPP = blanks(7), ENDORS = blanks(7), AWARDNO = blanks(6), SUBDATE = blanks(8);
  };
  std::array<Columns, 9> columns_;
  SettingChanges pending_;  // what the DXCC application changes once accepted
};

const FiveBandList* Submission::endorsementDue() const {
  for (const FiveBandList& e : kEndorsements)
    if (tally_.confirmed5ByBand[static_cast<std::size_t>(e.band)] >= 105 && trimmed(setting(e.endorsement)) == "N") return &e;
  return nullptr;
}

bool Submission::fiveBandDue() const {
  // No Five Band number means a first application; a single band short of 105 returns false at
  // once.
  if (trimmed(setting("ZAWARDNO5B")).empty()) {
    for (const FiveBandList& b : kFiveBands)
      if (tally_.confirmed5ByBand[static_cast<std::size_t>(b.band)] < 105) return false;
    return true;
  }
  // With a Five Band number recorded, only an endorsement can be due.
  return endorsementDue() != nullptr;
}

// Steps 2-4: the confirmed contacts counted, the categories due.
void Submission::analyse() {
  ws_.select(kAreaQso);
  ws_.setOrder(kOrderPrefix);
  // The filter is removed first so the tags are cleared on every QSO record. Otherwise tags from
  // an earlier session could be printed or recorded.
  ws_.setFilter("");
  for (const char* flag : {"Tagflag", "Tagmode", "Tagband"}) ws_.replaceAll(flag, Value(false));
  ws_.setFilter("Confirm");
  // CHKCTY fills tally_ while only confirmed records pass the filter.
  CHKCTY(app_, tally_, nullptr, false);
  ws_.select(kAreaQso);
  ws_.setFilter("");
  const store::Date today = app_.today();
  for (std::size_t k = 0; k < kCategories.size(); ++k) {
    const Category& c = kCategories[k];
    const store::Date dated = dateSetting(std::string("ZSUBDATE") + c.SFX);
    // secondRule selects the finer STICKER2 steps; see sticker.
    SUBMIT_[k] = c.secondRule ? STICKER2(confirmedOf(c), submittedOf(c), dated, today)
                              : STICKER1(confirmedOf(c), submittedOf(c), dated, today);
  }
  // Five Band is judged separately from the nine categories.
  SUBMIT5B_ = fiveBandDue();
}

// Step 5-6; false when nothing is due.
bool Submission::statisticsScreen() {
  forms::Forms& f = app_.forms;
  f.clear();
  f.say(1, 0, CENTER(app_.USERCALL + " DXCC Award Statistics"));
  // Parallel to kCategories. The gaps at rows 6 and 10 set Mixed, the modes and the bands apart.
  const std::array<int, 9> rows = {5, 7, 8, 9, 11, 12, 13, 14, 15};
  const std::array<const char*, 9> labels = {"Mixed.", "Phone.", "CW.", "RTTY.", "160 M.", "80 M.", "40 M.", "10 M.", "6 M."};
  for (std::size_t k = 0; k < kCategories.size(); ++k)
    f.say(rows[k], 10, countText(confirmedOf(kCategories[k]), 3) + " countries confirmed,  " +
                           countText(submittedOf(kCategories[k]), 3) + " countries submitted DXCC " + labels[k]);
  if (SUBMIT5B_)
    f.say(18, 10, trimmed(setting("ZAWARDNO5B")).empty() ? "You now qualify for Five Band DXCC."
                                                         : "You now qualify for a Five Band DXCC endorsement.");
  f.say(23, 0, "Press any key to continue...");
  // The keyboard buffer is cleared so a key typed during analysis does not skip the screen.
  app_.host.keyboard.clear();
  f.inkey(0);
  // Five Band alone is enough for the session to go on to the menu.
  bool any = SUBMIT5B_;
  for (bool due : SUBMIT_) any = any || due;
  if (any) return true;
  f.clear();
  f.say(11, 0, CENTER("You are not eligible for any DXCC submissions at this time."));
  f.say(23, 0, "Press any key to continue...");
  app_.host.keyboard.clear();
  f.inkey(0);
  return false;
}

void Submission::menuLoop(SubmissionRun& run) {
  for (;;) {
    // The list is rebuilt on each pass, so categories already chosen disappear.
    std::vector<forms::MenuItem> items;
    std::vector<int> meaning;  // category index, 9 for Five Band, -1 for exit
    for (std::size_t k = 0; k < kCategories.size(); ++k)
      if (SUBMIT_[k]) items.push_back(kCategories[k].item), meaning.push_back(static_cast<int>(k));
    if (SUBMIT5B_) items.push_back(kFiveBandItem), meaning.push_back(9);
    // When nothing remains due the menu ends without showing only an Exit entry.
    if (items.empty()) return;
    items.push_back(kExitItem), meaning.push_back(-1);
    // Rows are assigned consecutively from row 8 after filtering, so the menu has no holes.
    for (std::size_t i = 0; i < items.size(); ++i) items[i].row = 8 + static_cast<int>(i);
    app_.forms.setMessages(true, 21, true);
    app_.forms.clear();
    app_.forms.say(1, 0, CENTER("DXCC Submission Menu"));
    app_.host.keyboard.clear();
    const int choice = app_.forms.menu(items, 1);
    // The choice is 1-based; an out-of-range value shows a warning and the menu again.
    if (choice < 1 || choice > static_cast<int>(items.size())) {
      WARNING(app_, "Invalid selection!", 2);
      continue;
    }
    // Example: with only Mixed and CW due, meaning is {0, 2, -1}, so choice 2 opens CW and choice
    // 3 exits.
    const int what = meaning[static_cast<std::size_t>(choice - 1)];
    if (what < 0) return;
    if (what == 9) {
      SUB5BDXCC(run);
    } else {
      SUBDXCC(run, static_cast<std::size_t>(what));
    }
  }
}

void Submission::SUBDXCC(SubmissionRun& run, std::size_t k) {
  const Category& c = kCategories[k];
  const std::string awardText = c.AWARDTXT;
  const std::string suffix = c.SFX;
  pleaseWait(app_, "Your " + awardText + " DXCC submission is being processed.");
  const std::string number = setting("ZAWARDNO" + suffix);
  forms::Forms& f = app_.forms;
  // An award number with fewer than 100 submitted is inconsistent. The method returns with nothing
  // queued, and the category stays in the menu.
  if (!trimmed(number).empty() && submittedOf(c) < 100) {
    f.clear();
    f.say(1, 0, CENTER("Warning!"));
    f.say(9, 0, CENTER("A " + awardText + " DXCC award number is recorded, but 100 cards were not submitted."));
    f.say(12, 0, CENTER("Correct this problem by erasing the erroneous award number,"));
    f.say(13, 0, CENTER("or recording your missing " + awardText + " DXCC submitted countries."));
    pressAnyKey(app_, "ERROR");
    return;
  }
  run.chooseCards(c.uniqueKey, c.filter, c.flag);
  Columns& col = columns_[k];
  // A blank number means a first application; a recorded number means an endorsement.
  if (trimmed(number).empty()) {
    pending_.push_back({"ZAWARDNO" + suffix, Value(kApplied)});
    col.NEWAPP = kMarked;
  } else {
    col.ENDORS = kMarked;
    col.AWARDNO = number;
    const store::Date last = dateSetting("ZSUBDATE" + suffix);
    // The last submission date uses the workspace's date format, or eight blanks when none is
    // recorded.
    col.SUBDATE = last.empty() ? blanks(8) : store::formatDate(last, ws_.dateFormat());
  }
  PRCOVER_ = true;
  SUBMIT_[k] = false;
  // The date is queued either way. It is written only if PRDXCC's accept takes pending_.
  pending_.push_back({"ZSUBDATE" + suffix, Value(app_.today())});
  ws_.select(kAreaQso);
}

// A print run after another has closed the printer connects it again.
void Submission::ensurePrinter() {
  // CHKPRN is tried only when the printer is detached. On failure Abandon is thrown, which run()
  // or SUB5BDXCC catches.
  if (!app_.printer.attached() && !CHKPRN(app_)) throw Abandon();
}

void Submission::PRDXCC(SubmissionRun& run) {
  pleaseWait(app_, "TALVO is printing a DXCC application.");
  ws_.select(kAreaQso);
  // The card list comes out grouped by band, then phone or other mode, then prefix.
  ws_.indexOn("(RNDFREQ(Band,-1)+MODE2FONE(Mode)+Precall)", app_.files.XSCRAP);
  run.relate();
  // Only cards tagged by some chosen category remain.
  ws_.setFilter("(Tagflag .OR.Tagmode .OR.Tagband)");
  // Counted under the tag filter. The count feeds item 8 of the application and the card list's
  // page count.
  const long cardCount = static_cast<long>(ws_.count());
  ws_.goTop();
  ensurePrinter();
  run.listing([&](ReportPage& page) {
    printApplication(page, cardCount);
    printCardList(run, page, cardCount);
  });
  // recordCards runs as accept's callback.
  run.accept(pending_, [&] {
    pleaseWait(app_, "TALVO is updating your DXCC records.");
    recordCards(run);
  });
  // Emptied so the queued changes are not offered again.
  pending_.clear();
}

// The submitted flags of the chosen cards' countries; a card whose country is not found
// claims nothing.
void Submission::recordCards(SubmissionRun& run) {
  // PRDXCC's tag filter is still set, so only chosen cards are visited.
  ws_.select(kAreaQso);
  for (ws_.goTop(); !ws_.eof(); ws_.skip()) {
    // A card whose country record is not found sets nothing.
    if (!run.relatedFound()) continue;
    std::vector<const char*> flags;
    if (ws_.field("Tagflag").logical()) flags.push_back("Mixed");
    // The mode picks one flag: Phone by MODE2FONE, otherwise CW or digital by mode group. Other
    // modes set none.
    if (ws_.field("Tagmode").logical()) {
      const std::string mode = ws_.fieldText("Mode");
      if (MODE2FONE(mode) == "Phone") {
        flags.push_back("Phone");
      } else if (modeGroup(mode) == ModeGroup::kCw) {
        flags.push_back("Cw");
      } else if (modeGroup(mode) == ModeGroup::kDigital) {
        flags.push_back("Rtty");
      }
    }
    if (ws_.field("Tagband").logical()) {
      // Keys are RNDFREQ band codes; a band code not in the map sets no band flag.
      static const std::map<std::string, const char*> kByCode = {
          {" 1", "Mtrs160"}, {" 3", "Mtrs80"}, {" 7", "Mtrs40"}, {"28", "Mtrs10"}, {"50", "Mtrs6"}};
      auto it = kByCode.find(RNDFREQ(ws_.field("Band").number(), -1));
      if (it != kByCode.end()) flags.push_back(it->second);
    }
    if (flags.empty()) continue;
    // The flags are set on the country record that the relation has positioned for this card.
    ws_.select(kAreaCountry);
    for (const char* flag : flags) ws_.replace(flag, Value(true));
    ws_.select(kAreaQso);
  }
}

void Submission::printApplication(ReportPage& page, long cardCount) {
  const std::string& horizontal = app_.HL;
  const std::string& vertical = app_.VL;
  const PrinterGrid& g = app_.printer.grid;
  // Rule segments of 7, 7, 7 and 8 match the label, New, Endorse and date cells of each row.
  auto grid = [&](const std::string& a, const std::string& b, const std::string& c, const std::string& d,
                  const std::string& e) {
    return a + repeat(horizontal, 7) + b + repeat(horizontal, 7) + c + repeat(horizontal, 7) + d + repeat(horizontal, 8) + e;
  };
  const std::string topGrid = grid(g.NWL, g.NL, g.NL, g.NL, g.NEL);
  const std::string horizontalGrid = grid(g.WL, g.XL, g.XL, g.XL, g.EL);
  const std::string bottomGrid = grid(g.SWL, g.SL, g.SL, g.SL, g.SEL);
  auto row = [&](const char* label, std::size_t k) {
    const Columns& c = columns_[k];
    return vertical + label + vertical + c.NEWAPP + vertical + c.ENDORS + vertical + c.SUBDATE + vertical;
  };
  bool newApplication = false;
  // A certificate name is printed only if some category is a new application.
  for (const Columns& c : columns_) newApplication = newApplication || c.NEWAPP != blanks(7);
  const std::string certificateName1 = newApplication ? "Name to appear on certificate :" : "No certificate is to be issued.";
  const std::string certificateName2 = newApplication ? setting("ZNAME") : blanks(25);
  std::string honor;
  // Each honor setting answered yes adds its name; if none does, the line reads "no".
  if (app_.settings.yes("ZHONOR") || app_.settings.yes("ZHONORF") || app_.settings.yes("ZHONORCW")) {
    if (app_.settings.yes("ZHONOR")) honor = "Mixed";
    if (app_.settings.yes("ZHONORF")) honor += " Phone";
    if (app_.settings.yes("ZHONORCW")) honor += " CW";
  } else {
    honor = "no";
  }
  const std::string userCall = app_.USERCALL;
  const std::string q = "\"";
  page.say(0, 0, CENTER("DXCC AWARD APPLICATION"));
  page.say(2, 0, "1) I am applying for the following DXCC awards");
  page.say(3, 0, topGrid);
  page.say(4, 0, vertical + blanks(7) + vertical + "  New  " + vertical + blanks(7) + vertical + "Last sub" + vertical);
  page.say(5, 0, vertical + blanks(7) + vertical + "applctn" + vertical + "Endorse" + vertical + "  date  " + vertical);
  page.say(6, 0, horizontalGrid + blanks(5) + "2) Call Sign : " + userCall);
  page.say(7, 0, row(" Mixed ", 0) + blanks(5) + "   Ex Calls  : " + setting("ZOLDCALLS"));
  page.say(8, 0, horizontalGrid);
  page.say(9, 0, row(" Phone ", 1) + blanks(5) + "3) Name      : " + setting("ZNAME"));
  page.say(10, 0, horizontalGrid + blanks(5) + "   Address     " + setting("ZADDRESS1"));
  page.say(11, 0, row(" CW    ", 2) + blanks(20) + setting("ZADDRESS2"));
  page.say(12, 0, horizontalGrid + blanks(20) + setting("ZADDRESS3"));
  page.say(13, 0, row(" RTTY  ", 3));
  page.say(14, 0, horizontalGrid + blanks(5) + "4) " + certificateName1);
  page.say(15, 0, row(" 160   ", 4) + blanks(8) + certificateName2);
  page.say(16, 0, horizontalGrid);
  page.say(17, 0, row("  80   ", 5) + blanks(5) + "7) Amount enclosed = $" + std::string(10, '_'));
  page.say(18, 0, horizontalGrid + blanks(5) + "   Paid by " + setting("ZPAYMENT"));
  page.say(19, 0, row("  40   ", 6));
  page.say(20, 0, horizontalGrid + blanks(5) + "8) Number of QSL cards enclosed is " + countText(cardCount, 3) + ".");
  page.say(21, 0, row("  10   ", 7));
  page.say(22, 0, horizontalGrid + blanks(5) + "9) I am a member of");
  page.say(23, 0, row("   6   ", 8) + blanks(8) + std::string(store::trimRight(honor)) + " Honor Roll.");
  page.say(24, 0, bottomGrid);
  page.say(26, 0, "5)  Fees: ALL amateurs initial first-time registration - $10.");
  page.say(27, 0, "    DXCC participants before Oct. 1, 1990 are exempt from this fee.");
  page.say(28, 0, "     ALL League members 1st submission in a calendar year - FREE.");
  page.say(29, 0, "     Non-League members outside of USA/Canada 1st submission in a year - $10.");
  page.say(30, 0, "     ALL League members 2nd submission in a calendar year - $10.");
  page.say(31, 0, "     Non-League members outside of USA/Canada 2nd submission in a year - $20.");
  page.say(33, 0, "6)  Return my QSL cards via " + setting("ZPOSTAGE"));
  page.say(34, 0, "    Note : UPS or Registered mail is recommended.  IRCs valued at");
  page.say(35, 0, "           $0.40 U.S.  See MCS-16 for return postage rates.");
  page.say(37, 0, "10) ALL applicants in the US and possessions, Puerto Rico, and in Canada");
  page.say(38, 0, "    and foriegn members must complete the following statement:");
  page.say(39, 0, blanks(4) + q + "I currently hold ARRL (or CRRL) membership expiring " +
                      std::string(store::trimRight(setting("ZARRLEXP"))) + "." + q);
  page.say(40, 0, "    OR attach label from QST wrapper.");
  page.say(42, 0, "11) ALL applicants must complete the following statement:");
  page.say(43, 0, blanks(4) + q + "I affirm that I have observed all DXCC rules (see MCS-216) as well as");
  page.say(44, 0, "    all pertinent governmental regulations established for Amateur Radio in");
  page.say(45, 0, "    my country.  I agree to be bound by the decisions of the ARRL Awards");
  page.say(46, 0, "    Committee.  (Decisions of the ARRL Awards Committee shall be final.)" + q);
  page.say(48, 0, "    Signature " + std::string(25, '_') + userCall + " on " + page.today());
  page.say(50, 0, "12) Send application forms, QSL cards, fees, and return postage to:");
  page.say(51, 0, blanks(4) + kAwardsDeskAddress);
  page.say(53, 0, "13) For any questions or clarifications, please write to the DXCC Desk");
  page.say(54, 0, std::string("    at the above address, or call ") + kAwardsDeskPhone + ".");
  page.say(56, 0, "14) Thank you for your cooperation, and Good DX!");
  // The footer sits on the page's last row.
  page.say(page.pageLength(), 0, std::string(60, '_') + "TALVO/ARRL MCS-505");
  page.eject();
}

std::string twoDigits(long n) { return countText(n, 2); }

void Submission::printCardList(SubmissionRun& run, ReportPage& page, long cardCount) {
  // Pages of 53 cards, rounded up: 53 cards give 1 page, 54 give 2, and zero cards print nothing.
  const long pages = (cardCount + 52) / 53;
  ws_.select(kAreaQso);
  ws_.goTop();
  long number = 0;
  for (long p = 1; p <= pages; ++p) {
    page.say(0, 15, app_.USERCALL + " DXCC Award Application");
    page.say(0, 60, "Page " + twoDigits(p) + " of " + twoDigits(pages));
    page.say(2, 0, "  #   Call           Mode   Band  Year  Country");
    page.say(3, 0, repeat(app_.HL, 80));
    // The card loop ends at 53 lines or at the last record, whichever comes first.
    for (int line = 0; line < 53 && !ws_.eof(); ++line, ws_.skip()) {
      page.checkEsc();
      ++number;
      // The Year column takes the last two characters of this formatted date.
      const std::string date = store::formatDate(ws_.field("Date").date(), ws_.dateFormat());
      std::string name;
      if (run.relatedFound()) name = ws_.field("COUNTRY->NAME").text();
      page.say(page.row() + 1, 0,
               countText(number, 3) + blanks(3) + ws_.fieldText("Call") + blanks(3) + MODE2FONE(ws_.fieldText("Mode")) +
                   blanks(3) + RNDFREQ(ws_.field("Band").number(), 0) + blanks(3) + date.substr(date.size() - 2) +
                   blanks(3) + name);
    }
    // Every page but the last gets the footer here.
    if (p < pages) page.say(page.pageLength(), 0, std::string(60, '_') + "TALVO/ARRL MCS-505");
    page.eject();
  }
}

void Submission::clearScratchpads() {
  ws_.select(kAreaCountry);
  const std::string filter = ws_.filter();
  // The filter is removed so that every country's SCRATCHPAD is blanked; it is restored
  // afterwards.
  ws_.setFilter("");
  ws_.replaceAll("SCRATCHPAD", Value(std::string(12, ' ')));
  ws_.setFilter(filter);
  ws_.select(kAreaQso);
}

// Five Band: the cover page and one country list per band, accepted as one application.
// What it records is its own: the award number and date of a first application, or the
// endorsement's flag; nothing pending of the other categories is written with it.
void Submission::SUB5BDXCC(SubmissionRun& run) {
  pleaseWait(app_, "Your Five Band DXCC submission is being processed.");
  // Blanks calls written by an earlier Five Band run, so PR254 prints only this band's calls.
  clearScratchpads();
  try {
    ws_.select(kAreaQso);
    // The index groups cards by country, then band, confirmation state and whether the date is on
    // or after stdate5b.
    ws_.indexOn("(Precall+RNDFREQ(Band,-1)+IF(Confirm,\"T\",\"F\")+IF(Date>=stdate5b,\"T\",\"F\"))", app_.files.XSCRAP,
                true);
    run.relate();
    const bool first = trimmed(setting("ZAWARDNO5B")).empty();
    const FiveBandList* endorsement = first ? nullptr : endorsementDue();
    // Keeps confirmed cards with a known prefix on the band, dated from stdate5b on.
    auto bandFilter = [](const FiveBandList& b) {
      return std::string("(Confirm .AND.(Precall<>\"?    \") .AND.(Date>=stdate5b) .AND.") + b.bandTest + ")";
    };
    ensurePrinter();
    run.listing([&](ReportPage& page) {
      if (first) {
        PRCOVER5B(page);
        for (std::size_t i = 0; i < kFiveBands.size(); ++i) {
          const FiveBandList& b = kFiveBands[i];
          app_.forms.clearRect(12, 0, 12, 79);
          app_.forms.say(12, 0, CENTER(std::string("Processing ") + b.AWARDBND + "..."));
          // The first band uses the clearing done at entry; later bands clear the calls the
          // previous band wrote.
          if (i > 0) clearScratchpads();
          ws_.select(kAreaQso);
          ws_.setFilter(bandFilter(b));
          PR254(run, page, b.AWARDBND);
        }
      } else if (endorsement) {
        PRCOVER5B(page);
        app_.forms.clearRect(12, 0, 12, 79);
        app_.forms.say(12, 0, CENTER(std::string("Processing ") + endorsement->AWARDBND + "..."));
        ws_.select(kAreaQso);
        ws_.setFilter(bandFilter(*endorsement));
        PR254(run, page, endorsement->AWARDBND);
      }
    });
    if (first) {
      // Only the Five Band settings are accepted here; pending_ is untouched.
      run.accept({{"ZSUBDATE5B", Value(app_.today())}, {"ZAWARDNO5B", Value(kApplied)}}, nullptr);
    } else if (endorsement) {
      run.accept({{endorsement->endorsement, Value("T")}}, nullptr);
    }
    // An Abandon skips this line, so Five Band stays on the menu.
    SUBMIT5B_ = false;
  } catch (const Abandon&) {
    // Declined or aborted: nothing of it is recorded; it may be repeated.
  }
  ws_.select(kAreaQso);
  ws_.setFilter("");
  // Restores the QSO area's filter and order that Five Band changed.
  ws_.setOrder(0);
}

void Submission::PR254(SubmissionRun& run, ReportPage& page, const std::string& awardBand) {
  // 1. The first 105 active countries of the band, each with the call of its card.
  int taken = 0;
  ws_.select(kAreaQso);
  // Stops after 105 countries. Each record that passes writes one call to its country and counts
  // toward the 105.
  for (ws_.goTop(); !ws_.eof() && taken < 105; ws_.skip()) {
    // Cards whose country is unknown or marked Deleted are skipped.
    if (!run.relatedFound() || ws_.field("COUNTRY->Deleted").logical()) continue;
    const std::string call = ws_.fieldText("Call");
    ws_.select(kAreaCountry);
    ws_.replace("SCRATCHPAD", Value(call));
    ws_.select(kAreaQso);
    ++taken;
  }
  // 2. Every active country, with or without a call.
  ws_.select(kAreaCountry);
  // Saved so the country area's filter can be restored at the end.
  const std::string keptFilter = ws_.filter();
  ws_.setFilter("( .NOT.Deleted)");
  ws_.goTop();
  const std::string userCall = app_.USERCALL;
  const bool compressed = page.compressed();
  // The compressed footer rule is 116 characters against 60.
  const std::string footer =
      std::string(compressed ? 116 : 60, '_') + "ARRL/TALVO MCS-254";
  if (compressed) SETPRN(app_, "COMPRESSED");
  const int col = compressed ? 16 : 8;
  const int top = compressed ? 6 : 4;
  page.say(top, col, "Your Call :  " + userCall);
  page.say(top + 1, col, "Ex-calls  : " + setting("ZOLDCALLS"));
  page.say(top + 2, col, "Band      :  " + awardBand);
  page.say(top + 3, col, "Total     : 105");
  // The first page carries only the header block and footer.
  page.say(page.pageLength(), 0, footer);
  page.eject();
  if (!compressed) {
    while (!ws_.eof()) {
      bool firstLine = true;
      // The first line of each page goes at row 5. Later lines follow until row 55 is passed.
      while (!ws_.eof() && (firstLine || page.row() < 55)) {
        page.checkEsc();
        page.say(firstLine ? 5 : page.row() + 1, 10,
                 ws_.fieldText("Prefix") + blanks(4) + ws_.fieldText("SCRATCHPAD") + blanks(4) + ws_.fieldText("NAME"));
        firstLine = false;
        ws_.skip();
      }
      page.say(page.pageLength(), 0, footer);
      page.eject();
    }
  } else {
    const char hl = app_.HL.empty() ? '-' : app_.HL[0];
    // Compressed output is two pages: three columns of 68 rows, then two. That is at most 340
    // countries.
    for (int p = 0; p < 2; ++p) {
      const int columns = p == 0 ? 3 : 2;
      const std::string gap = blanks(p == 0 ? 7 : 15);
      std::vector<std::string> lines(68);
      for (int c = 0; c < columns; ++c)
        for (int i = 0; i < 68 && !ws_.eof(); ++i, ws_.skip()) {
          const std::string name(store::trimRight(ws_.fieldText("NAME")));
          std::string& line = lines[static_cast<std::size_t>(i)];
          if (c > 0) line += gap;
          // Each entry is 38 characters, with the name right-aligned. Example: "Japan" has 5
          // characters, so the call is padded with the line character to 33.
          line += PAD(ws_.fieldText("SCRATCHPAD"), 38 - static_cast<int>(name.size()), hl) + name;
        }
      for (int i = 0; i < 68; ++i) {
        page.checkEsc();
        page.say(5 + i, 4, lines[static_cast<std::size_t>(i)]);
      }
      page.say(page.pageLength(), 0, footer);
      page.eject();
    }
    // The printer goes back to normal width after the compressed pages.
    SETPRN(app_, "NORMAL");
  }
  ws_.setFilter(keptFilter);
  // The relation is set again so the next band's QSO records find their countries.
  run.relate();
}

void Submission::PRCOVER5B(ReportPage& page) {
  const std::string& horizontal = app_.HL;
  const std::string& vertical = app_.VL;
  const PrinterGrid& g = app_.printer.grid;
  // Cells of 8, 16 and five of 2 match the "Callsign Country 80 40 20 15 10" header.
  auto grid = [&](const std::string& left, const std::string& joint, const std::string& right, const std::string& fill) {
    std::string r = left + repeat(fill, 8) + joint + repeat(fill, 16);
    for (int i = 0; i < 5; ++i) r += (i == 0 ? joint : joint) + repeat(fill, 2);
    return r + right;
  };
  const std::string verticalGrid = grid(vertical, vertical, vertical, " ");
  const std::string topGrid = grid(g.NWL, g.NL, g.NEL, horizontal);
  const std::string horizontalGrid = grid(g.XL, g.XL, g.XL, horizontal);
  const std::string bottomGrid = grid(g.SWL, g.SL, g.SEL, horizontal);
  const std::string userCall = app_.USERCALL;
  page.say(0, 0, "5BDXCC Award Application form:");
  page.say(2, 0, " Call Sign : " + userCall + blanks(25) + "Name :  " + setting("ZNAME"));
  page.say(3, 0, " Ex Calls  : " + setting("ZOLDCALLS") + " Address :  " + setting("ZADDRESS1"));
  page.say(4, 50, setting("ZADDRESS2"));
  page.say(5, 50, setting("ZADDRESS3"));
  page.say(8, 35, "The following QSLs are multiband:");
  page.say(10, 35, "   Callsign    Country     80 40 20 15 10 ");
  page.say(11, 35, topGrid);
  page.say(12, 0, "Enclosed for return postage" + blanks(8) + verticalGrid);
  page.say(13, 0, "  $__________" + blanks(22) + horizontalGrid);
  page.say(14, 35, verticalGrid);
  page.say(15, 35, horizontalGrid);
  page.say(16, 0, "Return my QSL cards via" + blanks(12) + verticalGrid);
  page.say(17, 0, setting("ZPOSTAGE") + blanks(15) + horizontalGrid);
  page.say(18, 35, verticalGrid);
  page.say(19, 0, "Note : UPS or Registered mail" + blanks(6) + horizontalGrid);
  page.say(20, 0, "       is recommended.  IRCs " + blanks(6) + verticalGrid);
  page.say(21, 0, "       valued at $0.40 U.S.  " + blanks(6) + horizontalGrid);
  // Rows 22–34 alternate: even rows get cell walls and odd rows get rules.
  for (int r = 22; r <= 34; ++r) page.say(r, 35, r % 2 == 0 ? verticalGrid : horizontalGrid);
  page.say(35, 35, bottomGrid);
  page.say(37, 0, "Applicants in the US and possessions, Puerto Rico, and in Canada,");
  page.say(38, 0, "must complete the following statement:");
  page.say(39, 0, "\"I currently hold full ARRL membership expiring " +
                      std::string(store::trimRight(setting("ZARRLEXP"))) + ".\"");
  page.say(41, 0, "The undersigned affirms that he/she has read, understood, and abided");
  page.say(42, 0, "by the 5BDXCC rules as detailed in ARRL CD-232, the official standard");
  page.say(43, 0, "for the ARRL 5-Band DX Century Club Award.");
  page.say(45, 0, "Signature " + std::string(25, '_') + userCall + " on " + page.today());
  page.say(48, 0, "Send application, lists, and your QSL cards to:");
  page.say(49, 0, kAwardsDeskAddress);
  page.say(page.pageLength(), 0, std::string(60, '_') + "TALVO/ARRL CD-233x");
  page.eject();
}

void Submission::run() {
  pleaseWait(app_, "TALVO is analyzing your DXCC statistics.");
  // Without a printer the session ends before any analysis.
  if (!CHKPRN(app_)) return;
  try {
    // Covers the QSO and country areas for the whole analysis, menu and print.
    AwardRecovery keep(app_, {kAreaQso, kAreaCountry});
    analyse();
    if (statisticsScreen()) {
      SubmissionRun run(app_, "Precall", "COUNTRY");
      menuLoop(run);
      if (PRCOVER_) PRDXCC(run);
    }
  } catch (const Abandon&) {
  }
  // What was not saved is dropped: the settings file holds what was accepted.
  if (app_.ws.fileExists(app_.files.MEMFILE)) restoreSettings(app_);
  // Leaves the QSO area selected for the caller.
  app_.ws.select(kAreaQso);
  endPrintRun(app_, true);
}

}  // namespace

// The first, coarser step rule used by Mixed, Phone, CW, RTTY and 10 m.
bool STICKER1(long confirmed, long submitted, const store::Date& dated, const store::Date& today) {
  return sticker(false, confirmed, submitted, dated, today);
}

// The second, finer step rule used by 160, 80, 40 and 6 m.
bool STICKER2(long confirmed, long submitted, const store::Date& dated, const store::Date& today) {
  return sticker(true, confirmed, submitted, dated, today);
}

void DSUBMIT(App& app) {
  // Marks the forms as inside DSUBMIT for the whole session.
  forms::InProcedure in(app.forms, "DSUBMIT");
  Submission(app).run();
}

}  // namespace talvo
