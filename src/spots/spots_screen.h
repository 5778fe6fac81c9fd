// "S   DX Spots": the spots heard from the DX cluster, one a line, newest first (or by band),
// each marked by what the log still needs of it (award/needed.h) and coloured by that mark.
// Enter on a spot opens the QSO form with its call, frequency and mode typed in, and tunes
// the radio there when a rig is linked; a spot of a new country, when it first comes, sounds
// the program's tone.
//
//   row  1  "DX Spots", centred          rows 6-21  the spots, one a line
//   row  2  the cluster link's state     row 23     the keys
//   row  3  the order and the filter     row 24     warnings
//   rows 4-5  column heading and rule
#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace talvo {

class App;
struct NeedAnswer;

namespace links {
class SpotStore;
struct HeldSpot;
}  // namespace links

// What the screen needs of the cluster link (top/ puts it together). The radio is tuned
// through App::links.
struct SpotLinks {
  links::SpotStore* store = nullptr;    // none: no cluster is set up
  std::function<std::string()> status;  // the cluster link's state in one line
  std::function<void()> opening;        // the link follows the settings before the screen opens
  // The program's news hook calls what the screen hangs here while it waits for a key: the
  // list is looked at again and redrawn as spots come in.
  std::function<void()>* onNews = nullptr;
};

void spotsScreen(App& app, const SpotLinks& links);

// One spot's line: frequency in kHz, call, country prefix, time, spotter, mark, comment.
std::string spotLine(const links::HeldSpot& held, const NeedAnswer& answer);

}  // namespace talvo
