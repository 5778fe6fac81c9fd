#include "oblasts/oblast_status.h"

#include <cctype>
#include <cstdint>
#include <optional>
#include <string_view>

#include "award/band_grid.h"
#include "award/band_step.h"
#include "award/group_tally.h"
#include "award/qso_fields.h"
#include "award/indexes.h"
#include "award/recovery.h"
#include "data/abandon.h"
#include "data/app.h"
#include "data/layouts.h"
#include "shell/helpers.h"
#include "shell/report.h"

namespace talvo {
namespace {

using store::Workspace;

using store::blanks;
using store::allDigits;

// The oblast walk passes over 6 m as over a contact on no band: the award knows nine bands.
constexpr std::array<bool, 10> kNineBands = {true, true, true, true, true, true, true, true, true, false};

// What one contact adds to its oblast, whichever route found it. An unconfirmed contact
// never lowers a band already confirmed, so the contact order does not matter.
void applyContact(OblastStatus& s, int band, AwardMode mode, bool confirmed) {
  s.addContact(mode, confirmed);
  char& mark = s.marks[static_cast<std::size_t>(band)];
  if (confirmed) {
    mark = 'X';
  } else if (mark != 'X') {
    mark = '/';
  }
}

void addToTally(OblastTally& t, const OblastStatus& s) {
  countBandMarks(s.marks, t.workedByBand, t.confirmedByBand);
  t.add(s);
}

// ---- the tally route -------------------------------------------------------------------

// The contact rules the tally route can apply itself, as the filter texts say them.
enum class ContactRule { Counting, Submit, Tagging };

std::optional<ContactRule> ruleOf(std::string_view filter) {
  if (filter == kOblastCountingRule) return ContactRule::Counting;
  if (filter == kOblastSubmitRule) return ContactRule::Submit;
  if (filter == kOblastTaggingRule) return ContactRule::Tagging;
  return std::nullopt;
}

// Whether a contact is one a rule counts, as the filter of the same rule reads it.
class RuleTest {
 public:
  RuleTest(const App& app, ContactRule rule)
      : rule_(rule), STDATOBL_(app.awards.STDATOBL), startText_(STDATOBL_.dtos()) {}

  bool operator()(const QsoFields& f, const char* rec) const {
    const std::string_view precall = f.text(rec, f.precall);
    const std::string_view special = f.text(rec, f.special);
    switch (rule_) {
      case ContactRule::Counting:
        if (!(precall.starts_with("U") || precall.starts_with("CE9"))) return false;
        if (!(special.starts_with("U") || special.starts_with("4K"))) return false;
        break;
      case ContactRule::Submit:
        if (!precall.starts_with("U") || !f.confirmed(rec)) return false;
        break;
      case ContactRule::Tagging:
        if (!(precall.starts_with("U") || (precall.starts_with("CE9") && special.starts_with("4K")))) return false;
        break;
    }
    // Dates as stored text; one that is not eight digits is read the way a filter reads it.
    const std::string_view date = f.text(rec, f.date);
    return allDigits(date) ? date >= std::string_view(startText_) : f.table.value(rec, f.date).date() >= STDATOBL_;
  }

 private:
  ContactRule rule_;
  store::Date STDATOBL_;
  std::string startText_;
};

// Each oblast prefix's contacts summed up.
class LogTally {
 public:
  LogTally(App& app, ContactRule rule) : follows_(app, rule) {
    app.ws.select(kAreaQso);
    const store::DbfTable& t = app.ws.table();
    const QsoFields f(t);
    const std::uint32_t n = t.recordCount();
    BandTextCache<int> bands;
    for (std::uint32_t r = 1; r <= n; ++r) {
      const char* rec = t.record(r);
      if (!follows_(f, rec)) continue;
      const int band = bands.get(t, rec, f.band, awardBandOf);
      if (band < 0 || band >= kOblastBands) continue;  // counts for nothing, as in the walk
      tally_.group(f.text(rec, f.special)).add(band, awardMode(f.text(rec, f.mode)), f.confirmed(rec), false);
    }
  }

  // An oblast prefix's contacts count for the first oblast that has it only: the walk has
  // consumed them by the time a second record of the prefix comes.
  OblastStatus statusOf(std::string_view prefix) {
    OblastStatus s;
    const GroupSummary* p = tally_.claim(prefix);
    if (!p) return s;
    for (int b = 0; b < kOblastBands; ++b) {
      const unsigned bit = 1u << b;
      if (p->confirmed & bit) s.marks[static_cast<std::size_t>(b)] = 'X';
      else if (p->worked & bit) s.marks[static_cast<std::size_t>(b)] = '/';
    }
    s.takeFlags(*p);
    return s;
  }

