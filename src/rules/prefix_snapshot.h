// An in-memory copy of what the country look-up reads from DXPREFIX and COUNTRY: the test
// prefixes in index order with their flags and countries, and for each country prefix the
// COUNTRY record a seek of it finds and its name. The look-up answers from the copy instead
// of seeking through the work areas (several soft seeks a call), which makes it several
// times faster; its answers must be the very ones the seeks give.
//
// The copy is tagged with the work areas' generations (store/workspace.h) and rebuilt on the
// first look-up after either area changes in any way: an entry or country written, appended,
// deleted, recalled, packed or zapped, a table opened or closed, an index, order, filter or
// relation changed. When the areas hold something the copy does not stand for (another key,
// filter or layout, a relation, a record that does not read), there is no copy and the
// look-up seeks as it always did.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace talvo {

namespace store {
class Workspace;
}

class PrefixSnapshot {
 public:
  static constexpr std::size_t kTestpfxWidth = 6;

  // One DXPREFIX entry; `key` is Testpfx's six bytes big-endian, so integers order as the
  // index orders the bytes.
  struct Entry {
    std::uint64_t key = 0;
    std::uint32_t country = 0;  // into countries()
    bool range = false;
  };
  // One country prefix as DXPREFIX names it (DCPFX).
  struct Country {
    std::string DCPFX;         // as the field holds it
    std::string candidate;     // DCPFX, one blank and NAME: the entry of the candidate list
    std::string prefix;        // DCPFX without trailing blanks
    std::uint32_t record = 0;  // the COUNTRY record a seek of DCPFX finds; 0 when none does
  };
  // Where a pass's searches succeeded: entries()[first] is the first candidate.
  struct Hit {
    const std::vector<Entry>* entries;
    std::size_t first;
    std::uint64_t key;  // the key of the successful search
  };

  // The station's copy for the work areas as they are now, built when they changed since
  // the last call; nullptr when they hold something it does not stand for. The copy lives
  // in `slot` (the App keeps it), so every station has its own.
  static const PrefixSnapshot* current(store::Workspace& ws, std::shared_ptr<PrefixSnapshot>& slot);

  // Does the copy see DXPREFIX through the filter that hides old forms and deleted countries
  // (otherwise through no filter)?
  bool liveFilter() const { return liveFilter_; }
  // The searches of one pass over the root (the first six characters of the prefix root):
  // `all` sees every entry, otherwise the entries the filter leaves visible. The same
  // searches the look-up makes through the work area, the same ones left out.
  std::optional<Hit> find(std::string_view root, bool all) const;
  const Country& country(std::uint32_t index) const { return countries_[index]; }
  // Could a search over the root find a test prefix that several entries share, so that the
  // look-up offers a choice of countries? False: it gives one country or none. Every key a
  // pass may search is a leading part of the root, and only a key found as it stands (not
  // the end of a range) brings the entries after it.
  bool maySeveral(std::string_view root) const;

  static std::uint64_t packKey(std::string_view sixBytes);

 private:
  bool build(store::Workspace& ws);

  std::uint64_t prefixGeneration_ = 0;
  std::uint64_t countryGeneration_ = 0;
  bool usable_ = false;
  bool liveFilter_ = false;
  std::vector<Entry> all_;      // every entry, in index order
  std::vector<Entry> current_;  // those without Deletecall, in index order
  std::vector<Country> countries_;
  std::vector<std::uint64_t> sharedKeys_;  // keys of several entries (visible or not), sorted
  std::array<bool, 256> sharedFirst_{};    // the first bytes of those keys
};

}  // namespace talvo
