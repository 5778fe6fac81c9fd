/*
 * Runs one award submission from start to end: a SubmissionRun selects QSO and relates it to the
 * award's table, chooseCards marks the contacts of each category, listing prints the application,
 * and accept puts the final question through OKAWARD and writes only after a yes. A refusal at
 * either the print run or the question throws Abandon, so nothing after it runs.
 */
#include "award/submission.h"

#include "data/abandon.h"
#include "data/app.h"
#include "data/layouts.h"
#include "data/station_files.h"
#include "shell/helpers.h"
#include "shell/report.h"

namespace talvo {

void OKAWARD(App& app) {
  forms::Forms& f = app.forms;
  f.clear();
  f.say(1, 0, CENTER("Is your award submission acceptable?"));
  f.say(10, 0, CENTER("If you answer Y, TALVO will update your award information."));
  f.say(12, 0, CENTER("If you answer N, check your application and reprint it later."));
  store::Value YESNO(false);
  f.get(14, 40, YESNO, "@! Y", {}, "YESNO");
  f.readWithCursor();
  // Y ends the question here; the caller writes the settings and tables only after this return.
  if (YESNO.logical()) {
    pleaseWait(app, "TALVO is updating your award records.");
    BEEP(app, "SAVE");
    return;
  }
  f.clear();
  f.say(9, 0, CENTER("Your award submission has not been processed."));
  f.say(12, 0, CENTER("You may repeat this submission if desired."));
  pressAnyKey(app, "WARNING");
  // Thrown after the warning is seen, so none of accept's writes run.
  throw Abandon();
}

SubmissionRun::SubmissionRun(App& app, std::string_view relationKey, std::string_view relatedAlias)
    : app_(app),
      relationKey_(relationKey),
      relatedAlias_(relatedAlias),
      relatedArea_(relatedAlias.empty() ? 0 : app.ws.areaOf(relatedAlias)),
      keep_(app, {kAreaQso, relatedArea_}),
      scratch_(app) {
  relate();
}

void SubmissionRun::relate() {
  app_.ws.select(kAreaQso);
  if (relatedAlias_.empty()) return;
  app_.ws.setRelation(relationKey_, relatedAlias_);
}

bool SubmissionRun::relatedFound() const {
  if (relatedArea_ == 0) return true;
  store::Workspace& ws = app_.ws;
  const int selected = ws.selected();
  ws.select(relatedArea_);
  const bool found = !ws.eof() && ws.found();
  ws.select(selected);
  return found;
}

std::size_t SubmissionRun::chooseCards(std::string_view uniqueKey, std::string_view filter,
                                       std::string_view flagField) {
  store::Workspace& ws = app_.ws;
  scratch_.build(uniqueKey, true);
  relate();
  ws.setFilter(filter);
  std::size_t chosen = 0;
  for (ws.goTop(); !ws.eof(); ws.skip()) {
    if (!relatedFound()) continue;
    if (!flagField.empty()) ws.replace(flagField, store::Value(true));
    ++chosen;
  }
  // Callers find QSO unfiltered and at its top.
  ws.setFilter("");
  ws.goTop();
  return chosen;
}

void SubmissionRun::buildScratch(std::string_view key) { scratch_.build(key, true); }

void SubmissionRun::listing(const std::function<void(ReportPage&)>& print) {
  if (!runReport(app_, print)) throw Abandon();
}

void SubmissionRun::accept(const SettingChanges& settings, const std::function<void()>& record) {
  OKAWARD(app_);
  // Reached only on Y, since a refusal has already thrown.
  for (const auto& [name, value] : settings) app_.settings.set(name, value);
  if (record) record();
  saveSettings(app_);
}

}  // namespace talvo
