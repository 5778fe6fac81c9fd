#include "edit/qso_checks.h"

#include <cmath>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "data/app.h"
#include "data/layouts.h"
#include "edit/editor.h"
#include "edit/record_buffer.h"
#include "platform/keys.h"
#include "rules/band_rules.h"
#include "rules/mode_table.h"
#include "rules/prefix_lookup.h"
#include "rules/special_rules.h"
#include "shell/helpers.h"
#include "shell/report.h"
#include "store/expression.h"

namespace talvo {
namespace {

namespace key = platform::key;
using store::Value;

constexpr double kWarningSeconds = 2;
const std::string kUnknownPrefix = "?    ";
const std::string kUnknownSpecial = "?    ";
const std::string kUnknownZone = "? ";

bool leftWithEnter(const App& app) { return app.forms.lastKey() == key::kEnter; }

bool blank(std::string_view text) { return store::trim(text).empty(); }

bool isUndetermined(std::string_view text) { return store::trimRight(text) == "?"; }

bool isSoviet(std::string_view prefix) { return !prefix.empty() && prefix.front() == 'U'; }

// Selects COUNTRY and looks the prefix up by its whole five-character key. A blank prefix
// names no country (its key would find the first one).
bool seekCountry(App& app, std::string_view prefix) {
  app.ws.select(kAreaCountry);
  if (blank(prefix)) return false;
  return app.ws.seek(Value(PAD(prefix, 5, ' ')));
}

// The country COUNTRY stands on, as row 3 shows it: its name and either the beam heading or
// the mark of a deleted country.
std::string countryLine(App& app) {
  const store::Workspace& ws = app.ws;
  std::string line(store::trimRight(ws.fieldText("NAME")));
  if (ws.field("DELETED").logical()) return line + "   (Deleted)";
  return line + store::strFunction(ws.field("HEADING").number(), 6) + App::DEGREE;
}

// Derived information on rows 3 and 4, centred, in the bright colours.
void showDerived(App& app, int row, std::string_view text) {
  forms::Forms& f = app.forms;
  const std::string previous = f.setColour(app.colours.CLRBRIGHT);
  f.say(row, 0, CENTER(text));
  f.setColour(previous);
}

// Rows 3-4 cleared, then the country of the prefix (COUNTRY is looked up) on row 3.
void showCountry(App& app, std::string_view prefix) {
  app.forms.clearRect(3, 0, 4, platform::Screen::kCols - 1);
  const bool known = !isUndetermined(prefix) && seekCountry(app, prefix);
  showDerived(app, 3, known ? countryLine(app) : "DXCC Country unknown!");
}

void showZoneHint(App& app, std::string_view text) {
  app.forms.clearRect(4, 0, 4, platform::Screen::kCols - 1);
  showDerived(app, 4, text);
}

// A contact cannot lie after today (the program's clock runs on GMT): refused with a warning.
// Without it a year typed as "40" would be kept as 2040 without a word.
bool refuseFutureDate(App& app, const store::Date& date) {
  if (date.empty() || !(app.today() < date)) return false;
  WARNING(app, "Date is in the future!", kWarningSeconds);
  return true;
}

// A check that waited for keys of its own (the "worked before" prompt, the pick list) passes
// Enter on, whatever key the field was left with.
void passEnterOn(App& app) { app.host.keyboard.setLastKey(key::kEnter); }

// Several countries share the callsign's prefix: the operator chooses one, or "?" (decide
// later) with the last entry or with Esc. The form comes back as it was.
std::string chooseCountry(App& app, const CountryCandidates& candidates) {
  forms::Forms& f = app.forms;
  const platform::Screen::Image screen = f.saveScreen();
  const std::string colours = f.colours().text();
  f.clearRect(6, 48, 7, platform::Screen::kCols - 1);
  f.clearRect(8, 0, 24, platform::Screen::kCols - 1);
  f.say(9, 20, "Country");
  f.setColour(app.colours.CLRLIST);
  const std::vector<std::string> items(candidates.PREFIXES.begin(),
                                       candidates.PREFIXES.begin() + candidates.MATCHES);
  const int choice = f.pickList(9, 31, 19, 62, items);
  f.setColour(colours);
  f.restoreScreen(screen);
  if (choice <= 0) return kUnknownPrefix;
  return items[static_cast<std::size_t>(choice - 1)].substr(0, 5);
}

// The mode a contact on this frequency most likely used, by where in the band it lies.
std::string modeOfFrequency(double frequency) {
  const long khz = std::lround(frequency * 1000);
  switch (static_cast<int>(frequency)) {
    case 10: return "CW  ";  // 30 m carries no phone
    case 18: return khz >= 18110 ? "SSB " : "CW  ";
    case 24: return khz >= 24930 ? "SSB " : "CW  ";
    default: break;
  }
  // The bands of today count from their lower edge; 2200 and 630 m carry no phone.
  const LoggedBand* band = bandOf(frequency);
  const bool ofToday = band && !band->award;
  if (ofToday && band->high < 1) return "CW  ";
  const long above = std::lround((frequency - (ofToday ? band->low : FREQ2EDGE(frequency))) * 1000);
  if (above <= 75) return "CW  ";
  if (above >= 100) return "SSB ";
  return "RTTY";
}

// What a whole number typed into the frequency means: a band in meters, or the MHz below a
// band.
const char* bandOfNumber(double typed) {
  struct BandName {
    double typed;
    const char* frequency;
  };
  static constexpr BandName kBands[] = {
      {16, "1.8"}, {80, "3.5"}, {75, "3.9"}, {40, "7"},    {30, "10.1"}, {20, "14"}, {17, "18"},
      {18, "18.1"}, {15, "21"}, {12, "24.9"}, {24, "24.9"}, {10, "28"},  {6, "50"},
      // the bands of today: 60 m (and its whole MHz), 4 m and 2 m
      {60, "5.3"}, {5, "5.3"}, {4, "70"}, {2, "144."},
  };
  for (const BandName& band : kBands)
    if (typed == band.typed) return band.frequency;
  return nullptr;
}

// A signal report in dB, as today's digital modes give it ("-12", "+05"): kept as typed.
bool isSignedReport(std::string_view report) { return !report.empty() && (report[0] == '-' || report[0] == '+'); }

using store::allDigits;

std::string hourAndMinute(App& app) {
  const platform::ClockReading now = app.host.clock.now();
  char hhmm[8];
  std::snprintf(hhmm, sizeof hhmm, "%02d%02d", now.hour, now.minute);
  return hhmm;
}

// The oblast prefix of "#nnn" ("#12" and "#012" alike), or "?    " when no oblast has it.
std::string oblastOfNumber(App& app, std::string_view special) {
  // STR() gives digits, a sign or asterisks only, so the condition cannot be bent by what
  // was typed.
  const std::string number = store::strFunction(store::valFunction(special.substr(1)), 3);
  app.ws.select(kAreaOblast);
  if (app.ws.locate("(Onumber=\"" + number + "\")")) return app.ws.fieldText("Oprefix");
  return kUnknownSpecial;
}

// The date the date field proposes: the last contact's when carrying dates, else today.
store::Date proposedDate(const App& app) {
  const bool carry = app.settings.yes("ZCARRYDATE") && !app.LASTDATE.empty();
  return carry ? app.LASTDATE : app.today();
}

// The date of the contact on the form: its own once typed (editing), else the proposed one,
// for the callsign is resolved before the date is typed.
store::Date dateOfContact(const App& app) {
  const Value& typed = app.buffer.DATE;
  return typed.isDate() && !typed.date().empty() ? typed.date() : proposedDate(app);
}

// The zone today's country file gives the call, when it gives the country on the form.
std::string zoneOfToday(App& app) {
  const CountryCandidates c = FINDDXPX(app, app.buffer.CALL.text(), dateOfContact(app));
  return store::textEquals(c.prefix, app.buffer.PRECALL.text()) ? c.zone : "";
}

// Row kNeedsRow: what a contact being added would bring the awards ("NEW COUNTRY", "NEED QSL 20 m
// CW" ...), asked when the callsign is left. The frequency and mode not typed yet are the
// ones the form will fill in: the last frequency logged, the mode of its part of the band.
void showNeeds(App& app, std::string_view call, std::string_view prefix) {
  app.forms.clearRect(kNeedsRow, 0, kNeedsRow, platform::Screen::kCols - 1);
  if (!app.needed || !app.APPENDFLAG) return;
  const RecordBuffer& m = app.buffer;
  const double mhz = FREQ2EDGE(m.BAND.number()) != 0 ? m.BAND.number() : store::valFunction(app.LASTFREQ);
  const std::string mode = blank(m.MODE.text()) ? modeOfFrequency(mhz) : m.MODE.text();
  const std::string needs = app.needed->contactNeeds({call, prefix, dateOfContact(app), mhz, mode});
  if (!needs.empty()) showDerived(app, kNeedsRow, needs);
}

}  // namespace

bool leavingBackwards(const App& app) {
  const int k = app.forms.lastKey();
  return k == key::kUp || k == key::kCtrlW;
}

bool VALIDCL(App& app, const Value& typed) {
  forms::InProcedure in(app.forms, "VALIDCL");
  const int k = app.forms.lastKey();
  if (k == key::kUp || k == key::kPgUp || k == key::kCtrlW) return true;
  // The checks look things up in other tables; the form goes on with the table it was on.
  WorkAreaGuard keep(app.ws, {});
  const std::string& call = typed.text();
  if (blank(call)) {
    if (blank(app.LASTCALL)) {
      WARNING(app, "You must enter a callsign!", kWarningSeconds);
      return false;
    }
    return KBDSTUFF(app, false, PAD(app.LASTCALL, static_cast<int>(call.size()), ' '));
  }
  if (call.front() == ' ') return KBDSTUFF(app, false, PAD(call, static_cast<int>(call.size()), ' '));
  // Moving on with a prefix already there keeps it: the operator may have chosen it.
  if (k != key::kEnter && !blank(app.buffer.PRECALL.text())) return true;

  if (app.APPENDFLAG) {
    CHECKACALL(app, call);
    if (app.forms.lastKey() != k) passEnterOn(app);
  }
  const CountryCandidates candidates = FINDDXPX(app, call, dateOfContact(app));
  std::string prefix = candidates.prefix;
  if (candidates.MATCHES > 1) {
    if (quickLogAdd(app)) {
      prefix = kUnknownPrefix;  // no questions while the pile-up is being worked
    } else {
      prefix = chooseCountry(app, candidates);
      passEnterOn(app);
    }
  }
  showCountry(app, prefix);
  showNeeds(app, call, prefix);
  return KBDSTUFF(app, true, PAD(prefix, 5, ' '));
}

bool VALIDPCL(App& app, const Value& precall) {
  forms::InProcedure in(app.forms, "VALIDPCL");
  if (leavingBackwards(app)) return true;
  WorkAreaGuard keep(app.ws, {});
  const std::string& prefix = precall.text();
  const std::string& special = app.buffer.SPECIAL.text();
  const bool enter = leftWithEnter(app);

  if (seekCountry(app, prefix)) {
    const std::string countryZones(store::trim(app.ws.fieldText("CZONES")));
    showCountry(app, prefix);
    if (!blank(special) && !enter) return true;
    const bool needsSpecial = countryZones.size() > 2 || isSoviet(prefix) || store::textEquals(prefix, "KH6") ||
                              store::textEquals(prefix, "KL7");
    if (needsSpecial) {
      const std::string identifier = FINDSPCL(app, prefix, app.buffer.CALL.text());
      // No identifier to offer (a US state): the operator types it.
      if (blank(identifier) && !quickLogAdd(app)) return true;
      return KBDSTUFF(app, true, PAD(identifier, 5, ' '));
    }
    return enter ? KBDSTUFF(app, true, std::string(5, ' ')) : true;
  }
  if (isUndetermined(prefix)) {
    if (blank(special) || isUndetermined(special) || enter) return KBDSTUFF(app, true, kUnknownSpecial);
    return KBDSTUFF(app, true, "");  // the special field is left the same way, unchanged
  }
  WARNING(app, "Invalid prefix!", kWarningSeconds);
  return false;
}

bool VALIDSPL(App& app, const Value& typed) {
  forms::InProcedure in(app.forms, "VALIDSPL");
  if (leavingBackwards(app)) return true;
  if (!blank(app.buffer.QZONE.text()) && !leftWithEnter(app)) return true;
  WorkAreaGuard keep(app.ws, {});
  const std::string& special = typed.text();
  const std::string& prefix = app.buffer.PRECALL.text();
  const bool soviet = isSoviet(prefix);
  const std::string countryZones =
      seekCountry(app, prefix) ? std::string(store::trimRight(app.ws.fieldText("CZONES"))) : std::string();

  if (isUndetermined(special) && !soviet) {
    if (const std::string today = zoneOfToday(app); !today.empty()) return KBDSTUFF(app, true, today);
    showZoneHint(app, "CQ zone unknown!");
    return KBDSTUFF(app, true, kUnknownZone);
  }
  if (countryZones.size() <= 2 && !soviet) return KBDSTUFF(app, true, countryZones);

  const std::string zone = FINDSPZONE(app, special, prefix);
  if (isUndetermined(zone)) {
    if (const std::string today = zoneOfToday(app); !today.empty()) return KBDSTUFF(app, true, today);
    if (quickLogAdd(app)) return KBDSTUFF(app, true, kUnknownZone);
    showZoneHint(app, "Zones : " + countryZones);  // the operator picks one of them
    return true;
  }
  if (!zone.empty()) return KBDSTUFF(app, true, zone);

  // Nothing follows from this identifier. A Soviet oblast may be given by its number.
  const bool byNumber = (soviet || store::textEquals(prefix, "CE9")) && !special.empty() && special.front() == '#';
  return KBDSTUFF(app, false, byNumber ? oblastOfNumber(app, special) : kUnknownSpecial);
}

bool VALIDZONE(App& app, const Value& zone) {
  forms::InProcedure in(app.forms, "VALIDZONE");
  if (leavingBackwards(app)) return true;
  const std::string& text = zone.text();
  const std::string_view trimmed = store::trim(text);
  // Two digits: a sign or a blank inside would never match a zone the awards count.
  if (text.size() == 2 && allDigits(text)) {
    const int number = (text[0] - '0') * 10 + (text[1] - '0');
    if (number >= 1 && number <= 40) return true;
  }
  if (text == kUnknownZone) return true;
  if (trimmed.empty()) return KBDSTUFF(app, false, kUnknownZone);
  if (trimmed.size() == 1) return KBDSTUFF(app, false, "0" + std::string(trimmed));
  WARNING(app, "Invalid CQ zone!", kWarningSeconds);
  return false;
}

bool VALIDDAT(App& app, const Value& typed) {
  forms::InProcedure in(app.forms, "VALIDDAT");
  app.forms.clearRect(24, 0, 24, platform::Screen::kCols - 1);
  if (leavingBackwards(app)) return true;
  WorkAreaGuard keep(app.ws, {});
  const std::string& prefix = app.buffer.PRECALL.text();
  const bool found = seekCountry(app, prefix);
  const store::Date date = typed.date();
  if (date.empty()) {
    // The last contact's date when carrying it (the contacts of one session are typed in
    // afterwards), else today; before anything was logged there is no last date.
    return KBDSTUFF(app, false, store::formatDate(proposedDate(app), app.forms.dateFormat()));
  }
  if (date < app.awards.STDATE) {
    WARNING(app, "Before start of DXCC!", kWarningSeconds);
    return false;
  }
  if (refuseFutureDate(app, date)) return false;
  if (isUndetermined(prefix)) return true;
  const store::Date effectiveFrom = found ? app.ws.field("EFFDATE").date() : store::Date();
  if (date < effectiveFrom) {
    WARNING(app, "Country did not exist then!", kWarningSeconds);
    return false;
  }
  if (found && app.ws.field("DELETED").logical() && date >= app.ws.field("DELDATE").date()) {
    WARNING(app, "Country was deleted then!", kWarningSeconds);
    return false;
  }
  return true;
}

bool VALIDTIM(App& app, const Value& typed) {
  forms::InProcedure in(app.forms, "VALIDTIM");
  if (leavingBackwards(app)) return true;
  const std::string& time = typed.text();
  const std::string trimmed(store::trim(time));
  if (trimmed.empty()) return KBDSTUFF(app, false, hourAndMinute(app));
  if (trimmed.size() < 4) return KBDSTUFF(app, false, std::string(4 - trimmed.size(), '0') + trimmed);
  const std::string hhmm = time.substr(0, 4);
  // A blank inside ("1 30") is no time either.
  if (!allDigits(hhmm) || std::stoi(hhmm) >= 2400 || hhmm[2] > '5') {
    WARNING(app, "Invalid time!", kWarningSeconds);
    return false;
  }
  store::Workspace& ws = app.ws;
  if (app.APPENDFLAG && !app.MINIFILES && ws.isOpen() && store::upperCase(ws.alias()) == "QSO") {
    ws.setOrder(kOrderDate);
    const bool duplicate = ws.seek(Value(app.buffer.DATE.date().dtos() + hhmm + app.buffer.CALL.text()));
    ws.setOrder(kOrderCall);
    if (duplicate) {
      WARNING(app, "Duplicate entry!", kWarningSeconds);
      return false;
    }
  }
  return true;
}

bool VALIDBND(App& app, const Value& band) {
  forms::InProcedure in(app.forms, "VALIDBND");
  if (leavingBackwards(app)) return true;
  const double frequency = band.number();
  if (bandOf(frequency)) return true;
  if (frequency == 0) {
    const std::string last(store::trim(app.LASTFREQ));
    // Never offer a frequency this check would refuse again: the fill would go round for ever.
    if (bandOf(store::valFunction(last))) return KBDSTUFF(app, false, last);
  } else if (const char* typed = bandOfNumber(frequency)) {
    return KBDSTUFF(app, false, typed);
  }
  WARNING(app, "Invalid amateur frequency!", kWarningSeconds);
  return false;
}

bool VALIDMOD(App& app, const Value& field) {
  forms::InProcedure in(app.forms, "VALIDMOD");
  if (leavingBackwards(app)) return true;
  const std::string& typed = field.text();
  const std::string mode(store::trim(typed));
  const int width = static_cast<int>(typed.size());
  if (mode.empty()) return KBDSTUFF(app, false, PAD(modeOfFrequency(app.buffer.BAND.number()), width, ' '));
  if (mode.size() == 1) {
    switch (mode.front()) {
      case 'S':
      case 'P': return KBDSTUFF(app, false, PAD("SSB", width, ' '));
      case 'C': return KBDSTUFF(app, false, PAD("CW", width, ' '));
      case 'R': return KBDSTUFF(app, false, PAD("RTTY", width, ' '));
      default: break;
    }
  } else if (typed.front() == ' ') {
    // The warning, should the mode need one, comes when the filled mode is checked again:
    // a warning now would empty the type-ahead and lose the fill.
    return KBDSTUFF(app, false, PAD(mode, width, ' '));
  }
  // A mode no award category counts: the spec's others (SSTV) and texts of no known mode.
  if (modeGroup(mode) == ModeGroup::kNone) WARNING(app, "Ineligible for Mode awards!", kWarningSeconds);
  return true;
}

bool VALIDRST(App& app, const Value& report) {
  forms::InProcedure in(app.forms, "VALIDRST");
  if (leavingBackwards(app)) return true;
  const std::string rst(store::trim(report.text()));
  const std::string& mode = app.buffer.MODE.text();
  if (rst.size() < 2) return KBDSTUFF(app, false, fullReport(mode));
  // The report's first place takes a sign; a blank typed there is closed up.
  if (report.text().front() == ' ') return KBDSTUFF(app, false, PAD(rst, static_cast<int>(report.text().size()), ' '));
  if (isSignedReport(rst)) return true;
  if (isPhoneMode(store::trim(mode)) && rst.size() == 3) return KBDSTUFF(app, false, rst.substr(0, 2) + " ");
  const std::string_view m = store::trim(mode);
  if ((m == "CW" || m == "RTTY") && rst.size() == 2) return KBDSTUFF(app, false, rst + "9");
  return true;
}

bool VALIDFILL(App& app, const Value& value) {
  forms::InProcedure in(app.forms, "VALIDFILL");
  if (leavingBackwards(app) || !store::isEmpty(value)) return true;
  WARNING(app, "You must make an entry!", kWarningSeconds);
  return false;
}

bool VALDATE2(App& app, const Value& date) {
  forms::InProcedure in(app.forms, "VALDATE2");
  if (leavingBackwards(app)) return true;
  if (!date.date().empty()) return !refuseFutureDate(app, date.date());
  const store::Date last = app.LASTDATE.empty() ? app.today() : app.LASTDATE;
  return KBDSTUFF(app, false, store::formatDate(last, app.forms.dateFormat()));
}

}  // namespace talvo
