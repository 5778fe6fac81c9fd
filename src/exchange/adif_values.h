// Values as ADIF writes them and as our fields keep them: bands, reports, zones, provinces,
// days and times, and the yes/no of ADIF's flags. Shared by the export, the import and the
// confirmations, so the three read and write a value the same way.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "exchange/adif.h"
#include "store/date.h"

namespace talvo::exchange {

// ADIF's name of the band a frequency lies in, "" for none of the logged bands.
std::string adifBandOf(double mhz);

// The lower edge of a band ADIF names, when it is one of the logged bands.
std::optional<double> adifBandEdge(std::string_view name);

// A report in dB, as today's digital modes give it: "-12", "+05".
bool signedReport(std::string_view report);

// Canadian provinces: ours (the special identifiers of VE) against ADIF's codes. Only
// one-to-one pairs go out; MAR and Y-NWT stand for several provinces, so each of their
// provinces comes in as the group.
const char* provinceOut(std::string_view special);
const char* provinceIn(std::string_view code);

// An ADIF flag that says yes ("Y", or "V" for verified); false when the field is absent.
bool yes(const std::string_view* v);

// A number of the file's text; nothing when it is not one, whole.
std::optional<double> parseNumber(std::string_view text);

// A CQ zone 1-40 of the text, else 0; and a zone as its two digits.
int zoneNumber(std::string_view text);
std::string twoDigits(int n);

// HHMM or HHMMSS; YYYYMMDD of a real day.
bool validTime(std::string_view t);
bool validDate(std::string_view d);

// The day an eQSL arrived, when the record says (EQSL_QSLRDATE, else QSLRDATE).
store::Date receivedOn(const AdifRecord& r);

}  // namespace talvo::exchange
