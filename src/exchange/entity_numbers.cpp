/*
 * Builds two lookups from the shipped dBASE table, country prefix to entity number and number to
 * prefix. Exports use it to write a DXCC number for a prefix, and imports use it to turn a file's
 * DXCC back into a prefix. read fills both maps once; the lookups only consult them.
 */
#include "exchange/entity_numbers.h"

#include "store/dbf_table.h"
#include "store/faults.h"

namespace talvo::exchange {

EntityNumbers EntityNumbers::read(const std::filesystem::path& table) {
  auto dbf = store::DbfTable::open(table, table.filename().string(), store::FileEnv{}, true);
  const int prefix = dbf->fieldIndex("Prefix");
  const int dxcc = dbf->fieldIndex("DXCC");
  if (prefix < 0 || dxcc < 0) throw store::DatabaseFault(table.filename().string(), "no Prefix or DXCC field");
  EntityNumbers out;
  for (std::uint32_t r = 1; r <= dbf->recordCount(); ++r) {
    const char* rec = dbf->record(r);
    if (store::DbfTable::isDeleted(rec)) continue;
    const std::string p(store::trimRight(dbf->text(rec, prefix)));
    const int n = static_cast<int>(dbf->number(rec, dxcc));
    // Records with a blank prefix or a number of zero or less add nothing.
    if (p.empty() || n <= 0) continue;
    // For a repeated prefix the last number wins, while emplace keeps the first prefix read for a
    // repeated number.
    out.byPrefix_[p] = n;
    out.byNumber_.emplace(n, p);
  }
  return out;
}

int EntityNumbers::numberOf(std::string_view prefix) const {
  auto it = byPrefix_.find(std::string(store::trimRight(prefix)));
  return it == byPrefix_.end() ? 0 : it->second;
}

std::string EntityNumbers::prefixOf(int number) const {
  auto it = byNumber_.find(number);
  return it == byNumber_.end() ? std::string() : it->second;
}

}  // namespace talvo::exchange
