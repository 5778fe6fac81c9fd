#include "award/recovery.h"

#include <exception>

#include "data/app.h"
#include "shell/printer.h"
#include "store/scope_guard.h"

namespace talvo {

AwardRecovery::AwardRecovery(App& app, std::initializer_list<int> areas)
    : app_(app),
      selected_(app.ws.selected()),
      wasPrinting_(app.printer.DEV_PRINT),
      colour_(app.forms.colours().text()),
      uncaught_(std::uncaught_exceptions()) {
  store::Workspace& ws = app_.ws;
  for (int area : areas) {
    if (area <= 0) continue;  // no such area (an award without a table of its own)
    ws.select(area);
    if (ws.isOpen()) kept_.push_back({area, ws.filter(), ws.order(), ws.hasRelation()});
  }
  ws.select(selected_);
}

void AwardRecovery::restore() {
  if (app_.printer.DEV_PRINT && !wasPrinting_) endPrintRun(app_, true);
  app_.forms.setColour(colour_);
  store::Workspace& ws = app_.ws;
  for (const Kept& k : kept_) {
    ws.select(k.area);
    if (!ws.isOpen()) continue;
    ws.setFilter(k.filter);
    if (!k.hadRelation) ws.clearRelation();
    // The indexes may have been reopened in between (a scratch index, the reduced set).
    if (k.order <= ws.indexCount()) ws.setOrder(k.order);
  }
  ws.select(selected_);
}

AwardRecovery::~AwardRecovery() noexcept(false) {
  store::runCleanUp(uncaught_, [this] { restore(); });
}

}  // namespace talvo
