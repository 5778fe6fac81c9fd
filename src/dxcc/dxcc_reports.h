// The printed DXCC reports: the reference grid of every active and deleted country with its
// summary page (PRDREF), and the countries still needed in one of fourteen award categories
// (DNEEDLIST, PRNEED).
#pragma once

#include <string>

namespace talvo {

class App;

// "P   Print DXCC Reference".
void PRDREF(App& app);

// "N   Print Countries Needed List": the category menu.
void DNEEDLIST(App& app);

// The needed list of one category: TITLE names the award in the heading, FILTER is the QSO
// condition of the category ("" for all contacts).
void PRNEED(App& app, const std::string& title, const std::string& filter);

}  // namespace talvo
