#include "data/app.h"

namespace talvo {

const store::Value* ProgramVariables::lookup(std::string_view upperName) const {
  if (const store::Value* v = app_.settings.find(upperName)) return v;
  const AwardConstants& a = app_.awards;
  const std::pair<std::string_view, const store::Date*> dates[] = {
      {"STDATE", &a.STDATE},         {"STDATECW", &a.STDATECW}, {"STDATE5B", &a.STDATE5B},
      {"STDATZBAND", &a.STDATZBAND}, {"STDATZ16", &a.STDATZ16}, {"STDATZCW", &a.STDATZCW},
      {"STDATZ5B", &a.STDATZ5B},     {"STDATOBL", &a.STDATOBL},
  };
  for (const auto& [name, date] : dates) {
    if (upperName == name) {
      scratch_ = store::Value(*date);
      return &scratch_;
    }
  }
  return nullptr;
}

App::App(platform::Platform& host)
    : host(host),
      forms(host),
      ws(host.drives),
      colours(ColourSet::choose(host.backend().hasColour(), host.env("VIDEO"))) {
  ws.setVariables(&variables_);
  ws.setFunctions(&functions);
  ws.setToday([this] { return today(); });
  // A save is over when the program next waits for the operator: the tables go to the disk
  // then, once for a contact typed and once for a whole import, never once per record.
  host.keyboard.setBeforeWait([this] { ws.syncTables(); });
}

App::~App() { host.keyboard.setBeforeWait({}); }

store::Date App::today() const {
  platform::ClockReading now = host.clock.now();
  return store::Date::fromYmd(now.year, now.month, now.day);
}

void App::applyDateOrder() {
  store::DateFormat format = forms.dateFormat();
  format.dayFirst = !(settings.text("ZINTDATE") == "N" || settings.text("ZINTDATE") == "n");
  forms.setDateFormat(format);
  ws.setDateFormat(format);
}

}  // namespace talvo
