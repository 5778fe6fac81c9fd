// Dates, category suffixes and state lists the award procedures share.
#pragma once

#include <array>
#include <string>

#include "store/date.h"

namespace talvo {

struct AwardConstants {
  store::Date STDATE = store::Date::fromYmd(1945, 11, 15);     // DXCC
  store::Date STDATECW = store::Date::fromYmd(1975, 1, 1);     // DXCC CW
  store::Date STDATE5B = store::Date::fromYmd(1969, 1, 1);     // 5 Band DXCC
  store::Date STDATZBAND = store::Date::fromYmd(1973, 1, 1);   // single-band WAZ
  store::Date STDATZ16 = store::Date::fromYmd(1975, 1, 1);     // 160 m WAZ
  store::Date STDATZCW = store::Date::fromYmd(1991, 1, 1);     // zone band check limit
  store::Date STDATZ5B = store::Date::fromYmd(1979, 1, 1);     // Five Band WAZ
  store::Date STDATOBL = store::Date::fromYmd(1957, 1, 1);     // oblast award

  static constexpr int AWARDS_Z = 33;
  // Category i (1 to 33) is WAZ_SUFFIX[i - 1]; "ZWAZ" + suffix names its award-number setting.
  static constexpr std::array<const char*, AWARDS_Z> WAZ_SUFFIX = {
      "",     "f",    "sb",   "cw",   "ry",   "5b",   "160",  "80sb", "80cw", "80ry", "40sb",
      "40cw", "40ry", "30",   "30cw", "30ry", "20sb", "20cw", "20ry", "17",   "17sb", "17cw",
      "17ry", "15sb", "15cw", "15ry", "12",   "12sb", "12cw", "12ry", "10sb", "10cw", "10ry"};

  std::string STATES_Z03 = "CA AZ ID NV OR UT WA";
  std::string STATES_Z04 = "AL KY TN AR LA MS NM TX OK MT WY MI OH IL IN WI CO IA KS MN MO NE ND SD";
  std::string STATES_Z05 = "CT MA ME NH RI VT NY NJ PA DE MD DC GA NC FL SC VA WV";
};

}  // namespace talvo
