// A station installed from the shipped tables in a fresh headless App, ready for look-ups
// and scenario tests in one line:
//
//   Station s;                                  // suffix HAM, installation settings
//   CountryCandidates c = FINDDXPX(s.app, "KH6ABC");
//
// The shipped country, oblast, contact and prefix tables are copied to HAMCTY.DBF,
// HAMOBL.DBF, HAMQSO.DBF and HAMDXPX.DBF, the four work areas opened with their indexes,
// the prefix table built and the beam headings computed, as installation leaves them.
#pragma once

#include <string>
#include <vector>

#include "data/app.h"
#include "support/headless_app.h"

namespace talvo::testing {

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
