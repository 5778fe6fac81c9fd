#include "award/indexes.h"

#include <exception>

#include "data/app.h"
#include "data/layouts.h"
#include "data/station_files.h"
#include "store/scope_guard.h"

namespace talvo {

// The clean-ups run from destructors: their faults reach the caller unless an exception is
// already leaving, which then wins.
using store::runCleanUp;

ExtraQsoIndex::ExtraQsoIndex(App& app, int order, std::string_view key, const std::string& file)
    : app_(app), file_(file), order_(order), uncaught_(std::uncaught_exceptions()) {
  store::Workspace& ws = app_.ws;
  ws.select(kAreaQso);
  if (!app_.MINIFILES) {
    ws.setOrder(order_);
    return;
  }
  // A file left behind that nobody kept current is not trusted: built afresh.
  built_ = true;
  ws.indexOn(key, file_);
  ws.openIndexes({app_.files.XQSOPFX, app_.files.XQSOCALL, file_}, {kKeyQsoPrefix, kKeyQsoCall, std::string(key)});
  order_ = 3;
  ws.setOrder(order_);
  ws.goTop();
}

ExtraQsoIndex::~ExtraQsoIndex() noexcept(false) {
  if (!built_) return;
  runCleanUp(uncaught_, [this] {
    const int selected = app_.ws.selected();
    reopenQsoIndexes(app_);
    app_.ws.deleteFile(file_);
    app_.ws.select(selected);
  });
}

ScratchQsoIndex::ScratchQsoIndex(App& app) : app_(app), uncaught_(std::uncaught_exceptions()) {}

void ScratchQsoIndex::build(std::string_view key, bool unique) {
  store::Workspace& ws = app_.ws;
  ws.select(kAreaQso);
  ws.indexOn(key, app_.files.XSCRAP, unique);
  ws.goTop();
}

void ScratchQsoIndex::restore() {
  const int selected = app_.ws.selected();
  reopenQsoIndexes(app_);
  app_.ws.deleteFile(app_.files.XSCRAP);
  app_.ws.select(selected);
}

ScratchQsoIndex::~ScratchQsoIndex() noexcept(false) {
  runCleanUp(uncaught_, [this] { restore(); });
}

}  // namespace talvo
