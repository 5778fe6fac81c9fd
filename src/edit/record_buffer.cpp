#include "edit/record_buffer.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <span>
#include <utility>
#include <vector>

#include "data/app.h"
#include "data/layouts.h"
#include "data/record_buffer.h"
#include "rules/band_rules.h"
#include "rules/beam_heading.h"
#include "shell/helpers.h"
#include "store/value.h"

namespace talvo {
namespace {

using store::Value;

// A table field and the buffer variable that mirrors it.
struct Binding {
  const char* field;
  Value RecordBuffer::*variable;
};
using Bindings = std::vector<Binding>;

// The fields of a table that have a buffer variable, less those moved apart.
Bindings bindingsOf(std::span<const FieldSpec> fields, std::initializer_list<std::string_view> apart = {}) {
  Bindings out;
  for (const FieldSpec& f : fields)
    if (f.variable && std::find(apart.begin(), apart.end(), f.name) == apart.end()) out.push_back({f.name, f.variable});
  return out;
}

Bindings named(std::span<const FieldSpec> fields, std::initializer_list<std::string_view> names) {
  Bindings out;
  for (std::string_view name : names) {
    const FieldSpec* f = findField(fields, name);
    out.push_back({f->name, f->variable});
  }
  return out;
}

// The contact fields moved as they are; the time is moved apart (it gains or loses its "Z").
const Bindings kQsoFields = bindingsOf(qsoFields(), {"Time"});

// What a hand-entered label keeps of a contact (the time apart, as above).
const Bindings kLabelFields = named(qsoFields(), {"Date", "Band", "Call", "Mode", "RST", "MANAGER"});

// The station position of a country: changing any of it moves the beam heading.
const Bindings kCountryPosition = named(countryFields(), {"LATITUDE", "LONGITUDE", "NORTHSOUTH", "EASTWEST"});

// The rest of a country as the entry screen saves it. HEADING is computed, never typed, so
// it is loaded but never written from the buffer.
const Bindings kCountryFields =
    bindingsOf(countryFields(), {"LATITUDE", "LONGITUDE", "NORTHSOUTH", "EASTWEST", "HEADING"});

const Bindings kOblastFields = bindingsOf(oblastFields());

void clearFields(RecordBuffer& m, std::span<const FieldSpec> fields) {
  for (const FieldSpec& f : fields)
    if (f.variable) m.*f.variable = f.blank();
}

enum class Alias { None, Qso, Country, Oblast, Label };

Alias selectedAlias(const App& app) {
  if (!app.ws.isOpen()) return Alias::None;
  const std::string alias = store::upperCase(app.ws.alias());
  if (alias == "QSO") return Alias::Qso;
  if (alias == "COUNTRY") return Alias::Country;
  if (alias == "OBLAST") return Alias::Oblast;
  if (alias == "LABEL") return Alias::Label;
  return Alias::None;
}

void load(App& app, const Bindings& bindings) {
  for (const Binding& b : bindings) app.buffer.*b.variable = app.ws.field(b.field);
}

using Changes = std::vector<std::pair<std::string, Value>>;

void collect(const App& app, const Bindings& bindings, Changes& changes) {
  for (const Binding& b : bindings) changes.emplace_back(b.field, app.buffer.*b.variable);
}

bool differs(const Value& stored, const Value& buffered) {
  if (stored.isText() && buffered.isText()) return !store::textEquals(stored.text(), buffered.text());
  return !(stored == buffered);
}

bool differsFromRecord(const App& app, const Bindings& bindings) {
  for (const Binding& b : bindings)
    if (differs(app.ws.field(b.field), app.buffer.*b.variable)) return true;
  return false;
}

// The stored time is the first four characters of the buffer's five.
Value storedTime(const App& app) {
  std::string time = app.buffer.TIME.text().substr(0, 4);
  time.resize(4, ' ');
  return Value(time);
}

// Date and time of this minute, read from the clock once so they never straddle midnight.
void stampNow(App& app) {
  const platform::ClockReading now = app.host.clock.now();
  char hhmm[8];
  std::snprintf(hhmm, sizeof hhmm, "%02d%02d ", now.hour, now.minute);
  app.buffer.DATE = Value(store::Date::fromYmd(now.year, now.month, now.day));
  app.buffer.TIME = Value(std::string(hhmm));
}

// What VAL() makes of a frequency text: its leading number, or 0.
double frequencyValue(std::string_view text) {
  const std::string trimmed(store::trim(text));
  return std::strtod(trimmed.c_str(), nullptr);
}

void carryContact(App& app) {
  app.LASTDATE = app.buffer.DATE.date();
  app.LASTFREQ = RNDFREQ(app.buffer.BAND.number(), 3);
  app.LASTMODE = app.buffer.MODE.text();
}

void clearContact(App& app, bool quickLog) {
  RecordBuffer& m = app.buffer;
  clearFields(m, qsoFields());
  if (quickLog) {
    stampNow(app);
    m.BAND = Value(frequencyValue(app.LASTFREQ));
    m.MODE = Value(app.LASTMODE);
    m.RST = Value(fullReport(app.LASTMODE));
    m.RSTRX = m.RST;
  }
}

// Every contact logged under the old prefix keeps it, so the operator must mean it.
bool confirmPrefixChange(App& app) {
  forms::Forms& f = app.forms;
  f.clear();
  f.say(3, 0, CENTER("You are about to change a TALVO Country Prefix!"));
  f.say(10, 0, CENTER("You will have to find any QSOs with the old prefix and update them!"));
  f.say(12, 0, CENTER("Do you really want to do this? "));
  BEEP(app, "WARNING");
  app.host.keyboard.clear();
  const int col = f.say(16, 0, std::string(21, ' ') + "Please type Y or N and press Enter:  ");
  f.moveCursor(16, col);
  const std::string answer = f.acceptLine(80 - static_cast<std::size_t>(col) - 1);
  f.clear();
  f.say(1, 0, CENTER("DXCC Country Input Screen"));
  const std::string_view yes = store::trimRight(answer);
  return yes == "Y" || yes == "y";
}

ReplaceOutcome replaceContact(App& app) {
  if (quickLogAdd(app)) stampNow(app);  // a quick-log contact is stamped with the moment it is saved
  Changes changes;
  collect(app, kQsoFields, changes);
  changes.emplace_back("Time", storedTime(app));
  app.ws.replace(changes);
  // Carried only once the contact is really in the table.
  if (app.APPENDFLAG) {
    app.LASTCALL = app.buffer.CALL.text();
    carryContact(app);
  }
  BEEP(app, "SAVE");
  return ReplaceOutcome::Saved;
}

ReplaceOutcome replaceCountry(App& app) {
  RecordBuffer& m = app.buffer;
  store::Workspace& ws = app.ws;
  if (differs(ws.field("Prefix"), m.PREFIX)) {
    if (!app.APPENDFLAG && !confirmPrefixChange(app)) return ReplaceOutcome::Declined;
    m.PFXBUILD = true;
  }
  if (differs(ws.field("PRELIST"), m.PRELIST)) m.PFXBUILD = true;
  if (differsFromRecord(app, kCountryPosition)) {
    Changes position;
    collect(app, kCountryPosition, position);
    ws.replace(position);
    NEWHEADING(app, false);
  }
  Changes changes;
  collect(app, kCountryFields, changes);
  ws.replace(changes);
  BEEP(app, "SAVE");
  return ReplaceOutcome::Saved;
}

ReplaceOutcome replaceOblast(App& app) {
  Changes changes;
  collect(app, kOblastFields, changes);
  app.ws.replace(changes);
  BEEP(app, "SAVE");
  return ReplaceOutcome::Saved;
}

ReplaceOutcome replaceLabel(App& app) {
  Changes changes;
  collect(app, kLabelFields, changes);
  changes.emplace_back("Time", storedTime(app));
  app.ws.replace(changes);
  carryContact(app);  // a label is no contact made: LASTCALL stays
  BEEP(app, "SAVE");
  return ReplaceOutcome::Saved;
}

}  // namespace

bool quickLogAdd(const App& app) { return app.APPENDFLAG && app.settings.yes("ZKWIKMODE"); }

std::string fullReport(std::string_view mode) { return isPhoneMode(mode) ? "59 " : "599"; }

void CLEARAMEM(App& app) {
  forms::InProcedure in(app.forms, "CLEARAMEM");
  switch (selectedAlias(app)) {
    case Alias::Qso:
      clearContact(app, quickLogAdd(app));
      break;
    case Alias::Label:
      clearContact(app, false);
      break;
    case Alias::Country:
      clearFields(app.buffer, countryFields());
      break;
    case Alias::Oblast:
      clearFields(app.buffer, oblastFields());
      break;
    case Alias::None:
      break;
  }
}

void STOREAMEM(App& app) {
  forms::InProcedure in(app.forms, "STOREAMEM");
  switch (selectedAlias(app)) {
    case Alias::Qso: {
      load(app, kQsoFields);
      std::string time = app.ws.fieldText("Time");
      time.resize(4, ' ');
      app.buffer.TIME = Value(time + "Z");
      break;
    }
    case Alias::Country:
      load(app, kCountryPosition);
      load(app, kCountryFields);
      app.buffer.HEADING = app.ws.field("HEADING");
      break;
    case Alias::Oblast:
      load(app, kOblastFields);
      break;
    case Alias::Label:
    case Alias::None:
      break;
  }
}

ReplaceOutcome REPLAMEM(App& app) {
  forms::InProcedure in(app.forms, "REPLAMEM");
  switch (selectedAlias(app)) {
    case Alias::Qso:
      return replaceContact(app);
    case Alias::Country:
      return replaceCountry(app);
    case Alias::Oblast:
      return replaceOblast(app);
    case Alias::Label:
      return replaceLabel(app);
    case Alias::None:
      break;
  }
  return ReplaceOutcome::NotWritten;
}

}  // namespace talvo
