// Whole screens, every cell of text and colour, against the files under tests/golden/. Each
// row of the table brings a fresh App to one screen, as the operator reaches it, and stops
// where the program waits for the operator. A screen that changes on purpose is rewritten
// with TALVO_GOLDEN_UPDATE=1 (see docs/decisions.md, "Golden screens"); a new screen is one
// more row of the table.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "data/layouts.h"
#include "data/station_files.h"
#include "edit/editor.h"
#include "platform/headless.h"
#include "platform/platform.h"
#include "shell/errors.h"
#include "top/talvo.h"
#include "utility/setup.h"
#include "support/golden.h"
#include "support/headless_app.h"
#include "support/station.h"
#include "support/temp_dir.h"

namespace talvo {
namespace {

namespace fs = std::filesystem;
using testing::HeadlessApp;
using testing::HeadlessAppOptions;
using testing::LoggedContact;
using testing::Station;

// Every screen is taken at the same moment, so dates and times on it never move.
const char* const kClock = "1992-05-14 09:41:00";

HeadlessAppOptions fixedClock() { return testing::clockAt(kClock); }

// Runs `show` until it waits for a key the test did not type; the screen it waits on.
platform::Screen waitingScreen(const platform::Screen& screen, const std::function<void()>& show) {
  try {
    show();
  } catch (const platform::KeysExhausted&) {
    return screen;
  }
  ADD_FAILURE() << "the procedure returned instead of waiting for a key";
  return screen;
}

// Options for a whole run of the program over the station planted in `dir`.
HeadlessAppOptions stationRun(const fs::path& dir) {
  HeadlessAppOptions options = fixedClock();
  options.environment["TALVO_CALL"] = "W1HAM";
  options.drives['C'] = dir;
  return options;
}

// A whole run from start-up until the program waits for a key after `keys`; `prepare`
// acts on the station before it is planted, `damage` on its files after.
platform::Screen programScreen(const std::string& keys, const std::function<void(App&)>& prepare = {},
                               const std::function<void(const fs::path&)>& damage = {}) {
  testing::TempDir dir;
  testing::plantStation(dir.path(), prepare, fixedClock());
  if (damage) damage(dir.path());
  HeadlessApp t(keys, stationRun(dir.path()));
  return waitingScreen(t.screen(), [&] { TALVO(t.app, {}); });
}

// Headless, except that a pause of `seconds` or more ends the run as if the keys had run
// out: a screen that stands only for a pause (the finished title) is caught whole.
class StopAtPause : public platform::HeadlessBackend {
 public:
  explicit StopAtPause(double seconds)
      : HeadlessBackend("", "", "", parseClock(kClock), true), seconds_(seconds) {}
  int waitKey(double timeoutSeconds, const platform::Screen& screen) override {
    if (timeoutSeconds >= seconds_) throw platform::KeysExhausted();
    return HeadlessBackend::waitKey(timeoutSeconds, screen);
  }

