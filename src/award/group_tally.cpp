/*
 * Accumulates per-group band and mode bitmasks from single contacts and answers card-need
 * questions from them. GroupTally keys groups by their first eight bytes and lets each key be
 * claimed once.
 */
#include "award/group_tally.h"

#include <cstring>

namespace talvo {

void GroupSummary::add(int band, int mode, bool isConfirmed, bool fiveBand) {
  const auto bit = static_cast<std::uint16_t>(1u << band);
  // Mode -1 gives an empty mode bit, so such a contact marks only its band.
  const auto modeBit = static_cast<std::uint8_t>(mode < 0 ? 0u : 1u << mode);
  worked |= bit;
  modesWorked |= modeBit;
  if (!isConfirmed) return;
  confirmed |= bit;
  // The Five Band mask is set only for confirmed contacts.
  if (fiveBand) confirmedFiveBand |= bit;
  modesConfirmed |= modeBit;
}

bool GroupSummary::needs(int band, int mode) const {
  // Example: a group confirmed only on 20 m (bit 4) needs a card for an unconfirmed 40 m contact
  // (bit 2).
  if (band >= 0 && !(confirmed & (1u << band))) return true;
  if (confirmed == 0) return true;
  const unsigned modeBit = mode < 0 ? 0u : 1u << mode;
  // True only when the contact's mode group is worked but not yet confirmed.
  return (modesWorked & modeBit) && !(modesConfirmed & modeBit);
}

std::uint64_t GroupTally::keyOf(std::string_view key) {
  std::uint64_t k = 0;
  // Keys are compared byte for byte, without trimming; keys longer than eight bytes that share
  // their first eight land in one group.
  std::memcpy(&k, key.data(), key.size() < 8 ? key.size() : 8);
  return k;
}

GroupSummary& GroupTally::group(std::string_view key) {
  const std::uint64_t k = keyOf(key);
  // The cached pointer stays valid because unordered_map never moves its elements; the null check
  // covers a first key equal to the initial lastKey_.
  if (k != lastKey_ || !last_) {
    last_ = &groups_[k];
    lastKey_ = k;
  }
  return *last_;
}

const GroupSummary* GroupTally::claim(std::string_view key) {
  const std::uint64_t k = keyOf(key);
  const auto it = groups_.find(k);
  // A missing key returns before the insert, so it is never marked as claimed.
  if (it == groups_.end() || !claimed_.insert(k).second) return nullptr;
  return &it->second;
}

const GroupSummary* GroupTally::claimed(std::string_view key) const {
  const std::uint64_t k = keyOf(key);
  if (!claimed_.count(k)) return nullptr;
  const auto it = groups_.find(k);
  return it == groups_.end() ? nullptr : &it->second;
}

}  // namespace talvo
