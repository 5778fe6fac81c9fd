// Every callsign form of tests/rules/callsign_cases.csv resolved through the real look-up on
// a station installed from the shipped tables: country, special identifier and zone as the
// QSO form fills them (ZRECDEL "N", TRY_HARD true).
#include <gtest/gtest.h>

#include <string>

#include "data/layouts.h"
#include "reference/csv_file.h"
#include "rules/prefix_lookup.h"
#include "rules/special_rules.h"
#include "support/station.h"

namespace talvo {
namespace {

struct Filled {
  std::string prefix, special, zone;
};

std::string trimmed(std::string_view text) { return std::string(store::trim(text)); }

// The fill chain of the QSO form: an identifier only where the country's zone is not plain
// from its record (several zones, a Soviet country, Hawaii, Alaska); a zone from the
// identifier, and when the identifier gives none, the form retries with "?".
Filled fill(App& app, const std::string& call) {
  Filled f;
  f.prefix = FINDDXPX(app, call).prefix;
  if (f.prefix == "?") return {"?", "?", "?"};
  const std::string czones = trimmed(app.ws.fieldText("COUNTRY->CZONES"));
  const bool soviet = f.prefix.starts_with("U");
  const bool needsSpecial = czones.size() > 2 || soviet || f.prefix == "KH6" || f.prefix == "KL7";
  if (needsSpecial) f.special = trimmed(FINDSPCL(app, f.prefix, call));
  if (f.special == "?" && !soviet) {
    f.zone = "?";
  } else if (czones.size() <= 2 && !soviet) {
    f.zone = czones;
  } else {
    f.zone = trimmed(FINDSPZONE(app, f.special, f.prefix));
    if (f.zone.empty()) {
      f.special = "?";
      f.zone = trimmed(FINDSPZONE(app, f.special, f.prefix));
    }
  }
  return f;
}

TEST(CallsignCasesLookup, EveryFormResolvesAsTheFactsSay) {
  testing::Station s;
  const auto cases = testing::readCsv(std::string(TALVO_SOURCE_DIR) + "/tests/rules/callsign_cases.csv");
  ASSERT_GE(cases.rows.size(), 300u);
  for (const auto& c : cases.rows) {
    SCOPED_TRACE("line " + std::to_string(c.line) + " '" + c["call"] + "' " + c["note"]);
    const Filled f = fill(s.app, c["call"]);
    EXPECT_EQ(f.prefix, c["prefix"]);
    EXPECT_EQ(f.special, c["special"]);
    EXPECT_EQ(f.zone, c["zone"]);
  }
}

TEST(CallsignCasesLookup, DocumentedFormFills) {
  testing::Station s;
  struct Case {
    const char* call;
    const char* prefix;
    const char* special;
    const char* zone;
  };
  const Case cases[] = {{"KH6ABC", "KH6", "HI   ", "31"},
                        {"VE3ABC", "VE", "ONT  ", "04"},
                        {"UA3ABC", "UA1", "UA3A ", "16"},
                        {"UA3BAA", "UA1", "UA3A ", "16"}};
  for (const Case& c : cases) {
    const std::string prefix = FINDDXPX(s.app, c.call).prefix;
    EXPECT_EQ(prefix, c.prefix) << c.call;
    const std::string special = FINDSPCL(s.app, prefix, c.call);
    EXPECT_EQ(special, c.special) << c.call;
    EXPECT_EQ(FINDSPZONE(s.app, special, prefix), c.zone) << c.call;
  }
}

}  // namespace
}  // namespace talvo
