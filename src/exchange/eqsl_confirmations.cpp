/*
 * Keeps eQSL confirmations in a six-field dBASE table beside the log. read loads the live records
 * as raw bytes, with their keys for lookups; add appends a record and its key; save rewrites the
 * whole table, but only when something was added. Callers read once, add as matches are found,
 * then save once.
 */
#include "exchange/eqsl_confirmations.h"

#include <algorithm>
#include <filesystem>
#include <vector>

#include "exchange/exchange_errors.h"
#include "store/dbf_table.h"
#include "store/faults.h"
#include "store/file_io.h"
#include "store/value.h"

namespace talvo::exchange {

namespace fs = std::filesystem;
using store::FieldDef;

namespace {

const std::vector<FieldDef>& fields() {
  static const std::vector<FieldDef> kFields = {FieldDef::character("CALL", 12), FieldDef::date("DATE"),
                                                FieldDef::character("TIME", 4),  FieldDef::numeric("BAND", 6, 3),
                                                FieldDef::character("MODE", 4),  FieldDef::date("QSLRDATE")};
  return kFields;
}

std::string dosName(const App& app) { return app.DRIVE + app.USERSUFFIX + "EQSL.DBF"; }

// Cuts to width or pads with blanks: fitted("K1AB", 6) gives "K1AB  ".
std::string fitted(std::string_view text, std::size_t width) {
  std::string out(text.substr(0, width));
  out.resize(width, ' ');
  return out;
}

// An empty day is eight blanks, the width of a dBASE date.
std::string dayText(const store::Date& day) { return day.empty() ? std::string(8, ' ') : day.dtos(); }

}  // namespace

EqslConfirmations EqslConfirmations::read(App& app) {
  EqslConfirmations out;
  const fs::path path = app.ws.hostPath(dosName(app));
  std::error_code ec;
  if (!fs::exists(path, ec)) return out;
  const auto table = store::DbfTable::open(path, dosName(app), store::FileEnv{}, true);
  const std::vector<FieldDef>& theirs = table->fields();
  // A file of this name must have exactly these field definitions, in this order, or it is refused
  // before anything is kept.
  if (theirs.size() != fields().size() || !std::equal(theirs.begin(), theirs.end(), fields().begin()))
    throw ExchangeError(path.string() + " is not TALVO's table of eQSL confirmations; nothing was changed.");
  out.keys_ = LoggedContacts::read(*table);
  const std::size_t length = static_cast<std::size_t>(table->recordLength());
  for (std::uint32_t r = 1; r <= table->recordCount(); ++r) {
    const char* record = table->record(r);
    if (store::DbfTable::isDeleted(record)) continue;
    // Live records are kept byte for byte, deletion flag included, so save writes them back
    // unchanged; deleted ones are dropped by the next save.
    out.records_.append(record, length);
    ++out.count_;
  }
  return out;
}

void EqslConfirmations::add(std::string_view call, const store::Date& date, std::string_view time,
                            std::string_view band, std::string_view mode, const store::Date& received) {
  keys_.add(date, time, call);
  // The fields lie one after another behind the deletion flag, as dBASE lays them out.
  records_ += ' ' + fitted(call, 12) + dayText(date) + fitted(time, 4) + fitted(band, 6) + fitted(mode, 4) +
              dayText(received);
  ++count_;
  changed_ = true;
}

void EqslConfirmations::save(App& app) const {
  if (!changed_) return;
  const fs::path path = app.ws.hostPath(dosName(app));
  const fs::path tmp = store::siblingTempPath(path);
  std::error_code ignored;
  // A leftover temporary goes first; the table is built there and renamed over the old, so any
  // failure leaves the old table and removes the temporary.
  fs::remove(tmp, ignored);
  try {
    {
      auto fresh = store::DbfTable::create(tmp, dosName(app), fields(), store::FileEnv{});
      fresh->appendRecords(records_, count_);
    }
    store::renameFile(tmp, path, dosName(app), store::FileEnv{});
  } catch (...) {
    fs::remove(tmp, ignored);
    throw;
  }
}

}  // namespace talvo::exchange
