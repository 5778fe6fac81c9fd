// The special award identifier of a contact (US state, Canadian province, Chinese or
// Australian call area, Russian oblast, nationality of an Antarctic station) and the CQ zone
// that follows from it.
#pragma once

#include <string>
#include <string_view>

namespace talvo {

class App;

// The Oprefix of the oblast a callsign's station is in (five characters), or "?    ".
// Selects OBLAST and moves it.
std::string FINDOBL(App& app, std::string_view callsign);

// The special identifier for a contact with the country `countryPrefix`: five characters;
// "     " when the operator supplies it (K), "?    " when it cannot be derived.
std::string FINDSPCL(App& app, std::string_view countryPrefix, std::string_view callsign);

// The zone that follows from a special identifier: "01" ... "40", "? " when it cannot be
// derived, "" when the identifier says nothing about the zone. For the Soviet countries an
// identifier "?" takes the zone of the country COUNTRY is positioned on (if it has one);
// may select COUNTRY or OBLAST and moves OBLAST.
std::string FINDSPZONE(App& app, std::string_view special, std::string_view countryPrefix);

// The two-letter US state of an ARRL section of a contest exchange, or "".
std::string FINDSTATE(const App& app, std::string_view section);

}  // namespace talvo
