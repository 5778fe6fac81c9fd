/*
 * Maps the QSO fields named in kNames onto byte ranges of a table record and names their ADIF
 * counterparts. A Layout is built once from the open table, and building fails when any field is
 * absent. read slices a record into Raw, and record rebuilds a record from Raw. appName, ownField
 * and carries share the APP_TALVO_ prefix and the escaped suffix, so the names written on export
 * are the ones recognised on import.
 */
#include "exchange/log_record.h"

#include <cctype>

#include "store/value.h"

namespace talvo::exchange {

Layout::Layout(const store::DbfTable& table) : recordLength(table.recordLength()) {
  for (int f = 0; f < kFieldCount; ++f) {
    const int i = table.fieldIndex(kNames[f]);
    if (i < 0) throw ExchangeError(std::string("The contact table has no field ") + kNames[f] + ".");
    field[f] = table.fields()[i];
  }
}

Raw Layout::read(const char* record) const {
  Raw r;
  // Each value keeps the field's full width, padding included, so writing it back restores the
  // same bytes.
  for (int f = 0; f < kFieldCount; ++f) r[f].assign(record + field[f].offset, width(f));
  return r;
}

std::string Layout::record(const Raw& r) const {
  // Bytes outside our fields, other fields of the table included, come out as blanks.
  std::string out(static_cast<std::size_t>(recordLength), ' ');
  // Each r[f] must be exactly width(f) bytes; otherwise the record's length and later offsets
  // shift.
  for (int f = 0; f < kFieldCount; ++f) out.replace(static_cast<std::size_t>(field[f].offset), width(f), r[f]);
  return out;
}

std::string number(double value, const store::FieldDef& def) {
  auto text = store::formatFieldNumber(value, def.width, def.decimals);
  // formatFieldNumber gives nothing when the value does not fit the width and decimals.
  return text ? *text : std::string(static_cast<std::size_t>(def.width), ' ');
}

std::string logical(bool value) { return value ? "T" : "F"; }

// An empty field is false; otherwise only its first byte decides.
bool isTrue(const std::string& field) { return !field.empty() && store::isTrue(field[0]); }

const std::string& appName(int f) {
  // Built once, on first use: "Printqsl" becomes "APP_TALVO_PRINTQSL".
  static const std::array<std::string, kFieldCount> names = [] {
    std::array<std::string, kFieldCount> n;
    for (int i = 0; i < kFieldCount; ++i) n[i] = "APP_TALVO_" + store::upperCase(kNames[i]);
    return n;
  }();
  return names[f];
}

// Which of our fields an APP_TALVO_<FIELD> name carries (any letter case), or -1; *escaped
// tells the escaped form.
int ownField(std::string_view name, bool* escaped) {
  constexpr std::string_view kPrefix = "APP_TALVO_";
  // The prefix alone, or anything shorter, names no field.
  if (name.size() <= kPrefix.size()) return -1;
  // Only `a` is upper-cased, so the second argument must already be upper case.
  const auto caseless = [](std::string_view a, std::string_view upper) {
    if (a.size() != upper.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
      if (std::toupper(static_cast<unsigned char>(a[i])) != upper[i]) return false;
    return true;
  };
  if (!caseless(name.substr(0, kPrefix.size()), kPrefix)) return -1;
  *escaped = name.size() > kEscapedSuffix.size() &&
             caseless(name.substr(name.size() - kEscapedSuffix.size()), kEscapedSuffix);
  // For example, "app_talvo_comments_cp437" sets *escaped, and the remaining "app_talvo_comments"
  // matches appName(kComments).
  if (*escaped) name.remove_suffix(kEscapedSuffix.size());
  for (int f = 0; f < kFieldCount; ++f)
    if (caseless(name, appName(f))) return f;
  return -1;
}

// Does the record carry our own field f, plain or escaped?
bool carries(const AdifRecord& r, int f) {
  return r.find(appName(f)) != nullptr || r.find(appName(f) + std::string(kEscapedSuffix)) != nullptr;
}

}  // namespace talvo::exchange
