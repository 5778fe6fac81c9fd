// Confirmations by eQSL, kept apart from the log. DXCC does not accept eQSL, so an eQSL
// confirmation never sets a contact's Confirm (which every award counts); the station keeps
// them in a table of their own beside the log, <suffix>EQSL.DBF, one record a contact:
// CALL, DATE, TIME (the contact's key, as the duplicate check keys it), BAND and MODE as
// logged, QSLRDATE when the file gave the day it arrived. The QSO table keeps its layout,
// which other dBASE readers and the program rely on.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "data/app.h"
#include "edit/logged_contacts.h"
#include "store/date.h"

namespace talvo::exchange {

class EqslConfirmations {
 public:
  // The station's table; none yet reads as empty. Throws ExchangeError for a file of that
  // name that is not such a table, the store's faults for a damaged one.
  static EqslConfirmations read(App& app);

  bool contains(const store::Date& date, std::string_view time, std::string_view call) const {
    return keys_.contains(date, time, call);
  }
  // A contact confirmed by eQSL, in its QSO fields' texts; `received` may be empty.
  void add(std::string_view call, const store::Date& date, std::string_view time, std::string_view band,
           std::string_view mode, const store::Date& received);
  std::uint32_t size() const { return count_; }

  // Writes the table whole, beside it and renamed over it, when anything was added.
  void save(App& app) const;

 private:
  LoggedContacts keys_;
  std::string records_;  // back to back, deletion flag first
  std::uint32_t count_ = 0;
  bool changed_ = false;
};

}  // namespace talvo::exchange
