#include "edit/qso_form.h"

#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "data/app.h"
#include "data/record_buffer.h"
#include "edit/qso_checks.h"
#include "edit/record_buffer.h"
#include "platform/keys.h"
#include "shell/helpers.h"

namespace talvo {
namespace {

using store::Value;
using Check = bool (*)(App&, const Value&);

// One entry field of the form and its label. A label on row 6 is the heading of the field
// below it; any other label leads its field, which starts one column after the label.
struct FormField {
  int row;
  int col;
  std::string_view label;
  Value RecordBuffer::*variable;
  std::string_view picture;
  Check check;  // nullptr: none
  const char* name;
};

constexpr int kHeadingRow = 6;

// Callsign, and what the log derives from it.
constexpr FormField kStation[] = {
    {7, 20, "Callsign  ", &RecordBuffer::CALL, "@!", VALIDCL, "CALL"},
    {kHeadingRow, 48, "Prefix", &RecordBuffer::PRECALL, "XXXXX", VALIDPCL, "PRECALL"},
    {kHeadingRow, 56, "  *  ", &RecordBuffer::SPECIAL, "!!!!X", VALIDSPL, "SPECIAL"},
    {kHeadingRow, 64, "Zone", &RecordBuffer::QZONE, "X#", VALIDZONE, "QZONE"},
};

// Frequency, mode and the reports.
constexpr FormField kSignal[] = {
    {10, 20, "Frequency ", &RecordBuffer::BAND, kBandPicture, VALIDBND, "BAND"},
    {11, 20, "Mode      ", &RecordBuffer::MODE, kModePicture, VALIDMOD, "MODE"},
    {12, 20, "RST sent  ", &RecordBuffer::RST, kReportPicture, VALIDRST, "RST"},
    {12, 39, "received", &RecordBuffer::RSTRX, kReportPicture, VALIDRST, "RSTRX"},
};

constexpr FormField kQsl[] = {
    {14, 20, "Confirmed?", &RecordBuffer::CONFIRM, "@! Y", nullptr, "CONFIRM"},
    {15, 20, "Manager   ", &RecordBuffer::MANAGER, "@!", nullptr, "MANAGER"},
    {16, 20, "Print QSL?", &RecordBuffer::PRINTQSL, "@! Y", nullptr, "PRINTQSL"},
    {17, 20, "Sent QSL? ", &RecordBuffer::SENTQSL, "@! Y", nullptr, "SENTQSL"},
    {18, 20, "Sent via  ", &RecordBuffer::QSLDATA, "", nullptr, "QSLDATA"},
    {20, 20, "Comments  ", &RecordBuffer::COMMENTS, "", nullptr, "COMMENTS"},
};

// The date and time share a row; the date's label says the order dates are typed in.
constexpr int kWhenRow = 9;
constexpr int kDateCol = 20;
constexpr int kTimeCol = 43;
constexpr std::string_view kTimePicture = "@R 9999Z";

void layOut(App& app, const FormField& field) {
  forms::Forms& f = app.forms;
  Value& variable = app.buffer.*field.variable;
  forms::Check check;
  if (field.check) check = [&app, &variable, c = field.check] { return c(app, variable); };
  if (field.row == kHeadingRow) {
    f.say(field.row, field.col, field.label);
    f.get(field.row + 1, field.col, variable, field.picture, std::move(check), field.name);
  } else {
    f.sayGet(field.row, field.col, field.label, variable, field.picture, std::move(check), field.name);
  }
}

void layOut(App& app, std::span<const FormField> fields) {
  for (const FormField& field : fields) layOut(app, field);
}

std::string_view dateLabel(const App& app) {
  return app.forms.dateFormat().dayFirst ? "Date D/M/Y" : "Date M/D/Y";
}

// In quick-log add mode the contact is stamped with the moment it is saved: the date and
// time are shown, not edited.
void showStamp(App& app) {
  forms::Forms& f = app.forms;
  f.sayValue(kWhenRow, f.say(kWhenRow, kDateCol, dateLabel(app)) + 1, app.buffer.DATE);
  f.sayValue(kWhenRow, f.say(kWhenRow, kTimeCol, "Time") + 1, app.buffer.TIME, kTimePicture);
}

void layOutDateAndTime(App& app) {
  forms::Forms& f = app.forms;
  RecordBuffer& m = app.buffer;
  f.sayGet(kWhenRow, kDateCol, dateLabel(app), m.DATE, {}, [&app] { return VALIDDAT(app, app.buffer.DATE); },
           "DATE");
  f.sayGet(kWhenRow, kTimeCol, "Time", m.TIME, kTimePicture, [&app] { return VALIDTIM(app, app.buffer.TIME); },
           "TIME");
}

// The key that reads the radio again into the frequency and mode.
constexpr int kRadioKey = platform::key::kF5;

void takeRadio(App& app, const std::optional<LiveLinks::RigFill>& fill) {
  if (!fill) return;
  if (fill->mhz > 0) app.buffer.BAND = Value(fill->mhz);
  if (!fill->mode.empty()) {
    std::string mode = fill->mode;
    mode.resize(4, ' ');
    app.buffer.MODE = Value(mode);
  }
}

// A new contact is logged where the radio is tuned (the operator may type over it); a key
// reads the radio again.
void linkRadio(App& app) {
  if (!app.links || !app.links->rigLinked()) return;
  const bool newContact = app.APPENDFLAG && store::trim(app.buffer.CALL.text()).empty();
  takeRadio(app, app.links->formShown(newContact));
  app.forms.onKey(kRadioKey, [&app] {
    const std::optional<LiveLinks::RigFill> fill = app.links->readRig();
    if (!fill) WARNING(app, "The rig does not answer!", 2);
    takeRadio(app, fill);
  });
}

}  // namespace

void QSO(App& app, bool qslFlag) {
  forms::InProcedure in(app.forms, "QSO");
  app.forms.clearRect(kNeedsRow, 0, kNeedsRow, platform::Screen::kCols - 1);  // the last contact's
  linkRadio(app);
  const bool quickLog = quickLogAdd(app);
  if (quickLog) showStamp(app);
  // The QSL screens are about the cards: their fields come first there.
  if (qslFlag) layOut(app, kQsl);
  layOut(app, kStation);
  if (!quickLog) layOutDateAndTime(app);
  layOut(app, kSignal);
  if (!qslFlag) layOut(app, kQsl);
}

}  // namespace talvo
