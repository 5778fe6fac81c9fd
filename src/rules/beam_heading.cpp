/*
 * Recomputes the stored beam heading of countries from the station's position in the settings and
 * each country's latitude and longitude. Both positions become signed degrees before C_BEARING,
 * and the result replaces HEADING in the current country record. With doAll false only the current
 * record changes; otherwise the whole table is walked from its top under a progress screen. The
 * country area is left selected.
 */
#include "rules/beam_heading.h"

#include <string_view>

#include "data/app.h"
#include "data/layouts.h"
#include "rules/bearing.h"
#include "rules/country_pass_screen.h"
#include "store/value.h"

namespace talvo {
namespace {

// Signed whole degrees as the bearing routine takes them: north and west positive.
struct Position {
  double latitude = 0;
  double longitude = 0;
};

// Only an exact match after trimming gives the positive sign; anything else, a blank included,
// negates. For example, 74 with "W " gives 74, and with "E" gives -74.
double signedDegrees(double degrees, std::string_view hemisphere, std::string_view positive) {
  return store::trimRight(hemisphere) == positive ? degrees : -degrees;
}

Position stationPosition(const App& app) {
  const Settings& s = app.settings;
  return {signedDegrees(s.number("ZLATITUDE"), s.text("ZNORTSOUTH"), "N"),
          signedDegrees(s.number("ZLONGITUDE"), s.text("ZEASTWEST"), "W")};
}

void replaceHeading(store::Workspace& ws, const Position& station) {
  const Position country{signedDegrees(ws.field("LATITUDE").number(), ws.fieldText("NORTHSOUTH"), "N"),
                         signedDegrees(ws.field("LONGITUDE").number(), ws.fieldText("EASTWEST"), "W")};
  ws.replace("HEADING", store::Value(C_BEARING(country.latitude, country.longitude, station.latitude,
                                               station.longitude)));
}

}  // namespace

void NEWHEADING(App& app, bool doAll) {
  store::Workspace& ws = app.ws;
  // Read once, so every country in the pass is measured from the same position.
  const Position station = stationPosition(app);
  ws.select(kAreaCountry);
  if (!doAll) {
    // A country table standing at its end has no current country to compute.
    if (!ws.eof()) replaceHeading(ws, station);
    return;
  }
  // Starts from the top so a pass from any position covers every record.
  ws.goTop();
  showCountryPass(app, "TALVO is calculating beam headings.");
  for (; !ws.eof(); ws.skip()) {
    showCheckingCountry(app, ws.fieldText("Prefix"));
    replaceHeading(ws, station);
  }
}

}  // namespace talvo
