/*
 * Each check hands its test to verdict, which passes a field left with Up or Ctrl-W without
 * looking at it, passes a good value, and otherwise shows the message for two seconds and returns
 * false.
 */
#include "edit/position_checks.h"

#include "data/app.h"
#include "platform/keys.h"
#include "shell/helpers.h"

namespace talvo {
namespace {

// Going back up the form, or leaving it at once, is never stopped by a check.
bool leavingBackwards(App& app) {
  const int k = app.forms.lastKey();
  return k == platform::key::kUp || k == platform::key::kCtrlW;
}

bool verdict(App& app, bool good, std::string_view message) {
  if (leavingBackwards(app) || good) return true;
  WARNING(app, message, 2);
  return false;
}

// One letter, a or b, followed only by blanks: "N " passes, " N" fails on its first character, and
// "NS" fails on its trimmed length.
bool oneOf(std::string_view letter, char a, char b) {
  return letter.size() >= 1 && (letter[0] == a || letter[0] == b) && store::trim(letter).size() == 1;
}

}  // namespace

// Both ends are accepted: 0 and 90 pass, 90.5 does not.
bool VALIDLAT(App& app, double latitude) {
  forms::InProcedure in(app.forms, "VALIDLAT");
  return verdict(app, latitude >= 0 && latitude <= 90, "Enter a latitude from 0 to 90!");
}

bool VALIDNS(App& app, std::string_view northSouth) {
  forms::InProcedure in(app.forms, "VALIDNS");
  return verdict(app, oneOf(northSouth, 'N', 'S'), "Enter N or S!");
}

bool VALIDLONG(App& app, double longitude) {
  forms::InProcedure in(app.forms, "VALIDLONG");
  return verdict(app, longitude >= 0 && longitude <= 180, "Enter a longitude from 0 to 180!");
}

bool VALIDEW(App& app, std::string_view eastWest) {
  forms::InProcedure in(app.forms, "VALIDEW");
  return verdict(app, oneOf(eastWest, 'E', 'W'), "Enter E or W!");
}

}  // namespace talvo
