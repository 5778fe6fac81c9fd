#include "dxcc/dxcc_status.h"

#include <cstdint>
#include <optional>
#include <string_view>

#include "data/abandon.h"
#include "data/app.h"
#include "data/layouts.h"
#include "award/band_grid.h"
#include "award/band_step.h"
#include "award/group_tally.h"
#include "award/qso_fields.h"
#include "award/recovery.h"
#include "rules/mode_table.h"
#include "shell/helpers.h"
#include "shell/report.h"

namespace talvo {
namespace {

using store::Workspace;

constexpr int k30m = 3;  // index of 30 m in kAwardBands: no Five Band credit there

using store::blanks;

// The mode group a contact counts in for DXCC: CW only from STDATECW on. Dates as YYYYMMDD
// text, where an empty date (blanks) sorts before every day.
AwardMode modeCategory(std::string_view mode, std::string_view date, std::string_view cwStart) {
  const AwardMode group = awardMode(mode);
  return group == kCwMode && date < cwStart ? kNoMode : group;
}

// What one contact adds to its country, whichever route found it.
struct ContactFacts {
  int band;           // 0..9
  AwardMode mode;
  bool confirmed;
  bool fiveBandDate;  // Date on or after STDATE5B
};

void applyContact(CountryStatus& s, const ContactFacts& c, bool deletedCountry) {
  s.addContact(c.mode, c.confirmed);
  char& cell = s.cells[static_cast<std::size_t>(c.band)];
  if (!c.confirmed) {
    if (cell != 'X' && cell != '*') cell = '/';
    return;
  }
  const bool fiveBand = c.fiveBandDate && c.band != k30m && !deletedCountry;
  cell = (cell != 'X' && !fiveBand) ? '*' : 'X';
}

void addToTally(DxccTally& t, const CountryStatus& s) {
  countBandMarks(s.cells, t.workedByBand, t.confirmedByBand);
  for (std::size_t b = 0; b < s.cells.size(); ++b)
    if (s.cells[b] == 'X') ++t.worked5ByBand[b], ++t.confirmed5ByBand[b];
  t.add(s);
}

std::string dtosText(const store::Date& d) { return d.empty() ? std::string(8, ' ') : d.dtos(); }

// ---- the tally route -------------------------------------------------------------------

// Each prefix's contacts summed up, band by band; the Five Band mark waits for the country's
// Deleted flag.
class LogTally {
 public:
  LogTally(App& app, bool confirmedOnly) {
    app.ws.select(kAreaQso);
    const store::DbfTable& t = app.ws.table();
    QsoFields f(t);
    const std::string cwStart = dtosText(app.awards.STDATECW);
    const std::string fiveBandStart = dtosText(app.awards.STDATE5B);
    const std::uint32_t n = t.recordCount();
    BandTextCache<int> bands;
    for (std::uint32_t r = 1; r <= n; ++r) {
      const char* rec = t.record(r);
      const bool confirmed = f.confirmed(rec);
      if (confirmedOnly && !confirmed) continue;
      const int band = bands.get(t, rec, f.band, awardBandOf);
      if (band < 0) continue;  // counts for nothing, as in the walk
      const std::string_view date = f.text(rec, f.date);
      tally_.group(f.text(rec, f.precall))
          .add(band, modeCategory(f.text(rec, f.mode), date, cwStart), confirmed, date >= fiveBandStart);
    }
  }

  // The status of a country; a prefix is counted for the first country that claims it only,
  // as the walk has consumed its contacts by the time a second record of it comes.
  CountryStatus statusOf(std::string_view prefix, bool deleted) {
    CountryStatus s;
    const GroupSummary* p = tally_.claim(prefix);
    if (!p) return s;
    for (int b = 0; b < 10; ++b) {
      const unsigned bit = 1u << b;
      if (p->confirmed & bit) {
        s.cells[static_cast<std::size_t>(b)] = ((p->confirmedFiveBand & bit) && b != k30m && !deleted) ? 'X' : '*';
      } else if (p->worked & bit) {
        s.cells[static_cast<std::size_t>(b)] = '/';
      }
    }
    s.takeFlags(*p);
    return s;
  }

