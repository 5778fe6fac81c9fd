// The charts on the screen: a golden screen of each chart over a fixture log (colour and
// monochrome), the charts' menu reached from the Utilities Menu, and the keys that switch a
// chart's views and lead back.
#include "charts/chart_screen.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "data/layouts.h"
#include "platform/headless.h"
#include "support/golden.h"
#include "support/screen_spy.h"
#include "support/station.h"
#include "support/temp_dir.h"
#include "top/talvo.h"

namespace talvo {
namespace {

using store::Date;
using testing::LoggedContact;
using testing::Station;

const char* const kClock = "1992-05-14 09:41:00";

LoggedContact qso(const char* call, const char* precall, const char* zone, double band, const char* mode, int year,
                  bool confirm, const char* special = "") {
  return {.call = call, .precall = precall, .special = special, .zone = zone, .band = band, .mode = mode,
          .confirm = confirm, .date = Date::fromYmd(year, 6, 1)};
}

// Seven years of a small station's hunt: a few countries on several bands and modes, cards
// for some, two oblasts, a contact of unknown country.
const std::vector<LoggedContact> kLog = {
    qso("DL1AB", "DL", "14", 14.2, "SSB", 1985, true),    qso("G3XYZ", "G", "14", 14.25, "SSB", 1985, true),
    qso("W1AW", "K", "05", 7.01, "CW", 1986, true),       qso("DL2CD", "DL", "14", 7.02, "CW", 1986, false),
    qso("JA1AA", "JA", "25", 21.2, "SSB", 1987, false),   qso("VK2AB", "VK", "30", 14.08, "RTTY", 1987, true),
    qso("UA3AA", "UA1", "16", 14.02, "CW", 1988, true, "UA3A"), qso("K6AB", "K", "03", 28.5, "SSB", 1988, false),
    qso("ZS6AB", "ZS", "38", 21.02, "CW", 1989, false),   qso("DL3EF", "DL", "14", 3.6, "SSB", 1989, false),
    qso("G4AB", "G", "14", 3.52, "CW", 1990, false),      qso("UA1AA", "UA1", "16", 7.05, "SSB", 1990, false, "UA1A"),
    qso("JA2BB", "JA", "25", 28.4, "SSB", 1991, true),    qso("W2XX", "K", "05", 1.83, "CW", 1991, false),
    qso("DL4GH", "DL", "14", 28.6, "SSB", 1991, false),   qso("VK3CD", "VK", "30", 21.3, "SSB", 1992, false),
    qso("XX1XX", "?", "? ", 14.2, "SSB", 1992, false),    qso("K1AB", "K", "05", 10.12, "CW", 1992, true),
    qso("EA8AB", "EA8", "33", 24.9, "SSB", 1992, false),  qso("DL5IJ", "DL", "14", 18.1, "CW", 1992, false),
};

testing::HeadlessAppOptions options(bool mono) {
  testing::HeadlessAppOptions o = testing::clockAt(kClock);
  if (mono) o.environment["VIDEO"] = "MONO";
  return o;
}

// The charts' menu after `keys`, where it waits for the next key.
platform::Screen chartScreen(const std::string& keys, bool mono = false) {
  Station s(keys, options(mono));
  testing::logContacts(s.app, kLog);
  try {
    huntCharts(s.app);
  } catch (const platform::KeysExhausted&) {
    return s.app.host.screen;
  }
  ADD_FAILURE() << "the charts returned instead of waiting for a key";
  return s.app.host.screen;
}

struct GoldenChart {
  const char* name;  // tests/golden/<name>.txt
  const char* keys;
  bool mono = false;
};

const GoldenChart kGolden[] = {
    {"charts_menu", ""},
    {"chart_progress", "P"},
    {"chart_progress_mono", "P", true},
    {"chart_progress_zones", "PZ"},
    {"chart_band_slots", "B"},
    {"chart_band_slots_mono", "B", true},
    {"chart_activity_bands", "A"},
    {"chart_activity_modes", "AM"},
    {"chart_missing", "S"},
};

void PrintTo(const GoldenChart& c, std::ostream* out) { *out << c.name; }

class ChartScreens : public ::testing::TestWithParam<GoldenChart> {};

TEST_P(ChartScreens, MatchTheirFiles) {
  const GoldenChart& c = GetParam();
  EXPECT_TRUE(testing::MatchesGolden(chartScreen(c.keys, c.mono), c.name, true));
}

INSTANTIATE_TEST_SUITE_P(Charts, ChartScreens, ::testing::ValuesIn(kGolden),
                         [](const ::testing::TestParamInfo<GoldenChart>& info) { return std::string(info.param.name); });

// The figures on the screens are the statistics screens' figures of the same log.
TEST(ChartScreen, ShowsTheStatisticsFigures) {
  const platform::Screen progress = chartScreen("P");
  // Countries worked: DL G K JA VK UA ZS EA8 (8); confirmed: DL G K VK UA JA (6).
  EXPECT_TRUE(testing::RowContains(progress, 1, "W1HAM DXCC Mixed, countries worked and confirmed by year"));
  EXPECT_TRUE(testing::TextAt(progress, 6, 66, "     8"));
  EXPECT_TRUE(testing::TextAt(progress, 9, 66, "     6"));
  const platform::Screen oblasts = chartScreen("PO");
  EXPECT_TRUE(testing::RowContains(oblasts, 1, "Russian oblasts"));
  EXPECT_TRUE(testing::TextAt(oblasts, 6, 66, "     2"));
  EXPECT_TRUE(testing::TextAt(oblasts, 9, 66, "     1"));
  const platform::Screen slots = chartScreen("B");
  EXPECT_TRUE(testing::RowContains(slots, 8, "4/4"));  // 20 m: DL G VK UA1, all confirmed
}

// More years than columns: a column stands for two, the last year's figures at its top, and
// the screen says so.
TEST(ChartScreen, ManyYearsShareAColumn) {
  Station s("P");  // today is in 2026
  testing::logContacts(s.app, {qso("DL1AB", "DL", "14", 14.2, "SSB", 1950, true),
                               qso("G3XYZ", "G", "14", 14.2, "SSB", 1991, false)});
  try {
    huntCharts(s.app);
  } catch (const platform::KeysExhausted&) {
  }
  const platform::Screen& screen = s.app.host.screen;
  EXPECT_TRUE(testing::RowContains(screen, 22, "A column stands for 2 years.")) << testing::screenText(screen);
  EXPECT_TRUE(testing::TextAt(screen, 21, 8, "1950"));
  EXPECT_TRUE(testing::TextAt(screen, 6, 66, "     2"));  // worked
  EXPECT_TRUE(testing::TextAt(screen, 9, 66, "     1"));  // confirmed
}

// A key the chart does not know goes back to the menu; Esc in the menu warns; X leaves.
TEST(ChartScreen, KeysSwitchViewsAndLeadBack) {
  Station s("PCR{Esc}X", options(false));
  testing::logContacts(s.app, kLog);
  EXPECT_NO_THROW(huntCharts(s.app));  // the keys ran out of nothing: X left the menu
  const platform::Screen rtty = chartScreen("PCR");
  EXPECT_TRUE(testing::RowContains(rtty, 1, "DXCC RTTY/digital"));
  const platform::Screen back = chartScreen("PC{Esc}");
  EXPECT_TRUE(testing::RowContains(back, 1, "Hunt Charts"));
}

// The operator's way there: the Utilities Menu's "H" line, below the lines it had.
TEST(ChartScreen, IsAChoiceOfTheUtilitiesMenu) {
  testing::TempDir dir;
  testing::plantStation(dir.path(), [](App& app) { testing::logContacts(app, kLog); }, testing::clockAt(kClock));
  testing::HeadlessAppOptions o = testing::clockAt(kClock);
  o.environment["TALVO_CALL"] = "W1HAM";
  o.drives['C'] = dir.path();
  testing::HeadlessApp t("UHB", o);
  try {
    TALVO(t.app, {});
    ADD_FAILURE() << "the program ended";
  } catch (const platform::KeysExhausted&) {
  }
  EXPECT_TRUE(testing::RowContains(t.screen(), 1, "DXCC band slots")) << testing::screenText(t.screen());
}

}  // namespace
}  // namespace talvo
