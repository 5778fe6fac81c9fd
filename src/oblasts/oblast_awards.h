// The printed oblast reference and the submissions for the Russian oblast award R-O, in its
// three grades (3rd: all bands, 2nd: 40 m, 1st: 160/80 m) and levels (R-100-O, R-150-O, all
// active oblasts).
#pragma once

#include <string>

namespace talvo {

class App;

// "P   Print Oblast Reference": the grid of the active oblasts, the grid of the deleted
// ones, and a summary page whose totals cover both.
void PROREF(App& app);

// May a grade be submitted, given its confirmed oblasts, those already submitted for it and
// the active oblasts?
bool OSTICKER(long confirmed, long submitted, long active);

// The level an application of `claimed` oblasts is made at: "ALL", "150" or "100"; "" when
// fewer than 105 are claimed and no level applies.
std::string oblastLevel(long claimed, long active);

// "S   Submit Oblast Awards": the status of confirmed contacts, the grades that may be
// submitted, and the submission menu over them.
void OSUBMIT(App& app);

// One grade's application: `grade` "3rd Grade (All Band)", "2nd Grade (40 Meter)" or "1st
// Grade (80 Meter)", `label` "all", "40" or "80"; `active` is the number of active oblasts.
// True when the operator accepted it and the oblasts' flags of the grade were set. Esc
// during the listing or a refused printout leaves everything as it was (false).
bool SUBOBL(App& app, const std::string& grade, const std::string& label, long active);

}  // namespace talvo
