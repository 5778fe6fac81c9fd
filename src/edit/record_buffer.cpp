#include "edit/record_buffer.h"

#include <cstdio>
#include <cstdlib>
#include <span>
#include <utility>
#include <vector>

#include "data/app.h"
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

// The contact fields moved as they are; the time is moved apart (it gains or loses its "Z").
constexpr Binding kQsoFields[] = {
    {"Confirm", &RecordBuffer::CONFIRM}, {"Printqsl", &RecordBuffer::PRINTQSL}, {"Sentqsl", &RecordBuffer::SENTQSL},
    {"Tagflag", &RecordBuffer::TAGFLAG}, {"Tagmode", &RecordBuffer::TAGMODE},   {"Tagband", &RecordBuffer::TAGBAND},
    {"Date", &RecordBuffer::DATE},       {"Band", &RecordBuffer::BAND},         {"Call", &RecordBuffer::CALL},
    {"Precall", &RecordBuffer::PRECALL}, {"Special", &RecordBuffer::SPECIAL},   {"Qzone", &RecordBuffer::QZONE},
    {"Mode", &RecordBuffer::MODE},       {"RST", &RecordBuffer::RST},           {"RSTRX", &RecordBuffer::RSTRX},
    {"MANAGER", &RecordBuffer::MANAGER}, {"QSLDATA", &RecordBuffer::QSLDATA},   {"COMMENTS", &RecordBuffer::COMMENTS},
};

// What a hand-entered label keeps of a contact (the time apart, as above).
constexpr Binding kLabelFields[] = {
    {"Date", &RecordBuffer::DATE}, {"Band", &RecordBuffer::BAND}, {"Call", &RecordBuffer::CALL},
    {"Mode", &RecordBuffer::MODE}, {"RST", &RecordBuffer::RST},   {"MANAGER", &RecordBuffer::MANAGER},
};

// The station position of a country: changing any of it moves the beam heading.
constexpr Binding kCountryPosition[] = {
    {"LATITUDE", &RecordBuffer::LATITUDE},
    {"LONGITUDE", &RecordBuffer::LONGITUDE},
    {"NORTHSOUTH", &RecordBuffer::NORTHSOUTH},
    {"EASTWEST", &RecordBuffer::EASTWEST},
};

// The rest of a country as the entry screen saves it. HEADING is computed, never typed, so
// it is loaded but never written from the buffer.
constexpr Binding kCountryFields[] = {
    {"Deleted", &RecordBuffer::DELETED}, {"Mixed", &RecordBuffer::MIXED},     {"Phone", &RecordBuffer::PHONE},
    {"Cw", &RecordBuffer::CW},           {"Rtty", &RecordBuffer::RTTY},       {"Mtrs160", &RecordBuffer::MTRS160},
    {"Mtrs80", &RecordBuffer::MTRS80},   {"Mtrs40", &RecordBuffer::MTRS40},   {"Mtrs10", &RecordBuffer::MTRS10},
    {"Mtrs6", &RecordBuffer::MTRS6},     {"EFFDATE", &RecordBuffer::EFFDATE}, {"DELDATE", &RecordBuffer::DELDATE},
    {"PRELIST", &RecordBuffer::PRELIST}, {"NAME", &RecordBuffer::NAME},       {"CZONES", &RecordBuffer::CZONES},
    {"OTHER", &RecordBuffer::OTHER},     {"Prefix", &RecordBuffer::PREFIX},
};

constexpr Binding kOblastFields[] = {
    {"Oprefix", &RecordBuffer::OPREFIX}, {"ONUMBER", &RecordBuffer::ONUMBER},     {"ONAME", &RecordBuffer::ONAME},
    {"OZONE", &RecordBuffer::OZONE},     {"Odeleted", &RecordBuffer::ODELETED},   {"OCOMMENTS", &RecordBuffer::OCOMMENTS},
    {"OSUBALL", &RecordBuffer::OSUBALL}, {"OSUB40", &RecordBuffer::OSUB40},       {"OSUB80", &RecordBuffer::OSUB80},
};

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

