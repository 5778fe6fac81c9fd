#include "spots/spots_screen.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <vector>

#include "award/needed.h"
#include "data/app.h"
#include "data/live_links.h"
#include "edit/editor.h"
#include "edit/qso_menu.h"
#include "links/cluster_spots.h"
#include "platform/keys.h"
#include "shell/helpers.h"

namespace talvo {
namespace {

namespace key = platform::key;
using links::HeldSpot;
using links::Spot;

constexpr int kFirstRow = 6;
constexpr int kLastRow = 21;
constexpr int kPage = kLastRow - kFirstRow + 1;
constexpr char kBar = '\xC4';

const char* const kHeading = " Freq kHz  Call         Pfx    Time   Spotter    Need  Comment";

// The colour of a spot's line by its mark, taken from the colour sets: a red alarm for a new
// country, the bright colours of the forms for a band or mode, quieter ones for a card, a
// zone or an oblast. On a monochrome display the needed spots stand out bright or reversed.
struct MarkColours {
  Need mark;
  const char* colour;
  const char* mono;
};
constexpr MarkColours kMarkColours[] = {
    {Need::NEW, "W+/R", "W+/N"},  {Need::BAND, "GR+/B", "W+/N"}, {Need::MODE, "W+/BG", "W+/N"},
    {Need::QSL, "RB/W", "W/N"},   {Need::ZONE, "GR+/G", "W/N"},  {Need::OBL, "W/BG", "W/N"},
};

bool monochrome(const App& app) { return app.colours.CLRMENU == ColourSet::monochrome().CLRMENU; }

// The colour string of a mark; "" for a spot nothing is needed of (the screen's own colours).
std::string markColour(const App& app, Need mark) {
  for (const MarkColours& m : kMarkColours)
    if (m.mark == mark) return monochrome(app) ? m.mono : m.colour;
  return "";
}

std::string fitted(std::string_view text, std::size_t width) {
  std::string out(text.substr(0, std::min(text.size(), width)));
  out.resize(width, ' ');
  return out;
}

struct Row {
  const HeldSpot* held;
  NeedAnswer answer;
};

class SpotsView {
 public:
  SpotsView(App& app, const SpotLinks& links) : app_(app), links_(links) {
    if (links_.store)
      for (const HeldSpot* h : links_.store->list(false)) heard_ = std::max(heard_, h->serial);
  }

  void run() {
    for (;;) {
      show();
      const int k = waitKey();
      if (k == key::kEsc || k == 'X' || k == 'x') return;
      act(k);
    }
  }

 private:
  void show() {
    collect();
    soundNewCountries();
    draw();
  }

  // A key; spots that come meanwhile are shown at once (never while the QSO form is up).
  int waitKey() {
    if (!links_.onNews) return app_.forms.inkey(0);
    struct Hang {
      std::function<void()>& hook;
      ~Hang() { hook = nullptr; }
    } hang{*links_.onNews};
    hang.hook = [this] { show(); };
    return app_.forms.inkey(0);
  }

  // The spots as they stand now, each with its answer, in the order and filter chosen.
  void collect() {
    rows_.clear();
    if (!links_.store) return;
    links_.store->expire(app_.host.clock.nowSeconds());
    NeededClassifier& needed = neededOf(app_);
    const store::Date today = app_.today();
    for (const HeldSpot* h : links_.store->list(byBand_)) {
      NeedAnswer a = needed.classifySpot(h->spot.call, today, h->spot.khz / 1000, h->spot.mode);
      if (neededOnly_ && a.mark == Need::None) continue;
      rows_.push_back({h, std::move(a)});
    }
    // The selection stays on its spot while others come and go.
    const auto at = std::find_if(rows_.begin(), rows_.end(), [this](const Row& r) { return r.held->serial == selected_; });
    index_ = at != rows_.end() ? static_cast<int>(at - rows_.begin()) : std::min(index_, static_cast<int>(rows_.size()) - 1);
    if (index_ < 0) index_ = 0;
    if (!rows_.empty()) selected_ = rows_[static_cast<std::size_t>(index_)].held->serial;
  }

  void soundNewCountries() {
    bool newCountry = false;
    std::uint64_t newest = heard_;
    for (const Row& r : rows_) {
      if (r.held->serial <= heard_) continue;
      newest = std::max(newest, r.held->serial);
      newCountry = newCountry || r.answer.mark == Need::NEW;
    }
    heard_ = newest;
    if (newCountry) BEEP(app_, "NOTE");
  }