  // The contacts the merged walk tags, from a second read in file order, once every country
  // has been through statusOf: unconfirmed contacts of unknown country ("?"), and those of a
  // counted country its summary says still need a card (also off the award bands).
  std::vector<std::uint32_t> needed(App& app) const {
    const store::DbfTable& t = app.ws.table();
    QsoFields f(t);
    const std::string cwStart = dtosText(app.awards.STDATECW);
    std::vector<std::uint32_t> out;
    const std::uint32_t n = t.recordCount();
    BandTextCache<int> bands;
    for (std::uint32_t r = 1; r <= n; ++r) {
      const char* rec = t.record(r);
      if (f.confirmed(rec)) continue;
      const std::string_view precall = f.text(rec, f.precall);
      const GroupSummary* p = precall == "?    " ? nullptr : tally_.claimed(precall);
      if (precall == "?    " ||
          (p && p->needs(bands.get(t, rec, f.band, awardBandOf),
                         modeCategory(f.text(rec, f.mode), f.text(rec, f.date), cwStart))))
        out.push_back(r);
    }
    return out;
  }

 private:
  GroupTally tally_;
};

// ---- the merged walk -------------------------------------------------------------------

class MergedWalk {
 public:
  MergedWalk(App& app, bool tagNeeded)
      : ws_(app.ws),
        tagNeeded_(tagNeeded),
        STDATECW_(dtosText(app.awards.STDATECW)),
        STDATE5B_(dtosText(app.awards.STDATE5B)) {
    ws_.select(kAreaQso);
    fields_.emplace(ws_.table());
    step_.emplace(ws_, "Precall");
    ws_.goTop();
  }

  CountryStatus statusOf(const std::string& prefix, bool deleted) {
    CountryStatus s;
    ws_.select(kAreaQso);
    // Contacts of prefixes without a (visible) country, and of "?", are never counted.
    while (!ws_.eof() && precallHere() < prefix) ws_.skip();
    for (int band = 0; band < 10; ++band) step_->run(prefix, band, [&] { CHKBAND(s, band, deleted); });
    if (tagNeeded_ && s.WKD) tagByMode(s, prefix);
    return s;
  }

  // Unconfirmed contacts of unknown country are needed whatever else is.
  void tagUnknownCountry() {
    ws_.select(kAreaQso);
    ws_.replaceAll("Tagflag", store::Value(true), "(Precall=\"?    \" .AND. .NOT.Confirm)");
  }

 private:
  const char* record() const { return ws_.table().record(ws_.recno()); }
  std::string precallHere() const { return std::string(fields_->text(record(), fields_->precall)); }

  ContactFacts factsHere() const {
    const char* r = record();
    const std::string_view date = fields_->text(r, fields_->date);
    return {step_->bandHere(), modeCategory(fields_->text(r, fields_->mode), date, STDATECW_), fields_->confirmed(r),
            date >= std::string_view(STDATE5B_)};
  }

  // One contact of the country's band; the walk has the band step bring them.
  void CHKBAND(CountryStatus& s, int band, bool deleted) {
    const ContactFacts c = factsHere();
    const char cell = s.cells[static_cast<std::size_t>(band)];
    applyContact(s, c, deleted);
    if (tagNeeded_ && !c.confirmed && cell != 'X' && cell != '*') ws_.replace("Tagflag", store::Value(true));
  }

  void tagByMode(const CountryStatus& s, const std::string& prefix) {
    if (!s.anyNeeded()) return;
    step_->tagGroup(prefix, [&] {
      const ContactFacts c = factsHere();
      return !c.confirmed && (!s.CFM || s.neededIn(c.mode));
    });
  }

