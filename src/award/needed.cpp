#include "award/needed.h"

#include <array>
#include <cstdint>
#include <cstring>
#include <exception>
#include <unordered_map>
#include <vector>

#include "award/band_step.h"
#include "data/app.h"
#include "data/layouts.h"
#include "rules/band_rules.h"
#include "rules/mode_table.h"
#include "rules/prefix_lookup.h"
#include "rules/special_rules.h"
#include "shell/helpers.h"
#include "store/value.h"

namespace talvo {
namespace {

constexpr int kBands = static_cast<int>(kAwardBands.size());
constexpr int kHfBands = 9;  // the zone and oblast awards stop at 10 m
constexpr int kZones = 40;

// Up to eight bytes of a stored text as one number (a prefix, an identifier), blanks kept, so
// "DL   " and "DL" padded alike are one key.
std::uint64_t keyOf(std::string_view text, std::size_t width) {
  char bytes[8];
  std::memset(bytes, ' ', sizeof bytes);
  std::memcpy(bytes, text.data(), std::min({text.size(), width, sizeof bytes}));
  std::uint64_t key = 0;
  std::memcpy(&key, bytes, sizeof key);
  return key;
}

std::string dtosText(const store::Date& d) { return d.empty() ? std::string(8, ' ') : d.dtos(); }

bool isTrue(char c) { return c == 'T' || c == 't' || c == 'Y' || c == 'y'; }

// The category of a stored mode: the mode's award group, CW only when the contact's date is on
// or after STDATECW.
int categoryOf(std::string_view mode, bool cwCounts) {
  switch (modeGroup(mode)) {
    case ModeGroup::kPhone: return kPhoneCategory;
    case ModeGroup::kCw: return cwCounts ? kCwCategory : -1;
    case ModeGroup::kDigital: return kDigitalCategory;
    case ModeGroup::kNone: break;
  }
  return -1;
}

// "01" ... "40" as 1 ... 40; 0 for anything else (the zone award counts nothing else).
int zoneNumber(std::string_view text) {
  if (text.size() != 2 || text[0] < '0' || text[0] > '9' || text[1] < '0' || text[1] > '9') return 0;
  const int n = (text[0] - '0') * 10 + (text[1] - '0');
  return n >= 1 && n <= kZones ? n : 0;
}

bool isSovietPrefix(std::string_view prefix) { return !prefix.empty() && prefix.front() == 'U'; }

// The oblast award's contact rule on stored texts: Soviet stations, and CE9 stations credited
// to an oblast, from the award's start.
bool oblastCountry(std::string_view precall) { return isSovietPrefix(precall) || precall.substr(0, 3) == "CE9"; }
bool oblastIdentifier(std::string_view special) {
  return (!special.empty() && special.front() == 'U') || special.substr(0, 2) == "4K";
}
bool countsForOblast(std::string_view precall, std::string_view special, std::string_view dateText,
                     std::string_view oblastStart) {
  return oblastCountry(precall) && oblastIdentifier(special) && dateText >= oblastStart;
}

// Moves the work areas the look-ups use back where they stood, and the selection, however
// the answer ends. Orders and filters are left alone (setting them anew would count as a
// change of the area and throw away the look-up's copy of the prefix table).
class AreaKeeper {
 public:
  explicit AreaKeeper(store::Workspace& ws) : ws_(ws), selected_(ws.selected()) {
    for (int area : {kAreaCountry, kAreaOblast, kAreaDxprefix}) {
      ws_.select(area);
      if (ws_.isOpen()) kept_.push_back({area, ws_.recno(), ws_.found()});
    }
    ws_.select(selected_);
  }
  ~AreaKeeper() {
    try {
      for (const Kept& k : kept_) {
        ws_.select(k.area);
        if (!ws_.isOpen() || ws_.recno() == k.recno) continue;
        if (k.found)
          ws_.placeFound(k.recno);
        else
          ws_.goTo(k.recno);
      }
      ws_.select(selected_);
    } catch (const std::exception&) {
      // A table that went away meanwhile has no position to get back.
    }
  }
  AreaKeeper(const AreaKeeper&) = delete;
  AreaKeeper& operator=(const AreaKeeper&) = delete;

