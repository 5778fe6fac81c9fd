#include "rules/prefix_lookup.h"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <vector>

#include "data/app.h"
#include "data/layouts.h"
#include "rules/callsign.h"
#include "rules/country_pass_screen.h"
#include "rules/prefix_snapshot.h"
#include "rules/today_prefixes.h"
#include "store/value.h"

namespace talvo {
namespace {

constexpr std::size_t kTestpfxWidth = 6;

using store::padded;

// Sets the filter that hides old forms on DXPREFIX when the look-up ends, however it ends,
// so a lifted filter never outlives the second pass. The selected area is kept. With no
// DXPREFIX open (the look-up then fails with that error) there is no filter to set, and an
// error thrown from here would end the program.
class CurrentEntriesOnlyOnExit {
 public:
  explicit CurrentEntriesOnlyOnExit(store::Workspace& ws) : ws_(ws) {}
  ~CurrentEntriesOnlyOnExit() {
    const int selected = ws_.selected();
    ws_.select(kAreaDxprefix);
    if (ws_.isOpen() && ws_.filter() != kDxprefixLiveFilter) ws_.setFilter(kDxprefixLiveFilter);
    ws_.select(selected);
  }
  CurrentEntriesOnlyOnExit(const CurrentEntriesOnlyOnExit&) = delete;
  CurrentEntriesOnlyOnExit& operator=(const CurrentEntriesOnlyOnExit&) = delete;

