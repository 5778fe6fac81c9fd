/*
 * Holds the field tables of the station's four tables and turns them into store field definitions.
 * Each FieldSpec row carries the on-disk name, kind, width and decimals. It may also point at the
 * RecordBuffer member that mirrors the field. The span accessors give the rows to the record
 * buffer and to the look-up by name. The layout functions copy the rows into FieldDef vectors for
 * creating tables. The contest import templates put their own character columns in front of the
 * full QSO layout.
 */
#include "data/layouts.h"

namespace talvo {
namespace {

using store::FieldDef;
using store::FieldType;
using B = RecordBuffer;

// One-letter aliases keep each table row short; they are visible only in this file.
constexpr FieldType C = FieldType::Character;
constexpr FieldType N = FieldType::Numeric;
constexpr FieldType D = FieldType::Date;
constexpr FieldType L = FieldType::Logical;

// In on-disk order. The buffer's time holds four digits and a "Z" (loaded) or a blank (new).
constexpr FieldSpec kQso[] = {
    {"Call", C, 12, 0, &B::CALL},          {"Precall", C, 5, 0, &B::PRECALL},  {"Special", C, 5, 0, &B::SPECIAL},
    {"Qzone", C, 2, 0, &B::QZONE},         {"Date", D, 8, 0, &B::DATE},        {"Time", C, 4, 0, &B::TIME, 5},
    {"Band", N, 6, 3, &B::BAND},           {"Mode", C, 4, 0, &B::MODE},        {"RST", C, 3, 0, &B::RST},
    {"RSTRX", C, 3, 0, &B::RSTRX},         {"Confirm", L, 1, 0, &B::CONFIRM},  {"Printqsl", L, 1, 0, &B::PRINTQSL},
    {"Sentqsl", L, 1, 0, &B::SENTQSL},     {"MANAGER", C, 10, 0, &B::MANAGER}, {"QSLDATA", C, 25, 0, &B::QSLDATA},
    {"COMMENTS", C, 25, 0, &B::COMMENTS},  {"Tagflag", L, 1, 0, &B::TAGFLAG},  {"Tagmode", L, 1, 0, &B::TAGMODE},
    {"Tagband", L, 1, 0, &B::TAGBAND},
};

constexpr FieldSpec kCountry[] = {
    {"Prefix", C, 5, 0, &B::PREFIX},       {"PRELIST", C, 60, 0, &B::PRELIST},   {"NAME", C, 25, 0, &B::NAME},
    {"CZONES", C, 20, 0, &B::CZONES},      {"LATITUDE", N, 3, 0, &B::LATITUDE},  {"NORTHSOUTH", C, 1, 0, &B::NORTHSOUTH},
    {"LONGITUDE", N, 3, 0, &B::LONGITUDE}, {"EASTWEST", C, 1, 0, &B::EASTWEST},  {"HEADING", N, 3, 0, &B::HEADING},
    {"Deleted", L, 1, 0, &B::DELETED},     {"EFFDATE", D, 8, 0, &B::EFFDATE},    {"DELDATE", D, 8, 0, &B::DELDATE},
    {"Mixed", L, 1, 0, &B::MIXED},         {"Cw", L, 1, 0, &B::CW},              {"Phone", L, 1, 0, &B::PHONE},
    {"Rtty", L, 1, 0, &B::RTTY},           {"Mtrs160", L, 1, 0, &B::MTRS160},    {"Mtrs80", L, 1, 0, &B::MTRS80},
    {"Mtrs40", L, 1, 0, &B::MTRS40},       {"Mtrs10", L, 1, 0, &B::MTRS10},      {"Mtrs6", L, 1, 0, &B::MTRS6},
    {"OTHER", C, 50, 0, &B::OTHER},        {"SCRATCHPAD", C, 12},
};

constexpr FieldSpec kOblast[] = {
    {"Oprefix", C, 5, 0, &B::OPREFIX},  {"ONUMBER", C, 3, 0, &B::ONUMBER},     {"ONAME", C, 25, 0, &B::ONAME},
    {"OZONE", C, 2, 0, &B::OZONE},      {"Odeleted", L, 1, 0, &B::ODELETED},   {"OCOMMENTS", C, 40, 0, &B::OCOMMENTS},
    {"OSUBALL", L, 1, 0, &B::OSUBALL},  {"OSUB80", L, 1, 0, &B::OSUB80},       {"OSUB40", L, 1, 0, &B::OSUB40},
};

// No DXPREFIX row names a buffer variable, so RecordBuffer neither blanks nor finds these fields;
// this table only supplies a layout.
constexpr FieldSpec kDxprefix[] = {
    {"Testpfx", C, 6}, {"DCPFX", C, 5}, {"RANGE", L, 1}, {"Deletecall", L, 1}, {"IGNORESPOT", L, 1},
};

// Copies only the file-facing part of each row, in order; the buffer pointer and the buffer width
// are dropped.
std::vector<FieldDef> defsOf(std::span<const FieldSpec> fields) {
  std::vector<FieldDef> defs;
  for (const FieldSpec& f : fields) defs.push_back(f.def());
  return defs;
}

}  // namespace

store::Value FieldSpec::blank() const {
  switch (type) {
    case FieldType::Numeric: return store::Value(0.0);
    case FieldType::Date: return store::Value(store::Date());
    case FieldType::Logical: return store::Value(false);
    case FieldType::Character: break;
  }
  // A character field blanks to spaces of the buffer width when one is set, and otherwise of the
  // field width. So Time gives five spaces, leaving room for the "Z" mark, and Call gives twelve.
  return store::Value(std::string(static_cast<std::size_t>(bufferWidth ? bufferWidth : width), ' '));
}

// bufferWidth is not part of the definition, so the Time column in the file stays four characters
// wide.
FieldDef FieldSpec::def() const { return {name, type, width, decimals}; }

std::span<const FieldSpec> qsoFields() { return kQso; }
std::span<const FieldSpec> countryFields() { return kCountry; }
std::span<const FieldSpec> oblastFields() { return kOblast; }
std::span<const FieldSpec> dxprefixFields() { return kDxprefix; }

// Searches in table order and returns the first match by case-insensitive name. The pointer refers
// into a static table, so it stays valid for the whole run.
const FieldSpec* findField(std::span<const FieldSpec> fields, std::string_view name) {
  for (const FieldSpec& f : fields)
    if (store::caselessEquals(f.name, name)) return &f;
  return nullptr;
}

std::vector<FieldDef> qsoLayout() { return defsOf(kQso); }
std::vector<FieldDef> countryLayout() { return defsOf(kCountry); }
std::vector<FieldDef> oblastLayout() { return defsOf(kOblast); }
std::vector<FieldDef> dxprefixLayout() { return defsOf(kDxprefix); }

namespace {

// Appends a fresh copy of the QSO definitions after the contest columns, so each import record
// holds the contest program's columns first and the QSO fields after them.
std::vector<FieldDef> withQsoFields(std::vector<FieldDef> contest) {
  for (FieldDef& f : qsoLayout()) contest.push_back(f);
  return contest;
}

}  // namespace

std::vector<FieldDef> ct6ImportLayout() {
  return withQsoFields({FieldDef::character("CTDATE", 9), FieldDef::character("CTTIME", 4),
                        FieldDef::character("CTSERIAL", 6), FieldDef::character("CTBAND", 4),
                        FieldDef::character("CTCALL", 15), FieldDef::character("CTRST", 4),
                        FieldDef::character("CTEXCH", 5)});
}

// Differs from the CT6 template only by CTMODE, inserted between CTBAND and CTCALL.
std::vector<FieldDef> ct7ImportLayout() {
  return withQsoFields({FieldDef::character("CTDATE", 9), FieldDef::character("CTTIME", 4),
                        FieldDef::character("CTSERIAL", 6), FieldDef::character("CTBAND", 4),
                        FieldDef::character("CTMODE", 5), FieldDef::character("CTCALL", 15),
                        FieldDef::character("CTRST", 4), FieldDef::character("CTEXCH", 5)});
}

// The NA columns come in their own order: date, band, mode and time, then serial, call, report and
// exchange.
std::vector<FieldDef> naImportLayout() {
  return withQsoFields({FieldDef::character("NADATE", 14), FieldDef::character("NABAND", 5),
                        FieldDef::character("NAMODE", 4), FieldDef::character("NATIME", 8),
                        FieldDef::character("NASERIAL", 6), FieldDef::character("NACALL", 13),
                        FieldDef::character("NARST", 9), FieldDef::character("NAEXCH", 4)});
}

}  // namespace talvo
