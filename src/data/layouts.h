// The record layouts of the station's tables, the shipped reference tables and the contest
// import templates, field by field in their on-disk order.
#pragma once

#include <span>
#include <string_view>
#include <vector>

#include "data/record_buffer.h"
#include "store/dbf_table.h"

namespace talvo {

// One field of a table layout: what the table file holds and the record-buffer variable
// that mirrors it (none for a field no entry screen edits). Everything that knows a field —
// the table's layout, the buffer's blank values, look-up of a buffer variable by name,
// loading, clearing and saving a record — reads it from these tables, so a new field is one
// line here and one member of RecordBuffer.
struct FieldSpec {
  const char* name;
  store::FieldType type;
  int width;
  int decimals = 0;
  store::Value RecordBuffer::*variable = nullptr;
  int bufferWidth = 0;  // the variable's width when it differs from the field's

  // The value of an empty field of this kind: blanks of the width, 0, an empty date, false.
  store::Value blank() const;
  store::FieldDef def() const;
};

std::span<const FieldSpec> qsoFields();
std::span<const FieldSpec> countryFields();
std::span<const FieldSpec> oblastFields();
std::span<const FieldSpec> dxprefixFields();

// The spec of a table field by name (any case), or nullptr.
const FieldSpec* findField(std::span<const FieldSpec> fields, std::string_view name);

std::vector<store::FieldDef> qsoLayout();       // 19 fields, 119-byte records
std::vector<store::FieldDef> countryLayout();   // 23 fields, 210-byte records
std::vector<store::FieldDef> oblastLayout();    // 9 fields, 80-byte records
std::vector<store::FieldDef> dxprefixLayout();  // 5 fields, 15-byte records

// Contest-log import templates: the contest program's columns, then the QSO fields.
std::vector<store::FieldDef> ct6ImportLayout();
std::vector<store::FieldDef> ct7ImportLayout();
std::vector<store::FieldDef> naImportLayout();

}  // namespace talvo

namespace talvo {

// Key expressions of the station's index files, exactly as the indexes are built.
inline constexpr const char* kKeyQsoPrefix = "(Precall+STR(Band,2)+Mode+Call)";
inline constexpr const char* kKeyQsoCall = "(Call+STR(Band,2)+Mode)";
inline constexpr const char* kKeyQsoDate = "(DTOS(Date)+Time+Call)";
inline constexpr const char* kKeyQsoZone = "(Qzone+STR(Band,2)+Mode+Precall+Call)";
inline constexpr const char* kKeyQsoSpecial = "(Special+STR(Band,2)+Mode+Call)";
inline constexpr const char* kKeyCountry = "Prefix";
inline constexpr const char* kKeyOblast = "Oprefix";
inline constexpr const char* kKeyDxprefix = "Testpfx";

// Order numbers of QSO's indexes in the full set (the reduced set keeps 1 and 2; a
// procedure needing another builds it as order 3).
inline constexpr int kOrderRecord = 0;
inline constexpr int kOrderPrefix = 1;
inline constexpr int kOrderCall = 2;
inline constexpr int kOrderDate = 3;
inline constexpr int kOrderZone = 4;
inline constexpr int kOrderSpecial = 5;

// Work areas of the four tables and of short-lived ones.
inline constexpr int kAreaQso = 1;
inline constexpr int kAreaCountry = 2;
inline constexpr int kAreaOblast = 3;
inline constexpr int kAreaDxprefix = 4;
inline constexpr int kAreaScratch = 9;

// The filter that hides deleted countries and old callsign forms from look-ups.
inline constexpr const char* kDxprefixLiveFilter = "( .NOT.Deletecall)";

}  // namespace talvo
