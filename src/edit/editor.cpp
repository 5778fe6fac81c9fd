#include "edit/editor.h"

#include <cstdlib>
#include <string>
#include <utility>

#include "data/app.h"
#include "data/layouts.h"
#include "edit/qso_form.h"
#include "edit/record_buffer.h"
#include "edit/reference_forms.h"
#include "platform/keys.h"
#include "quickcheck/quickcheck.h"
#include "rules/band_rules.h"
#include "shell/helpers.h"
#include "shell/report.h"
#include "store/value.h"

namespace talvo {
namespace {

namespace key = platform::key;
using store::Value;

constexpr double kWarningSeconds = 2;

// The program-wide APPENDFLAG is the editor's argument while it runs and the caller's value
// again afterwards, however the editor is left.
class AppendFlagScope {
 public:
  AppendFlagScope(App& app, bool appendFlag) : app_(app), saved_(app.APPENDFLAG) { app.APPENDFLAG = appendFlag; }
  ~AppendFlagScope() { app_.APPENDFLAG = saved_; }
  AppendFlagScope(const AppendFlagScope&) = delete;
  AppendFlagScope& operator=(const AppendFlagScope&) = delete;

 private:
  App& app_;
  bool saved_;
};

// F2 toggles deletion only while the editor reads a form in edit mode; the hook that was in
// force before the editor is back when it ends.
class DeleteToggleScope {
 public:
  DeleteToggleScope(App& app, bool editMode, bool& deleteKey) : app_(app) {
    saved_ = app.forms.setDeleteToggleHook([editMode, &deleteKey] {
      if (!editMode) return false;
      deleteKey = true;
      return true;
    });
  }
  ~DeleteToggleScope() { app_.forms.setDeleteToggleHook(std::move(saved_)); }
  DeleteToggleScope(const DeleteToggleScope&) = delete;
  DeleteToggleScope& operator=(const DeleteToggleScope&) = delete;

