/*
 * Draws the two text rows of a pass over the country table. showCheckingCountry clears only row
 * 12, so the title from showCountryPass stays.
 */
#include "rules/country_pass_screen.h"

#include <string>

#include "data/app.h"
#include "shell/helpers.h"

namespace talvo {

void showCountryPass(App& app, std::string_view title, std::string_view note) {
  app.forms.clear();
  app.forms.say(9, 0, CENTER(title));
  if (!note.empty()) app.forms.say(12, 0, CENTER(note));
}

void showCheckingCountry(App& app, std::string_view prefix) {
  app.forms.clearRect(12, 0, 12, 79);
  app.forms.say(12, 0, CENTER("Checking country " + std::string(prefix)));
}

}  // namespace talvo
