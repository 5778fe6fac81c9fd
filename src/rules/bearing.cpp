#include "rules/bearing.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace talvo {
namespace {

double poleGuard(double latitude) {
  if (latitude == 90) return 89.99;
  if (latitude == -90) return -89.99;
  return latitude;
}

// Rounding can carry the cosine of an angle a hair outside -1..1 (coincident or antipodal
// points); the arccosine of such a value is not a number, so it is pulled back to the edge.
double unitClamp(double x) {
  if (std::isnan(x)) return 0;
  return std::clamp(x, -1.0, 1.0);
}

double radians(double degrees) { return degrees * std::numbers::pi / 180; }

}  // namespace

int C_BEARING(double latitudeTo, double longitudeTo, double latitudeFrom, double longitudeFrom) {
  if (!std::isfinite(latitudeTo) || !std::isfinite(longitudeTo) ||
      !std::isfinite(latitudeFrom) || !std::isfinite(longitudeFrom))
    return 0;
  latitudeFrom = poleGuard(latitudeFrom);
  latitudeTo = poleGuard(latitudeTo);
  if (longitudeFrom == longitudeTo) longitudeTo += 0.0001;

  const double phiS = radians(latitudeFrom), lambdaS = radians(longitudeFrom);
  const double phiC = radians(latitudeTo), lambdaC = radians(longitudeTo);

  double d = std::acos(unitClamp(std::cos(phiS) * std::cos(phiC) * std::cos(lambdaS - lambdaC) +
                                 std::sin(phiS) * std::sin(phiC)));
  if (d == 0) d = 0.01;
  double course = std::acos(unitClamp((std::sin(phiC) - std::sin(phiS) * std::cos(d)) /
                                      (std::cos(phiS) * std::sin(d))));
  int c = static_cast<int>(std::trunc(course * 180 / std::numbers::pi));
  int heading = std::sin(lambdaS - lambdaC) >= 0 ? c : 360 - c;
  return std::min(heading, 359);
}

}  // namespace talvo