  void draw() {
    forms::Forms& f = app_.forms;
    f.setColour(app_.colours.CLRMENU);
    f.clear();
    f.say(1, 0, CENTER("DX Spots"));
    f.say(2, 0, CENTER(links_.status ? links_.status() : "No DX cluster is set up."));
    f.say(3, 0, CENTER(std::string(byBand_ ? "By band" : "Newest first") + (neededOnly_ ? ", needed only" : "")));
    f.say(4, 0, kHeading);
    f.say(5, 0, std::string(79, kBar));
    if (rows_.empty()) f.say(11, 0, CENTER(neededOnly_ ? "No needed spots." : "No spots yet."));
    top_ = std::clamp(top_, std::max(0, index_ - kPage + 1), index_);
    for (int i = 0; i < kPage && top_ + i < static_cast<int>(rows_.size()); ++i) drawRow(kFirstRow + i, top_ + i);
    f.say(23, 0, CENTER("Enter log it   B by band / newest first   N needed only / all   Esc back"));
  }

  void drawRow(int screenRow, int i) {
    forms::Forms& f = app_.forms;
    const Row& r = rows_[static_cast<std::size_t>(i)];
    const bool chosen = i == index_;
    // The chosen spot in the menu's highlight, its mark word still on it.
    const std::string colour =
        chosen ? forms::formatColourPair(f.colours().enhanced) : markColour(app_, r.answer.mark);
    std::string text = spotLine(*r.held, r.answer);
    if (chosen) text[0] = '>';
    const std::string previous = colour.empty() ? "" : f.setColour(colour);
    f.say(screenRow, 0, text);
    if (!previous.empty()) f.setColour(previous);
  }

  void act(int k) {
    const int last = static_cast<int>(rows_.size()) - 1;
    switch (k) {
      case key::kUp: move(index_ - 1); break;
      case key::kDown: move(index_ + 1); break;
      case key::kPgUp: move(index_ - kPage); break;
      case key::kPgDn: move(index_ + kPage); break;
      case key::kHome: move(0); break;
      case key::kEnd: move(last); break;
      case key::kEnter:
        if (!rows_.empty()) logSpot(rows_[static_cast<std::size_t>(index_)].held->spot);
        break;
      default:
        switch (std::toupper(k)) {
          case 'B': byBand_ = !byBand_; break;
          case 'N': neededOnly_ = !neededOnly_; break;
          default: break;
        }
    }
  }

  void move(int to) {
    if (rows_.empty()) return;
    index_ = std::clamp(to, 0, static_cast<int>(rows_.size()) - 1);
    selected_ = rows_[static_cast<std::size_t>(index_)].held->serial;
  }

  void logSpot(const Spot& spot) {
    if (app_.links) app_.links->tuneRig(spot.khz / 1000, spot.mode);
    const ContactStart start{spot.call, spot.khz / 1000, spot.mode};
    const std::string colours = app_.forms.setColour(app_.colours.CLRMENU);
    addQsos(app_, &start);
    app_.forms.setColour(colours);
  }

  App& app_;
  const SpotLinks& links_;
  std::vector<Row> rows_;
  bool byBand_ = false;
  bool neededOnly_ = false;
  int index_ = 0;
  int top_ = 0;
  std::uint64_t selected_ = 0;
  std::uint64_t heard_ = 0;  // the newest spot already heard (no tone for it again)
};

}  // namespace

std::string spotLine(const HeldSpot& held, const NeedAnswer& answer) {
  const Spot& s = held.spot;
  char frequency[16];
  std::snprintf(frequency, sizeof frequency, "%9.1f", s.khz);
  char time[16] = "     ";
  if (s.hhmm >= 0) std::snprintf(time, sizeof time, "%04dZ", s.hhmm);
  const std::string prefix = answer.prefix == "?" ? "?" : answer.prefix;
  std::string line = fitted(frequency, 9) + "  " + fitted(s.call, 12) + " " + fitted(prefix, 5) + "  " +
                     fitted(time, 5) + "  " + fitted(s.spotter, 9) + "  " + fitted(needWord(answer.mark), 4) + "  " +
                     s.comment;
  return fitted(line, 79);
}

void spotsScreen(App& app, const SpotLinks& links) {
  forms::InProcedure in(app.forms, "SPOTS");
  if (links.opening) links.opening();
  const std::string colours = app.forms.colours().text();
  SpotsView(app, links).run();
  app.forms.setColour(colours);
}

}  // namespace talvo
