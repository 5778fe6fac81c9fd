/*
 * Converts values between ADIF's written form and the log's own: bands by frequency, signed
 * reports, Canadian province codes both ways, yes flags, numbers, zones, times and dates. Both
 * province tables are scanned linearly. The incoming table maps several ADIF codes to one group,
 * so a code sent out by provinceOut comes back by provinceIn unchanged only for the seven
 * one-to-one pairs.
 */
#include "exchange/adif_values.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <utility>

#include "rules/band_rules.h"
#include "store/value.h"

namespace talvo::exchange {

using store::allDigits;
using store::Date;

std::string adifBandOf(double mhz) {
  const LoggedBand* band = bandOf(mhz);
  return band ? band->adif : "";
}

std::optional<double> adifBandEdge(std::string_view name) {
  const LoggedBand* band = adifBandNamed(name);
  return band ? std::optional<double>(band->low) : std::nullopt;
}

// The sign is required: "12" is false, a lone "-" fails the size test, and "+05" passes.
bool signedReport(std::string_view report) {
  return report.size() >= 2 && (report[0] == '-' || report[0] == '+') &&
         std::all_of(report.begin() + 1, report.end(), [](char c) { return c >= '0' && c <= '9'; });
}

namespace {

constexpr std::pair<const char*, const char*> kProvinces[] = {
    {"NFLD", "NL"}, {"QUE", "QC"}, {"ONT", "ON"}, {"MAN", "MB"}, {"SASK", "SK"}, {"ALB", "AB"}, {"BC", "BC"}};
constexpr std::pair<const char*, const char*> kProvincesIn[] = {
    {"NL", "NFLD"}, {"QC", "QUE"}, {"ON", "ONT"}, {"MB", "MAN"}, {"SK", "SASK"}, {"AB", "ALB"}, {"BC", "BC"},
    {"NS", "MAR"},  {"NB", "MAR"}, {"PE", "MAR"}, {"YT", "Y-NWT"}, {"NT", "Y-NWT"}, {"NU", "Y-NWT"}};

}  // namespace

const char* provinceOut(std::string_view special) {
  for (const auto& [ours, adif] : kProvinces)
    if (special == ours) return adif;
  return nullptr;
}

const char* provinceIn(std::string_view code) {
  for (const auto& [adif, ours] : kProvincesIn)
    if (code == adif) return ours;
  return nullptr;
}

bool yes(const std::string_view* v) {
  if (!v) return false;
  const std::string t = store::upperCase(store::trim(*v));
  return t == "Y" || t == "V";
}

std::optional<double> parseNumber(std::string_view text) {
  const std::string t(store::trim(text));
  if (t.empty()) return std::nullopt;
  char* end = nullptr;
  const double v = std::strtod(t.c_str(), &end);
  // strtod stopping before the end means trailing text such as "14.0 MHz" is present; infinities
  // and NaN are refused as well.
  if (*end != '\0' || !std::isfinite(v)) return std::nullopt;
  return v;
}

int zoneNumber(std::string_view text) {
  const std::string t(store::trim(text));
  // The length check keeps atoi within range on long digit runs; "07" gives 7, while "41" and "0"
  // give 0.
  if (!allDigits(t) || t.size() > 2) return 0;
  const int z = std::atoi(t.c_str());
  return z >= 1 && z <= 40 ? z : 0;
}

// Only the last two decimal digits are written: 5 gives "05", 123 gives "23".
std::string twoDigits(int n) { return {static_cast<char>('0' + n / 10 % 10), static_cast<char>('0' + n % 10)}; }

bool validTime(std::string_view t) {
  if (!allDigits(t) || (t.size() != 4 && t.size() != 6)) return false;
  // Only the hour and minute are range-checked, so 2359 passes and 2400 fails.
  return std::atoi(std::string(t.substr(0, 2)).c_str()) < 24 && std::atoi(std::string(t.substr(2, 2)).c_str()) < 60;
}

bool validDate(std::string_view d) { return allDigits(d) && d.size() == 8 && Date::fromDtos(d).has_value(); }

Date receivedOn(const AdifRecord& r) {
  // EQSL_QSLRDATE is tried first; when it is absent or not a valid day, QSLRDATE is tried, and
  // with neither a default Date is returned.
  for (const char* name : {"EQSL_QSLRDATE", "QSLRDATE"})
    if (const std::string_view* d = r.find(name); d && validDate(store::trim(*d)))
      return Date::fromDtos(store::trim(*d)).value_or(Date());
  return Date();
}

}  // namespace talvo::exchange
