#pragma once
// The contacts already in the log, keyed the way the QSO form's "Duplicate entry!" check keys
// them: date, time and call. An import asks this set instead of seeking an index per contact,
// so checking a contest weekend against a log of decades is one read of the QSO table.

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_set>

#include "store/date.h"

namespace talvo {

namespace store { class DbfTable; }

class LoggedContacts {
 public:
  LoggedContacts() = default;

  // Every QSO record not marked for deletion: a marked contact leaves the log at the next
  // removal, so a copy of it brought in again must not be refused as its duplicate.
  static LoggedContacts read(const store::DbfTable& qso);

  // time: the four digits of hours and minutes; call: as typed, blanks and case ignored.
  bool contains(const store::Date& date, std::string_view time, std::string_view call) const;
  // Records a contact being added, so a file holding the same contact twice keeps one.
  void add(const store::Date& date, std::string_view time, std::string_view call);
  std::size_t size() const { return keys_.size(); }

  static std::string key(const store::Date& date, std::string_view time, std::string_view call);

 private:
  std::unordered_set<std::string> keys_;
};

}  // namespace talvo
