// The look-ups of the Edit QSO and QSL menus: "P" by country prefix ("?" browses the contacts
// of unknown country), "C" by callsign, "E" by date and time. Each asks on row 17 with the
// menu's message line off, puts QSO in the order it searches and opens the QSO editor on the
// contact found, or warns in the menu's own words. They search within QSO's filter: the QSL
// menu runs them over its unconfirmed contacts.
#pragma once

namespace talvo {

class App;

struct QsoLookupWords {
  int callColumn;              // where "Enter a callsign" stands
  const char* prefixNotFound;  // "Prefix not found!"
  const char* callNotFound;    // "Callsign not found!"
  const char* timeNotFound;    // "No QSOs after the given time!"
};

void editQsosByPrefix(App& app, const QsoLookupWords& words);
void editQsosByCall(App& app, const QsoLookupWords& words);
void editQsosByTime(App& app, const QsoLookupWords& words);

}  // namespace talvo
