// The QSO form's line of what a contact being added would bring the awards, shown when the
// callsign is left: a table of typed calls over a fixture log, the country the operator
// chose from the pick list, and no line when a contact is edited.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "award/needed.h"
#include "data/layouts.h"
#include "edit/editor.h"
#include "edit/qso_checks.h"
#include "support/screen_spy.h"
#include "support/station.h"

namespace talvo {
namespace {

using testing::LoggedContact;
using testing::Station;

LoggedContact contact(const char* call, const char* precall, const char* zone, double band, const char* mode,
                      bool confirm) {
  return {.call = call, .precall = precall, .zone = zone, .band = band, .mode = mode, .confirm = confirm,
          .date = store::Date::fromYmd(2024, 6, 1)};
}

// The form as the operator leaves it after `keys`, adding (or editing the first contact);
// with `carried`, the date carried from the last contact (the contact is of that day).
std::string needsRow(const std::string& keys, bool adding = true, const store::Date& carried = {}) {
  Station s(keys, testing::clockAt("2026-01-01 12:00:00"));
  if (!carried.empty()) {
    s.app.settings.set("ZCARRYDATE", store::Value("Y"));
    s.app.LASTDATE = carried;
  }
  testing::logContacts(s.app, {contact("DL1ABC", "DL", "14", 14.025, "CW", true),
                               contact("DL2XYZ", "DL", "14", 7.150, "SSB", false),
                               contact("JA1ABC", "JA", "25", 14.200, "SSB", false),
                               contact("VE3ABC", "VE", "04", 14.200, "SSB", true)});
  neededOf(s.app);
  s.app.ws.select(kAreaQso);
  s.app.ws.goTop();
  try {
    READQSO(s.app, adding, false);
  } catch (const platform::KeysExhausted&) {
  }
  return testing::rowText(s.app.host.screen, kNeedsRow);
}

struct Case {
  const char* keys;
  const char* line;
  store::Date carried = {};
};

// In 1991 KA2AB was Japan's or the United States'; today's country file says which.
const store::Date k1991 = store::Date::fromYmd(1991, 5, 1);

TEST(QsoFormNeeds, SaysWhatTheContactWouldBringWhenTheCallIsLeft) {
  const Case cases[] = {
      {"VK2ABC{Enter}", "NEW COUNTRY"},
      {"DL5AA{Enter}", "NEED QSL 20 m PHONE"},  // 14.200 and SSB: the fills to come
      {"VE7ABC{Enter}", "NEW ZONE 03 20 m"},
      {"VE3XYZ{Enter}", ""},
      {"KA2AB{Enter}{Enter}", "NEED QSL 20 m PHONE", k1991},  // Japan chosen from the list
      {"KA2AB{Enter}{Down}{Enter}", "NEW COUNTRY", k1991},    // the United States chosen
      {"KA2AB{Enter}{Esc}", "", k1991},                       // decided later: "?"
  };
  for (const Case& c : cases) {
    const std::string row = needsRow(c.keys, true, c.carried);
    if (*c.line)
      EXPECT_EQ(row, std::string(40 - std::string(c.line).size() / 2, ' ') + c.line)
          << c.keys;
    else
      EXPECT_EQ(row, "") << c.keys;
  }
}

TEST(QsoFormNeeds, NoLineWhenAContactIsEdited) { EXPECT_EQ(needsRow("{Enter}", false), ""); }

}  // namespace
}  // namespace talvo
