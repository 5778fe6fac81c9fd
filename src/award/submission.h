// The shape every award submission takes (countries, zones, oblasts), built once:
//
//   SubmissionRun run(app, "Precall", "COUNTRY");   // QSO related to the award's table
//   run.chooseCards("(Precall+IF(Confirm,\"T\",\"F\"))", "(Confirm ...)", "Tagflag");
//   run.listing([&](ReportPage& page) { ... });       // prints the application
//   run.accept({{"ZAWARDNO", Value("     ?")}}, [&] { ...flags of the chosen cards... });
//
// chooseCards builds a unique ordering in the scratch index (one contact per key, the first
// in the table), filters it and marks the contacts that remain. A contact whose related
// record is not found (a country or oblast removed from its table) is never a card: the
// relation found nothing to claim. listing is one print run; Esc or a printer Abort during
// it abandons the submission. accept asks OKAWARD and, only on "Y", writes the settings the
// accepted application changes, lets the caller record the tables, and saves the settings
// file. Nothing the operator did not accept is ever written: settings a category would
// change are handed to accept, never assigned before it.
//
// However the run is left, QSO gets back its filter, order and relation, the related table
// its filter, the permanent indexes are reopened and the scratch file deleted.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "award/indexes.h"
#include "award/recovery.h"
#include "store/value.h"

namespace talvo {

class App;
class ReportPage;

// The final question of every award submission: returns when the operator accepts the
// printout (after "TALVO is updating your award records."); otherwise says that nothing
// was processed and abandons the submission run (Abandon).
void OKAWARD(App& app);

using SettingChanges = std::vector<std::pair<std::string, store::Value>>;

class SubmissionRun {
 public:
  // Relates QSO to the award's table (`relatedAlias`, in its controlling order) through
  // `relationKey`. An award without a table of its own (the zones) passes two empty texts:
  // QSO alone is guarded and every contact counts as found.
  SubmissionRun(App& app, std::string_view relationKey, std::string_view relatedAlias);

  // The cards of one category: the contacts left by `filter` in the unique ordering on
  // `uniqueKey` whose related record exists get `flagField` set (an empty name: counted
  // only, no contact written). Returns how many.
  std::size_t chooseCards(std::string_view uniqueKey, std::string_view filter, std::string_view flagField);

  // The listing order of an application: a unique ordering on `key` in the scratch index
  // (one contact per key, the first in the table), QSO at its top.
  void buildScratch(std::string_view key);

  // True when the related table found a record for the contact QSO stands on.
  bool relatedFound() const;

  // Prints through the report frame; an abandoned print run abandons the submission.
  void listing(const std::function<void(ReportPage&)>& print);

  // OKAWARD; accepted: the settings take their new values, `record` writes the tables, and
  // every Z setting is saved. Refused: Abandon, nothing written.
  void accept(const SettingChanges& settings, const std::function<void()>& record);

  // QSO related again after a procedure that moved it (a listing through another ordering).
  void relate();

 private:
  App& app_;
  std::string relationKey_;
  std::string relatedAlias_;
  int relatedArea_;
  AwardRecovery keep_;
  ScratchQsoIndex scratch_;
};

}  // namespace talvo
