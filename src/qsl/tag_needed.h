// Needed-QSL tagging: the operator picks one or more categories of contacts that still need
// a card (all unconfirmed ones, needed DXCC countries, CQ zones, Russian oblasts, stations
// never sent a card on a band and mode). Each category sets Tagflag on what it finds; the
// first category of a call starts from a clean slate and later ones add to it. With
// LABELTAG the tags become print requests (Printqsl) for contacts no card was sent to yet.
#pragma once

#include <string>

namespace talvo {

class App;

// Two routes tag the same contacts. The walk goes over QSO in each category's own order
// (built into XSCRAP) and tags as it goes; the read route finds the same contacts from one or
// two reads of the table in file order and writes their tags together (a test compares the
// two on random logs).
enum class TagRoute { Best, Walk };

// Runs the category menu until "A" or "X" and returns NEED_TYPE: the chosen categories'
// names joined by " & ", "All QSOs" after A, "No QSOs" when none was chosen. Leaves QSO
// selected with its permanent indexes reopened, at the top, without filter; XSCRAP erased.
std::string TAGNEED(App& app, bool labelTag, TagRoute route = TagRoute::Best);

}  // namespace talvo
