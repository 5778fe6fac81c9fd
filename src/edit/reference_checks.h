// The field checks of the country and oblast forms: a country's prefix list, its start and
// deletion dates and its CQ zones, and an oblast's number. (A country's position is checked
// by edit/position_checks.h; required fields and an oblast's zone by the contact form's
// checks.)
//
// Each check runs when its field is left and reads how it was left: going back up the form
// (Up) or saving at once (Ctrl-W) is never stopped. A refused value keeps the cursor in the
// field, with a two-second warning or with the corrected value typed in for the operator
// (KBDSTUFF), which is then checked again.
#pragma once

#include "store/value.h"

namespace talvo {

class App;

// Blanks inside the list are typed out ("W, K" becomes "W,K"). An empty list is let
// through with a warning: the country is then never found from a callsign.
bool VALIDLST(App& app, const store::Value& prefixList);

// Empty: STDATE is typed in (and set in M->EFFDATE first, so the two-digit year typed
// reads back as 1945). Before STDATE: refused.
bool VALIDEFD(App& app, const store::Value& effectiveFrom);

// Before STDATE: refused. Empty: refused for a country marked deleted (M->DELETED), let
// through for a current one.
bool VALIDDLD(App& app, const store::Value& deletedOn);

// One zone is typed in as two digits at the left of the field ("5" and " 7" become "05"
// and "07"); a lone zone above 40 is refused; a list of zones is taken as typed.
bool VALIDCZN(App& app, const store::Value& countryZones);

// Required; a number not at the right of its three places is moved there ("7" becomes
// "  7"), the way the oblast table keeps them.
bool VALIDONUM(App& app, const store::Value& oblastNumber);

}  // namespace talvo
