// The screen pieces the three QuickCheck lists share: the top lines of a country, oblast or
// callsign, the pages of contact lines under a heading, the scroll prompt and the bottom-line
// failure message.
#pragma once

#include <functional>
#include <optional>
#include <string>

namespace talvo {

class App;

// Where a list puts its heading and contacts, and whether a line shows the special
// identifier (an oblast's own list leaves it out: it is the oblast itself).
struct ContactLayout {
  int headingRow;
  int column;
  const char* heading;
  int bars;
  bool withSpecial;
};

// Callsigns and countries: contacts on rows 8 to 21 (14 a page).
inline constexpr ContactLayout kCallLayout = {
    6, 2, "Call         Zone  *      Freq   Mode  Date      Comments", 76, true};
// Oblasts: contacts on rows 9 to 21 (13 a page).
inline constexpr ContactLayout kOblastLayout = {
    7, 4, "Call         Zone  Freq    Mode   Date      Comments", 72, false};

inline constexpr int kLastContactRow = 21;

// The contact QSO stands on as one line of the layout: the callsign in capitals when the
// contact is confirmed, in small letters when it is not.
std::string contactLine(App& app, const ContactLayout& layout);

// Clears the rows from the heading down, shows the heading and its rule, and the contacts
// from the current QSO record on while `belongs` holds and the page has room. True when the
// page is full and the next contact still belongs (another page follows).
bool printContactPage(App& app, const ContactLayout& layout, const std::function<bool()>& belongs);

// What the top of a page says about a country.
struct CountryView {
  std::string prefix;          // as stored, five characters
  std::string NAME;            // as stored
  bool DELETED = false;
  std::optional<int> HEADING;  // none when the country is not on file
};

// The country COUNTRY stands on.
CountryView currentCountry(App& app);

// Clears the screen; row 3: "(Deleted)" in the highlight colours, or the bearing with the
// degree sign (nothing without a heading); row 1: the title, centred.
void showTopLines(App& app, const std::string& title, bool deleted, std::optional<int> heading);

// Rows 4-5: the country's slots from the log, a band a column with a letter for each mode
// category ("PCR": capital confirmed, small worked, "." neither); row 22: the legend of the
// grid and of the callsigns' letter case. Nothing when the App has no needed answers.
void showCountrySlots(App& app, const std::string& prefix);

// Row 23: the scroll prompt; then, in the menu colours and with the type-ahead emptied,
// waits for PgDn, PgUp or Esc and returns it.
int waitScrollKey(App& app);

// A look-up that found nothing: the message on row 24 for 2 seconds, then up to 2 more.
void failLookup(App& app, const std::string& message);

}  // namespace talvo
