// The record buffer: one program-wide variable per field of the contact, country and oblast
// tables, named like the field. Entry screens never edit a record in place; they bind their
// fields to these variables, and the buffer procedures (edit/record_buffer.h) move them to
// and from the current record.
//
// Every variable always holds a value of its field's kind and width, from the start of the
// run on, so a form can bind any of them before anything was loaded.
#pragma once

#include <string>
#include <string_view>

#include "store/value.h"

namespace talvo {

struct RecordBuffer {
  // ---- contacts (QSO and the hand-entered labels) ----
  store::Value CALL{std::string(12, ' ')};
  store::Value PRECALL{std::string(5, ' ')};
  store::Value SPECIAL{std::string(5, ' ')};
  store::Value QZONE{std::string(2, ' ')};
  store::Value DATE{store::Date()};
  store::Value TIME{std::string(5, ' ')};  // four digits and a "Z" (loaded) or a blank (new)
  store::Value BAND{0.0};
  store::Value MODE{std::string(4, ' ')};
  store::Value RST{std::string(3, ' ')};
  store::Value RSTRX{std::string(3, ' ')};
  store::Value CONFIRM{false};
  store::Value PRINTQSL{false};
  store::Value SENTQSL{false};
  store::Value MANAGER{std::string(10, ' ')};
  store::Value QSLDATA{std::string(25, ' ')};
  store::Value COMMENTS{std::string(25, ' ')};
  store::Value TAGFLAG{false};
  store::Value TAGMODE{false};
  store::Value TAGBAND{false};

  // ---- countries ----
  store::Value PREFIX{std::string(5, ' ')};
  store::Value PRELIST{std::string(60, ' ')};
  store::Value NAME{std::string(25, ' ')};
  store::Value CZONES{std::string(20, ' ')};
  store::Value DELETED{false};
  store::Value EFFDATE{store::Date()};
  store::Value DELDATE{store::Date()};
  store::Value MIXED{false};
  store::Value PHONE{false};
  store::Value CW{false};
  store::Value RTTY{false};
  store::Value MTRS160{false};
  store::Value MTRS80{false};
  store::Value MTRS40{false};
  store::Value MTRS10{false};
  store::Value MTRS6{false};
  store::Value OTHER{std::string(50, ' ')};
  store::Value LATITUDE{0.0};
  store::Value LONGITUDE{0.0};
  store::Value HEADING{0.0};
  store::Value NORTHSOUTH{std::string(1, ' ')};
  store::Value EASTWEST{std::string(1, ' ')};

  // ---- oblasts ----
  store::Value OPREFIX{std::string(5, ' ')};
  store::Value ONUMBER{std::string(3, ' ')};
  store::Value ONAME{std::string(25, ' ')};
  store::Value OZONE{std::string(2, ' ')};
  store::Value ODELETED{false};
  store::Value OCOMMENTS{std::string(40, ' ')};
  store::Value OSUBALL{false};
  store::Value OSUB40{false};
  store::Value OSUB80{false};

  // Set when a saved country changed what the prefix exception table is built from (its
  // prefix or prefix list, or a country was added). It stays set until the table is rebuilt,
  // so a rebuild asked for is never forgotten on the way out of a menu.
  bool PFXBUILD = false;

  // A buffer variable by its name as key and filter texts write it ("CALL", "M->CALL" is
  // looked up as "CALL"; any case); nullptr for a name that is no buffer variable.
  store::Value* find(std::string_view name);
  const store::Value* find(std::string_view name) const;
};

}  // namespace talvo
