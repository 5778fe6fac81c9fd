#include "edit/reference_checks.h"

#include <algorithm>
#include <cstdlib>
#include <string>
#include <string_view>

#include "data/app.h"
#include "edit/qso_checks.h"
#include "shell/helpers.h"

namespace talvo {
namespace {

using store::Value;

constexpr double kWarningSeconds = 2;

bool refuse(App& app, std::string_view message) {
  WARNING(app, message, kWarningSeconds);
  return false;
}

// A correction is typed over the whole field, so nothing of the old value survives behind
// a shorter one.
bool retype(App& app, const std::string& text, const Value& field) {
  std::string whole = text;
  whole.resize(std::max(whole.size(), field.text().size()), ' ');
  return KBDSTUFF(app, false, whole);
}

// VAL(): the number at the start of the text, 0 when there is none.
double leadingNumber(std::string_view text) {
  const std::string copy(text);
  return std::strtod(copy.c_str(), nullptr);
}

}  // namespace

bool VALIDLST(App& app, const Value& prefixList) {
  forms::InProcedure in(app.forms, "VALIDLST");
  if (leavingBackwards(app)) return true;
  const std::string_view list = store::trimRight(prefixList.text());
  if (list.empty()) {
    WARNING(app, "Automatic Country Recognition disabled for this entry!", kWarningSeconds);
    return true;
  }
  if (list.find(' ') == std::string_view::npos) return true;
  std::string joined;
  for (char c : list)
    if (c != ' ') joined += c;
  return retype(app, joined, prefixList);
}

bool VALIDEFD(App& app, const Value& effectiveFrom) {
  forms::InProcedure in(app.forms, "VALIDEFD");
  if (leavingBackwards(app)) return true;
  const store::Date& start = app.awards.STDATE;
  if (effectiveFrom.date().empty()) {
    // The buffer gets the DXCC start as a date, not as text to be read back through the
    // two-digit century window, and the same text typed over it leaves it as it is.
    app.buffer.EFFDATE = Value(start);
    return KBDSTUFF(app, false, store::formatDate(start, app.forms.dateFormat()));
  }
  if (effectiveFrom.date() < start) return refuse(app, "Before start of DXCC!");
  return true;
}

bool VALIDDLD(App& app, const Value& deletedOn) {
  forms::InProcedure in(app.forms, "VALIDDLD");
  if (leavingBackwards(app)) return true;
  const store::Date& date = deletedOn.date();
  if (date.empty()) {
    if (app.buffer.DELETED.logical()) return refuse(app, "You must enter a date!");
    return true;
  }
  if (date < app.awards.STDATE) return refuse(app, "Before start of DXCC!");
  return true;
}

bool VALIDCZN(App& app, const Value& countryZones) {
  forms::InProcedure in(app.forms, "VALIDCZN");
  if (leavingBackwards(app)) return true;
  const std::string& field = countryZones.text();
  const std::string_view zones = store::trim(field);
  if (zones.empty()) return refuse(app, "You must enter a CQ zone!");
  if (zones.size() == 1) return retype(app, "0" + std::string(zones), countryZones);
  if (zones.size() == 2) {
    if (field[0] == ' ') return retype(app, std::string(zones), countryZones);
    if (leadingNumber(zones) > 40) return refuse(app, "Invalid CQ zone!");
  }
  return true;
}

bool VALIDONUM(App& app, const Value& oblastNumber) {
  forms::InProcedure in(app.forms, "VALIDONUM");
  if (leavingBackwards(app)) return true;
  const std::string& field = oblastNumber.text();
  const std::string_view number = store::trim(field);
  if (number.empty()) return refuse(app, "You must enter an oblast number!");
  if (field.back() == ' ') {
    const std::size_t width = std::max(field.size(), number.size());
    return KBDSTUFF(app, false, std::string(width - number.size(), ' ') + std::string(number));
  }
  return true;
}

}  // namespace talvo
