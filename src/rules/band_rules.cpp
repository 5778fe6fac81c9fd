#include "rules/band_rules.h"

#include <array>
#include <cmath>
#include <cstdint>
#include <string>

#include "rules/mode_table.h"
#include "store/value.h"

namespace talvo {
namespace {

// Frequencies are compared in whole hertz so that a stored 14.350 is exactly the band's top
// edge, whatever binary fraction the double holds.
constexpr std::int64_t hz(double mhz) { return static_cast<std::int64_t>(mhz * 1e6 + (mhz < 0 ? -0.5 : 0.5)); }

struct Band {
  LoggedBand logged;
  double edge;    // FREQ2EDGE, for the ten award bands
  double inside;  // BANDFREQ, for the ten award bands
};

// Every logged band, from the lowest frequency up. The ten award bands are the spec's; the
// others take ADIF's edges. Their band codes keep them apart from each other and from the
// ten, where the whole MHz would not: 2200 and 630 m would share " 0", and 4 and 2 m the 6 m
// code "50".
constexpr Band kBands[] = {
    {{"2200", "2190m", ".1", 0.1357, 0.1378, true, false}, 0, 0},
    {{"630", "630m", ".4", 0.472, 0.479, true, false}, 0, 0},
    {{"160", "160m", " 1", 1.800, 2.000, false, true}, 1.8, 1.8},
    {{"80", "80m", " 3", 3.500, 4.000, false, true}, 3.5, 3.5},
    {{"60", "60m", " 5", 5.060, 5.450, true, false}, 0, 0},
    {{"40", "40m", " 7", 7.000, 7.300, false, true}, 7, 7.0},
    {{"30", "30m", "10", 10.100, 10.150, false, true}, 10, 10.1},
    {{"20", "20m", "14", 14.000, 14.350, true, true}, 14, 14.0},
    {{"17", "17m", "18", 18.068, 18.168, true, true}, 18, 18.1},
    {{"15", "15m", "21", 21.000, 21.450, true, true}, 21, 21.0},
    {{"12", "12m", "24", 24.890, 24.990, true, true}, 24, 24.9},
    {{"10", "10m", "28", 28.000, 29.700, false, true}, 28, 28.0},
    {{"6", "6m", "50", 50.000, 54.000, false, true}, 50, 50.0},
    {{"4", "4m", "70", 70.000, 71.000, true, false}, 0, 0},
    {{"2", "2m", "2m", 144.000, 148.000, true, false}, 0, 0},
};

const Band* bandContaining(double frequency) {
  if (!std::isfinite(frequency) || std::fabs(frequency) > 1e9) return nullptr;
  const std::int64_t f = hz(frequency);
  for (const Band& band : kBands) {
    const LoggedBand& b = band.logged;
    const bool belowTop = b.highIncluded ? f <= hz(b.high) : f < hz(b.high);
    if (f >= hz(b.low) && belowTop) return &band;
  }
  return nullptr;
}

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

std::span<const LoggedBand> loggedBands() {
  static const std::array<LoggedBand, std::size(kBands)> bands = [] {
    std::array<LoggedBand, std::size(kBands)> out{};
    for (std::size_t i = 0; i < out.size(); ++i) out[i] = kBands[i].logged;
    return out;
  }();
  return bands;
}

const LoggedBand* bandOf(double frequency) {
  const Band* band = bandContaining(frequency);
  return band ? &loggedBands()[static_cast<std::size_t>(band - kBands)] : nullptr;
}

const LoggedBand* bandNamed(std::string_view meters) {
  const std::string_view name = store::trim(meters);
  for (const LoggedBand& b : loggedBands())
    if (name == b.meters) return &b;
  return nullptr;
}

const LoggedBand* adifBandNamed(std::string_view name) {
  const std::string lower = store::lowerCase(store::trim(name));
  for (const LoggedBand& b : loggedBands())
    if (lower == b.adif) return &b;
  return nullptr;
}

static_assert(kBands[std::size(kBands) - 1].logged.high == kHighestLoggedMHz, "the top of the highest logged band");

double keptFrequency(double mhz) {
  const double scale = std::fabs(mhz) < 100 ? 1000.0 : 100.0;
  return std::round(mhz * scale) / scale;
}

bool bandFieldKeeps(double mhz) {
  if (!std::isfinite(mhz)) return false;
  const double kept = keptFrequency(mhz);
  return kept > 0 && kept <= kHighestLoggedMHz;
}

double FREQ2EDGE(double frequency) {
  const Band* band = bandContaining(frequency);
  return band && band->logged.award ? band->edge : 0;
}

std::string RNDFREQ(double frequency, int decimals) {
  const Band* band = bandContaining(frequency);
  const bool ofToday = band && !band->logged.award;
  if (decimals == -1) {
    if (ofToday) return band->logged.code;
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
  const int width = decimals + 3;
  // A 2 m frequency needs a fourth place before the point: it gives up decimals to fit.
  if (ofToday)
    for (int fewer = decimals; fewer > 0; --fewer)
      if (std::string text = fixedWidth(frequency, width, fewer); text[0] != '*') return text;
  return fixedWidth(frequency, width, decimals);
}

double BANDFREQ(std::string_view band) {
  std::string_view name = store::trim(band);
  for (const Band& b : kBands)
    if (b.logged.award && name == b.logged.meters) return b.inside;
  return 0.0;
}

bool isPhoneMode(std::string_view mode) { return modeGroup(mode) == ModeGroup::kPhone; }

std::string MODE2FONE(std::string_view mode) { return isPhoneMode(mode) ? "Phone" : std::string(mode) + " "; }

}  // namespace talvo
