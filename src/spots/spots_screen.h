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
class SpotStore;

struct SpotLinks {
  SpotStore* store = nullptr;                 // none: no cluster is set up
  std::function<std::string()> status;        // the cluster link's state in one line
  std::function<void(double khz, std::string_view mode)> tune;  // empty: no rig linked
  // Waits for a key, or for news from the links (0 then); without it the screen waits for
  // keys alone.
  std::function<int()> waitKeyOrNews;
};

void spotsScreen(App& app, const SpotLinks& links);

// One spot's line: frequency in kHz, call, country prefix, time, spotter, mark, comment.
struct HeldSpot;
struct NeedAnswer;
std::string spotLine(const HeldSpot& held, const NeedAnswer& answer);

}  // namespace talvo