 private:
  store::Workspace& ws_;
};

// Field numbers of DXPREFIX, found by name once per look-up rather than at every entry.
struct PrefixFields {
  explicit PrefixFields(const store::Workspace& ws)
      : Testpfx(ws.fieldIndex("Testpfx")), DCPFX(ws.fieldIndex("DCPFX")), RANGE(ws.fieldIndex("RANGE")) {}
  int Testpfx, DCPFX, RANGE;
};

// How many leading characters `key` shares with the visible entry just before where its
// search landed (0 when there is none).
std::size_t sharedWithPrevious(store::Workspace& ws, const PrefixFields& fields, const std::string& key) {
  if (ws.eof())
    ws.goBottom();
  else
    ws.skip(-1);
  if (ws.eof() || ws.bof()) return 0;
  const std::string previous = ws.field(fields.Testpfx).text();
  std::size_t shared = 0;
  while (shared < key.size() && shared < previous.size() && key[shared] == previous[shared]) ++shared;
  return shared;
}

// The soft seeks of one pass in DXPREFIX (selected): the root, then the root cut one
// character shorter each time, down to one character. Returns the key of the first search
// that succeeds (DXPREFIX then stands on the first candidate): the key itself was found, or
// the search landed on the entry that closes a range the root lies in.
//
// Searches that cannot succeed are left out, which changes no answer: a key whose cut
// removed a blank is the same search again; and when a search fails, no shorter key sharing
// more leading characters with it than the entry before its landing place does can be found
// either, and each would land where this one did. (That needs keys that sort no lower for
// being longer, which blank padding gives unless the root holds characters below the blank.)
std::optional<std::string> searchRoot(store::Workspace& ws, const PrefixFields& fields, std::string_view root) {
  const std::string full = padded(root.substr(0, std::min(root.size(), kTestpfxWidth)), kTestpfxWidth);
  const bool padsLowest =
      std::all_of(full.begin(), full.end(), [](char c) { return static_cast<unsigned char>(c) >= ' '; });
  std::size_t length = kTestpfxWidth;
  while (length >= 1) {
    // A blank key (a root of blanks) is never searched: landing on a range's end from it
    // would be chance.
    if (full[length - 1] == ' ') {
      --length;
      continue;
    }
    std::string key = padded(std::string_view(full).substr(0, length), kTestpfxWidth);
    if (ws.seek(store::Value(key)) || (!ws.eof() && ws.field(fields.RANGE).logical())) return key;
    length = padsLowest ? std::min(sharedWithPrevious(ws, fields, key), length - 1) : length - 1;
  }
  return std::nullopt;
}

// The candidates from the entry DXPREFIX stands on and the entries after it that share its
// test prefix, in table order (the order of the country prefixes). Countries beyond the
// ninth are not offered: the list keeps its last place for the "decide later" entry.
void collectCandidates(store::Workspace& ws, const PrefixFields& fields, const std::string& key,
                       CountryCandidates& c) {
  c.PREFIXES[0] = ws.field(fields.DCPFX).text();
  c.prefix = std::string(store::trimRight(c.PREFIXES[0]));
  c.MATCHES = 1;
  while (c.MATCHES < CountryCandidates::kMaxCountries) {
    ws.skip();
    if (ws.eof() || !store::textEquals(ws.field(fields.Testpfx).text(), key)) break;
    c.PREFIXES[static_cast<std::size_t>(c.MATCHES++)] = ws.field(fields.DCPFX).text();
  }
}

// Each candidate gets its country's name; with several, the "decide later" entry is added
// and COUNTRY goes back to the first. A candidate whose country is missing keeps no name
// rather than the name of whatever country the soft seek landed on.
void nameCandidates(store::Workspace& ws, CountryCandidates& c) {
  ws.select(kAreaCountry);
  const int name = ws.fieldIndex("NAME");
  for (int i = 0; i < c.MATCHES; ++i) {
    std::string& entry = c.PREFIXES[static_cast<std::size_t>(i)];
    const bool known = ws.seek(store::Value(entry));
    entry += ' ';
    if (known) entry += ws.field(name).text();
  }
  if (c.MATCHES > 1) {
    c.PREFIXES[static_cast<std::size_t>(c.MATCHES++)] = std::string(kUndecidedCandidate);
    ws.seek(store::Value(c.PREFIXES[0].substr(0, 5)));
  }
}

// The look-up a portable call's halves are compared with: it answers with a prefix only and
// leaves the selected area and the COUNTRY position as the outer look-up had them.
std::string nestedLookup(App& app, std::string_view half) {
  store::Workspace& ws = app.ws;
  const int selected = ws.selected();
  ws.select(kAreaCountry);
  const std::uint32_t countryRecord = ws.recno();
  const std::string prefix = FINDDXPX(app, half).prefix;
  ws.select(kAreaCountry);
  ws.goTo(countryRecord);
  ws.select(selected);
  return prefix;
}

// Does the look-up make a second pass with old forms and deleted countries, and put the
// filter back after it?
bool triesHarder(const App& app) { return app.TRY_HARD && hidesOldForms(app); }

// The look-up through the work areas alone: the soft seeks in DXPREFIX and COUNTRY.
CountryCandidates lookUpBySeeks(App& app, const std::string& root) {
  store::Workspace& ws = app.ws;
  const bool tryHarder = triesHarder(app);
  CountryCandidates candidates;
  {
    std::optional<CurrentEntriesOnlyOnExit> restoreFilter;
    if (tryHarder) restoreFilter.emplace(ws);
    ws.select(kAreaDxprefix);
    const PrefixFields fields(ws);
    std::optional<std::string> key = searchRoot(ws, fields, root);
    if (!key && tryHarder) {
      // Old callsign forms and deleted countries, only when nothing current matched.
      ws.setFilter("");
      key = searchRoot(ws, fields, root);
    }
    if (key) collectCandidates(ws, fields, *key, candidates);
  }
  if (candidates.found()) nameCandidates(ws, candidates);
  ws.select(kAreaCountry);
  return candidates;
}

// The same look-up answered from the copy of the tables, leaving COUNTRY, the DXPREFIX filter
// and the selection as the seeks would (DXPREFIX itself is not moved). False, having changed
// nothing, when the look-up must change the filter: the seeks then do it.
bool lookUpInSnapshot(App& app, const PrefixSnapshot& snapshot, const std::string& root, CountryCandidates& c) {
  // Without the filter, a look-up that tries harder ends by setting it.
  if (!snapshot.liveFilter() && triesHarder(app)) return false;
  std::optional<PrefixSnapshot::Hit> hit = snapshot.find(root, !snapshot.liveFilter());
  if (!hit && snapshot.liveFilter() && triesHarder(app)) hit = snapshot.find(root, true);
  store::Workspace& ws = app.ws;
  if (!hit) {
    ws.select(kAreaCountry);
    return true;
  }

  const std::vector<PrefixSnapshot::Entry>& entries = *hit->entries;
  const PrefixSnapshot::Country& first = snapshot.country(entries[hit->first].country);
  c.prefix = first.prefix;
  // With the first candidate's country at hand, COUNTRY ends where the seek of it would;
  // without it, where a failed seek lands, which the seeks themselves tell.
  const bool named = first.record != 0;
  for (std::size_t i = hit->first; i < entries.size() && c.MATCHES < CountryCandidates::kMaxCountries; ++i) {
    if (i > hit->first && entries[i].key != hit->key) break;
    const PrefixSnapshot::Country& country = snapshot.country(entries[i].country);
    c.PREFIXES[static_cast<std::size_t>(c.MATCHES++)] = named ? country.candidate : country.DCPFX;
  }
  if (named) {
    if (c.MATCHES > 1) c.PREFIXES[static_cast<std::size_t>(c.MATCHES++)] = std::string(kUndecidedCandidate);
    ws.select(kAreaCountry);
    ws.placeFound(first.record);
  } else {
    nameCandidates(ws, c);
    ws.select(kAreaCountry);
  }
  return true;
}

// The country of a row of the dated prefix table as the one candidate (its entry given).
void answerWithRow(const TodayPrefixes& today, const TodayRow& row, const store::Date& day, std::string candidate,
                   CountryCandidates& c) {
  c.PREFIXES[0] = std::move(candidate);
  c.prefix = row.country;
  c.MATCHES = 1;
  // Today's zones are the country file's of its own day, as its exact calls are.
  if (row.zone > 0 && !(day < today.versionDate()))
    c.zone = {static_cast<char>('0' + row.zone / 10), static_cast<char>('0' + row.zone % 10)};
}

// The row's answer from the copy of COUNTRY alone: true, COUNTRY on the country, when the copy
// holds it and it counted that day; false, nothing moved, otherwise.
bool answerFromCopy(App& app, const TodayRow& row, const store::Date& day, CountryCandidates& c) {
  store::Workspace& ws = app.ws;
  const TodayPrefixes& today = todayPrefixes(app);
  const TodayPrefixes::Country* country = today.country(ws, row);
  if (!country || !country->countedOn(day)) return false;
  ws.select(kAreaCountry);
  ws.placeFound(country->record);
  answerWithRow(today, row, day, country->candidate, c);
  return true;
}

// The country of a row of the dated prefix table as the one candidate, COUNTRY on it; false
// (COUNTRY wherever the seek left it) when COUNTRY lacks it or did not count it that day.
bool answerFromToday(App& app, const TodayRow& row, const store::Date& day, CountryCandidates& c) {
  if (answerFromCopy(app, row, day, c)) return true;
  store::Workspace& ws = app.ws;
  const TodayPrefixes& today = todayPrefixes(app);
  const bool copied = today.country(ws, row) != nullptr;
  ws.select(kAreaCountry);
  if (copied) return false;  // in the copy, and not counted that day
  // COUNTRY as the copy cannot stand for it (filtered, related): the seek itself.
  const std::string prefix = padded(row.country, 5);
  if (!ws.seek(store::Value(prefix)) || !countryCountedOn(app, day)) return false;
  answerWithRow(today, row, day, prefix + ' ' + ws.fieldText("NAME"), c);
  return true;
}

// The prefix root the searches start from: its first six characters.
std::string rootOf(App& app, std::string_view callsign) { return PFXROOT(app, callsign).substr(0, kTestpfxWidth); }

// The look-up of FINDDXPX from the root on.
CountryCandidates lookUpRoot(App& app, const std::string& root) {
  if (const PrefixSnapshot* snapshot = PrefixSnapshot::current(app.ws, app.prefixSnapshot)) {
    CountryCandidates candidates;
    if (lookUpInSnapshot(app, *snapshot, root, candidates)) return candidates;
  }
  return lookUpBySeeks(app, root);
}

// Can the lists' look-up be left out, its answer surely one country or none, and it leaving
// nothing the dated answer would not put back? So when it would answer from the copy of the
// tables (changing no filter), and no key it may search is a test prefix of several entries.
bool listsGiveOneAtMost(App& app, const std::string& root) {
  const PrefixSnapshot* snapshot = PrefixSnapshot::current(app.ws, app.prefixSnapshot);
  return snapshot && (snapshot->liveFilter() || !triesHarder(app)) && !snapshot->maySeveral(root);
}

// The dated look-up; `askLists` false asks the lists only where their answer may matter.
CountryCandidates lookUpOnDay(App& app, std::string_view callsign, const store::Date& day, bool askLists) {
  if (day.empty() || day < todaysPrefixesFrom()) return FINDDXPX(app, callsign);
  const TodayRow* row = todayPrefixes(app).find(callsign, day);
  CountryCandidates candidates;
  if (row && row->kind == 'X' && answerFromToday(app, *row, day, candidates)) return candidates;
  const std::string root = rootOf(app, callsign);
  // A prefix of the table whose country counts that day answers without the lists, where
  // they could not offer a choice.
  if (row && !askLists && listsGiveOneAtMost(app, root) && answerFromCopy(app, *row, day, candidates))
    return candidates;
  // The lists' answer stands where it offers several countries (the operator chooses), or
  // where the dated table has none that counts that day.
  store::Workspace& ws = app.ws;
  CountryCandidates lists = lookUpRoot(app, root);
  if (!row || lists.MATCHES > 1) return lists;
  const std::uint32_t listsRecord = ws.recno();
  if (answerFromToday(app, *row, day, candidates)) return candidates;
  // COUNTRY back where the lists' answer left it.
  ws.select(kAreaCountry);
  if (ws.recno() != listsRecord) {
    ws.goTo(listsRecord);
    if (lists.found()) ws.seek(store::Value(lists.PREFIXES[0].substr(0, 5)));
  }
  return lists;
}

}  // namespace

bool countryCountedOn(App& app, const store::Date& day) {
  store::Workspace& ws = app.ws;
  if (day < ws.field("EFFDATE").date()) return false;
  const store::Date deleted = ws.field("DELDATE").date();
  return !(ws.field("Deleted").logical() && !deleted.empty() && !(day < deleted));
}

CountryCandidates FINDDXPX(App& app, std::string_view callsign, const store::Date& day) {
  return lookUpOnDay(app, callsign, day, false);
}

CountryCandidates lookUpOnDayAskingTheLists(App& app, std::string_view callsign, const store::Date& day) {
  return lookUpOnDay(app, callsign, day, true);
}

bool hidesOldForms(const App& app) { return !app.settings.yes("ZRECDEL"); }

void BUILDPFX(App& app) {
  store::Workspace& ws = app.ws;
  showCountryPass(app, "TALVO is building Prefix Lists.", "Please wait a few moments...");
  ws.select(kAreaDxprefix);
  ws.zap();
  // The index is built once at the end instead of being kept current entry by entry.
  ws.closeIndexes();

  ws.select(kAreaCountry);
  ws.goTop();
  while (!ws.eof()) {
    const std::string prefix = ws.fieldText("Prefix");
    // The lists are the calls of their era: a country deleted since (Czechoslovakia in 1993)
    // was current then, and its calls stay current entries for the contacts of that era.
    const store::Date deletedOn = ws.field("DELDATE").date();
    const bool deleted = ws.field("Deleted").logical() && (deletedOn.empty() || !(todaysPrefixesFrom() < deletedOn));
    const std::vector<PrefixListElement> elements = splitPrefixList(ws.fieldText("PRELIST"));
    showCheckingCountry(app, prefix);
    ws.select(kAreaDxprefix);
    for (const PrefixListElement& e : elements) {
      ws.appendBlank();
      ws.replace({{"Testpfx", store::Value(e.Testpfx)},
                  {"DCPFX", store::Value(prefix)},
                  {"RANGE", store::Value(e.RANGE)},
                  {"Deletecall", store::Value(deleted || e.oldForm)},
                  {"IGNORESPOT", store::Value(e.IGNORESPOT)}});
    }
    ws.select(kAreaCountry);
    ws.skip();
  }

  // Equal test prefixes stay in the order they were appended: the index orders equal keys
  // by record number.
  ws.select(kAreaDxprefix);
  ws.indexOn(kKeyDxprefix, app.files.XDXPXI);
}

std::string PFXROOT(App& app, std::string_view callsign) {
  return PFXROOT(callsign, [&app](std::string_view half) { return nestedLookup(app, half); });
}

CountryCandidates FINDDXPX(App& app, std::string_view callsign) { return lookUpRoot(app, rootOf(app, callsign)); }

CountryCandidates lookUpCountryBySeeks(App& app, std::string_view callsign) {
  return lookUpBySeeks(app, rootOf(app, callsign));
}

}  // namespace talvo
