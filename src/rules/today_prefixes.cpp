/*
 * Builds and queries the in-memory index of the station's dated prefix table. The constructor
 * splits the rows into exact calls (X) and prefixes (P). It records, for each pair of first
 * characters, the longest prefix length. It hashes each group into a RowIndex guarded by a
 * presence bit filter. find upper-cases a call and tries it as an exact call; it then drops
 * portable marks and any area digit, and searches for the longest prefix in force on the day. A
 * separate cache copies COUNTRY's records keyed by prefix and rebuilds them when the work area's
 * generation changes. todayPrefixes reads the table once for each App, until forgetTodayPrefixes
 * drops it.
 */
#include "rules/today_prefixes.h"

#include <algorithm>
#include <exception>
#include <functional>

#include "data/app.h"
#include "data/layouts.h"
#include "store/faults.h"

namespace talvo {
namespace {

// Only blanks are stripped; tabs and other characters stay part of the call.
std::string_view trimmed(std::string_view s) {
  while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
  while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
  return s;
}

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// FNV-1a: the calls are short, and the index only needs them spread.
std::uint64_t hashOf(std::string_view text) {
  std::uint64_t h = 0xcbf29ce484222325ull;
  // Each byte is taken as unsigned char, so characters above 127 hash alike whether char is signed
  // or not.
  for (char c : text) h = (h ^ static_cast<unsigned char>(c)) * 0x100000001b3ull;
  return h;
}

// The slot a hash starts probing at.
std::uint64_t slotOf(std::uint64_t hash) { return (hash * 0x9E3779B97F4A7C15ull) >> 20; }

// The bit of the presence filter a hash sets.
std::uint64_t bitOf(std::uint64_t hash) { return hash >> 7; }

// A call's character as an index: letters 0-25, digits 26-35, anything else 36.
std::size_t placeOf(char c) {
  // Lower-case letters, '/' and everything else fall to 36, so callers upper-case a call first, as
  // find does.
  if (c >= 'A' && c <= 'Z') return static_cast<std::size_t>(c - 'A');
  if (c >= '0' && c <= '9') return static_cast<std::size_t>(26 + (c - '0'));
  return 36;
}

// Marks after the call that leave the station where its call says.
bool stays(std::string_view part) { return part == "P" || part == "M" || part == "QRP" || part == "A"; }

// The call's own prefix with its call area replaced: W1AW/4 gives W4AW, 3DA0RU/2 gives 3DA2RU.
std::string withArea(std::string_view call, char area) {
  // The search starts at index 1, so a leading digit as in 3DA0RU is never taken as the area. It
  // keeps the last digit of the first run of digits: in W1AW, index 1 is '1', then 'A' stops the
  // loop; in 3DA0RU, index 3 is '0', then 'R' stops it.
  std::size_t lastDigit = std::string_view::npos;
  for (std::size_t i = 1; i < call.size(); ++i) {
    if (isDigit(call[i])) lastDigit = i;
    else if (lastDigit != std::string_view::npos) break;
  }
  std::string out(call);
  // A call with no digit after its first character comes back unchanged.
  if (lastDigit != std::string_view::npos) out[lastDigit] = area;
  return out;
}

}  // namespace

// versionDate_ reads table_, not the moved-from parameter; table_ is declared first, so it is
// already filled here.
TodayPrefixes::TodayPrefixes(TodayTable table) : table_(std::move(table)), versionDate_(table_.versionDate()) {
  // The indexes hold pointers into table_.rows, so that vector must not change after construction.
  std::vector<const TodayRow*> exact, prefixes;
  for (const TodayRow& r : table_.rows) {
    // E and V rows are not indexed; only X and P rows take part in look-ups.
    if (r.kind == 'X') {
      exact.push_back(&r);
    } else if (r.kind == 'P') {
      prefixes.push_back(&r);
      longest_ = std::max(longest_, r.call.size());
    }
  }
  // 37 by 37 entries, each holding the longest prefix length for that character pair, capped at
  // 255 to fit a byte.
  longestOfPair_.assign(kLengthAlphabet * kLengthAlphabet, 0);
  for (const TodayRow* r : prefixes) {
    // A one-character prefix is found from any second character.
    const std::size_t first = placeOf(r->call[0]) * kLengthAlphabet;
    // Trace: "KH6" sets entry 10*37+7 = 377 to at least 3; "K" sets entries 370 to 406 to at least
    // 1.
    const std::size_t from = r->call.size() > 1 ? first + placeOf(r->call[1]) : first;
    const std::size_t to = r->call.size() > 1 ? from + 1 : first + kLengthAlphabet;
    for (std::size_t i = from; i < to; ++i)
      longestOfPair_[i] = static_cast<std::uint8_t>(std::max<std::size_t>(longestOfPair_[i], std::min<std::size_t>(r->call.size(), 255)));
  }
  exact_.build(std::move(exact));
  prefixes_.build(std::move(prefixes));
}

// Sorting by hash makes each hash's rows contiguous. The stable sort keeps table order within one
// call, so inForce returns the first in-force row in table order. Different calls with equal
// hashes share a group, and callers compare the call text.
void TodayPrefixes::RowIndex::build(std::vector<const TodayRow*> rows) {
  // Rows of one call together, in table order.
  std::stable_sort(rows.begin(), rows.end(),
                   [](const TodayRow* a, const TodayRow* b) { return hashOf(a->call) < hashOf(b->call); });
  rows_ = std::move(rows);
  // The size is the smallest power of two that is at least 16 and at least twice the rows; 100
  // rows give 256 slots. The power of two lets "& mask_" stand for a modulo.
  std::size_t size = 16;
  while (size < rows_.size() * 2) size *= 2;
  slots_.assign(size, Slot{});
  mask_ = size - 1;
  // Each distinct hash gets one slot, holding the index of its first row in rows_ and its row
  // count.
  for (std::size_t i = 0; i < rows_.size();) {
    const std::uint64_t hash = hashOf(rows_[i]->call);
    std::size_t end = i;
    while (end < rows_.size() && hashOf(rows_[end]->call) == hash) ++end;
    std::uint64_t at = slotOf(hash) & mask_;
    while (slots_[at].count) at = (at + 1) & mask_;
    slots_[at] = {hash, static_cast<std::uint32_t>(i), static_cast<std::uint32_t>(end - i)};
    i = end;
  }
  // Eight bits for each slot's worth of rows: few calls that are none pass.
  presentMask_ = size * 8 - 1;
  // size*8 is a multiple of 128, so the filter bits fill whole 64-bit words and presentMask_
  // covers them exactly.
  present_.assign(size * 8 / 64, 0);
  for (const TodayRow* r : rows_) {
    const std::uint64_t bit = bitOf(hashOf(r->call)) & presentMask_;
    present_[bit / 64] |= std::uint64_t{1} << (bit % 64);
  }
}

// A clear filter bit proves no row has this hash; a set bit can still be a miss, which the probe
// settles.
std::pair<const TodayRow* const*, std::size_t> TodayPrefixes::RowIndex::find(std::uint64_t hash) const {
  if (slots_.empty()) return {nullptr, 0};
  const std::uint64_t bit = bitOf(hash) & presentMask_;
  if (!(present_[bit / 64] >> (bit % 64) & 1)) return {nullptr, 0};
  // Probing stops at the first empty slot, the same point where build would have placed this hash.
  for (std::uint64_t at = slotOf(hash) & mask_; slots_[at].count; at = (at + 1) & mask_)
    if (slots_[at].hash == hash) return {rows_.data() + slots_[at].first, slots_[at].count};
  return {nullptr, 0};
}

// find on the result returns nullptr because the table has no rows; problem() carries why.
std::shared_ptr<TodayPrefixes> TodayPrefixes::unreadable(std::string why) {
  auto out = std::make_shared<TodayPrefixes>(TodayTable{});
  out->problem_ = std::move(why);
  return out;
}

// Matching the call text is needed because a hash group may hold other calls; the first match
// whose dates cover the day wins.
const TodayRow* TodayPrefixes::inForce(const RowIndex& index, std::string_view key, const store::Date& day) const {
  const auto [rows, count] = index.find(hashOf(key));
  for (std::size_t i = 0; i < count; ++i)
    if (rows[i]->call == key && rows[i]->inForce(day)) return rows[i];
  return nullptr;
}

// Tries lengths from the longest possible down to 1. For "KH6ABC", entry 377 might be 3, so it
// tries "KH6", then "KH", then "K".
const TodayRow* TodayPrefixes::longestPrefix(std::string_view root, const store::Date& day) const {
  if (root.empty()) return nullptr;
  const std::size_t pair = placeOf(root[0]) * kLengthAlphabet + (root.size() > 1 ? placeOf(root[1]) : 0);
  // A root of one character can only be a prefix of one character.
  const std::size_t longest = root.size() > 1 ? longestOfPair_[pair] : std::min<std::size_t>(1, longest_);
  for (std::size_t length = std::min(root.size(), longest); length >= 1; --length)
    if (const TodayRow* r = inForce(prefixes_, root.substr(0, length), day)) return r;
  return nullptr;
}

// Returns nullptr for an empty table, an empty day, a blank call, or a call of 32 characters or
// more (the stack buffer's size).
const TodayRow* TodayPrefixes::find(std::string_view callsign, const store::Date& day) const {
  if (table_.rows.empty() || day.empty()) return nullptr;
  char upper[32];
  const std::string_view given = trimmed(callsign);
  if (given.empty() || given.size() >= sizeof upper) return nullptr;
  for (std::size_t i = 0; i < given.size(); ++i)
    upper[i] = given[i] >= 'a' && given[i] <= 'z' ? static_cast<char>(given[i] - 'a' + 'A') : given[i];
  const std::string_view call(upper, given.size());
  // The whole call, marks included, is tried first as an exact call.
  if (const TodayRow* r = inForce(exact_, call, day)) return r;

  // The halves, without the marks that leave the station at home.
  constexpr std::size_t kMaxParts = 6;
  std::string_view parts[kMaxParts];
  std::size_t count = 0;
  // Splits on '/', dropping empty pieces (from "//" or a leading or trailing slash) and keeping at
  // most six.
  for (std::size_t start = 0; start <= call.size() && count < kMaxParts;) {
    const std::size_t slash = std::min(call.find('/', start), call.size());
    if (slash > start) parts[count++] = call.substr(start, slash - start);
    start = slash + 1;
  }
  if (count == 0) return nullptr;
  // An MM or AM anywhere in the call gives no country.
  for (std::size_t i = 0; i < count; ++i)
    if (parts[i] == "MM" || parts[i] == "AM") return nullptr;
  char area = 0;
  // Drops trailing marks while more than one part remains, keeping the rightmost single digit as
  // the area. W1AW/4/P loses P, then 4 becomes the area, leaving W1AW.
  while (count > 1 && (stays(parts[count - 1]) || (parts[count - 1].size() == 1 && isDigit(parts[count - 1][0])))) {
    if (!stays(parts[count - 1]) && !area) area = parts[count - 1][0];
    --count;
  }
  if (count == 1) {
    // Marks dropped (K1ABC/P): the call itself may be an exact call.
    if (parts[0].size() != call.size())
      if (const TodayRow* r = inForce(exact_, parts[0], day)) return r;
    // W1AW/4 searches W4AW.
    return area ? longestPrefix(withArea(parts[0], area), day) : longestPrefix(parts[0], day);
  }
  // Of two halves the shorter is where the station is (KH6/W1AW, W1AW/KH6); the first when
  // both are as long.
  const std::string_view where = parts[1].size() < parts[0].size() ? parts[1] : parts[0];
  return longestPrefix(where, day);
}

// Rebuilt only when the work area's generation differs from the one last read. The copy stays
// unusable, and callers get nullptr, unless COUNTRY is open, unfiltered and unrelated, and has all
// five fields.
bool TodayPrefixes::countriesCurrent(store::Workspace& ws) const {
  const std::uint64_t generation = ws.generation(kAreaCountry);
  if (generation != countryGeneration_) {
    countryGeneration_ = generation;
    countries_.clear();
    // The per-row pointers point into countries_, which was just cleared, so they are reset to
    // "not asked" at the table's size.
    rowAsked_.assign(table_.rows.size(), false);
    rowCountry_.assign(table_.rows.size(), nullptr);
    countriesUsable_ = false;
    const int selected = ws.selected();
    // The caller's selected work area is restored at the end.
    ws.select(kAreaCountry);
    if (ws.isOpen() && ws.filter().empty() && !ws.hasRelation()) {
      const store::DbfTable& t = ws.table();
      const int Prefix = t.fieldIndex("Prefix"), NAME = t.fieldIndex("NAME"), EFFDATE = t.fieldIndex("EFFDATE"),
                DELDATE = t.fieldIndex("DELDATE"), Deleted = t.fieldIndex("Deleted");
      if (Prefix >= 0 && NAME >= 0 && EFFDATE >= 0 && DELDATE >= 0 && Deleted >= 0) {
        try {
          for (std::uint32_t r = 1; r <= t.recordCount(); ++r) {
            const char* rec = t.record(r);
            Country c;
            c.record = r;
            c.candidate = std::string(t.text(rec, Prefix)) + ' ' + std::string(t.text(rec, NAME));
            c.EFFDATE = t.value(rec, EFFDATE).date();
            c.DELDATE = t.value(rec, DELDATE).date();
            c.deleted = t.value(rec, Deleted).logical();
            // try_emplace keeps the first record of a repeated prefix. The key is right-trimmed,
            // like the row countries readTodayTable reads.
            countries_.try_emplace(std::string(store::trimRight(t.text(rec, Prefix))), std::move(c));
          }
          // Marked usable only after every record has read.
          countriesUsable_ = true;
        } catch (const std::exception&) {
          // Left unusable until the generation changes again.
          countries_.clear();  // a record that does not read: the seeks meet it as they always did
        }
      }
    }
    ws.select(selected);
  }
  return countriesUsable_;
}

const TodayPrefixes::Country* TodayPrefixes::country(store::Workspace& ws, const std::string& prefix) const {
  if (!countriesCurrent(ws)) return nullptr;
  auto it = countries_.find(prefix);
  return it == countries_.end() ? nullptr : &it->second;
}

const TodayPrefixes::Country* TodayPrefixes::country(store::Workspace& ws, const TodayRow& row) const {
  if (!countriesCurrent(ws)) return nullptr;
  const TodayRow* first = table_.rows.data();
  const std::less<const TodayRow*> before;
  // std::less gives a total order even for pointers outside the array. A row that is not one of
  // this table's rows falls back to a look-up by its country text.
  if (before(&row, first) || !before(&row, first + table_.rows.size())) return country(ws, row.country);
  const auto i = static_cast<std::size_t>(&row - first);
  if (!rowAsked_[i]) {
    auto it = countries_.find(row.country);
    rowCountry_[i] = it == countries_.end() ? nullptr : &it->second;
    rowAsked_[i] = true;
  }
  return rowCountry_[i];
}

const TodayPrefixes& todayPrefixes(App& app) {
  // After this block, app.todayPrefixes is always set, so a failed read is not retried until
  // forgetTodayPrefixes.
  if (!app.todayPrefixes) {
    try {
      if (app.files.today.empty() || !app.ws.fileExists(app.files.today)) {
        // With no file named, or none present, the table is empty but has no problem, so screens
        // show "none".
        app.todayPrefixes = std::make_shared<TodayPrefixes>(TodayTable{});
      } else {
        app.todayPrefixes = std::make_shared<TodayPrefixes>(readTodayTable(app.ws.hostPath(app.files.today)));
      }
    } catch (const store::StoreFault& e) {
      app.todayPrefixes = TodayPrefixes::unreadable(e.info());
    } catch (const std::exception& e) {
      app.todayPrefixes = TodayPrefixes::unreadable(e.what());
    }
  }
  return *app.todayPrefixes;
}

std::string shownVersion(const std::string& version) {
  // Any eight characters are split 4-2-2 with hyphens; every other length gives "none".
  if (version.size() != 8) return "none";
  return version.substr(0, 4) + "-" + version.substr(4, 2) + "-" + version.substr(6, 2);
}

std::string shownCountryFileVersion(App& app) {
  const TodayPrefixes& today = todayPrefixes(app);
  // An empty table has no V row, so its version is "" and shows as "none".
  return today.problem().empty() ? shownVersion(today.table().version()) : "unreadable";
}

void forgetTodayPrefixes(App& app) { app.todayPrefixes.reset(); }

}  // namespace talvo
