// The one-read side of the award passes: what the contacts of each award group (a country
// prefix, an oblast) show, summed from a read of the whole log in file order, and which of a
// group's unconfirmed contacts still need a card. The DXCC and oblast tally routes build
// their statuses and their tags from it.
#pragma once

#include <cstdint>
#include <string_view>
#include <unordered_map>
#include <unordered_set>

namespace talvo {

// Bit b of the band masks stands for kAwardBands[b]; bit 0, 1, 2 of the mode masks for the
// Phone, CW and RTTY groups.
struct GroupSummary {
  std::uint16_t worked = 0, confirmed = 0, confirmedFiveBand = 0;
  std::uint8_t modesWorked = 0, modesConfirmed = 0;

  // One contact on award band `band` in mode group `mode` (-1 for none of the three);
  // fiveBand: confirmed within the Five Band period.
  void add(int band, int mode, bool isConfirmed, bool fiveBand);
  // Whether an unconfirmed contact of the group on `band` (-1 for one the award does not
  // count) in mode group `mode` still needs a card: its band has none, the group has none at
  // all, or none in the contact's mode group although it was worked in it.
  bool needs(int band, int mode) const;
};

// The groups by the text of their key field (up to eight bytes). A group counts for the first
// claim of its key only: the award walks consume a group's contacts at its first record.
class GroupTally {
 public:
  // The summary a contact of `key` adds to (the last one looked up is kept at hand: a log's
  // contacts come in runs of one group).
  GroupSummary& group(std::string_view key);
  // The summary for the first claim of `key`; nullptr for a later claim and for a key no
  // contact has.
  const GroupSummary* claim(std::string_view key);
  // The summary of a claimed group; nullptr when the key was not claimed or has no contact.
  const GroupSummary* claimed(std::string_view key) const;

 private:
  static std::uint64_t keyOf(std::string_view key);
  std::unordered_map<std::uint64_t, GroupSummary> groups_;
  std::unordered_set<std::uint64_t> claimed_;
  std::uint64_t lastKey_ = ~std::uint64_t{0};
  GroupSummary* last_ = nullptr;
};

}  // namespace talvo
