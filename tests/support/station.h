// A station installed from the shipped tables in a fresh headless App, ready for look-ups
// and scenario tests in one line:
//
//   Station s;                                  // suffix HAM, installation settings
//   CountryCandidates c = FINDDXPX(s.app, "KH6ABC");
//
// The shipped country, oblast, contact, prefix and dated prefix tables are copied to HAMCTY.DBF,
// HAMOBL.DBF, HAMQSO.DBF and HAMDXPX.DBF, the four work areas opened with their indexes,
// the prefix table built and the beam headings computed, as installation leaves them.
#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "data/app.h"
#include "store/date.h"
#include "support/headless_app.h"

namespace talvo::testing {

// A contact logged straight into QSO, as a saved form leaves it. Unless a test says
// otherwise: an SSB contact on 14.195 MHz in zone 05 at 12:00 on 5 March 1991.
struct LoggedContact {
  std::string call;
  std::string precall;
  std::string special = "";
  std::string zone = "05";
  double band = 14.195;
  std::string mode = "SSB";
  bool confirm = false;
  std::string comments = "";
  store::Date date = store::Date::fromYmd(1991, 3, 5);
  std::string time = "1200";
  std::string rst = "";
  std::string rstrx = "";
  bool sentqsl = false;
  std::string manager = "";
  std::string qsldata = "";
};

// A station as the program finds it at start-up, installed from the shipped tables for
// W1HAM: its tables and settings file in `dir`, after `prepare` (when given) has had its way
// with the station (its settings included). `options` make the App that installs it.
void plantStation(const std::filesystem::path& dir, const std::function<void(App&)>& prepare = {},
                  HeadlessAppOptions options = {});

// Appends the contacts to QSO, every field written, and leaves QSO selected.
void logContacts(App& app, const std::vector<LoggedContact>& contacts);

// A big log for benchmarks, the same for the same count: calls under every country prefix of
// the station's list in turn, one contact in a hundred of unknown country, ten bands, three
// modes, a third confirmed, a zone each (unknown "? " with the unknown country) and an
// oblast of the station's list for every prefix beginning with "U". Appended with QSO's
// indexes closed, which are then rebuilt once.
void fillSyntheticLog(App& app, std::size_t count);

// One country of a made-up country table: its prefix, prefix list and name.
struct CountryRow {
  const char* prefix;
  const char* prelist;
  const char* name;
  bool deleted = false;
};

// Replaces the station's countries with `rows` (in this record order) and rebuilds DXPREFIX.
void useCountries(App& app, const std::vector<CountryRow>& rows);

class Station {
 public:
  explicit Station(const std::string& keys = {}, HeadlessAppOptions options = {});

  // Sets ZRECDEL and the DXPREFIX filter that goes with it, as the station setup does.
  void recognizeOldForms(bool recognize);

  HeadlessApp headless;
  App& app;
};

}  // namespace talvo::testing
