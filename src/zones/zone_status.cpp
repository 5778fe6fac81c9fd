#include "zones/zone_status.h"

#include <cstdint>
#include <optional>

#include "award/band_step.h"
#include "award/indexes.h"
#include "award/recovery.h"
#include "data/abandon.h"
#include "data/app.h"
#include "data/layouts.h"
#include "rules/mode_table.h"
#include "shell/helpers.h"
#include "shell/report.h"

namespace talvo {

const std::array<const char*, AwardConstants::AWARDS_Z> WAZ_TEXT = {
    "Mixed",    "Phone",   "SSB",     "CW",       "RTTY",    "Five Band", "160 Meter", "80 SSB",  "80 CW",
    "80 RTTY",  "40 SSB",  "40 CW",   "40 RTTY",  "30 Meter", "30 CW",    "30 RTTY",   "20 SSB",  "20 CW",
    "20 RTTY",  "17 Meter", "17 SSB", "17 CW",    "17 RTTY", "15 SSB",    "15 CW",     "15 RTTY", "12 Meter",
    "12 SSB",   "12 CW",   "12 RTTY", "10 SSB",   "10 CW",   "10 RTTY"};

int wazCategory(std::string_view suffix) {
  for (int c = 0; c < AwardConstants::AWARDS_Z; ++c)
    if (suffix == AwardConstants::WAZ_SUFFIX[static_cast<std::size_t>(c)]) return c;
  return -1;
}

std::string zonesSubmitted(const App& app, std::string_view band) {
  std::string marks = app.settings.text("ZONES" + std::string(band));
  marks.resize(kZones, ' ');
  return marks;
}

namespace {

enum ModeClass { kSsb, kCw, kRtty, kAmFm, kOtherMode };

// By the mode's award group (mode_table.h): the sidebands are SSB, today's digital modes RTTY,
// the other phone modes (digital voice with them) count as AM and FM do.
ModeClass modeClass(std::string_view mode) {
  const ModeEntry* e = modeEntry(mode);
  if (!e) return kOtherMode;
  if (e->sideband) return kSsb;
  switch (e->group) {
    case ModeGroup::kPhone: return kAmFm;
    case ModeGroup::kCw: return kCw;
    case ModeGroup::kDigital: return kRtty;
    case ModeGroup::kNone: break;
  }
  return kOtherMode;
}

// What the categories of each band are: the single-band category (160, 30, 17, 12 m) and the
// band-mode ones (SSB, CW, RTTY; none for 160 m and for 30 m SSB), -1 where there is none.
struct BandCategories {
  int single = -1;
  std::array<int, 3> modes{-1, -1, -1};
  bool fiveBand = false;
};

const std::array<BandCategories, kZoneBands>& bandCategories() {
  static const std::array<BandCategories, kZoneBands> table = [] {
    std::array<BandCategories, kZoneBands> t{};
    for (int b = 0; b < kZoneBands; ++b) {
      const std::string meters = kAwardBands[static_cast<std::size_t>(b)].meters;
      BandCategories& c = t[static_cast<std::size_t>(b)];
      c.single = wazCategory(meters);
      c.modes = {wazCategory(meters + "sb"), wazCategory(meters + "cw"), wazCategory(meters + "ry")};
      c.fiveBand = meters == "80" || meters == "40" || meters == "20" || meters == "15" || meters == "10";
    }
    return t;
  }();
  return table;
}

// The zone counted in a Qzone text: "01" to "40" exactly, else 0.
int zoneNumber(std::string_view qzone) {
  if (qzone.size() < 2 || qzone[0] < '0' || qzone[0] > '9' || qzone[1] < '0' || qzone[1] > '9') return 0;
  if (qzone.size() > 2 && !store::trimRight(qzone.substr(2)).empty()) return 0;
  const int n = (qzone[0] - '0') * 10 + (qzone[1] - '0');
  return n >= 1 && n <= kZones ? n : 0;
}

std::string twoDigits(int zone) { return std::string(1, static_cast<char>('0' + zone / 10)) + static_cast<char>('0' + zone % 10); }

using store::blanks;

// The zone number on row 12 while the pass runs, and the Esc check once per zone.
void showZone(App& app, bool printing, const std::string& reportText) {
  if (!printing) {
    app.forms.clearRect(12, 0, 12, platform::Screen::kCols - 1);
    app.forms.say(12, 31, "Checking zone " + reportText);
  }
  CHECK_ESC(app);
}

// No contact with a zone: the pass has nothing to show.
[[noreturn]] void noZones(App& app) {
  app.printer.DEV_PRINT = false;
  app.forms.clear();
  app.forms.say(11, 0, CENTER("No Zones!"));
  BEEP(app, "WARNING");
  app.host.keyboard.waitKeyFor(2);
  throw Abandon();
}

// The counters of one finished zone (step 4.7), read from its flags.
void rollUpZone(WazTally& t, ZoneStatus& z) {
  if (z.WKD) {
    ++t.WKDTOT[kWazMixed];
    if (z.CFM) ++t.CFMTOT[kWazMixed];
  }
  if (z.WKDF) {
    ++t.WKDTOT[kWazPhone];
    z.TXT[0] = 'p';
    if (z.CFMF) ++t.CFMTOT[kWazPhone], z.TXT[0] = 'P';
    if (z.WKDSB) {
      ++t.WKDTOT[kWazSsb];
      z.TXT[1] = 's';
      if (z.CFMSB) ++t.CFMTOT[kWazSsb], z.TXT[1] = 'S';
    }
  }
  // CW and RTTY stand on their own: a zone worked only on CW is a CW zone.
  if (z.WKDCW) {
    ++t.WKDTOT[kWazCw];
    z.TXT[2] = 'c';
    if (z.CFMCW) ++t.CFMTOT[kWazCw], z.TXT[2] = 'C';
  }
  if (z.WKDRY) {
    ++t.WKDTOT[kWazRtty];
    z.TXT[3] = 'r';
    if (z.CFMRY) ++t.CFMTOT[kWazRtty], z.TXT[3] = 'R';
  }
}

// ---- the printed reference grid ----

void printHead(App& app, ReportPage& page) {
  const std::string title = app.USERCALL + " CQ Zone Reference";
  page.line("");
  page.line(CENTER(title) + blanks(22 - (18 + static_cast<int>(app.USERCALL.size())) / 2) + page.today());
  for (int i = 0; i < 5; ++i) page.line("");
  std::string heading = blanks(7) + "Zone     Modes      ";
  for (const char* label : {" 160", " 80 ", " 40 ", " 30 ", " 20 ", " 17 ", " 15 ", " 12 ", " 10 "})
    heading += app.VL + label;
  page.line(heading + app.VL);
}

std::string separator(App& app) {
  std::string line = blanks(7);
  for (int i = 0; i < 20; ++i) line += app.HL;
  for (int b = 0; b < kZoneBands; ++b) {
    line += app.printer.grid.XL;
    for (int i = 0; i < 4; ++i) line += app.HL;
  }
  return line + app.printer.grid.EL;
}

void printZoneRow(App& app, ReportPage& page, int zone, const ZoneStatus& z) {
  std::string row = blanks(7) + countText(zone, 2) + blanks(7) + z.TXT + blanks(6);
  for (const std::string& cell : z.cells) row += app.VL + cell;
  page.line(row + app.VL);
  page.line(separator(app));
}

// ---- the walk: QSO in zone order, band by band ----

class ZoneWalk {
 public:
  ZoneWalk(App& app, WazTally& tally, ReportPage* print, bool tagNeed)
      : app_(app),
        ws_(app.ws),
        t_(tally),
        print_(print),
        TAGNEED(tagNeed),
        step_(app.ws, "Qzone", sixMetresOff()),
        zoneField_(ws_.fieldIndex("Qzone")),
        modeField_(ws_.fieldIndex("Mode")),
        dateField_(ws_.fieldIndex("Date")),
        confirmField_(ws_.fieldIndex("Confirm")) {}