 private:
  double seconds_;
};

platform::Screen titleScreen() {
  testing::TempDir dir;
  testing::plantStation(dir.path(), {}, fixedClock());
  platform::Drives::Config drives;
  drives.directories['C'] = dir.path();
  drives.directories['A'] = TALVO_SHIPPED_DIR;
  // The title's last pause, three seconds, is the first that long.
  platform::Platform host(std::make_unique<StopAtPause>(3.0), drives, {{"TALVO_CALL", "W1HAM"}}, {});
  App app(host);
  return waitingScreen(host.screen, [&] { TALVO(app, {}); });
}

// A confirmed SSB contact with every QSL field filled, as the QSO forms show it.
const LoggedContact kContact{.call = "W1AW",
                             .precall = "K",
                             .zone = "05",
                             .band = 14.195,
                             .mode = "SSB",
                             .confirm = true,
                             .comments = "dipole",
                             .date = store::Date::fromYmd(1991, 3, 5),
                             .time = "1200",
                             .rst = "59",
                             .rstrx = "57",
                             .sentqsl = true,
                             .manager = "W1XYZ",
                             .qsldata = "via bureau"};

// The QSO form on the contact above (edit mode) or on a new contact (add mode).
platform::Screen qsoForm(bool adding, bool qslFlag, bool quickLog, const std::string& keys = "") {
  Station s(keys, fixedClock());
  s.app.forms.setHelpHook([&s](const forms::HelpRequest& r) { HELP(s.app, r.procedure, r.line, r.field); });
  s.app.settings.set("ZKWIKMODE", store::Value(quickLog ? "Y" : "N"));
  s.app.LASTDATE = s.app.today();
  testing::logContacts(s.app, {kContact});
  return waitingScreen(s.app.host.screen, [&] { READQSO(s.app, adding, qslFlag); });
}

// The country or oblast form, editing the record with this key.
platform::Screen referenceForm(int area, const char* key) {
  Station s("", fixedClock());
  s.app.ws.select(area);
  EXPECT_TRUE(s.app.ws.seek(store::Value(key))) << key;
  return waitingScreen(s.app.host.screen, [&] {
    if (area == kAreaCountry) READCTY(s.app, false);
    else READOBL(s.app, false);
  });
}

// The first page of a country, asked for from the main menu: the colours are those the
// program runs in, not a test's.
platform::Screen quickCheckPage() {
  return programScreen("CW1AW{Enter}", [](App& app) {
    LoggedContact cw = kContact;
    cw.band = 7.005;
    cw.mode = "CW";
    cw.confirm = false;
    cw.date = store::Date::fromYmd(1990, 11, 24);
    LoggedContact other = kContact;
    other.call = "K1ABC";
    other.band = 21.250;
    other.date = store::Date::fromYmd(1991, 7, 1);
    testing::logContacts(app, {kContact, cw, other});
  });
}

platform::Screen setupScreen() {
  // Past the printer and port menus to the option form.
  Station s("{Esc}{Esc}", fixedClock());
  return waitingScreen(s.app.host.screen, [&] { SETUPDX(s.app); });
}

// Past the station's seven screens (eight Esc) to the page of its links.
platform::Screen setupLinksScreen() {
  Station s("{Esc}{Esc}{Esc}{Esc}{Esc}{Esc}{Esc}{Esc}", fixedClock());
  return waitingScreen(s.app.host.screen, [&] { SETUPDX(s.app); });
}

// The oblast statistics, asked for from the oblast menu, over a few Soviet contacts.
platform::Screen oblastStatistics() {
  return programScreen("OD", [](App& app) {
    LoggedContact moscow = kContact;
    moscow.call = "UA3ABC";
    moscow.precall = "UA";
    moscow.special = "UA3A";
    moscow.zone = "16";
    LoggedContact minsk = moscow;
    minsk.call = "EW1AA";
    minsk.precall = "UC";
    minsk.special = "UC-A";
    minsk.band = 7.005;
    minsk.mode = "CW";
    minsk.confirm = false;
    testing::logContacts(app, {moscow, minsk});
  });
}

struct GoldenCase {
  const char* name;  // tests/golden/<name>.txt
  std::function<platform::Screen()> screen;
  bool colours = true;
};

const GoldenCase kCases[] = {
    {"title", titleScreen},
    {"main_menu", [] { return programScreen(""); }},
    {"qso_form", [] { return qsoForm(false, false, false); }},
    {"qso_form_qsl", [] { return qsoForm(false, true, false); }},
    {"qso_form_quick_log", [] { return qsoForm(true, false, true); }},
    {"country_form", [] { return referenceForm(kAreaCountry, "K"); }},
    {"oblast_form", [] { return referenceForm(kAreaOblast, "UA3Z"); }},
    {"quickcheck_page", quickCheckPage},
    {"help_box", [] { return qsoForm(false, false, false, "{F1}"); }},
    {"fatal_database_error",
     [] {
       return programScreen("", {}, [](const fs::path& dir) {
         std::ofstream(dir / "HAMCTY.DBF", std::ios::trunc) << "this is no table";
       });
     }},
    {"setup_options", setupScreen},
    {"setup_links", setupLinksScreen},
    {"oblast_menu", [] { return programScreen("O"); }},
    {"oblast_statistics", oblastStatistics},
    {"zone_menu", [] { return programScreen("Z"); }},
    {"qsl_menu", [] { return programScreen("Q"); }},
    {"tag_needed_menu", [] { return programScreen("QT"); }},
    {"qsl_label_form", [] { return programScreen("QM"); }},
    {"waz_statistics",
     [] {
       return programScreen("ZD", [](App& app) {
         LoggedContact cw = kContact;
         cw.zone = "14";
         cw.band = 7.005;
         cw.mode = "CW";
         cw.confirm = false;
         cw.date = store::Date::fromYmd(1991, 11, 24);
         testing::logContacts(app, {kContact, cw});
       });
     }},
    {"dxcc_menu", [] { return programScreen("D"); }},
    {"utilities_menu", [] { return programScreen("U"); }},
    {"dxcc_statistics",
     [] {
       return programScreen("DD", [](App& app) {
         LoggedContact cw = kContact;
         cw.band = 7.005;
         cw.mode = "CW";
         cw.confirm = false;
         testing::logContacts(app, {kContact, cw});
       });
     }},
};

// A failing case is named by its file, not dumped as bytes.
void PrintTo(const GoldenCase& c, std::ostream* out) { *out << c.name; }

class GoldenScreens : public ::testing::TestWithParam<GoldenCase> {};

TEST_P(GoldenScreens, MatchTheirFiles) {
  const GoldenCase& c = GetParam();
  EXPECT_TRUE(testing::MatchesGolden(c.screen(), c.name, c.colours));
}

INSTANTIATE_TEST_SUITE_P(Screens, GoldenScreens, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<GoldenCase>& info) { return std::string(info.param.name); });

// The file format itself: what a screen writes reads back the same, a colour change shows
// as a row of symbols with the cell marked, and a damaged file is refused by line.
TEST(GoldenFiles, RoundTripAndShowWhereAColourChanged) {
  platform::Screen screen;
  screen.clear(0x1F);
  screen.write(3, 10, "Callsign \xC4", 0x1F);
  screen.write(3, 20, "W1AW", 0x71);
  const testing::GoldenScreen golden = testing::goldenOf(screen, true);
  const std::string text = testing::encodeGolden(golden);
  EXPECT_EQ(text.substr(text.find("colours:"), 24), "colours: a=1F b=71\naaaaa");
  const testing::GoldenScreen back = testing::decodeGolden(text);
  EXPECT_EQ(back.rows, golden.rows);
  EXPECT_EQ(back.attrs, golden.attrs);
  EXPECT_EQ(back.rows[3], "          Callsign ─W1AW");

  // Symbols keep their meaning from the file they are compared with.
  screen.put(3, 21, '1', 0x4E);
  const std::string changed = testing::encodeGolden(testing::goldenOf(screen, true), "colours: a=1F b=71");
  EXPECT_NE(changed.find("colours: a=1F b=71 c=4E\n"), std::string::npos);
  EXPECT_NE(changed.find(std::string(10, 'a') + std::string(10, 'a') + "bcbb" + std::string(56, 'a')), std::string::npos);

  std::string damaged = text;
  damaged[damaged.find('b', damaged.find('\n', damaged.find("colours:")))] = 'z';
  EXPECT_THROW(testing::decodeGolden(damaged), std::invalid_argument);
  EXPECT_THROW(testing::decodeGolden("only one line\n"), std::invalid_argument);
}

}  // namespace
}  // namespace talvo