 private:
  struct Kept {
    int area;
    std::uint32_t recno;
    bool found;
  };
  store::Workspace& ws_;
  int selected_;
  std::vector<Kept> kept_;
};

template <class T>
class Restore {
 public:
  Restore(T& place, T value) : place_(place), saved_(place) { place_ = value; }
  ~Restore() { place_ = saved_; }
  Restore(const Restore&) = delete;
  Restore& operator=(const Restore&) = delete;

 private:
  T& place_;
  T saved_;
};

// ---- the log's facts ------------------------------------------------------------------

// What one contact counts for.
struct Fact {
  std::uint32_t country = 0;  // into LogCounts::countries_; 0 for none
  std::uint32_t oblast = 0;   // into LogCounts::oblasts_; 0 when the oblast award does not count it
  std::int8_t band = -1;      // into kAwardBands
  std::int8_t mode = -1;      // category
  std::uint8_t zone = 0;      // 1 ... 40
  bool confirmed = false;
};

// Counts by band and by mode category (index category + 1, 0 for none), and their sums by
// band, by category and in all, which the marks ask for.
struct CountryCounts {
  std::array<std::array<std::uint32_t, kCategories + 1>, kBands> worked{}, confirmed{};
  std::array<std::uint32_t, kBands> bandWorked{}, bandConfirmed{};
  std::array<std::uint32_t, kCategories + 1> modeWorked{}, modeConfirmed{};
  std::uint32_t workedAll = 0, confirmedAll = 0;

  void add(std::size_t band, std::size_t mode, bool isConfirmed, std::uint32_t delta) {
    worked[band][mode] += delta;
    bandWorked[band] += delta;
    modeWorked[mode] += delta;
    workedAll += delta;
    if (!isConfirmed) return;
    confirmed[band][mode] += delta;
    bandConfirmed[band] += delta;
    modeConfirmed[mode] += delta;
    confirmedAll += delta;
  }
};

class LogCounts {
 public:
  explicit LogCounts(App& app) : app_(app) {}

  // Brings the counts up to the QSO table as it is now.
  void refresh() {
    store::Workspace& ws = app_.ws;
    const std::uint64_t generation = ws.generation(kAreaQso);
    if (read_ && generation == generation_) return;
    const int selected = ws.selected();
    ws.select(kAreaQso);
    struct Back {
      store::Workspace& ws;
      int area;
      ~Back() { ws.select(area); }
    } back{ws, selected};
    if (!ws.isOpen()) return;  // read again once it is open
    readTable(ws.table());
    generation_ = generation;
    read_ = true;
  }

  const CountryCounts* country(std::string_view prefix) const {
    const auto it = countryIds_.find(keyOf(prefix, 5));
    return it == countryIds_.end() ? nullptr : &countries_[it->second];
  }
  bool zoneWorked(int zone, int band) const {
    return zone >= 1 && zone <= kZones && band >= 0 && band < kHfBands && zones_[zone][band] > 0;
  }
  bool oblastWorked(std::string_view oblast) const {
    const auto it = oblastIds_.find(keyOf(oblast, 5));
    return it != oblastIds_.end() && oblasts_[it->second] > 0;
  }

 private:
  struct Fields {
    explicit Fields(const store::DbfTable& t)
        : precall(t.fieldIndex("Precall")),
          special(t.fieldIndex("Special")),
          zone(t.fieldIndex("Qzone")),
          date(t.fieldIndex("Date")),
          band(t.fieldIndex("Band")),
          mode(t.fieldIndex("Mode")),
          confirm(t.fieldIndex("Confirm")) {}
    bool usable() const { return precall >= 0 && special >= 0 && zone >= 0 && date >= 0 && band >= 0 && mode >= 0 && confirm >= 0; }
    int precall, special, zone, date, band, mode, confirm;
  };