  void run(std::vector<ZoneStatus>* seen);

 private:
  static std::array<bool, 10> sixMetresOff() {
    std::array<bool, 10> counts = BandStep::allBands();
    counts[9] = false;
    return counts;
  }
  std::string_view qzone() const { return ws_.table().text(ws_.table().record(ws_.recno()), zoneField_); }
  void CHKZBND(int band);
  void contact(int band);
  void tagZone();
  void tag() { ws_.replace("Tagflag", store::Value(true)); }

  App& app_;
  store::Workspace& ws_;
  WazTally& t_;
  ReportPage* print_;
  const bool TAGNEED;
  BandStep step_;
  int zoneField_, modeField_, dateField_, confirmField_;

  ZoneStatus z_;
  std::string RPTSTRING;
  bool bandWkd_ = false, bandCfm_ = false, fiveWkd_ = false, fiveCfm_ = false;
};

void ZoneWalk::run(std::vector<ZoneStatus>* seen) {
  t_ = WazTally{};
  ws_.select(kAreaQso);
  ws_.goTop();
  while (!ws_.eof() && qzone() < "01") ws_.skip();
  if (ws_.eof()) noZones(app_);
  for (int zone = 1; zone <= kZones; ++zone) {
    z_ = ZoneStatus{};
    RPTSTRING = twoDigits(zone);
    showZone(app_, print_ != nullptr, RPTSTRING);
    if (print_ && zone == 21) {
      print_->line("");
      print_->eject();
    }
    if (print_ && (zone == 1 || zone == 21)) {
      printHead(app_, *print_);
      print_->line(separator(app_));
    }
    while (!ws_.eof() && qzone() < RPTSTRING) ws_.skip();
    for (int band = 0; band < kZoneBands; ++band) CHKZBND(band);
    rollUpZone(t_, z_);
    if (TAGNEED && z_.WKD) tagZone();
    if (print_) printZoneRow(app_, *print_, zone, z_);
    if (seen) seen->push_back(z_);
  }
  if (TAGNEED) {
    ws_.select(kAreaQso);
    ws_.replaceAll("Tagflag", store::Value(true), "(.NOT.Confirm .AND.(Qzone=\"? \") .AND.(Precall<>\"K    \"))");
  }
}

// One band of the zone: its contacts set the zone's flags and the band's cell; at the end
// the band's counters are added.
void ZoneWalk::CHKZBND(int band) {
  bandWkd_ = bandCfm_ = fiveWkd_ = fiveCfm_ = false;
  step_.run(RPTSTRING, band, [&] { contact(band); });
  if (!bandWkd_) return;
  const BandCategories& cats = bandCategories()[static_cast<std::size_t>(band)];
  std::string& cell = z_.cells[static_cast<std::size_t>(band)];
  if (cats.single >= 0) {
    ++t_.WKDTOT[static_cast<std::size_t>(cats.single)];
    if (bandCfm_) ++t_.CFMTOT[static_cast<std::size_t>(cats.single)];
  }
  if (cell != "    " && !fiveCfm_) cell[3] = '*';
  for (std::size_t m = 0; m < 3; ++m) {
    if (cell[m] == ' ' || cats.modes[m] < 0) continue;
    ++t_.WKDTOT[static_cast<std::size_t>(cats.modes[m])];
    if (cell[m] >= 'A' && cell[m] <= 'Z') ++t_.CFMTOT[static_cast<std::size_t>(cats.modes[m])];
  }
  if (fiveWkd_) ++t_.WKDTOT[kWaz5b];
  if (fiveCfm_) ++t_.CFMTOT[kWaz5b];
}

void ZoneWalk::contact(int band) {
  const AwardConstants& k = app_.awards;
  const char* record = ws_.table().record(ws_.recno());
  const bool confirmed = ws_.table().value(record, confirmField_).logical();
  const store::Date date = ws_.table().value(record, dateField_).date();
  const bool sinceBand = date >= k.STDATZBAND;
  std::string& cell = z_.cells[static_cast<std::size_t>(band)];
  // The SSB, CW and RTTY marks: upper case once confirmed, lower case for the first worked.
  auto mark = [&](std::size_t place, char worked) {
    if (!sinceBand) return;
    if (confirmed) {
      cell[place] = static_cast<char>(worked - 'a' + 'A');
    } else if (cell[place] == ' ') {
      cell[place] = worked;
      if (TAGNEED) tag();
    }
  };
  z_.WKD = bandWkd_ = true;
  if (confirmed) z_.CFM = true;
  switch (modeClass(ws_.table().text(record, modeField_))) {
    case kSsb:
      z_.WKDSB = z_.WKDF = true;
      if (confirmed) z_.CFMSB = z_.CFMF = true;
      mark(0, 's');
      break;
    case kCw:
      if (date >= k.STDATZCW) {
        z_.WKDCW = true;
        if (confirmed) z_.CFMCW = true;
      }
      mark(1, 'c');
      break;
    case kRtty:
      z_.WKDRY = true;
      if (confirmed) z_.CFMRY = true;
      mark(2, 'r');
      break;
    case kAmFm:
      z_.WKDF = true;
      if (confirmed) z_.CFMF = true;
      break;
    case kOtherMode: break;
  }
  const BandCategories& cats = bandCategories()[static_cast<std::size_t>(band)];
  if (confirmed && cats.single >= 0 && (band != 0 || date >= k.STDATZ16)) bandCfm_ = true;
  if (cats.fiveBand && date >= k.STDATZ5B) {
    fiveWkd_ = true;
    if (confirmed) fiveCfm_ = true;
  }
}

// The zone's unconfirmed contacts of the modes still needed get Tagflag.
void ZoneWalk::tagZone() {
  std::string need;
  if (!z_.CFM) {
    need = ".T.";
  } else {
    std::vector<std::string> conditions;
    if (z_.WKDSB && !z_.CFMSB) {
      conditions.push_back("MODECLASS(Mode)=\"SSB \"");
    } else if (z_.WKDF && !z_.CFMF) {
      conditions.push_back("MODE2FONE(Mode)=\"Phone\"");
    }
    if (z_.WKDCW && !z_.CFMCW) conditions.push_back("MODECLASS(Mode)=\"CW  \"");
    if (z_.WKDRY && !z_.CFMRY) conditions.push_back("MODECLASS(Mode)=\"RTTY\"");
    for (const std::string& c : conditions) need += (need.empty() ? "" : " .OR. ") + c;
  }
  if (need.empty()) return;
  const bool atEnd = ws_.eof();
  const std::uint32_t here = ws_.recno();
  ws_.seek(store::Value(RPTSTRING));
  for (; !ws_.eof() && store::trimRight(qzone()) == RPTSTRING; ws_.skip())
    if (!ws_.field("Confirm").logical() && ws_.evaluate("(" + need + ")").logical()) tag();
  if (atEnd) {
    ws_.goBottom();
    if (!ws_.eof()) ws_.skip();
  } else {
    ws_.goTo(here);
  }
}

// ---- the tally: one read of QSO in file order ----

// What the contacts of one zone on one band have shown.
enum Seen : std::uint32_t {
  kAny = 1u << 0,
  kConfirmed = 1u << 1,
  kSsbAny = 1u << 2,
  kSsbConfirmed = 1u << 3,
  kPhoneAny = 1u << 4,
  kPhoneConfirmed = 1u << 5,
  kCwSince91 = 1u << 6,
  kCwSince91Confirmed = 1u << 7,
  kRttyAny = 1u << 8,
  kRttyConfirmed = 1u << 9,
  kMarkWorked = 1u << 10,     // << 0 SSB, << 1 CW, << 2 RTTY: worked since 1973
  kMarkConfirmed = 1u << 13,  // << 0 SSB, << 1 CW, << 2 RTTY: confirmed since 1973
  kBandConfirmed = 1u << 16,  // the single-band rule
  kFiveWorked = 1u << 17,
  kFiveConfirmed = 1u << 18,
};

// Eight digits naming a day every calendar has (days past the 28th are left to the table's
// own reading, which knows the months).
bool plainDay(std::string_view t) {
  if (t.size() != 8) return false;
  for (char ch : t)
    if (ch < '0' || ch > '9') return false;
  const int month = (t[4] - '0') * 10 + (t[5] - '0'), day = (t[6] - '0') * 10 + (t[7] - '0');
  return t.substr(0, 4) != "0000" && month >= 1 && month <= 12 && day >= 1 && day <= 28;
}

using ZoneBands = std::array<std::array<std::uint32_t, kZoneBands>, kZones + 1>;

class ZoneTally {
 public:
  explicit ZoneTally(App& app) : app_(app) {}

