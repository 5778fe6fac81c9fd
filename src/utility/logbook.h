// The two printed lists of the utilities: the logbook in date order, printed on from where
// the last full page of the previous run ended, and the QSO list by callsign.
#pragma once

#include <string>
#include <string_view>

#include "store/date.h"

namespace talvo {

class App;

// Where the next logbook starts: the contact printed on the last line of the last full page.
// The installation's resume point names no contact yet, only the date the log can start.
struct LogbookResume {
  store::Date date;
  std::string time;  // 4 characters
  std::string call;  // at most 11 characters, no trailing blanks

  // The contact's place in date order, as the date index keys it (DTOS(Date)+Time+Call);
  // the call padded to its 11 places, so W1AW never matches W1AWX.
  std::string key() const;
};

// ZLASTLOG as it is kept: the date as YYYYMMDD, so it reads back the same whatever date
// order or century is in force, then the time and the callsign, 23 characters.
std::string lastLogText(const LogbookResume& resume);

// Reads ZLASTLOG: the date as YYYYMMDD, or as earlier versions kept it, shown in the date
// order in force (the other order when that is no date); text that is no date at all is
// taken as `fallback` (the start of the log), so no contact is ever passed over.
LogbookResume readLastLog(std::string_view text, const store::DateFormat& format, const store::Date& fallback);

// The logbook from the resume point of ZLASTLOG up to a date the operator confirms. Every
// page filled to its last line moves ZLASTLOG on to that line's contact (never back); a run
// that prints to its end saves the settings.
void PRLOGBK(App& app);

// Every contact in callsign order; the call of an unconfirmed one in lower case.
void PRCALLS(App& app);

}  // namespace talvo
