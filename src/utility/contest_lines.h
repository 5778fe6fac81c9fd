// Contest logs of the CT and NA programs, line by line: the template that cuts a line into
// columns, what the contest chosen says about the exchange, and the conversion of one cut
// line into a contact of the log. No tables and no screens here: the import procedure reads
// the cut lines and writes the contacts.
#pragma once

#include <string>
#include <string_view>

#include "store/date.h"

namespace talvo {

// Which program wrote the file: CT 5.x or 6.x, CT 7.x (which has a mode column), NA.
enum class ContestSource { CtOld, Ct7, Na };

// What the contest chosen says about its lines.
struct ContestFlags {
  bool sweepstakes = false;      // no report exchanged: reports follow from the mode
  bool exchangeIsState = false;  // a US station's exchange names its state (or ARRL section)
  bool exchangeIsZone = false;   // the exchange is the CQ zone
};

// The entries of the contest menu in their order; the last one cannot be imported.
inline constexpr int kContestEntries = 7;
inline constexpr int kVhfContest = 7;
// The flags of contest menu entry 1 to 6.
ContestFlags flagsOfContest(int choice);
// NA files come without a menu.
inline constexpr ContestFlags kNaFlags{false, true, false};

// The template fields holding the contest columns of one source (mode is "" for CT 5/6,
// which has no mode column).
struct ContestColumns {
  const char* date;
  const char* time;
  const char* band;
  const char* mode;
  const char* call;
  const char* rst;
  const char* exchange;
};
const ContestColumns& columnsOf(ContestSource source);

// One line as the template cut it: the contest columns as text, and what the line held in
// the columns of the log fields the conversion keeps.
struct ContestLine {
  std::string date, time, band, mode, call, rst, exchange;
  std::string MANAGER, QSLDATA;
  std::string Precall, Qzone, COMMENTS;  // kept in QSL-only mode only
};

struct ConversionRules {
  ContestSource source = ContestSource::Ct7;
  ContestFlags flags;
  std::string operatingMode = "SSB ";  // entered on the form: Sweepstakes with CT before 7
  bool printQsl = true;                // the answer to "Tag QSOs for QSL labels? "
  bool qslOnly = false;
};

// A contact as the log stores it, one member per field of the QSO table, plus the exchange
// the resolution of its country still needs.
struct ImportedQso {
  std::string Call, Precall, Special, Qzone;
  store::Date Date;
  std::string Time;
  double Band = 0;
  std::string Mode, RST, RSTRX;
  bool Confirm = false, Printqsl = false, Sentqsl = false;
  std::string MANAGER, QSLDATA, COMMENTS;
  bool Tagflag = false, Tagmode = true, Tagband = false;

  std::string exchange;        // the contest exchange, blanks at both ends removed
  bool dateUnreadable = false;  // the date column held text that is no date
};

// The callsign of a line: its column without leading blanks, cut to the 12 characters of
// the log's Call. Empty for a line that names no station.
std::string contestCall(std::string_view column);

// Does a cut line hold a control character (a NUL, say) in a column the import reads? Such
// a line is no contest line: it is left out and counted, never logged as a call of NULs.
bool holdsControlCharacters(const ContestLine& line);

// The conversion of one line.
ImportedQso convertContestLine(const ContestLine& line, const ConversionRules& rules);

// "from CT file " or "from NA file " and the file's short name, as the contact's comment.
std::string importComment(ContestSource source, std::string_view shortName);

// The zone a contest exchange gives: "01" to "40" for an exchange whose value is 1 to 40,
// otherwise "".
std::string zoneOfExchange(std::string_view exchange);

}  // namespace talvo
