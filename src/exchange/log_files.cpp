/*
 * Moves the log's bytes between disk and the exchange. readWhole and writeWhole handle whole files
 * and turn their failures into ExchangeError. qsoTable, allRecords and replaceLog work on the QSO
 * work area: allRecords yields the byte string that replaceLog takes back, one record length per
 * contact. A caller can therefore read the log, change records and write the whole table anew.
 */
#include "exchange/log_files.h"

#include <cerrno>
#include <cstring>
#include <fstream>

#include "data/layouts.h"
#include "data/station_files.h"
#include "edit/logged_contacts.h"
#include "exchange/exchange_errors.h"
#include "store/backup.h"
#include "store/faults.h"
#include "store/file_io.h"
#include "store/scope_guard.h"

namespace talvo::exchange {

namespace fs = std::filesystem;
using store::DbfTable;

std::string readWhole(const fs::path& file) {
  std::error_code ec;
  if (!fs::is_regular_file(file, ec)) throw ExchangeError("There is no file " + file.string() + ".");
  std::ifstream in(file, std::ios::binary);
  if (!in) {
    const int error = errno;
    throw ExchangeError("TALVO cannot read " + file.string() + ": " + std::strerror(error) + ".");
  }
  // A read that returns fewer bytes than the size reported, as when the file shrinks in between,
  // fails the gcount comparison below.
  std::string text(static_cast<std::size_t>(fs::file_size(file, ec)), '\0');
  in.read(text.data(), static_cast<std::streamsize>(text.size()));
  if (ec || in.bad() || static_cast<std::size_t>(in.gcount()) != text.size())
    throw ExchangeError("TALVO cannot read " + file.string() + ".");
  return text;
}

void writeWhole(const fs::path& file, std::string_view bytes) {
  std::error_code ignored;
  fs::remove(store::siblingTempPath(file), ignored);
  try {
    store::writeFileWhole(file, bytes, file.string(), store::FileEnv{});
  } catch (const store::StoreFault& fault) {
    // Rewrapped so that run reports it through its ExchangeError handler, with exit status 1.
    throw ExchangeError("TALVO " + inWords(fault) + ".");
  }
}

const DbfTable& qsoTable(App& app) {
  app.ws.select(kAreaQso);
  return app.ws.table();
}

std::string allRecords(const DbfTable& table) {
  std::string out;
  const std::size_t len = static_cast<std::size_t>(table.recordLength());
  out.reserve(len * table.recordCount());
  // Records count from 1; three records of 120 bytes give a 360-byte string.
  for (std::uint32_t r = 1; r <= table.recordCount(); ++r) out.append(table.record(r), len);
  return out;
}

void replaceLog(App& app, const std::string& records) {
  app.ws.select(kAreaQso);
  // Flushed first so the backup holds any pending changes.
  app.ws.flush();
  store::backupTable(app.ws, app.files.XQSO);
  app.ws.select(kAreaQso);
  const fs::path path = app.ws.hostPath(app.files.XQSO);
  const fs::path tmp = app.ws.hostPath(app.files.XSCRAP2);
  // Fields and record length are taken before closeArea, after which the table is gone.
  std::vector<store::FieldDef> fields = app.ws.table().fields();
  const std::size_t len = static_cast<std::size_t>(app.ws.table().recordLength());
  app.ws.closeArea();
  // Runs on every exit, failed or not, so the QSO table and its indexes are open again afterwards.
  store::OnExit reopen([&] {
    app.ws.use(app.files.XQSO, "QSO");
    reopenQsoIndexes(app);
  });
  // Runs only when leaving by an exception; after a successful rename the scratch name no longer
  // exists.
  store::OnFailure removeScratch([&] {
    std::error_code ignored;
    fs::remove(tmp, ignored);
  });
  {
    // The inner scope ends the new table's life before it is renamed over the log.
    auto fresh = DbfTable::create(tmp, app.files.XSCRAP2, fields, store::FileEnv{});
    // The count is bytes over record length: 360 bytes of 120-byte records append 3.
    fresh->appendRecords(records, static_cast<std::uint32_t>(records.size() / len));
  }
  store::renameFile(tmp, path, app.files.XQSO, store::FileEnv{});
}

}  // namespace talvo::exchange
