#include "support/station.h"

#include <filesystem>
#include <utility>

#include "data/file_names.h"
#include "data/layouts.h"
#include "data/settings_catalog.h"
#include "data/station_files.h"
#include "rules/beam_heading.h"
#include "rules/callsign.h"
#include "rules/prefix_lookup.h"
#include "rules/rule_functions.h"

namespace talvo::testing {
namespace {

void copyShipped(const std::filesystem::path& dir, const char* shipped, const std::string& station) {
  std::filesystem::copy_file(std::filesystem::path(TALVO_SHIPPED_DIR) / shipped, dir / station,
                             std::filesystem::copy_options::overwrite_existing);
}

}  // namespace

void logContacts(App& app, const std::vector<LoggedContact>& contacts) {
  store::Workspace& ws = app.ws;
  ws.select(kAreaQso);
  for (const LoggedContact& c : contacts) {
    ws.appendBlank();
    ws.replace({{"Call", store::Value(c.call)},
                {"Precall", store::Value(c.precall)},
                {"Special", store::Value(c.special)},
                {"Qzone", store::Value(c.zone)},
                {"Date", store::Value(c.date)},
                {"Time", store::Value(c.time)},
                {"Band", store::Value(c.band)},
                {"Mode", store::Value(c.mode)},
                {"RST", store::Value(c.rst)},
                {"RSTRX", store::Value(c.rstrx)},
                {"Confirm", store::Value(c.confirm)},
                {"Sentqsl", store::Value(c.sentqsl)},
                {"MANAGER", store::Value(c.manager)},
                {"QSLDATA", store::Value(c.qsldata)},
                {"COMMENTS", store::Value(c.comments)}});
  }
}

void useCountries(App& app, const std::vector<CountryRow>& rows) {
  store::Workspace& ws = app.ws;
  ws.select(kAreaCountry);
  ws.zap();
  for (const CountryRow& r : rows) {
    ws.appendBlank();
    ws.replace({{"Prefix", store::Value(r.prefix)},
                {"PRELIST", store::Value(r.prelist)},
                {"NAME", store::Value(r.name)},
                {"Deleted", store::Value(r.deleted)}});
  }
  BUILDPFX(app);
}

Station::Station(const std::string& keys, HeadlessAppOptions options)
    : headless(keys, std::move(options)), app(headless.app) {
  app.USERCALL = "W1HAM";
  app.USERSUFFIX = SUFFIX(app.USERCALL);
  app.files = FileNames::derive(app.DRIVE, app.USERSUFFIX);
  setInstallationDefaults(app.settings, app.awards);
  registerRuleFunctions(app);

  const std::filesystem::path& dir = headless.dir();
  copyShipped(dir, "DXC.DBF", app.files.XCTY);
  copyShipped(dir, "DXO.DBF", app.files.XOBL);
  copyShipped(dir, "DXQ.DBF", app.files.XQSO);
  copyShipped(dir, "DXPX.DBF", app.files.XDXPX);
  openStationFiles(app);

  BUILDPFX(app);
  NEWHEADING(app, true);
  app.forms.clear();
  app.ws.select(kAreaQso);
}

void Station::recognizeOldForms(bool recognize) {
  app.settings.set("ZRECDEL", store::Value(recognize ? "Y" : "N"));
  const int selected = app.ws.selected();
  app.ws.select(kAreaDxprefix);
  app.ws.setFilter(recognize ? "" : kDxprefixLiveFilter);
  app.ws.select(selected);
}

}  // namespace talvo::testing
