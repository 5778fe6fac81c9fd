#include "qsl/tag_needed.h"

#include <algorithm>
#include <array>
#include <bit>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "award/band_step.h"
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

using store::isTrue;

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
// group, so a pass tags an unconfirmed contact only when its group has no card. The zones'
// groups are the SSB, CW and RTTY marks: MODECLASS puts FT8 and PSK31 beside RTTY (and is the
// mode itself for every mode of the spec, whose key this stays).
constexpr const char* kCountryOrder = "(Precall+RNDFREQ(Band,-1)+IIF(Confirm,\"1\",\"2\"))";
constexpr const char* kZoneOrder = "(Qzone+RNDFREQ(Band,-1)+MODECLASS(Mode)+IIF(Confirm,\"1\",\"2\"))";
constexpr const char* kOblastOrder = "(Special+RNDFREQ(Band,-1)+IIF(Confirm,\"1\",\"2\"))";
// Built unique: per call, band and mode the first contact without a card sent ("N") and the
// first with one ("Y").
constexpr const char* kNeverQsledOrder = "(Call+RNDFREQ(Band,-1)+Mode+IIF(Sentqsl,\"Y\",\"N\"))";
constexpr const char* kNeverQsledGroup = "(Call+RNDFREQ(Band,-1)+Mode)";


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

