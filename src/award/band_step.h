// The band step the award status walks share (countries, zones, oblasts): from the contact
// the walk stands on, it consumes the contacts of one group (a country prefix, a zone, an
// oblast) on one band, in the order of an index that groups by the key and then by band.
//
// A contact whose Band lies in none of the counted bands (an import stores 0 for a band it
// does not know; a VHF contact) sorts somewhere inside its group. Walked naively it would
// stop every band of the group at itself and the group's other contacts would silently go
// uncounted; the step passes over it instead, so it counts for nothing and hides nothing.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "rules/band_rules.h"
#include "store/workspace.h"

namespace talvo {

// One of the ten award bands: its name in meters, the frequency RNDFREQ is given for it and
// its band code (RNDFREQ(FREQ, -1)).
struct AwardBand {
  const char* meters;
  double FREQ;
  const char* code;
};

inline constexpr std::array<AwardBand, 10> kAwardBands = {{
    {"160", 1.8, " 1"},
    {"80", 3.5, " 3"},
    {"40", 7, " 7"},
    {"30", 10, "10"},
    {"20", 14, "14"},
    {"17", 18, "18"},
    {"15", 21, "21"},
    {"12", 24, "24"},
    {"10", 28, "28"},
    {"6", 50, "50"},
}};

// The band (0..9 in kAwardBands) a frequency lies in, or -1 for none of them.
int awardBandOf(double frequency);

// An answer per Band text, for reads of the whole log: a log holds few distinct frequencies,
// so the answer for each text is kept (a small direct-mapped cache; a text of more than eight
// bytes is worked out every time).
template <class Answer>
class BandTextCache {
 public:
  // compute(frequency) gives the answer for a Band value.
  template <class Compute>
  const Answer& get(const store::DbfTable& table, const char* record, int field, Compute&& compute) {
    const std::string_view text = table.text(record, field);
    if (text.size() > 8) return spare_ = compute(table.number(record, field));
    std::uint64_t key = 0;
    for (char c : text) key = key << 8 | static_cast<unsigned char>(c);
    Entry& e = entries_[(key * 0x9E3779B97F4A7C15ull) >> 56];
    if (!e.used || e.key != key) e = {key, compute(table.number(record, field)), true};
    return e.answer;
  }

 private:
  struct Entry {
    std::uint64_t key = 0;
    Answer answer{};
    bool used = false;
  };
  std::array<Entry, 256> entries_{};
  Answer spare_{};
};

// The step over the QSO table, which must be the selected work area while it runs. The
// field positions are looked up once, for walks that take many steps.
class BandStep {
 public:
  // groupField: the QSO field the walk groups by ("Precall", "Qzone", "Special").
  // countsBand: which of the ten bands the walk counts (by index into kAwardBands); a
  // contact on another band is passed over like one on no band at all.
  BandStep(store::Workspace& ws, std::string_view groupField, std::array<bool, 10> countsBand = allBands());

  static constexpr std::array<bool, 10> allBands() { return {true, true, true, true, true, true, true, true, true, true}; }

  // Consumes, from the current record on, the contacts of group `key` (compared with its
  // trailing blanks ignored) on award band `band`, calling contact() with QSO standing on
  // each. Stops at the end of QSO or at the first contact of another group or of another
  // counted band; contacts of the group on a band not counted are skipped on the way.
  template <class Contact>
  void run(std::string_view key, int band, Contact&& contact) {
    for (; !ws_.eof(); ws_.skip()) {
      if (!sameGroup(key)) return;
      const int b = bandHere();
      if (b < 0 || !counts_[static_cast<std::size_t>(b)]) continue;  // counts for nothing
      if (b != band) return;
      contact();
    }
  }

  // Tagflag on each contact of group `key` for which needed() holds, QSO standing on it:
  // from the group's first contact in the walk's order to its last. The walk's place (or
  // its end of table) is kept.
  template <class Needed>
  void tagGroup(const std::string& key, Needed&& needed) {
    const bool wasEof = ws_.eof();
    const std::uint32_t position = ws_.recno();
    ws_.seek(store::Value(key));
    for (; !ws_.eof() && sameGroup(key); ws_.skip())
      if (needed()) ws_.replace("Tagflag", store::Value(true));
    if (wasEof) {
      ws_.goBottom();
      if (!ws_.eof()) ws_.skip();
    } else {
      ws_.goTo(position);
    }
  }

  // True when the current record belongs to group `key`.
  bool sameGroup(std::string_view key) const;
  // The award band of the current record (-1 for none).
  int bandHere() const;

 private:
  store::Workspace& ws_;
  int groupIndex_;
  int bandIndex_;
  std::array<bool, 10> counts_;
};

}  // namespace talvo
