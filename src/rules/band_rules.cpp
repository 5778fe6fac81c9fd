#include "rules/band_rules.h"

#include <cmath>
#include <cstdint>
#include <string>

#include "store/value.h"

namespace talvo {
namespace {

// Frequencies are compared in whole hertz so that a stored 14.350 is exactly the band's top
// edge, whatever binary fraction the double holds.
constexpr std::int64_t hz(double mhz) { return static_cast<std::int64_t>(mhz * 1e6 + (mhz < 0 ? -0.5 : 0.5)); }

struct Band {
  const char* meters;
  std::int64_t low;   // inclusive
  std::int64_t high;
  bool highIncluded;
  double edge;        // FREQ2EDGE
  double inside;      // BANDFREQ
};

// The ten bands in the order FREQ2EDGE tests them.
constexpr Band kBands[] = {
    {"160", hz(1.800), hz(2.000), false, 1.8, 1.8},
    {"80", hz(3.500), hz(4.000), false, 3.5, 3.5},
    {"40", hz(7.000), hz(7.300), false, 7, 7.0},
    {"30", hz(10.100), hz(10.150), false, 10, 10.1},
    {"20", hz(14.000), hz(14.350), true, 14, 14.0},
    {"17", hz(18.068), hz(18.168), true, 18, 18.1},
    {"15", hz(21.000), hz(21.450), true, 21, 21.0},
    {"12", hz(24.890), hz(24.990), true, 24, 24.9},
    {"10", hz(28.000), hz(29.700), false, 28, 28.0},
    {"6", hz(50.000), hz(54.000), false, 50, 50.0},
};

// The number rounded half away from zero to `decimals` places, right-aligned in `width`
// characters; asterisks when it does not fit, as the table store prints an overflowing
// numeric field. Rounding starts from the three decimals a stored frequency carries, so a
// stored 7.05 prints as 7.1 although its binary value lies just below the half.
std::string fixedWidth(double value, int width, int decimals) {
  if (!std::isfinite(value) || width < 1) return std::string(std::max(width, 1), '*');
  int scaleDigits = std::max(decimals, 3);
  double scale = std::pow(10.0, scaleDigits);
  double magnitude = std::fabs(value);
  if (magnitude * scale > 9e17) return std::string(width, '*');
  auto units = static_cast<std::uint64_t>(std::llround(magnitude * scale));
  if (int drop = scaleDigits - decimals; drop > 0) {
    std::uint64_t divisor = 1;
    for (int i = 0; i < drop; ++i) divisor *= 10;
    units = (units + divisor / 2) / divisor;
  }
  std::uint64_t unitScale = 1;
  for (int i = 0; i < decimals; ++i) unitScale *= 10;
  std::string text = std::to_string(units / unitScale);
  if (decimals > 0) {
    std::string fraction = std::to_string(units % unitScale);
    text += "." + std::string(decimals - fraction.size(), '0') + fraction;
  }
  if (value < 0 && units != 0) text = "-" + text;
  if (static_cast<int>(text.size()) > width) return std::string(width, '*');
  return std::string(width - text.size(), ' ') + text;
}

}  // namespace

double FREQ2EDGE(double frequency) {
  if (!std::isfinite(frequency) || std::fabs(frequency) > 1e9) return 0;
  const std::int64_t f = hz(frequency);
  for (const Band& band : kBands) {
    bool belowTop = band.highIncluded ? f <= band.high : f < band.high;
    if (f >= band.low && belowTop) return band.edge;
  }
  return 0;
}

std::string RNDFREQ(double frequency, int decimals) {
  if (decimals == -1) {
    // 10 m and 6 m contacts keep one code each whatever their whole MHz (29.6 is "28").
    if (frequency >= 50) return "50";
    if (frequency >= 28) return "28";
    return fixedWidth(std::trunc(frequency), 2, 0);
  }
  if (decimals == 0) {
    double whole = std::trunc(frequency);
    return whole < 10 ? fixedWidth(frequency, 3, 1) : fixedWidth(whole, 3, 0);
  }
  // Only three decimals are ever asked for; a count outside 1..9 is taken as 0 rather than
  // produce a field of no width.
  if (decimals < 1 || decimals > 9) decimals = 0;
  return fixedWidth(frequency, decimals + 3, decimals);
}

double BANDFREQ(std::string_view band) {
  std::string_view name = store::trim(band);
  for (const Band& b : kBands)
    if (name == b.meters) return b.inside;
  return 0.0;
}

bool isPhoneMode(std::string_view mode) {
  const std::string_view m = store::trimRight(mode);
  return m == "SSB" || m == "AM" || m == "FM";
}

std::string MODE2FONE(std::string_view mode) { return isPhoneMode(mode) ? "Phone" : std::string(mode) + " "; }

}  // namespace talvo
