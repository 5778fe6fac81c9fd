#include "rules/prefix_snapshot.h"

#include <algorithm>
#include <exception>
#include <iterator>
#include <unordered_map>

#include "data/layouts.h"
#include "store/workspace.h"

namespace talvo {
namespace {

// Selects an area for the build and puts the caller's selection back however it ends.
class KeepSelection {
 public:
  explicit KeepSelection(store::Workspace& ws) : ws_(ws), selected_(ws.selected()) {}
  ~KeepSelection() { ws_.select(selected_); }
  KeepSelection(const KeepSelection&) = delete;
  KeepSelection& operator=(const KeepSelection&) = delete;

 private:
  store::Workspace& ws_;
  int selected_;
};

// A field of the selected table of this type (and width, when given); -1 when there is none.
int fieldOf(const store::DbfTable& table, std::string_view name, store::FieldType type, int width = 0) {
  const int i = table.fieldIndex(name);
  if (i < 0) return -1;
  const store::FieldDef& f = table.fields()[static_cast<std::size_t>(i)];
  return f.type == type && (width == 0 || f.width == width) ? i : -1;
}

// Does the selected area seek on `field` alone, keyed by its whole width, one entry for every
// record? Then its key order is the field's bytes, equal keys in record order.
bool seeksOn(const store::Workspace& ws, std::string_view field, int width) {
  if (ws.order() < 1) return false;
  const store::IndexFile& index = ws.index(ws.order());
  const store::IndexFile::Definition& d = index.definition();
  return d.keyType == store::KeyType::Character && !d.unique && d.keyLength == width &&
         store::upperCase(store::trim(d.expression)) == store::upperCase(field) && index.entryCount() == ws.lastRec();
}

// How many leading bytes two packed keys share.
std::size_t sharedBytes(std::uint64_t a, std::uint64_t b) {
  const std::uint64_t differ = a ^ b;
  if (differ == 0) return PrefixSnapshot::kTestpfxWidth;
  return static_cast<std::size_t>(__builtin_clzll(differ << 16)) / 8;
}

}  // namespace

std::uint64_t PrefixSnapshot::packKey(std::string_view sixBytes) {
  std::uint64_t key = 0;
  for (std::size_t i = 0; i < kTestpfxWidth; ++i)
    key = key << 8 | (i < sixBytes.size() ? static_cast<unsigned char>(sixBytes[i]) : static_cast<unsigned char>(' '));
  return key;
}

const PrefixSnapshot* PrefixSnapshot::current(store::Workspace& ws, std::shared_ptr<PrefixSnapshot>& slot) {
  if (!slot) slot = std::make_shared<PrefixSnapshot>();
  PrefixSnapshot& snapshot = *slot;
  const std::uint64_t prefixes = ws.generation(kAreaDxprefix);
  const std::uint64_t countries = ws.generation(kAreaCountry);
  if (prefixes != snapshot.prefixGeneration_ || countries != snapshot.countryGeneration_) {
    // Reading the tables moves nothing, so the generations stay what they were.
    snapshot.usable_ = snapshot.build(ws);
    snapshot.prefixGeneration_ = prefixes;
    snapshot.countryGeneration_ = countries;
  }
  return snapshot.usable_ ? &snapshot : nullptr;
}

bool PrefixSnapshot::build(store::Workspace& ws) {
  all_.clear();
  current_.clear();
  countries_.clear();
  sharedKeys_.clear();
  sharedFirst_.fill(false);
  KeepSelection keep(ws);
  try {
    // COUNTRY: the record a seek of each prefix finds (the lowest record of that key).
    ws.select(kAreaCountry);
    if (!ws.isOpen() || ws.hasRelation() || !ws.filter().empty()) return false;
    const store::DbfTable& country = ws.table();
    const int prefixWidth = [&] {
      const int i = country.fieldIndex("Prefix");
      return i < 0 ? 0 : country.fields()[static_cast<std::size_t>(i)].width;
    }();
    const int Prefix = fieldOf(country, "Prefix", store::FieldType::Character);
    const int name = fieldOf(country, "NAME", store::FieldType::Character);
    if (Prefix < 0 || name < 0 || !seeksOn(ws, "Prefix", prefixWidth)) return false;
    std::unordered_map<std::string, std::uint32_t> countryRecord;
    for (std::uint32_t r = 1; r <= country.recordCount(); ++r)
      countryRecord.try_emplace(std::string(country.text(country.record(r), Prefix)), r);

    // DXPREFIX: every entry in key order, and which of them the filter leaves visible.
    ws.select(kAreaDxprefix);
    if (!ws.isOpen() || ws.hasRelation()) return false;
    const std::string filter = ws.filter();
    if (filter == kDxprefixLiveFilter)
      liveFilter_ = true;
    else if (filter.empty())
      liveFilter_ = false;
    else
      return false;
    const store::DbfTable& prefix = ws.table();
    const int Testpfx = fieldOf(prefix, "Testpfx", store::FieldType::Character, static_cast<int>(kTestpfxWidth));
    // A country prefix is sought in COUNTRY as it stands, so it must fill the key exactly.
    const int dcPrefix = fieldOf(prefix, "DCPFX", store::FieldType::Character, prefixWidth);
    const int range = fieldOf(prefix, "RANGE", store::FieldType::Logical);
    const int Deletecall = fieldOf(prefix, "Deletecall", store::FieldType::Logical);
    if (Testpfx < 0 || dcPrefix < 0 || range < 0 || Deletecall < 0 ||
        !seeksOn(ws, "Testpfx", static_cast<int>(kTestpfxWidth)))
      return false;

    std::unordered_map<std::string, std::uint32_t> countryIndex;
    std::vector<bool> hidden;
    for (std::uint32_t r = 1; r <= prefix.recordCount(); ++r) {
      const char* record = prefix.record(r);
      const std::string dcpfx(prefix.text(record, dcPrefix));
      auto [known, added] = countryIndex.try_emplace(dcpfx, static_cast<std::uint32_t>(countries_.size()));
      if (added) {
        Country c;
        c.DCPFX = dcpfx;
        c.prefix = std::string(store::trimRight(dcpfx));
        c.candidate = dcpfx + ' ';
        if (auto found = countryRecord.find(dcpfx); found != countryRecord.end()) {
          c.record = found->second;
          c.candidate += country.text(country.record(c.record), name);
        }
        countries_.push_back(std::move(c));
      }
      Entry e;
      e.key = packKey(prefix.text(record, Testpfx));
      e.country = known->second;
      e.range = prefix.value(record, range).logical();
      // What the filter makes of the entry, kept beside it until the sort.
      hidden.push_back(prefix.value(record, Deletecall).logical());
      all_.push_back(e);
    }
    // Equal keys stay in record order, as the index keeps them.
    std::vector<std::uint32_t> order(all_.size());
    for (std::uint32_t i = 0; i < order.size(); ++i) order[i] = i;
    std::stable_sort(order.begin(), order.end(),
                     [this](std::uint32_t a, std::uint32_t b) { return all_[a].key < all_[b].key; });
    std::vector<Entry> sorted;
    sorted.reserve(all_.size());
    for (std::uint32_t i : order) {
      sorted.push_back(all_[i]);
      if (!hidden[i]) current_.push_back(all_[i]);
    }
    all_ = std::move(sorted);
    for (std::size_t i = 1; i < all_.size(); ++i)
      if (all_[i].key == all_[i - 1].key && (sharedKeys_.empty() || sharedKeys_.back() != all_[i].key)) {
        sharedKeys_.push_back(all_[i].key);
        sharedFirst_[static_cast<std::size_t>(all_[i].key >> 40)] = true;
      }
    return true;
  } catch (const std::exception&) {
    // A record that does not read (a damaged logical field, say): the seeks meet it as they
    // always did.
    all_.clear();
    current_.clear();
    countries_.clear();
    return false;
  }
}

// The searches of searchRoot in prefix_lookup.cpp, over a sorted vector instead of the index:
// the root, then the root cut one character shorter each time; a search succeeds when it
// finds its key or lands on an entry that closes a range. Searches that cannot succeed are
// left out by the same rule, so the same search succeeds.
std::optional<PrefixSnapshot::Hit> PrefixSnapshot::find(std::string_view root, bool all) const {
  const std::vector<Entry>& entries = all ? all_ : current_;
  char full[kTestpfxWidth];
  bool padsLowest = true;
  for (std::size_t i = 0; i < kTestpfxWidth; ++i) {
    full[i] = i < root.size() ? root[i] : ' ';
    padsLowest = padsLowest && static_cast<unsigned char>(full[i]) >= ' ';
  }
  std::size_t length = kTestpfxWidth;
  while (length >= 1) {
    if (full[length - 1] == ' ') {
      --length;
      continue;
    }
    const std::uint64_t key = packKey(std::string_view(full, length));
    const auto landed = std::lower_bound(entries.begin(), entries.end(), key,
                                         [](const Entry& e, std::uint64_t k) { return e.key < k; });
    if (landed != entries.end() && (landed->key == key || landed->range))
      return Hit{&entries, static_cast<std::size_t>(landed - entries.begin()), key};
    if (padsLowest) {
      // The visible entry before the landing place (the last one when the search ran off the
      // end); none when the search landed on the first.
      const std::size_t shared = landed == entries.begin() ? 0 : sharedBytes(key, std::prev(landed)->key);
      length = std::min(shared, length - 1);
    } else {
      --length;
    }
  }
  return std::nullopt;
}

}  // namespace talvo

namespace talvo {

bool PrefixSnapshot::maySeveral(std::string_view root) const {
  if (root.empty() || !sharedFirst_[static_cast<unsigned char>(root[0])]) return false;
  const std::string_view lead = root.substr(0, std::min(root.size(), kTestpfxWidth));
  for (std::size_t length = 1; length <= lead.size(); ++length)
    if (std::binary_search(sharedKeys_.begin(), sharedKeys_.end(), packKey(lead.substr(0, length)))) return true;
  return false;
}

}  // namespace talvo
