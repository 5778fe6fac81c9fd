// The checks of the QSO form, one per field, run as the field is left. Besides accepting or
// refusing a value, most of them *fill*: they type the value the log can derive (the country
// prefix from the callsign, the special identifier from the prefix, the zone from the
// identifier, today's date, this minute, the band edge of a band name, the mode of the
// frequency, the report of the mode) into a field through KBDSTUFF, and leave it again with
// the operator's key, so one Enter runs a chain of fills down the form.
//
// Every check lets the field go without a look when it is left with Up or Ctrl-W (VALIDCL
// with PgUp too), so going back up the form or saving at once never triggers fills or
// messages. Each takes the field's variable, which holds the edited value when it runs.
//
// Shared: VALIDZONE and VALIDFILL with the country and oblast forms; VALIDTIM, VALIDBND,
// VALIDMOD, VALIDRST and VALDATE2 with the QSL label screen; VALIDMOD with the import.
#pragma once

#include "store/value.h"

namespace talvo {

class App;

// The pictures of the mode and report fields, shared by every screen that reads a contact's
// mode and report with VALIDMOD and VALIDRST: the mode's first places take digits as well as
// letters (Q65, T10, V4), a report's first place a sign, for today's dB reports ("-12",
// "+05"), which the older pictures ("@! AAXX", "99#") cut to "12".
inline constexpr const char* kModePicture = "@! NNXX";
inline constexpr const char* kReportPicture = "#9#";
// The frequency's, shared as they are: three decimals below 100 MHz and a 2 m frequency with
// two ("144.17"), in the same six columns.
inline constexpr const char* kBandPicture = "@F #9.999";

// The field was left with Up or Ctrl-W: going back up the form or saving it at once, which
// no check of this system stops or fills.
bool leavingBackwards(const App& app);

// The free row of the QSO form where a contact being added is told what it would bring the
// awards (rows 3-4 are the derived information, 24 the warnings).
inline constexpr int kNeedsRow = 21;

// Callsign. Empty: refused, the last callsign logged typed in (or "You must enter a
// callsign!" when there is none). Left with Enter, or with no prefix yet: "worked before"
// in add mode, then the country look-up (a pick list when several countries share the
// callsign's prefix, except in quick-log add mode), the country line on row 3, in add mode
// what the contact would bring on row kNeedsRow, and the prefix typed into the next field.
bool VALIDCL(App& app, const store::Value& call);

// Country prefix: must name a country, or be "?" (to be determined later). Shows the
// country line and types the special identifier the country needs into the next field.
bool VALIDPCL(App& app, const store::Value& precall);

// Special identifier: types the zone that follows from it into the next field, or shows the
// country's zones for the operator to choose. "#nnn" for a Soviet contact turns into the
// prefix of the oblast with that number.
bool VALIDSPL(App& app, const store::Value& special);

// CQ zone: "01" to "40", or "? " for a zone not known. Empty becomes "? ", one digit gains
// its leading zero.
bool VALIDZONE(App& app, const store::Value& zone);

// Contact date: empty becomes the last contact's date (ZCARRYDATE) or today; refused before
// the DXCC start, after today ("Date is in the future!"), before the country existed or
// after it was deleted.
bool VALIDDAT(App& app, const store::Value& date);

// UTC time as four digits: empty becomes this minute, "930" becomes "0930"; refused beyond
// 2359 and, while contacts are added with the full index set, for a contact already logged
// at this date, time and callsign.
bool VALIDTIM(App& app, const store::Value& time);

// Frequency in MHz: inside one of the ten bands, or a band name in meters (or the whole MHz
// below a band) that turns into a frequency in it; 0 becomes the last contact's frequency.
bool VALIDBND(App& app, const store::Value& band);

// Mode: empty becomes the mode of the frequency's part of its band; one letter is spelt
// out (S or P SSB, C CW, R RTTY). A mode no award counts is let through with a warning.
bool VALIDMOD(App& app, const store::Value& mode);

// Signal report: a missing one becomes the mode's full report, a phone report loses its
// third digit, a CW or RTTY report gains it.
bool VALIDRST(App& app, const store::Value& report);

// A field that must not be left empty.
bool VALIDFILL(App& app, const store::Value& value);

// Label date: empty becomes the last date logged; a date after today is refused as the
// contact date is.
bool VALDATE2(App& app, const store::Value& date);

}  // namespace talvo
