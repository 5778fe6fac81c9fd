/*
 * Maps frequencies to award band indexes and reads the current QSO record's group key and band for
 * BandStep's walks.
 */
#include "award/band_step.h"

#include "store/value.h"

namespace talvo {

int awardBandOf(double frequency) {
  const double edge = FREQ2EDGE(frequency);
  for (std::size_t i = 0; i < kAwardBands.size(); ++i)
    if (edge == kAwardBands[i].FREQ) return static_cast<int>(i);
  return -1;
}

BandStep::BandStep(store::Workspace& ws, std::string_view groupField, std::array<bool, 10> countsBand)
    : ws_(ws), groupIndex_(ws.fieldIndex(groupField)), bandIndex_(ws.fieldIndex("Band")), counts_(countsBand) {}

bool BandStep::sameGroup(std::string_view key) const {
  // Both sides are trimmed of trailing blanks, so a padded field "K   " matches the key "K".
  return store::trimRight(ws_.table().text(ws_.table().record(ws_.recno()), groupIndex_)) == store::trimRight(key);
}

int BandStep::bandHere() const {
  return awardBandOf(ws_.table().number(ws_.table().record(ws_.recno()), bandIndex_));
}

}  // namespace talvo