  // Compares every record's stored bytes with what was read of it, and counts again what
  // changed: a read of the whole table, but no work for the records that stayed the same.
  void readTable(const store::DbfTable& t) {
    const Fields f(t);
    if (!f.usable()) {
      clear();
      return;
    }
    const std::uint32_t count = t.recordCount();
    while (facts_.size() > count) {  // packed: the removed records go
      remove(facts_.back());
      facts_.pop_back();
      hashes_.pop_back();
    }
    const std::size_t known = facts_.size();
    facts_.resize(count);
    hashes_.resize(count);
    const std::string cwStart = dtosText(app_.awards.STDATECW);
    const std::string oblastStart = dtosText(app_.awards.STDATOBL);
    for (std::uint32_t r = 1; r <= count; ++r) {
      const char* record = t.record(r);
      const std::uint64_t hash = hashOf(t, f, record);
      const std::size_t i = r - 1;
      if (i < known && hashes_[i] == hash) continue;
      if (i < known) remove(facts_[i]);
      facts_[i] = factOf(t, f, record, cwStart, oblastStart);
      hashes_[i] = hash;
      add(facts_[i], 1);
    }
  }

  static std::uint64_t mix(std::uint64_t h, std::string_view bytes) {
    for (unsigned char c : bytes) h = (h ^ c) * 0x100000001B3ull;
    return h;
  }
  static std::uint64_t hashOf(const store::DbfTable& t, const Fields& f, const char* record) {
    std::uint64_t h = 0xCBF29CE484222325ull;
    for (int field : {f.precall, f.special, f.zone, f.date, f.band, f.mode, f.confirm}) h = mix(h, t.text(record, field));
    return h;
  }

  Fact factOf(const store::DbfTable& t, const Fields& f, const char* record, const std::string& cwStart,
              const std::string& oblastStart) {
    Fact fact;
    const std::string_view precall = t.text(record, f.precall);
    const std::string_view special = t.text(record, f.special);
    const std::string_view date = t.text(record, f.date);
    fact.band = static_cast<std::int8_t>(bands_.get(t, record, f.band, awardBandOf));
    // Dates as YYYYMMDD text: blanks (no date) sort before every day, as the empty date does.
    fact.mode = static_cast<std::int8_t>(categoryOf(t.text(record, f.mode), date >= cwStart));
    fact.confirmed = isTrue(t.text(record, f.confirm)[0]);
    fact.zone = static_cast<std::uint8_t>(zoneNumber(t.text(record, f.zone)));
    fact.country = idOf(countryIds_, countries_, precall);
    if (countsForOblast(precall, special, date, oblastStart)) fact.oblast = idOf(oblastIds_, oblasts_, special);
    return fact;
  }

  template <class Counts>
  static std::uint32_t idOf(std::unordered_map<std::uint64_t, std::uint32_t>& ids, std::vector<Counts>& counts,
                            std::string_view text) {
    if (counts.empty()) counts.emplace_back();  // id 0 stands for none
    const auto [it, added] = ids.try_emplace(keyOf(text, 5), static_cast<std::uint32_t>(counts.size()));
    if (added) counts.emplace_back();
    return it->second;
  }

  void add(const Fact& f, int delta) {
    if (f.band < 0) return;  // on none of the award bands: counts for nothing
    const auto d = static_cast<std::uint32_t>(delta);
    const auto b = static_cast<std::size_t>(f.band);
    const auto m = static_cast<std::size_t>(f.mode + 1);
    countries_[f.country].add(b, m, f.confirmed, d);
    if (f.band >= kHfBands) return;
    if (f.zone) zones_[f.zone][b] += d;
    if (f.oblast) oblasts_[f.oblast] += d;
  }
  void remove(const Fact& f) { add(f, -1); }

  void clear() {
    facts_.clear();
    hashes_.clear();
    countryIds_.clear();
    countries_.clear();
    oblastIds_.clear();
    oblasts_.clear();
    zones_ = {};
  }

  App& app_;
  bool read_ = false;
  std::uint64_t generation_ = 0;
  std::vector<Fact> facts_;  // record r at r - 1
  std::vector<std::uint64_t> hashes_;
  std::unordered_map<std::uint64_t, std::uint32_t> countryIds_, oblastIds_;
  std::vector<CountryCounts> countries_;
  std::vector<std::uint32_t> oblasts_;
  std::array<std::array<std::uint32_t, kHfBands>, kZones + 1> zones_{};
  BandTextCache<int> bands_;
};

// ---- callsigns --------------------------------------------------------------------------

struct Resolved {
  store::Date date;
  std::string prefix = "?";
  bool deleted = false;
  std::string zone;
  std::string oblast;
};

bool undetermined(std::string_view text) { return store::trimRight(text) == "?"; }

class CallResolver {
 public:
  explicit CallResolver(App& app) : app_(app) {}

