// The spots heard from the cluster, in memory: one per call, band and mode, the newest
// winning. Two spots of one call on one band within 100 Hz are one spot whatever modes their
// comments named (skimmers and people report the same signal a few tens of hertz apart, one
// saying "CW", the other nothing). A spot leaves the list once it is older than the
// lifetime; a listing row older than that is not taken in at all.
#pragma once

#include <cstdint>
#include <vector>

#include "links/cluster_lines.h"

namespace talvo::links {

// A spot as held: the latest report, the serial number it was first held under (a spot
// heard again keeps it, so a screen can tell new spots from repeated ones).
struct HeldSpot {
  Spot spot;
  std::uint64_t serial = 0;
  int band = 0;  // the band key the spot is held under
};

class SpotStore {
 public:
  static constexpr double kSameFrequencyKhz = 0.1;
  // A node that floods the list loses its oldest spots beyond this.
  static constexpr std::size_t kMostSpots = 2000;

  explicit SpotStore(std::int64_t lifetimeSeconds = 15 * 60) : lifetime_(lifetimeSeconds) {}
  void setLifetime(std::int64_t seconds) { lifetime_ = seconds; }

  // Takes a spot in (as of `now`). True when it is a spot not held before; false for a
  // repeat of one held (which it replaces) and for one too old to hold.
  bool add(const Spot& spot, std::int64_t now);
  // Lets the spots older than the lifetime go.
  void expire(std::int64_t now);

  // Newest first; with byBand, by band (160 m up) and within a band by frequency.
  std::vector<const HeldSpot*> list(bool byBand) const;
  std::size_t size() const { return spots_.size(); }
  // Moves on whenever the list changes: for screens that redraw only then.
  std::uint64_t changes() const { return changes_; }

  // The band a frequency is held under: the amateur band's lower edge in kHz, or the whole
  // MHz below it for a frequency outside the ten award bands.
  static int bandKey(double khz);

 private:
  std::int64_t lifetime_;
  std::uint64_t changes_ = 0;
  std::uint64_t serials_ = 0;
  std::vector<HeldSpot> spots_;
};

}  // namespace talvo::links
