// The fields of a QSO record the award passes read, by position: their reads of the whole
// log take the stored bytes of each record straight from the table, and look the positions
// up once.
#pragma once

#include <string_view>

#include "store/dbf_table.h"
#include "store/value.h"

namespace talvo {

struct QsoFields {
  explicit QsoFields(const store::DbfTable& t)
      : table(t),
        precall(t.fieldIndex("Precall")),
        special(t.fieldIndex("Special")),
        band(t.fieldIndex("Band")),
        mode(t.fieldIndex("Mode")),
        date(t.fieldIndex("Date")),
        confirm(t.fieldIndex("Confirm")) {}
  const store::DbfTable& table;
  int precall, special, band, mode, date, confirm;

  std::string_view text(const char* r, int f) const { return table.text(r, f); }
  bool confirmed(const char* r) const { return store::isTrue(text(r, confirm)[0]); }
};

}  // namespace talvo
