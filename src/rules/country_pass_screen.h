// The screen of a pass over the whole country table (building the prefix table, computing
// beam headings): a title on row 9 and, on row 12, the country being worked on.
#pragma once

#include <string_view>

namespace talvo {

class App;

// Clears the screen and shows the title centred on row 9 and `note` (if any) on row 12.
void showCountryPass(App& app, std::string_view title, std::string_view note = {});

// Row 12 cleared and "Checking country " with the prefix centred on it.
void showCheckingCountry(App& app, std::string_view prefix);

}  // namespace talvo
