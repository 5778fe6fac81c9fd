// The one "needed?" answer: given a callsign, a date, a frequency and a mode, the country,
// zone and oblast the call resolves to and the one mark the log gives it, in order of
// importance:
//
//   NEW   the country was never worked (a deleted country never counts)
//   BAND  worked, but not on this award band
//   MODE  worked, but not in this mode category (phone, CW, RTTY and the digital modes)
//   QSL   worked on this band and in this category, but a card is still needed there: the
//         band or the category has no confirmation (the rule needed-QSL tagging applies)
//   ZONE  the CQ zone has no contact on this band
//   OBL   the oblast was never worked (by the oblast award's contact rule)
//
// The answers are the award passes' status, kept in memory: every contact's facts (country,
// band, mode category, confirmation, zone, oblast) and per-country, per-zone and per-oblast
// counts of them. The log is read once when the first question comes; after that, whenever
// the QSO work area's generation moves (a contact added, edited, imported, confirmed,
// removed, the table reopened), each record's stored bytes are compared by a hash with what
// was read, and only the records that changed are counted again. The classifier reads the
// tables for itself and puts back every work area it moves: which table is selected, and
// where it stands, never matters to an answer.
//
// Callsigns are resolved through the program's country look-up by the contact's date (today's
// country file for today's calls), cached per call and date while COUNTRY, DXPREFIX and
// OBLAST stay unchanged; the zone and oblast follow as the QSO form's fills find them. A spot's call is resolved without the
// prefix-list elements marked "!" (not for spotting), and without old callsign forms and
// deleted countries.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "data/needed_answers.h"
#include "store/date.h"

namespace talvo {

class App;

enum class Need { None, NEW, BAND, MODE, QSL, ZONE, OBL };

// "NEW", "BAND", "MODE", "QSL", "ZONE", "OBL"; "" for None.
std::string_view needWord(Need need);

// What a call, date, frequency and mode come to.
struct NeedAnswer {
  std::string prefix = "?";  // the country prefix, trimmed; "?" when unknown
  bool deleted = false;      // the country is off the list that day (deleted, or not yet counted)
  std::string zone;          // "01" ... "40"; "" when it does not follow from the call
  std::string oblast;        // the oblast prefix, trimmed; "" when none
  int band = -1;             // into kAwardBands; -1 for none of them
  int mode = -1;             // kPhoneCategory ... kDigitalCategory; -1 for none
  Need mark = Need::None;
};

// The mode category of a stored mode on a date, by its award group (rules/mode_table.h):
// phone, CW (from STDATECW on), RTTY and the digital modes; -1 for none.
int neededModeCategory(const App& app, std::string_view mode, const store::Date& date);

class NeededClassifier final : public NeededAnswers {
 public:
  explicit NeededClassifier(App& app);
  ~NeededClassifier() override;
  NeededClassifier(const NeededClassifier&) = delete;
  NeededClassifier& operator=(const NeededClassifier&) = delete;

  // A spotted call heard on `mhz` in `mode` on `date`.
  NeedAnswer classifySpot(std::string_view call, const store::Date& date, double mhz, std::string_view mode);
  // A contact of the country `prefix` (as the form chose it; the call gives zone and oblast).
  NeedAnswer classifyContact(const ContactQuestion& question);

  std::string contactNeeds(const ContactQuestion& question) override;
  CountrySlots countrySlots(std::string_view prefix) override;

  // Reads the log now if it changed (the first question does it anyway): for a start-up that
  // wants the cost up front, and for benchmarks.
  void refresh();

 private:
  class Impl;
  std::unique_ptr<Impl> impl_;
};

// The classifier the App holds (app.needed), made on first use.
NeededClassifier& neededOf(App& app);

// The line the QSO form shows for an answer: "NEW COUNTRY", "NEW BAND 20 m", "NEED QSL 20 m
// CW" ...; "" for no mark.
std::string needLine(const NeedAnswer& answer);

}  // namespace talvo
