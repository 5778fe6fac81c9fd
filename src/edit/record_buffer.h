// Moving the record buffer (data/record_buffer.h) to and from the current record of the
// selected table, with the bookkeeping that saving a record implies: the values carried to
// the next contact, the quick-log time stamp, the confirmation of a changed country prefix,
// the beam heading of a moved country and the "saved" tone.
//
// The field set follows the alias of the selected table: QSO, COUNTRY, OBLAST or LABEL (the
// hand-entered QSL labels, which have the contact fields). For any other alias, or no open
// table, the procedures do nothing. The caller selects the table and positions the record;
// for a new record it appends a blank one first and sets APPENDFLAG.
#pragma once

#include <string>
#include <string_view>

namespace talvo {

class App;

// Quick-log add mode: contacts are being added (APPENDFLAG) with ZKWIKMODE "Y". The date
// and time are stamped when a contact is saved, and the form asks no questions.
bool quickLogAdd(const App& app);

// Starting values of a new record for the selected table's alias. A new contact in quick-log
// mode (QSO, ZKWIKMODE "Y", APPENDFLAG) starts at this minute, on the last frequency and
// mode, with the full report for that mode.
void CLEARAMEM(App& app);

// The buffer := the fields of the current record (QSO, COUNTRY, OBLAST; labels are never
// loaded). The contact time gains its "Z".
void STOREAMEM(App& app);

enum class ReplaceOutcome {
  NotWritten,  // an alias without a buffer: nothing happened
  Saved,       // the record holds the buffer; the tone "SAVE" sounded
  Declined,    // the operator kept a country's old prefix: the record and its position are unchanged
};

// The current record := the buffer. A declined prefix change writes nothing and leaves the
// record pointer where it was, so the editor can show the same country again whichever key
// ended the form.
ReplaceOutcome REPLAMEM(App& app);

// The report a contact in this mode gets when none was given: "59 " for the phone modes
// SSB, AM and FM (trailing blanks ignored), "599" for every other mode.
std::string fullReport(std::string_view mode);

}  // namespace talvo