  const Resolved& spot(std::string_view call, const store::Date& date) {
    return cached(spots_, std::string(call), date, [&] { return resolveSpot(call, date); });
  }
  const Resolved& contact(std::string_view call, std::string_view prefix, const store::Date& date) {
    std::string key(store::trimRight(prefix));
    key += '|';
    key += call;
    return cached(contacts_, key, date, [&] { return resolveContact(call, prefix, date); });
  }

 private:
  using Cache = std::unordered_map<std::string, Resolved>;
  static constexpr std::size_t kCacheLimit = 20000;

  template <class Resolve>
  const Resolved& cached(Cache& cache, const std::string& key, const store::Date& date, Resolve&& resolve) {
    checkTables();
    if (auto it = cache.find(key); it != cache.end() && it->second.date == date) return it->second;
    if (cache.size() >= kCacheLimit) cache.clear();
    Resolved r = resolve();
    r.date = date;
    // The look-up itself may have touched the tables' generations (a filter put back).
    generations_ = generations();
    return cache[key] = std::move(r);
  }

  std::array<std::uint64_t, 3> generations() const {
    return {app_.ws.generation(kAreaCountry), app_.ws.generation(kAreaDxprefix), app_.ws.generation(kAreaOblast)};
  }
  // Answers kept are good while the tables they were read from stay the same.
  void checkTables() {
    if (generations() == generations_) return;
    spots_.clear();
    contacts_.clear();
    countries_.clear();
    readNotForSpotting();
    generations_ = generations();
  }

  // Are there prefix-list elements marked "!" at all? Only then do spots need a look-up of
  // their own.
  void readNotForSpotting() {
    notForSpotting_ = false;
    store::Workspace& ws = app_.ws;
    AreaKeeper keep(ws);
    ws.select(kAreaDxprefix);
    if (!ws.isOpen()) return;
    const store::DbfTable& t = ws.table();
    const int field = t.fieldIndex("IGNORESPOT");
    if (field < 0) return;
    for (std::uint32_t r = 1; r <= t.recordCount() && !notForSpotting_; ++r)
      notForSpotting_ = isTrue(t.text(t.record(r), field)[0]);
  }

  Resolved resolveSpot(std::string_view call, const store::Date& date) {
    store::Workspace& ws = app_.ws;
    AreaKeeper keep(ws);
    try {
      // No second pass: a spot is never an old callsign form or a deleted country.
      Restore<bool> once(app_.TRY_HARD, false);
      if (!notForSpotting_) {
        const CountryCandidates c = FINDDXPX(app_, call, date);
        return derive(call, c.prefix, date, c.zone);
      }
      ws.select(kAreaDxprefix);
      const std::string filter = ws.filter();
      ws.setFilter(filter.empty() ? "( .NOT.IGNORESPOT)" : "(" + filter + " .AND.( .NOT.IGNORESPOT))");
      struct PutBack {
        store::Workspace& ws;
        const std::string& filter;
        ~PutBack() {
          ws.select(kAreaDxprefix);
          ws.setFilter(filter);
        }
      } putBack{ws, filter};
      const CountryCandidates c = FINDDXPX(app_, call, date);
      return derive(call, c.prefix, date, c.zone);
    } catch (const std::exception&) {
      return {};  // a table that cannot be read names no country
    }
  }

  Resolved resolveContact(std::string_view call, std::string_view prefix, const store::Date& date) {
    AreaKeeper keep(app_.ws);
    try {
      const CountryCandidates c = FINDDXPX(app_, call, date);
      const std::string chosen(store::trim(prefix));
      if (chosen.empty()) return derive(call, c.prefix, date, c.zone);
      // Today's zone of the call holds for the country the operator chose only if it is the
      // call's own.
      return derive(call, chosen, date, store::textEquals(c.prefix, chosen) ? c.zone : "");
    } catch (const std::exception&) {
      return {};
    }
  }