  // The contacts the merged walk tags under the tagging rule, from a second read in file
  // order once every oblast has been through statusOf: unconfirmed contacts of unknown
  // oblast (Special blank or "?"), and those of a counted oblast its summary says still need
  // a card (6 m and off the bands too).
  std::vector<std::uint32_t> needed(App& app) const {
    const store::DbfTable& t = app.ws.table();
    const QsoFields f(t);
    std::vector<std::uint32_t> out;
    const std::uint32_t n = t.recordCount();
    BandTextCache<int> bands;
    for (std::uint32_t r = 1; r <= n; ++r) {
      const char* rec = t.record(r);
      if (f.confirmed(rec) || !follows_(f, rec)) continue;
      const std::string_view special = f.text(rec, f.special);
      const std::string_view known = store::trimRight(special);
      const bool unknown = known.empty() || known == "?";
      const GroupSummary* p = unknown ? nullptr : tally_.claimed(special);
      const int band = bands.get(t, rec, f.band, awardBandOf);
      if (unknown || (p && p->needs(band < kOblastBands ? band : -1, awardMode(f.text(rec, f.mode)))))
        out.push_back(r);
    }
    return out;
  }

 private:
  RuleTest follows_;
  GroupTally tally_;
};

// ---- the merged walk -------------------------------------------------------------------

class MergedWalk {
 public:
  MergedWalk(App& app, bool tagNeeded) : ws_(app.ws), tagNeeded_(tagNeeded) {
    ws_.select(kAreaQso);
    fields_.emplace(ws_.table());
    step_.emplace(ws_, "Special", kNineBands);
    ws_.goTop();
    if (tagNeeded_) tagUnknownOblast();
  }

  OblastStatus statusOf(const std::string& prefix) {
    OblastStatus s;
    ws_.select(kAreaQso);
    // Contacts whose Special names no (visible) oblast are passed over.
    while (!ws_.eof() && specialHere() < std::string_view(prefix)) ws_.skip();
    for (int band = 0; band < kOblastBands; ++band) step_->run(prefix, band, [&] { CHKOBAND(s, band); });
    if (tagNeeded_ && s.WKD) tagByMode(s, prefix);
    return s;
  }

 private:
  const char* record() const { return ws_.table().record(ws_.recno()); }
  std::string_view specialHere() const { return fields_->text(record(), fields_->special); }
  bool confirmedHere() const { return fields_->confirmed(record()); }
  AwardMode modeHere() const { return awardMode(fields_->text(record(), fields_->mode)); }

  // The contacts ahead of every oblast in the tagging order (Special up to "?    "): those
  // whose oblast is still unknown -- Special blank or "?" -- are needed when unconfirmed.
  // The others there (the 4K oblasts sort before "?") are left to their oblast's walk, so
  // the walk starts again from the top.
  void tagUnknownOblast() {
    for (; !ws_.eof() && specialHere() <= std::string_view("?    "); ws_.skip()) {
      const std::string_view special = store::trimRight(specialHere());
      if ((special.empty() || special == "?") && !confirmedHere()) ws_.replace("Tagflag", store::Value(true));
    }
    ws_.goTop();
  }

  // One contact of the oblast's band; the band step brings them.
  void CHKOBAND(OblastStatus& s, int band) {
    const char mark = s.marks[static_cast<std::size_t>(band)];
    const bool confirmed = confirmedHere();
    applyContact(s, band, modeHere(), confirmed);
    if (tagNeeded_ && !confirmed && mark != 'X') ws_.replace("Tagflag", store::Value(true));
  }

  // The oblast tagging pass: every band of the oblast, also those outside the nine.
  void tagByMode(const OblastStatus& s, const std::string& prefix) {
    if (!s.anyNeeded()) return;
    step_->tagGroup(prefix, [&] { return !confirmedHere() && (!s.CFM || s.neededIn(modeHere())); });
  }

