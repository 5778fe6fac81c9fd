// The log exchange: the station's contacts written as an ADIF file, contacts of an ADIF or
// Cabrillo file added to the log, and confirmations of an ADIF file (from a confirmation
// service) marked on the logged contacts.
//
// Our fields that ADIF names travel under ADIF's names (CALL, QSO_DATE, TIME_ON, FREQ, BAND,
// MODE, RST_SENT, RST_RCVD, QSL_RCVD, QSL_SENT, QSL_VIA, COMMENT, CQZ, STATE, VE_PROV, DXCC);
// every field whose value those names do not carry back exactly travels as
// APP_TALVO_<FIELD> as well (the country prefix always), so an export read back by the import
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
#include <stdexcept>
#include <string>
#include <vector>

#include "data/app.h"
#include "exchange/entity_numbers.h"
#include "store/date.h"

namespace talvo::exchange {

// A file that cannot be read or written at all; nothing of the log has changed.
class ExchangeError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

struct LineProblem {
  int line = 0;
  std::string why;
};

struct ExportSummary {
  long exported = 0;
  long markedForDeletion = 0;  // left out
  long beforeSince = 0;        // left out by --since
  long withoutEntityNumber = 0;
};

// Writes the contacts not marked for deletion (those dated `since` or later when given) to
// `file` (through a temporary file renamed over it). `stationCall` goes into each record as
// STATION_CALLSIGN when known.
ExportSummary exportLog(App& app, const EntityNumbers& entities, const std::filesystem::path& file,
                        std::optional<store::Date> since, const std::string& stationCall);

struct ImportSummary {
  std::string format;  // "ADIF" or "Cabrillo"
  long records = 0;    // contacts the file holds
  long added = 0;
  long duplicates = 0;  // same call, date and time as a logged contact (or an earlier one of the file)
  long unresolvedCountry = 0, unresolvedZone = 0, unresolvedOblast = 0;
  long frequencyNotKept = 0;         // beyond 99.999 MHz or no frequency TALVO can read
  long replacedCharacters = 0;       // letters code page 437 has no place for, stored as "?"
  long unknownCountryPrefix = 0;     // our own records naming a country this station lacks
  std::map<std::string, long> cut;   // our field -> values cut to its width
  std::map<std::string, long> ignoredFields;  // file fields TALVO has no place for
  std::vector<LineProblem> problems;          // records that could not be read, with why
};

// Adds the contacts of an ADIF or Cabrillo file (told by its content) to the log.
ImportSummary importFile(App& app, const EntityNumbers& entities, const std::filesystem::path& file);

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
  long matched = 0;           // Confirm set now
  long alreadyConfirmed = 0;  // the matching contact was confirmed before
  long unmatched = 0;         // no logged contact matches (listed in the text file)
  long notConfirmations = 0;  // records that confirm nothing (also listed)
  std::vector<LineProblem> problems;
};

// Sets Confirm on each logged contact a confirmation of the ADIF file matches: same call,
// band, mode category (CW, phone, data), and date and time within 30 minutes. Records that
// match nothing are written to `unmatchedFile` (only when there are some).
ConfirmSummary confirmFile(App& app, const std::filesystem::path& file, const std::filesystem::path& unmatchedFile);

// Minutes between two contacts' date and time (for the 30-minute rule), over midnight too.
long minutesApart(const store::Date& a, int hhmmA, const store::Date& b, int hhmmB);

}  // namespace talvo::exchange
