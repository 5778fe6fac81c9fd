#include "install/table_conversion.h"

#include <vector>

#include "data/app.h"
#include "store/faults.h"
#include "store/file_io.h"

namespace talvo {
namespace {

constexpr int kScrapArea = 1;
constexpr int kOldArea = 2;

// Moves the first `firstPass` records into the open scrap table and packs them out of the
// old one. A pack drops every record marked for deletion, so those marked among the rest
// are recalled first; their numbers are returned so the marks can be set again once the
// records have arrived in the scrap table (where they keep their record numbers).
std::vector<std::uint32_t> moveFirstRecords(App& app, const std::string& table, std::uint32_t firstPass) {
  store::Workspace& ws = app.ws;
  const std::string upTo = "RECNO()<=" + std::to_string(firstPass);
  ws.appendFrom(table, upTo);

  ws.select(kOldArea);
  ws.use(table, "OLDTABLE");
  std::vector<std::uint32_t> markedLater;
  for (std::uint32_t r = firstPass + 1; r <= ws.lastRec(); ++r) {
    ws.goTo(r);
    if (!ws.deleted()) continue;
    markedLater.push_back(r);
    ws.recall();
  }
  ws.deleteAll(upTo);
  ws.pack();
  ws.closeArea();
  ws.select(kScrapArea);
  return markedLater;
}

}  // namespace

void convertTable(App& app, const std::string& table, const std::string& layout, std::uint32_t firstPass) {
  store::Workspace& ws = app.ws;
  const std::string& scrap = app.files.XSCRAP;
  ws.closeAll();
  ws.select(kScrapArea);
  ws.use(layout, "LAYOUT");
  ws.copyStructure(scrap);
  ws.use(scrap, "SCRAP");

  std::vector<std::uint32_t> markedLater;
  if (firstPass > 0) markedLater = moveFirstRecords(app, table, firstPass);
  ws.appendFrom(table);
  for (std::uint32_t r : markedLater) {
    ws.goTo(r);
    ws.deleteRecord();
  }
  ws.closeAll();

  // One rename replaces the old table: there is no moment at which the station has neither.
  store::renameFile(ws.hostPath(scrap), ws.hostPath(table), scrap, store::FileEnv{});
}

}  // namespace talvo