  Workspace& ws_;
  bool tagNeeded_;
  std::string STDATECW_, STDATE5B_;
  std::optional<QsoFields> fields_;
  std::optional<BandStep> step_;
};

}  // namespace

void CHKCTY(App& app, DxccTally& tally, ReportPage* report, bool tagNeeded, StatusRoute route,
            std::vector<CountryStatus>* seen) {
  Workspace& ws = app.ws;
  // 1-2. Countries seen and submitted, within COUNTRY's filter.
  tally.CTY_TOT = 0;
  tally.SUBMITOT = {};
  ws.select(kAreaCountry);
  const int deletedField = ws.fieldIndex("Deleted");
  std::array<int, 9> submitted{};
  for (std::size_t k = 0; k < kSubmittedFlags.size(); ++k) submitted[k] = ws.fieldIndex(kSubmittedFlags[k]);
  for (ws.goTop(); !ws.eof(); ws.skip()) {
    ++tally.CTY_TOT;
    for (std::size_t k = 0; k < submitted.size(); ++k) tally.SUBMITOT[k] += ws.field(submitted[k]).logical();
  }

  // The tally route when it gives the walk's answer: no tagging, the permanent prefix order
  // and no filter other than the confirmed contacts.
  ws.select(kAreaQso);
  const std::string filter(store::trim(ws.filter()));
  const bool prefixOrder = ws.order() == kOrderPrefix && ws.indexCount() >= 1 &&
                           store::trim(ws.index(kOrderPrefix).definition().expression) == kKeyQsoPrefix;
  // With tagging, an unfiltered QSO lets the tally route tag too: a second read finds the
  // contacts the walk would tag, whatever order QSO stands in.
  const bool tagRoute = route == StatusRoute::Best && tagNeeded && filter.empty() && !ws.hasRelation();
  const bool tallyRoute =
      tagRoute || (route == StatusRoute::Best && !tagNeeded && prefixOrder && (filter.empty() || filter == "Confirm"));
  std::optional<LogTally> logTally;
  std::optional<MergedWalk> walk;
  if (tallyRoute) {
    logTally.emplace(app, filter == "Confirm");
  } else {
    walk.emplace(app, tagNeeded);
  }

  // 3-4. The countries, paged when printing.
  ws.select(kAreaCountry);
  ws.goTop();
  const bool skipDeleted = store::trim(app.settings.text("ZSKIPDEL")) == "Y";
  auto handleCountry = [&](bool& headerDue) {
    const std::string prefix = ws.fieldText("Prefix");
    const bool deleted = ws.field(deletedField).logical();
    if (!report) {
      app.forms.clearRect(12, 0, 12, 79);
      app.forms.say(12, 30, "Checking country " + prefix);
    }
    CHECK_ESC(app);
    CountryStatus s = tallyRoute ? logTally->statusOf(prefix, deleted) : walk->statusOf(prefix, deleted);
    addToTally(tally, s);
    if (seen) seen->push_back(s);
    ws.select(kAreaCountry);
    if (report && !(skipDeleted && deleted && !s.WKD)) {
      BandGrid grid(*report);
      if (headerDue) grid.header(" Country" + blanks(18) + "Pfx  Beam   PCR ");
      headerDue = false;
      grid.row(ws.fieldText("NAME") + " " + ws.fieldText("Prefix") + " " +
                   countText(static_cast<long>(ws.field("HEADING").number()), 3) + blanks(3) + s.modeText(),
               std::string_view(s.cells.data(), 9));
    }
    ws.skip();
  };
  forEachOnPages(app, report, handleCountry);

  // 5-7.
  tally.WKDTOTBAND = 0;
  for (long n : tally.workedByBand) tally.WKDTOTBAND += n;
  if (tagRoute) {
    ws.select(kAreaQso);
    ws.replaceInRecords("Tagflag", store::Value(true), logTally->needed(app));
  } else if (tagNeeded) {
    walk->tagUnknownCountry();
  }
  ws.select(kAreaCountry);
}

namespace {

struct StatLine {
  int row;
  long DxccTally::*worked;
  long DxccTally::*confirmed;
  const char* label;
};

std::string statLine(long worked, long confirmed, std::string_view label) {
  return blanks(9) + countText(worked, 3) + " countries worked," + blanks(4) + countText(confirmed, 3) + " " +
         std::string(label);
}

}  // namespace

void DXCCSTAT(App& app) {
  forms::InProcedure in(app.forms, "DXCCSTAT");
  DxccTally t;
  pleaseWait(app, "TALVO is analyzing your DXCC statistics.");
  try {
    AwardRecovery keep(app, {kAreaQso, kAreaCountry});
    app.ws.select(kAreaQso);
    app.ws.setOrder(kOrderPrefix);
    CHKCTY(app, t, nullptr, false);
  } catch (const Abandon&) {
    return;
  }
  app.ws.select(kAreaQso);
  forms::Forms& f = app.forms;
  f.clear();
  f.say(1, 0, CENTER(app.USERCALL + " DXCC Statistics"));
  f.say(4, 0, statLine(t.WKDTOT, t.CFMTOT, "countries confirmed Mixed."));
  f.say(5, 0, statLine(t.WKDTOTF, t.CFMTOTF, "countries confirmed Phone."));
  f.say(6, 0, statLine(t.WKDTOTCW, t.CFMTOTCW, "countries confirmed CW."));
  f.say(7, 0, statLine(t.WKDTOTRY, t.CFMTOTRY, "countries confirmed RTTY."));
  for (std::size_t b = 0; b < kAwardBands.size(); ++b) {
    const std::string meters = kAwardBands[b].meters;
    f.say(10 + static_cast<int>(b), 0,
          statLine(t.workedByBand[b], t.confirmedByBand[b], "countries confirmed on " + blanks(3 - static_cast<int>(meters.size())) +
                                                    meters + " Meters."));
  }
  f.say(20, 0, blanks(7) + std::string(68, '\xC4'));
  f.say(21, 0, blanks(8) + countText(t.WKDTOTBAND, 4) + " Band - Countries worked.");
  f.say(23, 0, "Press any key to continue...");
  app.host.keyboard.clear();
  f.inkey(0);
}

}  // namespace talvo
