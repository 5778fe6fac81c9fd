#include "quickcheck/quickcheck.h"

#include <vector>

#include "data/app.h"
#include "data/layouts.h"
#include "data/station_files.h"
#include "platform/keys.h"
#include "quickcheck/contact_pages.h"
#include "rules/prefix_lookup.h"
#include "rules/special_rules.h"
#include "shell/helpers.h"
#include "store/expression.h"

namespace talvo {
namespace {

namespace key = platform::key;

const std::string kUnknownOblast = "?    ";

std::string trimmed(std::string_view text) { return std::string(store::trimRight(text)); }

// The country of a contact's prefix, for the top lines of its callsign. A prefix with no
// country on file ("?" for a country still to be determined) is named as such, without a
// bearing.
CountryView countryOfPrefix(App& app, const std::string& Precall) {
  store::Workspace& ws = app.ws;
  ws.select(kAreaCountry);
  CountryView country;
  if (ws.seek(store::Value(Precall))) {
    country = currentCountry(app);
  } else {
    country.prefix = store::trim(Precall).empty() ? "?" : Precall;
    country.NAME = trimmed(Precall) == "?" ? "Country not yet determined" : "Country not on file";
  }
  ws.select(kAreaQso);
  return country;
}

std::string countryTitle(const std::string& lead, const CountryView& country) {
  return lead + trimmed(country.NAME) + "   (" + trimmed(country.prefix) + ")";
}

// PgUp: the first contact of the callsign before `call`; the first callsign stays.
void backToPreviousCall(App& app, const std::string& call) {
  store::Workspace& ws = app.ws;
  ws.seek(store::Value(call));
  ws.skip(-1);
  if (ws.bof()) {
    ws.seek(store::Value(call));
    return;
  }
  ws.seek(store::Value(ws.fieldText("Call")));
}

// Puts QSO in special-identifier order, building the index first when it is not on disk.
void selectSpecialOrder(App& app) {
  store::Workspace& ws = app.ws;
  const std::string& file = app.files.XQSOSPCL;
  ws.select(kAreaQso);
  if (!ws.fileExists(file)) {
    app.forms.clear();
    app.forms.say(9, 0, CENTER("TALVO is sorting by oblast."));
    app.forms.say(12, 0, CENTER("Please wait a few moments..."));
    ws.indexOn(kKeyQsoSpecial, file);
    if (!app.MINIFILES) {
      // The full set must stay open as a whole: with the new index alone, the other
      // indexes would miss every contact added afterwards.
      reopenQsoIndexes(app);
      ws.setOrder(kOrderSpecial);
    }
  } else if (app.MINIFILES) {
    ws.openIndexes({file}, {kKeyQsoSpecial});
  } else {
    ws.setOrder(kOrderSpecial);
  }
}

// The heading of the oblast's country (none when the oblast prefix names no country).
std::optional<int> headingOfOblast(App& app, const std::string& oblastPrefix) {
  const CountryCandidates country = FINDDXPX(app, oblastPrefix);
  if (!country.found()) return std::nullopt;
  store::Workspace& ws = app.ws;
  ws.select(kAreaCountry);
  if (!ws.seek(store::Value(country.PREFIXES[0].substr(0, 5)))) return std::nullopt;
  return currentCountry(app).HEADING;
}

// Several countries share the look-up's prefix: the operator picks one (Esc: the first).
// Returns the index of the chosen entry of PREFIXES.
std::size_t chooseCandidate(App& app, const std::string& lookup, const CountryCandidates& candidates) {
  // The entry that offers to decide later has no place here: QuickCheck needs a country.
  const std::vector<std::string> items(candidates.PREFIXES.begin(),
                                       candidates.PREFIXES.begin() + (candidates.MATCHES - 1));
  app.forms.clear();
  app.forms.say(3, 0, CENTER("Multiple countries are possible for " + trimmed(lookup)));
  app.forms.say(7, 24, "Which country ?");
  const std::string previous = app.forms.setColour(app.colours.CLRLIST);
  const int choice = app.forms.pickList(8, 24, 18, 55, items);
  app.forms.setColour(previous);
  return choice > 0 ? static_cast<std::size_t>(choice - 1) : 0;
}

void checkCallsign(App& app, const std::string& lookup) {
  store::Workspace& ws = app.ws;
  ws.select(kAreaQso);
  ws.setOrder(kOrderCall);
  if (ws.seek(store::Value(trimmed(lookup))))
    QCCALL(app, false);
  else
    failLookup(app, "Callsign not found!");
}

void checkOblastOfCall(App& app, const std::string& callsign) {
  const std::string region = FINDOBL(app, callsign);
  if (region != kUnknownOblast)
    QCOBLAST(app, region);
  else
    failLookup(app, "Oblast unknown!");
}

void checkOblastNumber(App& app, const std::string& number) {
  // " 12" for both #12 and #012: the oblast numbers are stored right-aligned in three.
  const std::string region = store::strFunction(store::valFunction(number), 3);
  store::Workspace& ws = app.ws;
  ws.select(kAreaOblast);
  if (ws.locate("(Onumber=\"" + region + "\")"))
    QCOBLAST(app, ws.fieldText("Oprefix"));
  else
    failLookup(app, "Oblast unknown!");
}

// A callsign is looked up as a contact logged today would resolve it (OK1ABC is the Czech
// Republic, not Czechoslovakia), as the form and the spots do; the contacts listed under the
// country keep the countries they were logged with.
void checkCountry(App& app, const std::string& lookup) {
  const CountryCandidates candidates = FINDDXPX(app, lookup, app.today());
  if (!candidates.found()) {
    failLookup(app, "Country unknown!");
    return;
  }
  const std::size_t choice = candidates.MATCHES > 1 ? chooseCandidate(app, lookup, candidates) : 0;
  store::Workspace& ws = app.ws;
  ws.select(kAreaCountry);
  // A candidate whose country record has gone would otherwise show its neighbour.
  if (ws.seek(store::Value(candidates.PREFIXES[choice].substr(0, 5))))
    QCCOUNTRY(app);
  else
    failLookup(app, "Country unknown!");
}

}  // namespace

void QUICKCHECK(App& app, const std::string& lookup) {
  forms::InProcedure in(app.forms, "QUICKCHECK");
  const std::string rest = lookup.empty() ? std::string() : lookup.substr(1);
  switch (lookup.empty() ? '\0' : lookup.front()) {
    case '*': checkCallsign(app, rest); break;
    case '-': checkOblastOfCall(app, rest); break;
    case '#': checkOblastNumber(app, rest); break;
    default: checkCountry(app, lookup); break;
  }
}

void QCCALL(App& app, bool oneScreen) {
  forms::InProcedure in(app.forms, "QCCALL");
  store::Workspace& ws = app.ws;
  app.forms.setColour(app.colours.CLRMENU);
  ws.select(kAreaQso);
  while (!ws.eof()) {
    const std::string call = ws.fieldText("Call");
    const CountryView country = countryOfPrefix(app, ws.fieldText("Precall"));
    showTopLines(app, countryTitle("Check Call - ", country), country.DELETED, country.HEADING);
    const auto sameCall = [&ws, &call] { return !ws.eof() && ws.fieldText("Call") == call; };
    while (printContactPage(app, kCallLayout, sameCall)) {
      app.forms.clearRect(23, 0, 23, 79);
      app.forms.say(23, 0, "Press any key to continue...");
      app.forms.inkey(0);
    }
    app.forms.clearRect(23, 0, 23, 79);
    if (oneScreen) {
      app.forms.say(23, 1, "Press <Enter> to continue...");
      while (app.forms.inkey(0) != key::kEnter) {
      }
      return;
    }
    const int k = waitScrollKey(app);
    if (k == key::kEsc) return;
    if (k == key::kPgUp) backToPreviousCall(app, call);
  }
}

void QCCOUNTRY(App& app) {
  forms::InProcedure in(app.forms, "QCCOUNTRY");
  store::Workspace& ws = app.ws;
  ws.select(kAreaCountry);
  while (!ws.eof()) {
    const CountryView country = currentCountry(app);
    ws.select(kAreaQso);
    ws.setOrder(kOrderPrefix);
    ws.seek(store::Value(country.prefix));
    const auto ofCountry = [&ws, &country] { return !ws.eof() && ws.fieldText("Precall") == country.prefix; };
    for (;;) {
      showTopLines(app, countryTitle("Check Country - ", country), country.DELETED, country.HEADING);
      if (!ofCountry()) {
        app.forms.say(11, 0, CENTER("No contacts have been made with this country."));
        showCountrySlots(app, country.prefix);
        break;
      }
      const bool more = printContactPage(app, kCallLayout, ofCountry);
      showCountrySlots(app, country.prefix);
      if (!more) break;
      app.forms.clearRect(23, 0, 23, 79);
      app.forms.say(23, 0, CENTER("Press <Esc> for another country, or any other key for more in this country."));
      if (app.forms.inkey(0) == key::kEsc) break;
    }
    const int k = waitScrollKey(app);
    ws.select(kAreaCountry);
    if (k == key::kEsc) return;
    ws.skip(k == key::kPgDn ? 1 : -1);
  }
}

void QCOBLAST(App& app, const std::string& region) {
  forms::InProcedure in(app.forms, "QCOBLAST");
  store::Workspace& ws = app.ws;
  selectSpecialOrder(app);
  ws.select(kAreaOblast);
  ws.seek(store::Value(region));
  while (!ws.eof()) {
    const std::string oblastPrefix = ws.fieldText("Oprefix");
    const std::string oblastNumber = ws.fieldText("ONUMBER");
    const std::string oblastName = ws.fieldText("ONAME");
    const bool oblastDeleted = ws.field("Odeleted").logical();
    const std::optional<int> heading = headingOfOblast(app, oblastPrefix);
    showTopLines(app, "Check Oblast - " + trimmed(oblastName) + "    " + oblastPrefix + "    Oblast #" + oblastNumber, oblastDeleted,
                 heading);
    ws.select(kAreaQso);
    if (ws.seek(store::Value(oblastPrefix))) {
      const auto ofOblast = [&ws, &oblastPrefix] { return !ws.eof() && ws.fieldText("Special") == oblastPrefix; };
      while (printContactPage(app, kOblastLayout, ofOblast)) {
        app.forms.clearRect(23, 0, 23, 79);
        app.forms.say(23, 0, CENTER("Press <Esc> for another oblast, or any other key for more in this oblast."));
        if (app.forms.inkey(0) == key::kEsc) break;
      }
    } else {
      app.forms.say(11, 0, CENTER("No contacts have been made with this oblast."));
    }
    const int k = waitScrollKey(app);
    ws.select(kAreaOblast);
    if (k == key::kEsc) break;
    ws.skip(k == key::kPgDn ? 1 : -1);
  }
  ws.select(kAreaQso);
  ws.setFilter("");
  if (app.MINIFILES) reopenQsoIndexes(app);
}

}  // namespace talvo
