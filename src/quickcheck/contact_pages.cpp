/*
 * Draws the screen pieces shared by the QuickCheck lists through app.forms, reading whatever
 * record app.ws currently stands on. printContactPage walks the QSO records forward from the
 * caller's position, formatting each with contactLine and advancing with skip. The caller must
 * therefore select and position the area first, and it uses the result to decide whether to page
 * again. showTopLines clears the whole screen, so it has to come before showCountrySlots and the
 * contact rows.
 */
#include "quickcheck/contact_pages.h"

#include <array>
#include <cctype>
#include <string_view>

#include "data/app.h"
#include "data/layouts.h"
#include "platform/keys.h"
#include "rules/band_rules.h"
#include "shell/helpers.h"
#include "store/expression.h"

namespace talvo {
namespace {

namespace key = platform::key;

// The character repeated to draw the rule under a heading.
constexpr char kBar = '\xC4';

// The ten award bands of the country slots, 160 m first.
constexpr std::array<std::string_view, 10> kBandNames = {"160", "80", "40", "30", "20", "17", "15", "12", "10", "6"};

// Folds every character to one case, so "ok1ABC" becomes "OK1ABC" when confirmed. The cast to
// unsigned char keeps toupper and tolower defined for bytes above 127.
std::string markConfirmation(std::string call, bool confirmed) {
  for (char& c : call)
    c = static_cast<char>(confirmed ? std::toupper(static_cast<unsigned char>(c))
                                    : std::tolower(static_cast<unsigned char>(c)));
  return call;
}

void clearRow(App& app, int row) { app.forms.clearRect(row, 0, row, 79); }

}  // namespace

// Reads the selected area's current record, so QSO must be selected. RNDFREQ with three decimals
// gives a six-character frequency. The two layouts differ only in the middle gaps, which keep the
// columns under each heading.
std::string contactLine(App& app, const ContactLayout& layout) {
  store::Workspace& ws = app.ws;
  const std::string call = markConfirmation(ws.fieldText("Call"), ws.field("Confirm").logical());
  const std::string frequency = RNDFREQ(ws.field("Band").number(), 3);
  const std::string date = store::formatDate(ws.field("Date").date(), app.forms.dateFormat());
  std::string line = call + "  " + ws.fieldText("Qzone");
  if (layout.withSpecial) {
    line += "  " + ws.fieldText("Special") + "   " + frequency + " " + ws.fieldText("Mode") + "  ";
  } else {
    line += "   " + frequency + "  " + ws.fieldText("Mode") + "   ";
  }
  return line + date + "  " + ws.fieldText("COMMENTS");
}

bool printContactPage(App& app, const ContactLayout& layout, const std::function<bool()>& belongs) {
  // Clears from the heading row down to row 24 so no lines remain from a longer earlier page.
  app.forms.clearRect(layout.headingRow, 0, 24, 79);
  app.forms.say(layout.headingRow, layout.column, layout.heading);
  app.forms.say(layout.headingRow + 1, layout.column, std::string(static_cast<std::size_t>(layout.bars), kBar));
  int row = layout.headingRow + 2;
  // Room is tested before belongs, so a full page never advances past the next contact. With
  // kCallLayout, rows 8 to 21 give 14 lines.
  while (row <= kLastContactRow && belongs()) {
    app.forms.say(row++, layout.column, contactLine(app, layout));
    app.ws.skip();
  }
  // After a full page, row is 22 and belongs checks the first unprinted record. A list ending
  // exactly on row 21 gives false, so no empty page follows.
  return row > kLastContactRow && belongs();
}

CountryView currentCountry(App& app) {
  store::Workspace& ws = app.ws;
  CountryView country;
  country.prefix = ws.fieldText("Prefix");
  country.NAME = ws.fieldText("NAME");
  country.DELETED = ws.field("Deleted").logical();
  country.HEADING = static_cast<int>(ws.field("HEADING").number());
  return country;
}

// A deleted country shows no bearing even when it has a heading. The title on row 1 is painted
// last.
void showTopLines(App& app, const std::string& title, bool deleted, std::optional<int> heading) {
  app.forms.clear();
  if (deleted) {
    app.forms.setColour(app.colours.CLRMENUBR);
    app.forms.say(3, 0, CENTER("(Deleted)"));
  } else if (heading) {
    app.forms.say(3, 0, CENTER("Bearing " + store::strFunction(*heading, 3) + App::DEGREE));
  }
  app.forms.say(1, 0, CENTER(title));
}

// Indexes kBandNames by slot position, so worked holds at most ten bands. "Band  " and "PCR   "
// are both six wide, so each column lines up when a band's cells take three characters like its
// name. For example, confirmed bit 1 gives 'C', and worked bit 0 alone gives 'p'.
void showCountrySlots(App& app, const std::string& prefix) {
  if (!app.needed) return;
  const CountrySlots slots = app.needed->countrySlots(prefix);
  std::string bands = "Band  ", cells = "PCR   ";
  for (std::size_t b = 0; b < slots.worked.size(); ++b) {
    const std::string_view meters = kBandNames[b];
    bands += std::string(3 - meters.size(), ' ') + std::string(meters);
    for (int m = 0; m < kCategories; ++m) {
      const auto bit = static_cast<std::uint8_t>(1u << m);
      const char letter = "PCR"[m];
      cells += (slots.confirmed[b] & bit) ? letter
               : (slots.worked[b] & bit)  ? static_cast<char>(std::tolower(static_cast<unsigned char>(letter)))
                                          : '.';
    }
    if (b + 1 < slots.worked.size()) {
      bands += "  ";
      cells += "  ";
    }
  }
  app.forms.say(4, 0, CENTER(bands));
  app.forms.say(5, 0, CENTER(cells));
  app.forms.say(22, 0, CENTER("Capitals: confirmed, small letters: worked only.  P phone, C CW, R RTTY/digital"));
}

// Emptying the type-ahead stops a key pressed while the page was drawn from being taken. Any key
// other than the three is ignored.
int waitScrollKey(App& app) {
  clearRow(app, 23);
  app.forms.say(23, 0, CENTER("Press <Page Down> & <Page Up> to scroll, or <Esc> to exit."));
  app.forms.setColour(app.colours.CLRMENU);
  app.host.keyboard.clear();
  for (;;) {
    const int k = app.forms.inkey(0);
    if (k == key::kPgDn || k == key::kPgUp || k == key::kEsc) return k;
  }
}

void failLookup(App& app, const std::string& message) {
  WARNING(app, message, 2);
  app.host.keyboard.clear();
  app.forms.inkey(2);
}

}  // namespace talvo