 private:
  App& app_;
  std::function<bool()> saved_;
};

std::string selectedAlias(const App& app) { return app.ws.isOpen() ? store::upperCase(app.ws.alias()) : ""; }

bool blank(const Value& v) { return store::trim(v.text()).empty(); }

// The field a record of this table is nothing without: an add-mode form left with Ctrl-W
// while it is empty was never begun.
bool firstFieldEmpty(const App& app, const std::string& alias) {
  const RecordBuffer& m = app.buffer;
  if (alias == "COUNTRY") return blank(m.PREFIX);
  if (alias == "OBLAST") return blank(m.OPREFIX);
  return blank(m.CALL);
}

// The contact's country prefix names a country, or is "?" (not yet determined).
bool knownPrefix(App& app) {
  const std::string prefix(store::trimRight(app.buffer.PRECALL.text()));
  if (prefix == "?") return true;
  if (prefix.empty()) return false;  // a blank key would find the first country
  WorkAreaGuard keep(app.ws, {});
  app.ws.select(kAreaCountry);
  return app.ws.seek(app.buffer.PRECALL);
}

// A zone of two digits from 01 to 40, or "?" for one not yet known ("00" is let through).
bool acceptableZone(const Value& zone) {
  const std::string text = zone.text();
  if (store::trimRight(text) == "?") return true;
  const double value = std::atof(text.c_str());
  if (value > 40) return false;
  return value >= 10 || (!text.empty() && text[0] == '0');
}

void fillReport(Value& report, const Value& mode) {
  if (store::trimRight(report.text()).size() < 2) report = Value(fullReport(mode.text()));
}

bool testContact(App& app) {
  RecordBuffer& m = app.buffer;
  const bool prefixKnown = knownPrefix(app);
  fillReport(m.RST, m.MODE);
  fillReport(m.RSTRX, m.MODE);
  if (blank(m.CALL) || !prefixKnown || !acceptableZone(m.QZONE)) return false;
  if (m.DATE.date() < app.awards.STDATE || blank(m.TIME)) return false;
  return bandOf(m.BAND.number()) && !blank(m.MODE);
}

// PgUp on the contact form: the last contact logged in this run. Before the first one a form
// with a callsign typed is kept (PgUp is not the way out of it), and an untouched one is left.
bool lastEntryShown(App& app) {
  if (!store::trim(app.LASTCALL).empty()) {
    showMessage(app, "Last entry was " + std::string(store::trimRight(app.LASTCALL)) + " on " + app.LASTFREQ +
                         " MHz " + app.LASTMODE,
                kWarningSeconds);
    return true;
  }
  if (firstFieldEmpty(app, "QSO")) return false;
  showMessage(app, "No contact has been logged in this run yet.", kWarningSeconds);
  return true;
}

enum class Pass { Again, Leave };

// Reads one form. The checks of the contact form look things up in other tables and select
// QSO when they are done; the editor goes on with the table it was called for.
int readForm(App& app, const FormProcedure& form) {
  WorkAreaGuard keep(app.ws, {});
  form(app);
  return app.forms.read();
}

// One add-mode form. SAV_INPUT keeps the buffer for the next pass.
Pass addPass(App& app, const FormProcedure& form, bool& savedInput, FormProcedure& fill) {
  if (!savedInput) {
    CLEARAMEM(app);
    if (fill) std::exchange(fill, {})(app);
  }
  savedInput = false;
  const int key = readForm(app, form);
  const std::string alias = selectedAlias(app);

  auto save = [&app] {
    app.ws.appendBlank();
    REPLAMEM(app);
  };
  switch (key) {
    case key::kEnter:
    case key::kPgDn:
    case key::kDown:
      if (TESTREC(app)) {
        save();
      } else {
        WARNING(app, "Invalid entry!", kWarningSeconds);
        savedInput = true;
      }
      return Pass::Again;
    case key::kCtrlW:
      if (TESTREC(app)) {
        save();
        return Pass::Leave;
      }
      if (firstFieldEmpty(app, alias)) return Pass::Leave;
      WARNING(app, "Invalid entry!", kWarningSeconds);
      savedInput = true;
      return Pass::Again;
    case key::kUp:
    case key::kEsc:
      return Pass::Leave;
    case key::kPgUp:
      if (alias == "QSO" && lastEntryShown(app)) {
        savedInput = true;
        return Pass::Again;
      }
      return Pass::Leave;
    default:
      WARNING(app, "Invalid key!", kWarningSeconds);
      return Pass::Again;
  }
}

// Saves the form over the current record; false when the operator declined a country's
// prefix change, so the same record is shown again.
bool replaceCurrent(App& app) { return REPLAMEM(app) != ReplaceOutcome::Declined; }

// One edit-mode form over the current record.
Pass editPass(App& app, const FormProcedure& form, bool& deleteKey, const std::string& editColours) {
  forms::Forms& f = app.forms;
  deleteKey = false;
  if (app.ws.deleted()) {
    f.setColour(app.colours.CLRBRIGHT);
    f.say(2, 0, CENTER("Deleted entry!"));
    f.setColour(app.colours.CLRDELETE);
  } else {
    f.setColour(editColours);
    f.clearRect(2, 0, 2, platform::Screen::kCols - 1);
  }
  STOREAMEM(app);  // the form always starts from the stored record
  const int key = readForm(app, form);
  const bool changed = f.updated();

  if (deleteKey) {
    if (app.ws.deleted()) {
      app.ws.recall();
    } else {
      app.ws.deleteRecord();
    }
    return Pass::Again;
  }

  auto step = [&app](long direction, std::string_view endMessage) {
    app.ws.skip(direction);
    if (direction > 0 ? app.ws.eof() : app.ws.bof()) {
      WARNING(app, endMessage, kWarningSeconds);
      return Pass::Leave;
    }
    return Pass::Again;
  };
  switch (key) {
    case key::kEnter:
    case key::kPgDn:
    case key::kDown:
    case key::kPgUp:
    case key::kUp: {
      if (!TESTREC(app)) break;
      if (changed && !replaceCurrent(app)) return Pass::Again;
      const bool forward = key != key::kPgUp && key != key::kUp;
      return forward ? step(1, "Last entry!") : step(-1, "First entry!");
    }
    case key::kCtrlW:
      if (!TESTREC(app)) break;
      return replaceCurrent(app) ? Pass::Leave : Pass::Again;
    case key::kEsc:
      return Pass::Leave;
    default:
      WARNING(app, "Invalid key!", kWarningSeconds);
      return Pass::Again;
  }
  WARNING(app, "Invalid entry!", kWarningSeconds);
  return Pass::Again;
}

}  // namespace

void CLEDIT(App& app, bool appending, const std::string& title, const FormProcedure& form,
            const FormProcedure& firstFill) {
  forms::InProcedure in(app.forms, "CLEDIT");
  forms::Forms& f = app.forms;
  AppendFlagScope append(app, appending);
  bool deleteKey = false;
  DeleteToggleScope toggle(app, !appending, deleteKey);

  f.setCursor(true);
  app.host.keyboard.clear();
  const std::string savedColours = f.setColour(app.colours.CLREDIT);
  // Whichever way the editor is left, the screen gets its colours back.
  struct Leaving {
    App& app;
    std::string colours;
    ~Leaving() {
      app.forms.setCursor(false);
      app.forms.setColour(colours);
    }
  } leaving{app, savedColours};

  f.clear();
  f.say(1, 0, CENTER(title));
  bool savedInput = false;
  const std::string editColours = app.colours.CLREDIT;
  FormProcedure fill = firstFill;
  for (bool inScreen = true; inScreen;) {
    f.clearRect(2, 0, 4, platform::Screen::kCols - 1);
    if (appending) {
      // Between two contacts nothing is half done: contacts other programs logged meanwhile
      // are written now, never into the form.
      if (app.links && selectedAlias(app) == "QSO") app.links->safePoint();
      inScreen = addPass(app, form, savedInput, fill) == Pass::Again;
    } else {
      if (app.ws.eof()) break;  // nothing (left) to show in this order and filter
      inScreen = editPass(app, form, deleteKey, editColours) == Pass::Again;
    }
  }
  app.ws.flush();
}

bool TESTREC(App& app) {
  forms::InProcedure in(app.forms, "TESTREC");
  const std::string alias = selectedAlias(app);
  const RecordBuffer& m = app.buffer;
  if (alias == "QSO") return testContact(app);
  if (alias == "COUNTRY") return !blank(m.PREFIX) && !blank(m.NAME) && !blank(m.CZONES);
  if (alias == "OBLAST") return !blank(m.OPREFIX) && !blank(m.ONUMBER) && !blank(m.ONAME);
  if (alias == "LABEL") return !blank(m.CALL);
  return true;
}

void CHECKACALL(App& app, std::string_view queryCall) {
  forms::InProcedure in(app.forms, "CHECKACALL");
  forms::Forms& f = app.forms;
  const std::string colours = f.colours().text();
  app.ws.select(kAreaQso);
  app.ws.setOrder(kOrderCall);
  // The whole padded callsign, so W1AW does not find W1AWX.
  std::string call(queryCall);
  call.resize(12, ' ');
  if (!app.ws.seek(Value(call))) return;

  f.say(24, 1, "Worked before!  Press <F9> for information or <Enter> to continue.");
  BEEP(app, "NOTE");
  app.host.keyboard.clear();
  int k = 0;
  while (k != key::kEnter && k != key::kF9) k = f.inkey(0);
  app.host.screen.fill(24, 0, 24, platform::Screen::kCols - 1, ' ', f.colours().standard);
  if (k == key::kF9) {
    const platform::Screen::Image screen = f.saveScreen();
    QCCALL(app, true);
    f.setColour(colours);
    f.restoreScreen(screen);
  }
}

void READQSO(App& app, bool appending, bool qslFlag) {
  forms::InProcedure in(app.forms, "READQSO");
  app.ws.select(kAreaQso);
  CLEARAMEM(app);
  LiveLinks::Entry radioRead(app.links);
  CLEDIT(app, appending, "QSO Input Screen", [qslFlag](App& a) { QSO(a, qslFlag); });
}

void READQSO(App& app, bool qslFlag, const ContactStart& start) {
  forms::InProcedure in(app.forms, "READQSO");
  app.ws.select(kAreaQso);
  CLEARAMEM(app);
  // Texts take the width the cleared fields have, cut or padded.
  const auto fitted = [](std::string text, const Value& field) {
    text.resize(field.text().size(), ' ');
    return Value(text);
  };
  const auto fill = [&start, &fitted](App& a) {
    RecordBuffer& m = a.buffer;
    m.CALL = fitted(store::upperCase(start.call), m.CALL);
    if (start.mhz > 0) m.BAND = Value(keptFrequency(start.mhz));
    if (!start.mode.empty()) m.MODE = fitted(store::upperCase(start.mode), m.MODE);
  };
  CLEDIT(app, true, "QSO Input Screen", [qslFlag](App& a) { QSO(a, qslFlag); }, fill);
}

void READCTY(App& app, bool appending) {
  forms::InProcedure in(app.forms, "READCTY");
  app.ws.select(kAreaCountry);
  CLEARAMEM(app);
  CLEDIT(app, appending, "DXCC Country Input Screen", COUNTRY);
}

void READOBL(App& app, bool appending) {
  forms::InProcedure in(app.forms, "READOBL");
  app.ws.select(kAreaOblast);
  CLEARAMEM(app);
  CLEDIT(app, appending, "Russian Oblast Input Screen", OBLAST);
}

}  // namespace talvo
