#include "qsl/tag_needed.h"

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "award/indexes.h"
#include "data/abandon.h"
#include "data/app.h"
#include "data/layouts.h"
#include "data/station_files.h"
#include "dxcc/dxcc_status.h"
#include "oblasts/oblast_status.h"
#include "rules/band_rules.h"
#include "shell/helpers.h"
#include "shell/report.h"
#include "zones/zone_status.h"

namespace talvo {
namespace {

using store::Value;

constexpr double kWarningSeconds = 2;

enum Choice { kAll = 1, kCountries, kZones, kOblasts, kNeverQsled, kComplete };

const std::array<forms::MenuItem, 6> kTagMenu = {{
    {8, 27, "A   All Unconfirmed QSOs", "Identify all unconfirmed QSOs.  (All QSOs for contest import.)"},
    {9, 27, "D   Needed DXCC Countries", "Identify QSOs with needed countries on any band or mode."},
    {10, 27, "Z   Needed CQ Zones", "Identify QSOs with needed CQ zones on any band-mode combination."},
    {11, 27, "O   Needed Russian Oblasts", "Identify QSOs with needed Russian oblasts on any band or mode."},
    {12, 27, "Q   Stations Never QSLed", "Identify QSOs with stations not previously QSLed this band-mode."},
    {13, 27, "X   Complete and Exit", "Complete the command and return to the last menu."},
}};

// The orderings each award pass walks: confirmed contacts ahead of unconfirmed ones in each
// group, so a pass tags an unconfirmed contact only when its group has no card.
constexpr const char* kCountryOrder = "(Precall+RNDFREQ(Band,-1)+IIF(Confirm,\"1\",\"2\"))";
constexpr const char* kZoneOrder = "(Qzone+RNDFREQ(Band,-1)+Mode+IIF(Confirm,\"1\",\"2\"))";
constexpr const char* kOblastOrder = "(Special+RNDFREQ(Band,-1)+IIF(Confirm,\"1\",\"2\"))";
// Built unique: per call, band and mode the first contact without a card sent ("N") and the
// first with one ("Y").
constexpr const char* kNeverQsledOrder = "(Call+RNDFREQ(Band,-1)+Mode+IIF(Sentqsl,\"Y\",\"N\"))";
constexpr const char* kNeverQsledGroup = "(Call+RNDFREQ(Band,-1)+Mode)";

constexpr const char* kOblastContacts =
    "((Date>=stdatobl) .AND.((LEFT(Precall,1)=\"U\") .OR.((LEFT(Precall,3)=\"CE9\") .AND.(LEFT(Special,2)=\"4K\"))))";

// Removes QSO's filter however a category is left: a filter that outlived its category
// would hide every other contact from the next one.
class QsoFilterOff {
 public:
  explicit QsoFilterOff(App& app) : app_(app) {}
  ~QsoFilterOff() {
    try {
      app_.ws.select(kAreaQso);
      app_.ws.setFilter("");
    } catch (...) {
    }
  }
  QsoFilterOff(const QsoFilterOff&) = delete;
  QsoFilterOff& operator=(const QsoFilterOff&) = delete;

