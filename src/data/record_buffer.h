// The record buffer: one program-wide variable per field of the contact, country and oblast
// tables, named like the field. Entry screens never edit a record in place; they bind their
// fields to these variables, and the buffer procedures (edit/record_buffer.h) move them to
// and from the current record.
//
// Every variable always holds a value of its field's kind and width, from the start of the
// run on, so a form can bind any of them before anything was loaded. The fields' tables in
// data/layouts.h say which variable mirrors which field, its kind and its width.
#pragma once

#include <string>
#include <string_view>

#include "store/value.h"

namespace talvo {

struct RecordBuffer {
  // Every variable starts as its field's blank value (data/layouts.h).
  RecordBuffer();

  // ---- contacts (QSO and the hand-entered labels) ----
  store::Value CALL;
  store::Value PRECALL;
  store::Value SPECIAL;
  store::Value QZONE;
  store::Value DATE;
  store::Value TIME;
  store::Value BAND;
  store::Value MODE;
  store::Value RST;
  store::Value RSTRX;
  store::Value CONFIRM;
  store::Value PRINTQSL;
  store::Value SENTQSL;
  store::Value MANAGER;
  store::Value QSLDATA;
  store::Value COMMENTS;
  store::Value TAGFLAG;
  store::Value TAGMODE;
  store::Value TAGBAND;

  // ---- countries ----
  store::Value PREFIX;
  store::Value PRELIST;
  store::Value NAME;
  store::Value CZONES;
  store::Value DELETED;
  store::Value EFFDATE;
  store::Value DELDATE;
  store::Value MIXED;
  store::Value PHONE;
  store::Value CW;
  store::Value RTTY;
  store::Value MTRS160;
  store::Value MTRS80;
  store::Value MTRS40;
  store::Value MTRS10;
  store::Value MTRS6;
  store::Value OTHER;
  store::Value LATITUDE;
  store::Value LONGITUDE;
  store::Value HEADING;
  store::Value NORTHSOUTH;
  store::Value EASTWEST;

  // ---- oblasts ----
  store::Value OPREFIX;
  store::Value ONUMBER;
  store::Value ONAME;
  store::Value OZONE;
  store::Value ODELETED;
  store::Value OCOMMENTS;
  store::Value OSUBALL;
  store::Value OSUB40;
  store::Value OSUB80;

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
