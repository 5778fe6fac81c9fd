/*
 * Builds test stations and fills their tables. Station's constructor sets the user call and
 * derives the file names from it, applies installation settings, copies the shipped tables into
 * the headless app's folder under those names, and opens them. It then builds the prefix table and
 * beam headings and leaves QSO selected. The free helpers work on an App's work areas: logContacts
 * and fillSyntheticLog append to QSO, useCountries replaces the country table, and plantStation
 * copies a prepared station's folder elsewhere.
 */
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

// Overwrites any file of that name, so copying into a folder that already holds the table replaces
// it.
void copyShipped(const std::filesystem::path& dir, const char* shipped, const std::string& station) {
  std::filesystem::copy_file(std::filesystem::path(TALVO_SHIPPED_DIR) / shipped, dir / station,
                             std::filesystem::copy_options::overwrite_existing);
}

}  // namespace

void plantStation(const std::filesystem::path& dir, const std::function<void(App&)>& prepare,
                  HeadlessAppOptions options) {
  // The station is built in a scratch headless app of its own; its settings are saved and its
  // areas closed before the whole folder is copied recursively into dir, overwriting files of the
  // same name.
  Station s("", std::move(options));
  if (prepare) prepare(s.app);
  saveSettings(s.app);
  s.app.ws.closeAll();
  std::filesystem::copy(s.headless.dir(), dir,
                        std::filesystem::copy_options::recursive | std::filesystem::copy_options::overwrite_existing);
}

void logContacts(App& app, const std::vector<LoggedContact>& contacts) {
  store::Workspace& ws = app.ws;
  ws.select(kAreaQso);
  for (const LoggedContact& c : contacts) {
    // Each contact gets a blank record, then only the listed fields are written; any other QSO
    // field keeps what appendBlank left.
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

namespace {

std::vector<std::string> prefixesOf(App& app, int area, const char* field) {
  std::vector<std::string> prefixes;
  app.ws.select(area);
  // Field text is taken as stored, untrimmed, so callers trim where needed; the area walked stays
  // selected.
  for (app.ws.goTop(); !app.ws.eof(); app.ws.skip()) prefixes.push_back(app.ws.fieldText(field));
  return prefixes;
}

}  // namespace

void fillSyntheticLog(App& app, std::size_t count) {
  // The country table must hold at least one record, since every call's prefix is picked modulo
  // its size.
  const std::vector<std::string> prefixes = prefixesOf(app, kAreaCountry, "Prefix");
  const std::vector<std::string> oblasts = prefixesOf(app, kAreaOblast, "Oprefix");
  // Zones and oblasts come from a generator of their own, so the other fields stay as they were.
  std::uint32_t zoneSeed = 1234;
  // Same step as next below, giving 15 bits (0..32767); z = 1 + draw % 40 lies in 1..40 and is
  // written as two digits, e.g. 7 gives "07".
  auto nextZone = [&zoneSeed] { return zoneSeed = zoneSeed * 1103515245u + 12345u, (zoneSeed >> 16) & 0x7fff; };
  const double bands[] = {1.83, 3.795, 7.01, 10.11, 14.025, 18.1, 21.2, 24.9, 28.5, 50.1};
  const char* modes[] = {"SSB", "CW", "RTTY"};
  store::Workspace& ws = app.ws;
  ws.select(kAreaQso);
  // Indexes are closed so the appends are not indexed one by one; reopenQsoIndexes rebuilds them
  // once at the end.
  ws.closeIndexes();
  std::uint32_t seed = 4711;
  auto next = [&seed] { return seed = seed * 1103515245u + 12345u, (seed >> 16) & 0x7fff; };
  for (std::size_t i = 0; i < count; ++i) {
    // i = 99, 199, 299, ... are the unknown-country contacts: prefix "?", zone "? ".
    const bool unknown = i % 100 == 99;
    const std::string prefix = unknown ? "?" : prefixes[i % prefixes.size()];
    std::string call = std::string(store::trimRight(prefix)) + std::to_string(next() % 10);
    for (int k = 0; k < 3; ++k) call += static_cast<char>('A' + next() % 26);
    // An unknown call starts as "?" plus a digit and three letters; "XX" then takes the place of
    // the "?", e.g. "?5ABC" becomes "XX5ABC".
    if (unknown) call = "XX" + call.substr(1);
    const unsigned z = 1 + nextZone() % 40;
    const std::string zone = unknown ? "? " : std::string{static_cast<char>('0' + z / 10), static_cast<char>('0' + z % 10)};
    // Only prefixes starting with 'U' get an oblast, drawn from the zone generator, so the main
    // sequence is untouched.
    const std::string special =
        prefix[0] == 'U' && !oblasts.empty() ? oblasts[nextZone() % oblasts.size()] : std::string();
    ws.appendBlank();
    ws.replace({{"Call", store::Value(call)},
                {"Precall", store::Value(prefix)},
                {"Qzone", store::Value(zone)},
                {"Special", store::Value(special)},
                {"Band", store::Value(bands[next() % 10])},
                {"Mode", store::Value(modes[next() % 3])},
                {"Date", store::Value(store::Date::fromYmd(1980 + static_cast<int>(next() % 45), 1 + next() % 12,
                                                           1 + next() % 28))},
                {"Time", store::Value("1234")},
                {"RST", store::Value("599")},
                {"RSTRX", store::Value("579")},
                {"Confirm", store::Value(next() % 3 == 0)},
                {"Sentqsl", store::Value(next() % 2 == 0)},
                {"QSLDATA", store::Value("via bureau")}});
  }
  reopenQsoIndexes(app);
}


void useCountries(App& app, const std::vector<CountryRow>& rows) {
  store::Workspace& ws = app.ws;
  ws.select(kAreaCountry);
  // zap empties the table first, so the records end up in exactly the order of rows.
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
  // The suffix must be set before FileNames::derive, whose names the shipped tables are copied to
  // below.
  app.USERSUFFIX = SUFFIX(app.USERCALL);
  app.files = FileNames::derive(app.DRIVE, app.USERSUFFIX);
  setInstallationDefaults(app.settings, app.awards);
  registerRuleFunctions(app);

  const std::filesystem::path& dir = headless.dir();
  copyShipped(dir, "DXC.DBF", app.files.XCTY);
  copyShipped(dir, "DXO.DBF", app.files.XOBL);
  copyShipped(dir, "DXQ.DBF", app.files.XQSO);
  copyShipped(dir, "DXPX.DBF", app.files.XDXPX);
  copyShipped(dir, "DXTODAY.DBF", app.files.today);
  // Files are opened only after every shipped table is in place under the station's names.
  openStationFiles(app);

  BUILDPFX(app);
  NEWHEADING(app, true);
  // Forms are cleared and QSO selected last, so tests start from the log area.
  app.forms.clear();
  app.ws.select(kAreaQso);
}

void Station::recognizeOldForms(bool recognize) {
  app.settings.set("ZRECDEL", store::Value(recognize ? "Y" : "N"));
  const int selected = app.ws.selected();
  // ZRECDEL "Y" clears the DXPREFIX filter, "N" sets kDxprefixLiveFilter; the area selected before
  // the call is selected again.
  app.ws.select(kAreaDxprefix);
  app.ws.setFilter(recognize ? "" : kDxprefixLiveFilter);
  app.ws.select(selected);
}

}  // namespace talvo::testing