 private:
  App& app_;
};

void appendName(std::string& NEED_TYPE, const char* name) {
  NEED_TYPE = NEED_TYPE.empty() ? name : NEED_TYPE + " & " + name;
}

// Every station, band and mode with no card sent gets exactly one tagged contact: an "N"
// entry of the unique ordering is needed unless the next entry is the "Y" of its group.
void tagNeverQsled(App& app) {
  store::Workspace& ws = app.ws;
  ws.select(kAreaQso);
  ws.goTop();
  while (!ws.eof()) {
    app.forms.clearRect(12, 0, 12, platform::Screen::kCols - 1);
    app.forms.say(12, 27, "Checking callsign " + ws.fieldText("Call"));
    CHECK_ESC(app);
    if (ws.field("Sentqsl").logical()) {
      ws.skip();
      continue;
    }
    const std::uint32_t here = ws.recno();
    const std::string group = ws.evaluate(kNeverQsledGroup).text();
    ws.skip();
    const bool sentPartner =
        !ws.eof() && ws.field("Sentqsl").logical() && ws.evaluate(kNeverQsledGroup).text() == group;
    if (!sentPartner) {
      const bool atEnd = ws.eof();
      const std::uint32_t next = ws.recno();
      ws.goTo(here);
      ws.replace("Tagflag", Value(true));
      if (atEnd) break;
      ws.goTo(next);
    }
  }
}

// An unconfirmed contact on none of the bands can count for no award, yet the award passes
// step over it; it is needed all the same (an import keeps only what is tagged). Within the
// category's filter.
void tagOffBand(App& app) {
  store::Workspace& ws = app.ws;
  ws.select(kAreaQso);
  ws.setOrder(kOrderRecord);
  for (ws.goTop(); !ws.eof(); ws.skip())
    if (!ws.field("Confirm").logical() && !ws.field("Tagflag").logical() && FREQ2EDGE(ws.field("Band").number()) == 0)
      ws.replace("Tagflag", Value(true));
}

// The category's ordering as order 1, the permanent indexes kept open behind it: tags touch
// no key, so those stay current and need no rebuild when tagging ends.
void orderBy(App& app, ScratchQsoIndex& scratch, const char* key, bool unique) {
  const FileNames& f = app.files;
  scratch.build(key, unique);
  std::vector<std::string> files = {f.XSCRAP, f.XQSOPFX, f.XQSOCALL};
  std::vector<std::string> keys = {key, kKeyQsoPrefix, kKeyQsoCall};
  if (!app.MINIFILES) {
    files.insert(files.end(), {f.XQSODATE, f.XQSOZONE, f.XQSOSPCL});
    keys.insert(keys.end(), {kKeyQsoDate, kKeyQsoZone, kKeyQsoSpecial});
  }
  store::Workspace& ws = app.ws;
  ws.openIndexes(files, keys);
  ws.setOrder(1);
  ws.goTop();
}

// Runs one category. Returns false when the menu is to close (A and X).
bool runCategory(App& app, ScratchQsoIndex& scratch, int choice, std::string& NEED_TYPE) {
  store::Workspace& ws = app.ws;
  switch (choice) {
    case kAll:
      ws.replaceAll("Tagflag", Value(true), "( .NOT.Confirm .AND. .NOT.Tagflag)");
      NEED_TYPE = "All QSOs";
      return false;
    case kCountries: {
      QsoFilterOff filterOff(app);
      orderBy(app, scratch, kCountryOrder, false);
      DxccTally tally;  // the counters start at 0 for every pass
      CHKCTY(app, tally, nullptr, true);
      tagOffBand(app);
      appendName(NEED_TYPE, "Countries");
      return true;
    }
    case kZones: {
      QsoFilterOff filterOff(app);
      orderBy(app, scratch, kZoneOrder, false);
      WazTally tally;
      CHKZONES(app, tally, nullptr, true);
      tagOffBand(app);
      appendName(NEED_TYPE, "Zones");
      return true;
    }
    case kOblasts: {
      QsoFilterOff filterOff(app);
      orderBy(app, scratch, kOblastOrder, false);
      ws.setFilter(kOblastContacts);
      OblastTally tally;
      CHKOBLAST(app, tally, nullptr, true);
      ws.select(kAreaQso);
      tagOffBand(app);
      appendName(NEED_TYPE, "Oblasts");
      return true;
    }
    case kNeverQsled: {
      QsoFilterOff filterOff(app);
      // Unique for this one build only: the next build keeps every contact again.
      orderBy(app, scratch, kNeverQsledOrder, true);
      tagNeverQsled(app);
      appendName(NEED_TYPE, "Never QSLed");
      return true;
    }
    case kComplete:
      if (NEED_TYPE.empty()) NEED_TYPE = "No QSOs";
      return false;
    default:
      WARNING(app, "Invalid choice!", kWarningSeconds);
      return true;
  }
}

bool isCategory(int choice) { return choice >= kAll && choice <= kNeverQsled; }

}  // namespace

std::string TAGNEED(App& app, bool LABELTAG) {
  forms::InProcedure in(app.forms, "TAGNEED");
  store::Workspace& ws = app.ws;
  std::string NEED_TYPE;
  ws.select(kAreaQso);
  {
    // Reopens the permanent indexes, at the top, and erases XSCRAP however this is left.
    ScratchQsoIndex scratch(app);
    reopenQsoIndexes(app);  // the permanent set alone: a date index built for editing is closed
    if (app.MINIFILES)
      for (const std::string& file : {app.files.XQSODATE, app.files.XQSOZONE, app.files.XQSOSPCL}) ws.deleteFile(file);
    bool FIRST_TIME = true;
    int choice = kAll;
    for (bool more = true; more;) {
      ws.select(kAreaQso);
      app.forms.setMessages(true, 21, true);
      app.forms.clear();
      app.forms.say(1, 0, CENTER("Select one or more NEEDED QSO categories before exiting."));
      app.host.keyboard.clear();
      const int picked = app.forms.menu(kTagMenu, choice);
      if (picked != 0) {
        choice = picked;  // the bar comes back to the entry used last
        pleaseWait(app, "TALVO is checking for needed QSOs.");
      }
      if (isCategory(picked) && FIRST_TIME) {
        FIRST_TIME = false;
        ws.select(kAreaQso);
        ws.setFilter("");
        ws.replaceAll("Tagflag", Value(false), "Tagflag");  // only the records that change
      }
      try {
        more = runCategory(app, scratch, picked, NEED_TYPE);
      } catch (const Abandon&) {
        // "Aborted!" was shown; the tags set so far stay and the category is not named.
      }
    }
    NEED_TYPE = std::string(store::trimRight(NEED_TYPE));
    ws.select(kAreaQso);
    ws.setFilter("");
    if (LABELTAG && !NEED_TYPE.empty()) {
      pleaseWait(app, "TALVO is setting Print QSL tags.");
      // Earlier print requests stay; a contact already sent a card gets none.
      ws.replaceAll("Printqsl", Value(true), "(Tagflag .AND. .NOT.Sentqsl .AND. .NOT.Printqsl)");
    }
  }
  ws.select(kAreaQso);
  ws.setFilter("");
  ws.goTop();
  return NEED_TYPE;
}

}  // namespace talvo
