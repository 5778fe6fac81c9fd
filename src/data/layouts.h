// The record layouts of the station's tables, the shipped reference tables and the contest
// import templates, field by field in their on-disk order.
#pragma once

#include <vector>

#include "store/dbf_table.h"

namespace talvo {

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
