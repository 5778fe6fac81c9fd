/*
 * Builds and queries the key set of LoggedContacts: read makes one pass over the QSO table,
 * skipping records marked deleted, and contains and add both build their keys through key, so a
 * stored key and a looked-up key are always made the same way.
 */
#include "edit/logged_contacts.h"

#include "store/dbf_table.h"
#include "store/value.h"

namespace talvo {

namespace {

// Time " 1230" and call "w1aw " give the date's dtos text followed by "1230|W1AW"; the bar keeps
// the time and the call apart.
std::string keyOf(std::string_view dtos, std::string_view time, std::string_view call) {
  std::string k;
  k.reserve(24);
  k.append(dtos);
  k.append(store::trim(time));
  k.push_back('|');
  k.append(store::upperCase(store::trim(call)));
  return k;
}

}  // namespace

std::string LoggedContacts::key(const store::Date& date, std::string_view time, std::string_view call) {
  return keyOf(date.dtos(), time, call);
}

LoggedContacts LoggedContacts::read(const store::DbfTable& qso) {
  LoggedContacts logged;
  const int date = qso.fieldIndex("Date");
  const int time = qso.fieldIndex("Time");
  const int call = qso.fieldIndex("Call");
  const std::uint32_t n = qso.recordCount();
  logged.keys_.reserve(n);
  for (std::uint32_t r = 1; r <= n; ++r) {
    const char* rec = qso.record(r);
    if (store::DbfTable::isDeleted(rec)) continue;
    logged.keys_.insert(keyOf(qso.text(rec, date), qso.text(rec, time), qso.text(rec, call)));
  }
  return logged;
}

bool LoggedContacts::contains(const store::Date& date, std::string_view time, std::string_view call) const {
  return keys_.count(key(date, time, call)) != 0;
}

void LoggedContacts::add(const store::Date& date, std::string_view time, std::string_view call) {
  keys_.insert(key(date, time, call));
}

}  // namespace talvo
