/*
 * Holds spots in a flat vector. add merges a report into a held spot of the same call and band
 * key, expire drops spots past the lifetime, and list returns pointers sorted for display. Every
 * change advances changes_, and serials_ numbers each newly held spot.
 */
#include "links/cluster_spots.h"

#include <algorithm>
#include <cmath>

#include "rules/band_rules.h"

namespace talvo::links {

int SpotStore::bandKey(double khz) {
  const double edge = FREQ2EDGE(khz / 1000);
  // The edge is taken in MHz and rounded to whole kHz; a zero edge falls back to the whole MHz
  // below, so 27555 kHz gives 27000.
  return static_cast<int>(std::lround((edge != 0 ? edge : std::floor(khz / 1000)) * 1000));
}

bool SpotStore::add(const Spot& spot, std::int64_t now) {
  if (now - spot.seen > lifetime_) return false;
  const int band = bandKey(spot.khz);
  for (HeldSpot& held : spots_) {
    if (held.spot.call != spot.call || held.band != band) continue;
    // Different modes still match within 0.1 kHz; the 1e-9 lets spots exactly 100 Hz apart match
    // despite floating rounding.
    if (held.spot.mode != spot.mode && std::fabs(held.spot.khz - spot.khz) > kSameFrequencyKhz + 1e-9) continue;
    if (spot.seen < held.spot.seen) return false;  // an older report (a listing) changes nothing
    // The held spot keeps its serial, so a repeat is not shown as new.
    held.spot = spot;
    ++changes_;
    return false;
  }
  // At the limit, a linear scan removes the spot with the smallest seen time.
  if (spots_.size() >= kMostSpots) {
    const auto oldest = std::min_element(spots_.begin(), spots_.end(), [](const HeldSpot& a, const HeldSpot& b) {
      return a.spot.seen < b.spot.seen;
    });
    spots_.erase(oldest);
  }
  spots_.push_back({spot, ++serials_, band});
  ++changes_;
  return true;
}

void SpotStore::expire(std::int64_t now) {
  const auto gone = std::remove_if(spots_.begin(), spots_.end(),
                                   [&](const HeldSpot& h) { return now - h.spot.seen > lifetime_; });
  if (gone == spots_.end()) return;
  spots_.erase(gone, spots_.end());
  ++changes_;
}

std::vector<const HeldSpot*> SpotStore::list(bool byBand) const {
  std::vector<const HeldSpot*> out;
  out.reserve(spots_.size());
  // The pointers point into spots_ and are valid only until the next add or expire.
  for (const HeldSpot& h : spots_) out.push_back(&h);
  std::stable_sort(out.begin(), out.end(), [byBand](const HeldSpot* a, const HeldSpot* b) {
    if (byBand && a->band != b->band) return a->band < b->band;
    if (byBand && a->spot.khz != b->spot.khz) return a->spot.khz < b->spot.khz;
    if (a->spot.seen != b->spot.seen) return a->spot.seen > b->spot.seen;
    // Equal times put the spot first held later ahead.
    return a->serial > b->serial;
  });
  return out;
}

}  // namespace talvo::links
