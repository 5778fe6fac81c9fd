// The record editor every entry screen runs in: contacts, countries, oblasts and the
// hand-entered QSL labels. It shows one record buffer at a time through a form procedure and
// owns the keys that end a form, the test that decides whether a form may be saved, the
// deletion toggle on F2 and the "worked before" check of a callsign being logged.
//
//   READQSO(app, true, false);              // add contacts on the normal QSO form
//   CLEDIT(app, false, "QSL Screen", form);  // edit from the current record on
#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace talvo {

class App;

// A form procedure: paints the form's texts and lays out its entry fields, bound to the
// record buffer, for the editor's next read (the "current format").
using FormProcedure = std::function<void(App&)>;

// The editor loop. In add mode (APPENDFLAG) every accepted form appends one record; in edit
// mode the records are shown one by one from the current one on, in the order and filter the
// caller has set on the selected table. `form` lays out the fields of one record.
// `firstFill`, in add mode, puts values into the cleared buffer of the first form only.
void CLEDIT(App& app, bool appending, const std::string& title, const FormProcedure& form,
            const FormProcedure& firstFill = {});

// May the record buffer be saved to the selected table? For contacts it first gives an
// empty or one-character report the full report of the mode; that stays in the buffer even
// when the test fails.
bool TESTREC(App& app);

// "Worked before!": when the callsign being logged is in the log already, says so on row 24
// and waits for Enter or F9; F9 shows the callsign's contacts and brings the form back as it
// was. Selects QSO and leaves it on the callsign's first contact (callsign order).
void CHECKACALL(App& app, std::string_view queryCall);

// The entry screens of the three station tables: select the table, start from a cleared
// buffer and run the editor on its form. QSLFLAG puts the QSL fields first on the QSO form.
void READQSO(App& app, bool appending, bool qslFlag);

// What the first contact of an add run starts with (a spot being logged): its call,
// frequency and mode typed in for the operator, who goes on from the callsign field.
struct ContactStart {
  std::string call;
  double mhz = 0;
  std::string mode;
};
void READQSO(App& app, bool qslFlag, const ContactStart& start);
void READCTY(App& app, bool appending);
void READOBL(App& app, bool appending);

}  // namespace talvo