void load(App& app, std::span<const Binding> bindings) {
  for (const Binding& b : bindings) app.buffer.*b.variable = app.ws.field(b.field);
}

using Changes = std::vector<std::pair<std::string, Value>>;

void collect(const App& app, std::span<const Binding> bindings, Changes& changes) {
  for (const Binding& b : bindings) changes.emplace_back(b.field, app.buffer.*b.variable);
}

bool differs(const Value& stored, const Value& buffered) {
  if (stored.isText() && buffered.isText()) return !store::textEquals(stored.text(), buffered.text());
  return !(stored == buffered);
}

bool differsFromRecord(const App& app, std::span<const Binding> bindings) {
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
  for (Value RecordBuffer::*flag : {&RecordBuffer::CONFIRM, &RecordBuffer::PRINTQSL, &RecordBuffer::SENTQSL,
                                    &RecordBuffer::TAGFLAG, &RecordBuffer::TAGMODE, &RecordBuffer::TAGBAND})
    m.*flag = Value(false);
  m.CALL = Value(std::string(12, ' '));
  m.PRECALL = Value(std::string(5, ' '));
  m.SPECIAL = Value(std::string(5, ' '));
  m.QZONE = Value(std::string(2, ' '));
  m.MANAGER = Value(std::string(10, ' '));
  m.QSLDATA = Value(std::string(25, ' '));
  m.COMMENTS = Value(std::string(25, ' '));
  if (quickLog) {
    stampNow(app);
    m.BAND = Value(frequencyValue(app.LASTFREQ));
    m.MODE = Value(app.LASTMODE);
    m.RST = Value(fullReport(app.LASTMODE));
    m.RSTRX = m.RST;
  } else {
    m.DATE = Value(store::Date());
    m.TIME = Value(std::string(5, ' '));
    m.BAND = Value(0.0);
    m.MODE = Value(std::string(4, ' '));
    m.RST = Value(std::string(3, ' '));
    m.RSTRX = Value(std::string(3, ' '));
  }
}

void clearCountry(RecordBuffer& m) {
  for (Value RecordBuffer::*flag :
       {&RecordBuffer::DELETED, &RecordBuffer::MIXED, &RecordBuffer::PHONE, &RecordBuffer::CW, &RecordBuffer::RTTY,
        &RecordBuffer::MTRS160, &RecordBuffer::MTRS80, &RecordBuffer::MTRS40, &RecordBuffer::MTRS10,
        &RecordBuffer::MTRS6})
    m.*flag = Value(false);
  m.EFFDATE = Value(store::Date());
  m.DELDATE = Value(store::Date());
  m.LATITUDE = Value(0.0);
  m.LONGITUDE = Value(0.0);
  m.HEADING = Value(0.0);
  m.NORTHSOUTH = Value(std::string(1, ' '));
  m.EASTWEST = Value(std::string(1, ' '));
  m.PREFIX = Value(std::string(5, ' '));
  m.PRELIST = Value(std::string(60, ' '));
  m.NAME = Value(std::string(25, ' '));
  m.CZONES = Value(std::string(20, ' '));
  m.OTHER = Value(std::string(50, ' '));
}

void clearOblast(RecordBuffer& m) {
  for (Value RecordBuffer::*flag :
       {&RecordBuffer::ODELETED, &RecordBuffer::OSUBALL, &RecordBuffer::OSUB40, &RecordBuffer::OSUB80})
    m.*flag = Value(false);
  m.OPREFIX = Value(std::string(5, ' '));
  m.ONUMBER = Value(std::string(3, ' '));
  m.ONAME = Value(std::string(25, ' '));
  m.OZONE = Value(std::string(2, ' '));
  m.OCOMMENTS = Value(std::string(40, ' '));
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

std::string fullReport(std::string_view mode) {
  for (std::string_view phone : {"SSB", "AM", "FM"})
    if (store::textEquals(mode, phone)) return "59 ";
  return "599";
}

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
      clearCountry(app.buffer);
      break;
    case Alias::Oblast:
      clearOblast(app.buffer);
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
