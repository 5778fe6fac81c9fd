// The station's dated prefix table in memory (rules/today_table.h), answering which row
// resolves a call on a day: an exact call first, then the longest prefix with a row in force
// that day. A call is read as today's country files read it: the whole call (with its
// portable marks) as an exact call; /P, /M, /QRP and /A dropped; a call area given by a
// digit after "/" put in place of the call's own; of two halves the shorter names the
// country. Maritime and aeronautical mobiles (/MM, /AM) have no country here.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "rules/today_table.h"

namespace talvo {

class App;
namespace store {
class Workspace;
}

class TodayPrefixes {
 public:
  // What an answer needs of a country of COUNTRY.
  struct Country {
    std::uint32_t record = 0;  // the record a seek of its prefix finds
    std::string candidate;     // Prefix, one blank and NAME: the candidate list's entry
    store::Date EFFDATE, DELDATE;
    bool deleted = false;
    bool countedOn(const store::Date& day) const {
      return !(day < EFFDATE) && !(deleted && !DELDATE.empty() && !(day < DELDATE));
    }
  };

  explicit TodayPrefixes(TodayTable table);
  // A table that could not be read: no rows, and why.
  static std::shared_ptr<TodayPrefixes> unreadable(std::string why);

  // The row that resolves the call that day, nullptr when none does.
  const TodayRow* find(std::string_view callsign, const store::Date& day) const;

  // The country of COUNTRY with this prefix (trimmed), read once for each state of the work
  // area; nullptr when COUNTRY lacks it, or is filtered or related (then a seek decides).
  const Country* country(store::Workspace& ws, const std::string& prefix) const;
  // The same for the country of one of the table's rows, remembered for the row.
  const Country* country(store::Workspace& ws, const TodayRow& row) const;

  const TodayTable& table() const { return table_; }
  // The country file's date (its version), empty when it names none.
  const store::Date& versionDate() const { return versionDate_; }
  const std::string& problem() const { return problem_; }

 private:
  // The rows by the hash of their call, in one flat open-addressed table: a look-up is one or
  // two probes into a contiguous array (a call's look-up makes half a dozen).
  class RowIndex {
   public:
    void build(std::vector<const TodayRow*> rows);
    // The rows whose call hashes as `key` does (callers compare the call).
    std::pair<const TodayRow* const*, std::size_t> find(std::uint64_t hash) const;

   private:
    struct Slot {
      std::uint64_t hash = 0;
      std::uint32_t first = 0, count = 0;  // count 0: an empty slot
    };
    std::vector<Slot> slots_;
    std::vector<const TodayRow*> rows_;
    std::uint64_t mask_ = 0;
    // One bit for each hash the rows have, by other bits of it than the slots use: most
    // calls are no exact call, and the bits (a sixteenth of the slots' size) say so without
    // a walk through the slots.
    std::vector<std::uint64_t> present_;
    std::uint64_t presentMask_ = 0;
  };

  // Characters of a call as an index of kLengthAlphabet places: letters, digits, anything else.
  static constexpr std::size_t kLengthAlphabet = 37;

  const TodayRow* inForce(const RowIndex& index, std::string_view key, const store::Date& day) const;
  const TodayRow* longestPrefix(std::string_view root, const store::Date& day) const;

  TodayTable table_;
  std::string problem_;
  RowIndex exact_, prefixes_;
  std::size_t longest_ = 0;
  // The longest prefix beginning with each pair of characters: the search starts there.
  std::vector<std::uint8_t> longestOfPair_;
  store::Date versionDate_;
  mutable std::uint64_t countryGeneration_ = 0;
  mutable bool countriesUsable_ = false;
  mutable std::unordered_map<std::string, Country> countries_;
  // Each row's country once asked for (by the row's place in the table); cleared with them.
  mutable std::vector<const Country*> rowCountry_;
  mutable std::vector<bool> rowAsked_;

  // Reads COUNTRY again when its work area changed; false when the copy cannot stand for it.
  bool countriesCurrent(store::Workspace& ws) const;
};

// The station's table, read from its file (today) on first use; an empty one when the
// station has none (it was installed before there was one: its look-ups go on through the
// prefix lists alone until the prefix lists are updated).
const TodayPrefixes& todayPrefixes(App& app);
// The version of the station's country file as screens show it ("2023-05-02"), "none" when
// the station has none, "unreadable" when its table cannot be read.
std::string shownCountryFileVersion(App& app);
// The same for a version as the file writes it ("20230502").
std::string shownVersion(const std::string& version);

// Drops what was read, so the next look-up reads the file again (after an update).
void forgetTodayPrefixes(App& app);

}  // namespace talvo