  // The country's standing on the date, and the zone and oblast that follow from the call as
  // the form's fills would find them (today's country file's zone where the rules give none).
  Resolved derive(std::string_view call, const std::string& prefix, const store::Date& date,
                  const std::string& todayZone) {
    Resolved r;
    if (prefix.empty() || undetermined(prefix)) return r;
    r.prefix = prefix;
    store::Workspace& ws = app_.ws;
    const std::string key = PAD(prefix, 5, ' ');
    const CountryRecord& country = countryRecord(key, date);
    if (!country.listed) return r;
    r.deleted = country.deleted;
    const std::string& countryZones = country.CZONES;
    const bool soviet = isSovietPrefix(prefix);
    const bool needsSpecial = countryZones.size() > 2 || soviet || prefix == "KH6" || prefix == "KL7";
    if (!needsSpecial) {
      r.zone = countryZones;
    } else {
      ws.select(kAreaCountry);
      ws.seek(store::Value(key));  // the special rules read the country's record
      const std::string special = FINDSPCL(app_, prefix, call);
      if (oblastCountry(prefix) && oblastIdentifier(special) && !(date < app_.awards.STDATOBL))
        r.oblast = std::string(store::trimRight(special));
      if (undetermined(special) && !soviet) {
        r.zone.clear();
      } else if (countryZones.size() <= 2 && !soviet) {
        r.zone = countryZones;
      } else {
        ws.select(kAreaCountry);
        ws.seek(store::Value(key));  // the zone of a Soviet identifier "?" is the country's
        r.zone = FINDSPZONE(app_, special, prefix);
      }
    }
    if (!zoneNumber(r.zone)) r.zone = zoneNumber(todayZone) ? todayZone : "";
    return r;
  }

  // What a country's record gives every call of it on a date, read once while the tables stay
  // the same: most calls need nothing more of COUNTRY than this.
  struct CountryRecord {
    store::Date date;
    bool listed = false;  // the prefix has a record
    bool deleted = false;
    std::string CZONES;   // trimmed
  };
  const CountryRecord& countryRecord(const std::string& key, const store::Date& date) {
    if (auto it = countries_.find(key); it != countries_.end() && it->second.date == date) return it->second;
    CountryRecord c;
    c.date = date;
    store::Workspace& ws = app_.ws;
    ws.select(kAreaCountry);
    if (ws.seek(store::Value(key))) {
      c.listed = true;
      c.deleted = !countryCountedOn(app_, date);
      c.CZONES = std::string(store::trim(ws.fieldText("CZONES")));
    }
    return countries_[key] = std::move(c);
  }

  App& app_;
  std::array<std::uint64_t, 3> generations_{};
  bool notForSpotting_ = false;
  Cache spots_, contacts_;
  std::unordered_map<std::string, CountryRecord> countries_;  // by the prefix padded to five
};

std::string bandName(int band) { return std::string(kAwardBands[static_cast<std::size_t>(band)].meters) + " m"; }

const char* categoryName(int category) {
  static constexpr const char* kNames[] = {"PHONE", "CW", "DIGITAL"};
  return category >= 0 && category < kCategories ? kNames[category] : "";
}

// "20 m CW", "20 m", "CW" or "".
std::string slotName(int band, int category) {
  std::string text = band >= 0 ? bandName(band) : "";
  if (category >= 0) text += (text.empty() ? "" : " ") + std::string(categoryName(category));
  return text;
}

}  // namespace

std::string_view needWord(Need need) {
  switch (need) {
    case Need::NEW: return "NEW";
    case Need::BAND: return "BAND";
    case Need::MODE: return "MODE";
    case Need::QSL: return "QSL";
    case Need::ZONE: return "ZONE";
    case Need::OBL: return "OBL";
    case Need::None: break;
  }
  return "";
}

int neededModeCategory(const App& app, std::string_view mode, const store::Date& date) {
  return categoryOf(mode, !(date < app.awards.STDATECW));
}

std::string needLine(const NeedAnswer& a) {
  switch (a.mark) {
    case Need::NEW: return "NEW COUNTRY";
    case Need::BAND: return "NEW BAND " + bandName(a.band);
    case Need::MODE: return std::string("NEW MODE ") + categoryName(a.mode);
    case Need::QSL: {
      const std::string slot = slotName(a.band, a.mode);
      return slot.empty() ? "NEED QSL" : "NEED QSL " + slot;
    }
    case Need::ZONE: return "NEW ZONE " + a.zone + " " + bandName(a.band);
    case Need::OBL: return "NEW OBLAST " + a.oblast;
    case Need::None: break;
  }
  return "";
}

class NeededClassifier::Impl {
 public:
  explicit Impl(App& app) : app_(app), log_(app), calls_(app) {}

