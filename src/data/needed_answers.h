// What the log still needs of a contact, asked by screens that lie below the award layer
// (the QSO form, QuickCheck) and answered by it (award/needed.h). The App holds the answering
// object; without one (a bare App in a test) the screens simply show no marks.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "store/date.h"

namespace talvo {

// A contact as the form holds it when the callsign field is left.
struct ContactQuestion {
  std::string_view call;
  std::string_view prefix;  // the form's country prefix; "" lets the call decide
  store::Date date;
  double mhz = 0;
  std::string_view mode;
};

// Mode categories of the marks and the grid, in the award's "PCR" order.
inline constexpr int kPhoneCategory = 0;
inline constexpr int kCwCategory = 1;
inline constexpr int kDigitalCategory = 2;  // RTTY and today's digital modes
inline constexpr int kCategories = 3;

// A country's slots: bit c of worked[b] (confirmed[b]) says the country was worked
// (confirmed) in mode category c on band b of the ten award bands (160 m ... 6 m).
struct CountrySlots {
  std::array<std::uint8_t, 10> worked{}, confirmed{};
};

class NeededAnswers {
 public:
  virtual ~NeededAnswers() = default;
  // One line naming what the contact would bring ("NEW COUNTRY", "NEW BAND 20 m", "NEED QSL
  // 20 m CW" ...); empty when it brings nothing or its country is unknown.
  virtual std::string contactNeeds(const ContactQuestion& question) = 0;
  // The country's slots from the log as it is now (prefix as stored or trimmed).
  virtual CountrySlots countrySlots(std::string_view prefix) = 0;
};

}  // namespace talvo
