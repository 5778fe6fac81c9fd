// A contact of the log as the exchange handles it: the QSO table's fields as the bytes the
// table holds, so a record read and written back is the same record byte for byte, and the
// names our own fields travel under in ADIF (APP_TALVO_<FIELD>, and _CP437 for text beyond
// ASCII) when ADIF's names cannot carry them back exactly.
#pragma once

#include <array>
#include <string>
#include <string_view>

#include "exchange/adif.h"
#include "exchange/exchange_errors.h"
#include "store/dbf_table.h"

namespace talvo::exchange {

enum QsoField { kCall, kPrecall, kSpecial, kQzone, kDate, kTime, kBand, kMode, kRst, kRstrx, kConfirm, kPrintqsl,
                kSentqsl, kManager, kQsldata, kComments, kTagflag, kTagmode, kTagband, kFieldCount };
inline constexpr std::array<const char*, kFieldCount> kNames = {
    "Call", "Precall", "Special", "Qzone", "Date", "Time", "Band", "Mode", "RST", "RSTRX", "Confirm", "Printqsl",
    "Sentqsl", "MANAGER", "QSLDATA", "COMMENTS", "Tagflag", "Tagmode", "Tagband"};

// One contact's fields, each exactly as wide as the table's field.
using Raw = std::array<std::string, kFieldCount>;

// Where each of our fields lies in the records of the open QSO table.
struct Layout {
  std::array<store::FieldDef, kFieldCount> field;
  int recordLength = 0;

  explicit Layout(const store::DbfTable& table);
  std::size_t width(int f) const { return static_cast<std::size_t>(field[f].width); }
  Raw read(const char* record) const;
  std::string record(const Raw& r) const;
};

// A number as the field keeps it; blanks when it does not fit.
std::string number(double value, const store::FieldDef& def);
std::string logical(bool value);
bool isTrue(const std::string& field);

// Our field f under our own ADIF name: APP_TALVO_CALL, APP_TALVO_PRECALL ...
const std::string& appName(int f);

// Our fields whose text is not printable ASCII travel escaped (escapedBytes) under their
// name with this suffix: APP_TALVO_COMMENTS_CP437.
inline constexpr std::string_view kEscapedSuffix = "_CP437";

// Which of our fields an APP_TALVO_<FIELD> name carries (any letter case), or -1; *escaped
// tells the escaped form.
int ownField(std::string_view name, bool* escaped);

// Does the record carry our own field f, plain or escaped?
bool carries(const AdifRecord& r, int f);

}  // namespace talvo::exchange