  NeedAnswer answer(const Resolved& r, const store::Date& date, double mhz, std::string_view mode) {
    log_.refresh();
    NeedAnswer a;
    a.prefix = r.prefix;
    a.deleted = r.deleted;
    a.zone = r.zone;
    a.oblast = r.oblast;
    a.band = awardBandOf(mhz);
    a.mode = neededModeCategory(app_, mode, date);
    if (undetermined(r.prefix) || r.deleted) return a;  // a deleted country never counts
    a.mark = markOf(a);
    return a;
  }

  Need markOf(const NeedAnswer& a) const {
    const CountryCounts* c = log_.country(a.prefix);
    if (!c || !c->workedAll) return Need::NEW;
    const auto band = static_cast<std::size_t>(a.band);
    const auto mode = static_cast<std::size_t>(a.mode + 1);
    if (a.band >= 0 && !c->bandWorked[band]) return Need::BAND;
    if (a.mode >= 0 && !c->modeWorked[mode]) return Need::MODE;
    if (!c->confirmedAll || (a.band >= 0 && !c->bandConfirmed[band]) || (a.mode >= 0 && !c->modeConfirmed[mode]))
      return Need::QSL;
    if (!a.zone.empty() && a.band >= 0 && a.band < kHfBands && !log_.zoneWorked(zoneNumber(a.zone), a.band))
      return Need::ZONE;
    if (!a.oblast.empty() && !log_.oblastWorked(a.oblast)) return Need::OBL;
    return Need::None;
  }

  App& app_;
  LogCounts log_;
  CallResolver calls_;
};

NeededClassifier::NeededClassifier(App& app) : impl_(std::make_unique<Impl>(app)) {}
NeededClassifier::~NeededClassifier() = default;

NeedAnswer NeededClassifier::classifySpot(std::string_view call, const store::Date& date, double mhz,
                                          std::string_view mode) {
  return impl_->answer(impl_->calls_.spot(call, date), date, mhz, mode);
}

NeedAnswer NeededClassifier::classifyContact(const ContactQuestion& q) {
  return impl_->answer(impl_->calls_.contact(store::trim(q.call), q.prefix, q.date), q.date, q.mhz, q.mode);
}

std::string NeededClassifier::contactNeeds(const ContactQuestion& question) {
  return needLine(classifyContact(question));
}

CountrySlots NeededClassifier::countrySlots(std::string_view prefix) {
  impl_->log_.refresh();
  CountrySlots slots;
  const CountryCounts* c = impl_->log_.country(PAD(store::trimRight(prefix), 5, ' '));
  if (!c) return slots;
  for (std::size_t b = 0; b < slots.worked.size(); ++b) {
    for (int m = 0; m < kCategories; ++m) {
      const auto bit = static_cast<std::uint8_t>(1u << m);
      if (c->worked[b][static_cast<std::size_t>(m + 1)]) slots.worked[b] |= bit;
      if (c->confirmed[b][static_cast<std::size_t>(m + 1)]) slots.confirmed[b] |= bit;
    }
  }
  return slots;
}

void NeededClassifier::refresh() { impl_->log_.refresh(); }

NeededClassifier& neededOf(App& app) {
  if (auto* classifier = dynamic_cast<NeededClassifier*>(app.needed.get())) return *classifier;
  auto made = std::make_shared<NeededClassifier>(app);
  app.needed = made;
  return *made;
}

}  // namespace talvo