void appendName(std::string& needType, const char* name) {
  needType = needType.empty() ? name : needType + " & " + name;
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

// The walk's tags from one read: per call, band code and mode, the first contact (by record
// number, as the unique ordering keeps it) with no card sent, unless one of the group has
// been sent a card. The groups' keys lie side by side in one block, found through an
// open-addressed table of their places: a log of decades has nearly as many groups as
// contacts.
void tagNeverQsledByRead(App& app) {
  store::Workspace& ws = app.ws;
  ws.select(kAreaQso);
  const store::DbfTable& t = ws.table();
  const int call = t.fieldIndex("Call"), band = t.fieldIndex("Band"), mode = t.fieldIndex("Mode"),
            sentqsl = t.fieldIndex("Sentqsl");
  const std::size_t callWidth = t.text(t.blankRecord(), call).size(), modeWidth = t.text(t.blankRecord(), mode).size();
  const std::size_t stride = callWidth + 2 + modeWidth;  // RNDFREQ(Band,-1) is two characters
  struct Group {
    std::uint32_t firstUnsent = 0;
    bool sent = false;
  };
  const std::uint32_t n = t.recordCount();
  std::vector<Group> groups;
  std::string keys;
  groups.reserve(n);
  keys.reserve(static_cast<std::size_t>(n) * stride);
  std::vector<std::uint32_t> slots(std::bit_ceil(2 * static_cast<std::size_t>(n) + 16), 0);  // group + 1
  const std::size_t mask = slots.size() - 1;
  BandTextCache<std::string> codes;
  std::string key(stride, ' ');
  for (std::uint32_t r = 1; r <= n; ++r) {
    if (r % 8192 == 0) CHECK_ESC(app);
    const char* rec = t.record(r);
    const std::string& code = codes.get(t, rec, band, [](double f) {
      std::string c = RNDFREQ(f, -1);
      c.resize(2, ' ');
      return c;
    });
    key.replace(0, callWidth, t.text(rec, call));
    key.replace(callWidth, 2, code, 0, 2);
    key.replace(callWidth + 2, modeWidth, t.text(rec, mode));
    std::size_t slot = std::hash<std::string_view>{}(key) & mask;
    while (slots[slot] != 0 && std::string_view(keys).substr((slots[slot] - 1) * stride, stride) != key)
      slot = (slot + 1) & mask;
    if (slots[slot] == 0) {
      groups.emplace_back();
      keys += key;
      slots[slot] = static_cast<std::uint32_t>(groups.size());
    }
    Group& g = groups[slots[slot] - 1];
    if (isTrue(t.text(rec, sentqsl)[0])) {
      g.sent = true;
    } else if (g.firstUnsent == 0) {
      g.firstUnsent = r;
    }
  }
  std::vector<std::uint32_t> needed;
  for (const Group& g : groups)
    if (!g.sent && g.firstUnsent != 0) needed.push_back(g.firstUnsent);
  std::sort(needed.begin(), needed.end());
  ws.replaceInRecords("Tagflag", Value(true), needed);
}

// The records of QSO that `test` picks from their stored bytes, in record order; those within
// QSO's filter when it is one a raw test is known for (none or an oblast rule), otherwise
// through the store's walk of the filter.
template <class Test>
std::vector<std::uint32_t> recordsWhere(App& app, Test&& test) {
  store::Workspace& ws = app.ws;
  ws.select(kAreaQso);
  const store::DbfTable& t = ws.table();
  const std::string filter(store::trim(ws.filter()));
  std::function<bool(const char*)> inFilter;
  if (filter.empty()) inFilter = [](const char*) { return true; };
  else inFilter = contactRuleTest(app, filter);
  std::vector<std::uint32_t> records;
  if (inFilter) {
    for (std::uint32_t r = 1, n = t.recordCount(); r <= n; ++r) {
      const char* rec = t.record(r);
      if (inFilter(rec) && test(rec)) records.push_back(r);
    }
  } else {
    ws.setOrder(kOrderRecord);
    for (ws.goTop(); !ws.eof(); ws.skip())
      if (test(t.record(ws.recno()))) records.push_back(ws.recno());
  }
  return records;
}

// An unconfirmed contact on none of the bands can count for no award, yet the award passes
// step over it; it is needed all the same (an import keeps only what is tagged). Within the
// category's filter.
void tagOffBand(App& app) {
  store::Workspace& ws = app.ws;
  ws.select(kAreaQso);
  const store::DbfTable& t = ws.table();
  const int confirm = t.fieldIndex("Confirm"), tagflag = t.fieldIndex("Tagflag"), band = t.fieldIndex("Band");
  ws.replaceInRecords("Tagflag", Value(true), recordsWhere(app, [&](const char* rec) {
                        return !isTrue(t.text(rec, confirm)[0]) && !isTrue(t.text(rec, tagflag)[0]) &&
                               FREQ2EDGE(t.number(rec, band)) == 0;
                      }));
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

// Runs one category. Returns false when the menu is to close (A and X). The walk route puts
// QSO in the category's order first; the read route needs no order.
bool runCategory(App& app, ScratchQsoIndex& scratch, int choice, std::string& needType, TagRoute route) {
  store::Workspace& ws = app.ws;
  const bool walk = route == TagRoute::Walk;
  switch (choice) {
    case kAll:
      ws.replaceAll("Tagflag", Value(true), "( .NOT.Confirm .AND. .NOT.Tagflag)");
      needType = "All QSOs";
      return false;
    case kCountries: {
      QsoFilterOff filterOff(app);
      if (walk) orderBy(app, scratch, kCountryOrder, false);
      DxccTally tally;  // the counters start at 0 for every pass
      CHKCTY(app, tally, nullptr, true, walk ? StatusRoute::Walk : StatusRoute::Best);
      tagOffBand(app);
      appendName(needType, "Countries");
      return true;
    }
    case kZones: {
      QsoFilterOff filterOff(app);
      if (walk) orderBy(app, scratch, kZoneOrder, false);
      WazTally tally;
      CHKZONES(app, tally, nullptr, true, walk ? ZoneRoute::Walk : ZoneRoute::Best);
      tagOffBand(app);
      appendName(needType, "Zones");
      return true;
    }
    case kOblasts: {
      QsoFilterOff filterOff(app);
      if (walk) orderBy(app, scratch, kOblastOrder, false);
      ws.setFilter(kOblastTaggingRule);
      OblastTally tally;
      CHKOBLAST(app, tally, nullptr, true, walk ? OblastRoute::Walk : OblastRoute::Best);
      ws.select(kAreaQso);
      tagOffBand(app);
      appendName(needType, "Oblasts");
      return true;
    }
    case kNeverQsled: {
      QsoFilterOff filterOff(app);
      if (walk) {
        // Unique for this one build only: the next build keeps every contact again.
        orderBy(app, scratch, kNeverQsledOrder, true);
        tagNeverQsled(app);
      } else {
        tagNeverQsledByRead(app);
      }
      appendName(needType, "Never QSLed");
      return true;
    }
    case kComplete:
      if (needType.empty()) needType = "No QSOs";
      return false;
    default:
      WARNING(app, "Invalid choice!", kWarningSeconds);
      return true;
  }
}

bool isCategory(int choice) { return choice >= kAll && choice <= kNeverQsled; }

}  // namespace

std::string TAGNEED(App& app, bool labelTag, TagRoute route) {
  forms::InProcedure in(app.forms, "TAGNEED");
  store::Workspace& ws = app.ws;
  std::string needType;
  ws.select(kAreaQso);
  {
    // Reopens the permanent indexes, at the top, and erases XSCRAP however this is left.
    ScratchQsoIndex scratch(app);
    reopenQsoIndexes(app);  // the permanent set alone: a date index built for editing is closed
    if (app.MINIFILES)
      for (const std::string& file : {app.files.XQSODATE, app.files.XQSOZONE, app.files.XQSOSPCL}) ws.deleteFile(file);
    bool firstTime = true;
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
      if (isCategory(picked) && firstTime) {
        firstTime = false;
        ws.select(kAreaQso);
        ws.setFilter("");
        const store::DbfTable& t = ws.table();
        const int tagflag = t.fieldIndex("Tagflag");
        // Only the records that change.
        ws.replaceInRecords("Tagflag", Value(false),
                            recordsWhere(app, [&](const char* rec) { return isTrue(t.text(rec, tagflag)[0]); }));
      }
      try {
        more = runCategory(app, scratch, picked, needType, route);
      } catch (const Abandon&) {
        // "Aborted!" was shown; the tags set so far stay and the category is not named.
      }
    }
    needType = std::string(store::trimRight(needType));
    ws.select(kAreaQso);
    ws.setFilter("");
    if (labelTag && !needType.empty()) {
      pleaseWait(app, "TALVO is setting Print QSL tags.");
      // Earlier print requests stay; a contact already sent a card gets none.
      ws.replaceAll("Printqsl", Value(true), "(Tagflag .AND. .NOT.Sentqsl .AND. .NOT.Printqsl)");
    }
  }
  ws.select(kAreaQso);
  ws.setFilter("");
  ws.goTop();
  return needType;
}

}  // namespace talvo