  // False when the table holds no contact with a zone at all ("No Zones!").
  bool read(bool onlyConfirmed);
  void rollUp(WazTally& t, int zone, ZoneStatus& z) const;
  // The contacts the walk tags, from a second read once the zones are rolled up.
  std::vector<std::uint32_t> needed(const std::array<ZoneStatus, kZones + 1>& zones) const;

 private:
  App& app_;
  ZoneBands seen_{};
};

// A Date field as eight-digit text: as stored when that is a plain day, otherwise as the
// table reads it (blanks for no date). `spare` holds a text that had to be made.
std::string_view dateText(const store::DbfTable& table, const char* record, int field, std::string& spare) {
  const std::string_view stored = table.text(record, field);
  if (plainDay(stored)) return stored;
  const std::optional<store::Date> d = store::Date::fromDtos(stored);
  spare = d ? d->dtos() : std::string(8, ' ');
  return spare;
}

bool ZoneTally::read(bool onlyConfirmed) {
  const store::DbfTable& table = app_.ws.table();
  const int zoneField = table.fieldIndex("Qzone"), bandField = table.fieldIndex("Band"),
            modeField = table.fieldIndex("Mode"), dateField = table.fieldIndex("Date"),
            confirmField = table.fieldIndex("Confirm");
  const std::array<BandCategories, kZoneBands>& cats = bandCategories();
  // The start dates as stored texts: an eight-digit date of a possible day compares as its
  // text does; anything else is read as the table reads it.
  const std::string sinceBand = app_.awards.STDATZBAND.dtos(), sinceCw = app_.awards.STDATZCW.dtos(),
                    since160 = app_.awards.STDATZ16.dtos(), sinceFive = app_.awards.STDATZ5B.dtos();
  BandTextCache<int> bands;
  bool anyZone = false;
  const std::uint32_t last = table.recordCount();
  for (std::uint32_t recno = 1; recno <= last; ++recno) {
    const char* record = table.record(recno);
    const char c = table.text(record, confirmField)[0];
    const bool confirmed = store::isTrue(c);
    if (onlyConfirmed && !confirmed) continue;
    const std::string_view qzone = table.text(record, zoneField);
    if (qzone < "01") continue;
    anyZone = true;
    const int zone = zoneNumber(qzone);
    if (zone == 0) continue;
    const int band = bands.get(table, record, bandField, awardBandOf);
    if (band < 0 || band >= kZoneBands) continue;
    std::string spare;
    const std::string_view date = dateText(table, record, dateField, spare);
    const bool dated = date[0] != ' ';
    auto onOrAfter = [&](const std::string& since) { return dated && date >= since; };
    std::uint32_t bits = kAny | (confirmed ? kConfirmed : 0u);
    auto markBits = [&](std::uint32_t place) {
      if (onOrAfter(sinceBand)) bits |= (confirmed ? kMarkConfirmed : kMarkWorked) << place;
    };
    switch (modeClass(table.text(record, modeField))) {
      case kSsb:
        bits |= kSsbAny | kPhoneAny | (confirmed ? kSsbConfirmed | kPhoneConfirmed : 0u);
        markBits(0);
        break;
      case kCw:
        if (onOrAfter(sinceCw)) bits |= kCwSince91 | (confirmed ? kCwSince91Confirmed : 0u);
        markBits(1);
        break;
      case kRtty:
        bits |= kRttyAny | (confirmed ? kRttyConfirmed : 0u);
        markBits(2);
        break;
      case kAmFm: bits |= kPhoneAny | (confirmed ? kPhoneConfirmed : 0u); break;
      case kOtherMode: break;
    }
    const BandCategories& cat = cats[static_cast<std::size_t>(band)];
    if (confirmed && cat.single >= 0 && (band != 0 || onOrAfter(since160))) bits |= kBandConfirmed;
    if (cat.fiveBand && onOrAfter(sinceFive)) bits |= kFiveWorked | (confirmed ? kFiveConfirmed : 0u);
    seen_[static_cast<std::size_t>(zone)][static_cast<std::size_t>(band)] |= bits;
  }
  return anyZone;
}

void ZoneTally::rollUp(WazTally& t, int zone, ZoneStatus& z) const {
  const std::array<BandCategories, kZoneBands>& cats = bandCategories();
  std::uint32_t all = 0;
  for (int band = 0; band < kZoneBands; ++band) {
    const std::uint32_t bits = seen_[static_cast<std::size_t>(zone)][static_cast<std::size_t>(band)];
    if (!(bits & kAny)) continue;
    all |= bits;
    const BandCategories& cat = cats[static_cast<std::size_t>(band)];
    std::string& cell = z.cells[static_cast<std::size_t>(band)];
    for (std::uint32_t m = 0; m < 3; ++m) {
      const char worked = "scr"[m];
      if (bits & (kMarkConfirmed << m)) {
        cell[m] = static_cast<char>(worked - 'a' + 'A');
      } else if (bits & (kMarkWorked << m)) {
        cell[m] = worked;
      } else {
        continue;
      }
      if (cat.modes[m] < 0) continue;
      ++t.WKDTOT[static_cast<std::size_t>(cat.modes[m])];
      if (bits & (kMarkConfirmed << m)) ++t.CFMTOT[static_cast<std::size_t>(cat.modes[m])];
    }
    if (cell != "    " && !(bits & kFiveConfirmed)) cell[3] = '*';
    if (cat.single >= 0) {
      ++t.WKDTOT[static_cast<std::size_t>(cat.single)];
      if (bits & kBandConfirmed) ++t.CFMTOT[static_cast<std::size_t>(cat.single)];
    }
    if (bits & kFiveWorked) ++t.WKDTOT[kWaz5b];
    if (bits & kFiveConfirmed) ++t.CFMTOT[kWaz5b];
  }
  z.WKD = all & kAny;
  z.CFM = all & kConfirmed;
  z.WKDF = all & kPhoneAny;
  z.CFMF = all & kPhoneConfirmed;
  z.WKDSB = all & kSsbAny;
  z.CFMSB = all & kSsbConfirmed;
  z.WKDCW = all & kCwSince91;
  z.CFMCW = all & kCwSince91Confirmed;
  z.WKDRY = all & kRttyAny;
  z.CFMRY = all & kRttyConfirmed;
  rollUpZone(t, z);
}

// The walk's tags, contact by contact (unconfirmed ones only):
//  * the first contact, in file order, of a zone, band and mark (SSB, CW, RTTY) since the
//    band awards' start when that has no card since then: the walk's order brings a group's
//    cards ahead of the rest and then the rest by record number;
//  * every contact of a zone worked but not confirmed, or of a mode the zone still needs;
//  * every contact of unknown zone ("? ") but a US one (prefix "K").
std::vector<std::uint32_t> ZoneTally::needed(const std::array<ZoneStatus, kZones + 1>& zones) const {
  const store::DbfTable& table = app_.ws.table();
  const int zoneField = table.fieldIndex("Qzone"), bandField = table.fieldIndex("Band"),
            modeField = table.fieldIndex("Mode"), dateField = table.fieldIndex("Date"),
            confirmField = table.fieldIndex("Confirm"), precallField = table.fieldIndex("Precall");
  const std::string sinceBand = app_.awards.STDATZBAND.dtos();
  std::array<std::array<std::uint8_t, kZoneBands>, kZones + 1> firstTaken{};
  BandTextCache<int> bands;
  std::vector<std::uint32_t> out;
  const std::uint32_t last = table.recordCount();
  for (std::uint32_t recno = 1; recno <= last; ++recno) {
    const char* record = table.record(recno);
    const char c = table.text(record, confirmField)[0];
    if (store::isTrue(c)) continue;
    const std::string_view qzone = table.text(record, zoneField);
    if (qzone == "? ") {
      if (table.text(record, precallField) != "K    ") out.push_back(recno);
      continue;
    }
    const int zone = zoneNumber(qzone);
    if (zone == 0) continue;
    const ZoneStatus& z = zones[static_cast<std::size_t>(zone)];
    const ModeClass m = modeClass(table.text(record, modeField));
    bool tag = false;
    if (z.WKD) {
      if (!z.CFM) tag = true;
      if (z.WKDSB && !z.CFMSB) tag = tag || m == kSsb;
      else if (z.WKDF && !z.CFMF) tag = tag || m == kSsb || m == kAmFm;
      if (z.WKDCW && !z.CFMCW) tag = tag || m == kCw;
      if (z.WKDRY && !z.CFMRY) tag = tag || m == kRtty;
    }
    const int band = bands.get(table, record, bandField, awardBandOf);
    if (band >= 0 && band < kZoneBands && (m == kSsb || m == kCw || m == kRtty)) {
      std::string spare;
      const std::string_view date = dateText(table, record, dateField, spare);
      const auto place = static_cast<std::uint32_t>(m == kSsb ? 0 : m == kCw ? 1 : 2);
      std::uint8_t& taken = firstTaken[static_cast<std::size_t>(zone)][static_cast<std::size_t>(band)];
      const bool card = seen_[static_cast<std::size_t>(zone)][static_cast<std::size_t>(band)] & (kMarkConfirmed << place);
      if (date[0] != ' ' && date >= sinceBand && !card && !(taken & (1u << place))) {
        taken = static_cast<std::uint8_t>(taken | (1u << place));
        tag = true;
      }
    }
    if (tag) out.push_back(recno);
  }
  return out;
}

// The tally route; with `tag`, the walk's tags from a second read as well.
void tallyRoute(App& app, WazTally& tally, bool onlyConfirmed, std::vector<ZoneStatus>* seen, bool tag = false) {
  tally = WazTally{};
  app.ws.select(kAreaQso);
  ZoneTally read(app);
  if (!read.read(onlyConfirmed)) noZones(app);
  std::array<ZoneStatus, kZones + 1> zones;
  for (int zone = 1; zone <= kZones; ++zone) {
    showZone(app, false, twoDigits(zone));
    ZoneStatus& z = zones[static_cast<std::size_t>(zone)];
    read.rollUp(tally, zone, z);
    if (seen) seen->push_back(z);
  }
  if (tag) app.ws.replaceInRecords("Tagflag", store::Value(true), read.needed(zones));
}

}  // namespace

void CHKZONES(App& app, WazTally& tally, ReportPage* printout, bool tagNeeded, ZoneRoute route,
              std::vector<ZoneStatus>* seen) {
  store::Workspace& ws = app.ws;
  ws.select(kAreaQso);
  const std::string filter = ws.filter();
  if (route == ZoneRoute::Best && !printout && !tagNeeded && (filter.empty() || filter == "Confirm")) {
    tallyRoute(app, tally, !filter.empty(), seen);
    return;
  }
  // Tagging over an unfiltered QSO: the same tags from two reads, whatever order QSO is in.
  if (route == ZoneRoute::Best && !printout && tagNeeded && filter.empty() && !ws.hasRelation()) {
    tallyRoute(app, tally, false, seen, true);
    return;
  }
  ZoneWalk walk(app, tally, printout, tagNeeded);
  if (tagNeeded) {
    walk.run(seen);
    return;
  }
  ExtraQsoIndex zoneOrder(app, kOrderZone, kKeyQsoZone, app.files.XQSOZONE);
  walk.run(seen);
}

void WAZSTAT(App& app) {
  forms::Forms& f = app.forms;
  pleaseWait(app, "TALVO is analyzing your CQ Zone statistics.");
  WazTally t;
  try {
    AwardRecovery keep(app, {kAreaQso});
    CHKZONES(app, t, nullptr, false);
  } catch (const Abandon&) {
    return;
  }
  auto pair = [&](int c, int width) {
    return countText(t.WKDTOT[static_cast<std::size_t>(c)], width) + "/" +
           countText(t.CFMTOT[static_cast<std::size_t>(c)], width);
  };
  auto cat = [](const std::string& suffix) { return wazCategory(suffix); };

  f.clear();
  f.say(1, 0, CENTER(app.USERCALL + " CQ Zones Worked/Confirmed by Mode"));
  const std::array<std::pair<const char*, int>, 5> modes = {{{"WAZ Mixed     ", kWazMixed},
                                                              {"WAZ Phone     ", kWazPhone},
                                                              {"WAZ SSB       ", kWazSsb},
                                                              {"WAZ CW        ", kWazCw},
                                                              {"WAZ RTTY      ", kWazRtty}}};
  for (std::size_t i = 0; i < modes.size(); ++i)
    f.say(6 + 2 * static_cast<int>(i), 31, modes[i].first + pair(modes[i].second, 2));
  f.say(16, 31, "5 Band WAZ   " + pair(kWaz5b, 3));
  pressAnyKey(app, "");

  f.clear();
  f.say(1, 0, CENTER(app.USERCALL + " CQ Zones, Worked/Confirmed by Band"));
  f.say(4, 30, "Mixed      SSB       CW        RTTY");
  for (int band = 0; band < kZoneBands; ++band) {
    const std::string meters = kAwardBands[static_cast<std::size_t>(band)].meters;
    std::string line = (meters.size() < 3 ? " " : "") + meters + " Meters";
    const int single = cat(meters);
    line += single >= 0 ? blanks(6) + pair(single, 2) : blanks(11);
    const int ssb = cat(meters + "sb");
    if (band != 0) line += blanks(5) + (ssb >= 0 ? pair(ssb, 2) : blanks(5));
    if (band != 0) line += blanks(5) + pair(cat(meters + "cw"), 2) + blanks(5) + pair(cat(meters + "ry"), 2);
    f.say(5 + 2 * band, 14, store::trimRight(line));
  }
  pressAnyKey(app, "");
}

}  // namespace talvo
