// The log exchange: the station's contacts written as an ADIF file, contacts of an ADIF or
// Cabrillo file added to the log, and confirmations of an ADIF file (from a confirmation
// service) marked on the logged contacts.
//
// Our fields that ADIF names travel under ADIF's names (CALL, QSO_DATE, TIME_ON, FREQ, BAND,
// MODE, SUBMODE, RST_SENT, RST_RCVD, QSL_RCVD, QSL_SENT, QSL_VIA, COMMENT, CQZ, STATE, DXCC),
// in ASCII as the format wants; every field whose value those names do not carry back exactly
// travels as APP_TALVO_<FIELD> as well (the country prefix always; escaped, as
// APP_TALVO_<FIELD>_CP437, when its text is not ASCII), so an export read back by the import
// gives every field of every contact byte for byte.
//
// Contacts of other programs' files go through the resolution of a contact typed on the QSO
// form: the country from the callsign, the special identifier, the zone. What the file says
// (entity number, zone, state, province) is used only where that resolution cannot decide.
// Contacts are added in one step: the new log is written beside the old one and renamed over
// it, so a run cut short leaves the log as it was.
#pragma once

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "data/app.h"
#include "exchange/entity_numbers.h"
#include "exchange/exchange_errors.h"
#include "exchange/line_problems.h"
#include "store/date.h"

namespace talvo::exchange {

struct ExportSummary {
  long exported = 0;
  long markedForDeletion = 0;  // left out
  long beforeSince = 0;        // left out by --since
  long withoutEntityNumber = 0;
};

// Writes the contacts not marked for deletion (those dated `since` or later when given) to
// `file` (through a temporary file renamed over it), or to standard output when `file` is
// "-". The target is checked first (export_target.h: an existing file is replaced only with
// `force`). `stationCall` goes into each record as STATION_CALLSIGN when known.
ExportSummary exportLog(App& app, const EntityNumbers& entities, const std::filesystem::path& file,
                        std::optional<store::Date> since, const std::string& stationCall, bool force = false);

struct ImportSummary {
  std::string format;  // "ADIF" or "Cabrillo"
  long records = 0;    // contacts the file holds
  long added = 0;
  long duplicates = 0;  // same call, date and time as a logged contact (or an earlier one of the file)
  long unresolvedCountry = 0, unresolvedZone = 0, unresolvedOblast = 0;
  long frequencyNotKept = 0;         // beyond kHighestLoggedMHz or no frequency TALVO can read
  long bandEdgeForFrequency = 0;     // FREQ could not be kept, BAND could: the band's lower edge
  long replacedCharacters = 0;       // letters code page 437 has no place for, stored as "?"
  long unknownCountryPrefix = 0;     // our own records naming a country this station lacks
  std::map<std::string, long> cut;   // our field -> values cut to its width
  std::map<std::string, long> ignoredFields;  // file fields TALVO has no place for
  long lengthsInCharacters = 0;               // fields whose length counted characters, read right
  long eqslConfirmations = 0;                 // added contacts confirmed by eQSL, recorded apart
  LineProblems problems;                      // records that could not be read, with why
};

// Adds the contacts of an ADIF or Cabrillo file (told by its content) to the log.
ImportSummary importFile(App& app, const EntityNumbers& entities, const std::filesystem::path& file);

// Who confirmed a contact: a paper card or LoTW (both count for DXCC and set Confirm), or
// eQSL (which DXCC does not accept: recorded apart, never in Confirm). Guess reads it from
// each record and its file.
enum class ConfirmService { Guess, Card, Lotw, Eqsl };

// A contact another program hands over while TALVO runs (a logging program's ADIF record over
// the network), taken in as the import takes a file's contact: the same conversion, the same
// resolution, refused when the log holds its call, date and time. Each one added is appended
// to the log as one whole record, with the log's open indexes kept current; nothing is
// rewritten. The QSO table stands on the last one added; the selected work area is kept.
struct ContactOutcome {
  enum class Kind { Added, Duplicate, Unreadable } kind = Kind::Unreadable;
  std::string why;  // of an Unreadable one
};
std::vector<ContactOutcome> addContacts(App& app, const EntityNumbers& entities, const std::vector<std::string>& adif);

struct ConfirmSummary {
  long records = 0;
  long matched = 0;           // Confirm set now (a card or LoTW)
  long matchedByLotw = 0;     // of them, by LoTW
  long eqslRecorded = 0;      // eQSL confirmations recorded apart now
  long alreadyConfirmed = 0;  // the matching contact was confirmed (by that service) before
  long unmatched = 0;         // no logged contact matches (listed in the text file)
  long notConfirmations = 0;  // records that confirm nothing (also listed)
  LineProblems problems;
  std::filesystem::path unmatchedList;  // where the list of them went ("" when none was needed)
};

// Sets Confirm on each logged contact a card or LoTW confirmation of the ADIF file matches,
// and records in the station's eQSL table (eqsl_confirmations.h) each one an eQSL
// confirmation matches: same call, band, mode category (CW, phone, data), and date and time
// within 30 minutes. `service` overrides the guess of who confirmed. Records that
// match nothing are listed in `unmatchedFile`, or, when that cannot be written (a folder
// the operator may only read), in a file of its name in the station's folder; the list is
// written before the log changes, and when neither place takes it nothing is confirmed.
ConfirmSummary confirmFile(App& app, const std::filesystem::path& file, const std::filesystem::path& unmatchedFile,
                           ConfirmService service = ConfirmService::Guess);

// Minutes between two contacts' date and time (for the 30-minute rule), over midnight too.
long minutesApart(const store::Date& a, int hhmmA, const store::Date& b, int hhmmB);

}  // namespace talvo::exchange