  Workspace& ws_;
  bool tagNeeded_;
  std::optional<QsoFields> fields_;
  std::optional<BandStep> step_;
};

}  // namespace

std::string oblastCountLine(long worked, long confirmed, const std::string& closing) {
  return blanks(9) + countText(worked, 3) + " oblasts worked,    " + countText(confirmed, 3) + " " + closing;
}

std::string oblastBandClosing(int band) {
  const std::string meters = kAwardBands[static_cast<std::size_t>(band)].meters;
  return "oblasts confirmed on " + blanks(3 - static_cast<int>(meters.size())) + meters + " Meters.";
}

std::function<bool(const char* record)> contactRuleTest(App& app, std::string_view filter) {
  const std::optional<ContactRule> rule = ruleOf(store::trim(filter));
  if (!rule) return {};
  app.ws.select(kAreaQso);
  return [fields = QsoFields(app.ws.table()), test = RuleTest(app, *rule)](const char* record) {
    return test(fields, record);
  };
}

void CHKOBLAST(App& app, OblastTally& tally, ReportPage* report, bool tagNeeded, OblastRoute route,
               std::vector<OblastStatus>* seen) {
  Workspace& ws = app.ws;
  // 1. The oblasts seen and submitted, within OBLAST's filter.
  tally.O_TOTAL = tally.SUBMITOT = tally.SUBMITOT40 = tally.SUBMITOT80 = 0;
  ws.select(kAreaOblast);
  const int suball = ws.fieldIndex("OSUBALL"), sub40 = ws.fieldIndex("OSUB40"), sub80 = ws.fieldIndex("OSUB80");
  for (ws.goTop(); !ws.eof(); ws.skip()) {
    ++tally.O_TOTAL;
    tally.SUBMITOT += ws.field(suball).logical();
    tally.SUBMITOT40 += ws.field(sub40).logical();
    tally.SUBMITOT80 += ws.field(sub80).logical();
  }

  // 2. The route. The tally route applies the caller's contact rule itself; any other
  // filter, a relation, or tagging takes the walk.
  ws.select(kAreaQso);
  const std::optional<ContactRule> rule = ruleOf(store::trim(ws.filter()));
  // With tagging under the tagging rule the tally route tags too: a second read finds the
  // contacts the walk would tag, whatever order QSO stands in.
  const bool tagRoute = route == OblastRoute::Best && tagNeeded && rule == ContactRule::Tagging && !ws.hasRelation();
  const bool tallyRoute = tagRoute || (route == OblastRoute::Best && !tagNeeded && rule && !ws.hasRelation());
  std::optional<LogTally> logTally;
  std::optional<ExtraQsoIndex> specialOrder;
  std::optional<MergedWalk> walk;
  if (tallyRoute) {
    logTally.emplace(app, *rule);
  } else {
    // With tagging the caller's order stands: it puts confirmed contacts first.
    if (!tagNeeded) specialOrder.emplace(app, kOrderSpecial, kKeyQsoSpecial, app.files.XQSOSPCL);
    walk.emplace(app, tagNeeded);
  }

  // 3-5. The oblasts, paged when printing. Only a print run counts printer lines: the head
  // of an earlier run (labels, say) must never stop or skip a pass that prints nothing.
  ws.select(kAreaOblast);
  ws.goTop();
  auto handleOblast = [&](bool& headingDue) {
    const std::string prefix = ws.fieldText("Oprefix");
    if (!report) {
      app.forms.clearRect(12, 0, 12, 79);
      app.forms.say(12, 30, "Checking oblast " + prefix);
    }
    CHECK_ESC(app);
    const OblastStatus s = tallyRoute ? logTally->statusOf(prefix) : walk->statusOf(prefix);
    addToTally(tally, s);
    if (seen) seen->push_back(s);
    ws.select(kAreaOblast);
    if (report) {
      BandGrid grid(*report);
      if (headingDue) grid.header("Prefix  #   Name" + blanks(22) + "PCR ");
      headingDue = false;
      grid.row(ws.fieldText("Oprefix") + blanks(2) + ws.fieldText("ONUMBER") + blanks(2) + ws.fieldText("ONAME") + " " +
                   s.modeText(),
               std::string_view(s.marks.data(), s.marks.size()));
    }
    ws.skip();
  };
  forEachOnPages(app, report, handleOblast);
  if (tagRoute) {
    ws.select(kAreaQso);
    ws.replaceInRecords("Tagflag", store::Value(true), logTally->needed(app));
  }
  walk.reset();
  specialOrder.reset();
  ws.select(kAreaOblast);
}

void OBLSTAT(App& app) {
  forms::InProcedure in(app.forms, "OBLSTAT");
  OblastTally t;
  pleaseWait(app, "TALVO is analyzing your Russian oblast statistics.");
  try {
    AwardRecovery keep(app, {kAreaQso, kAreaOblast});
    app.ws.select(kAreaQso);
    app.ws.setFilter(kOblastCountingRule);
    app.ws.goTop();
    CHKOBLAST(app, t, nullptr, false);
  } catch (const Abandon&) {
    return;
  }
  forms::Forms& f = app.forms;
  f.clear();
  f.say(1, 0, CENTER(app.USERCALL + " Russian Oblast Statistics"));
  f.say(5, 0, oblastCountLine(t.WKDTOT, t.CFMTOT, "oblasts confirmed overall."));
  f.say(6, 0, oblastCountLine(t.WKDTOTF, t.CFMTOTF, "oblasts confirmed Phone."));
  f.say(7, 0, oblastCountLine(t.WKDTOTCW, t.CFMTOTCW, "oblasts confirmed CW."));
  f.say(8, 0, oblastCountLine(t.WKDTOTRY, t.CFMTOTRY, "oblasts confirmed RTTY."));
  for (int b = 0; b < kOblastBands; ++b) {
    const auto i = static_cast<std::size_t>(b);
    f.say(10 + b, 0, oblastCountLine(t.workedByBand[i], t.confirmedByBand[i], oblastBandClosing(b)));
  }
  pressAnyKey(app, "");
  app.ws.select(kAreaOblast);
}

}  // namespace talvo
