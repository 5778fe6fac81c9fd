// The station setup over an installed station: the seven screens as laid out, the settings
// each menu and form sets, and what takes effect at once (clock, prefix filter, date order,
// beam headings) before every setting is saved.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "data/layouts.h"
#include "data/station_files.h"
#include "edit/position_checks.h"
#include "platform/headless.h"
#include "platform/keys.h"
#include "support/screen_spy.h"
#include "support/station.h"
#include "support/time_zone.h"
#include "utility/setup.h"

namespace talvo {
namespace {

using store::Value;
using testing::Station;

// Esc through every screen: two menus, the option form, the label menu, four forms and the
// page of the station's links.
const std::string kLeaveEveryScreen = "{Esc}{Esc}{Esc}{Esc}{Esc}{Esc}{Esc}{Esc}{Esc}";

// Keeps the screen lines before the first "----" line. It then sizes the result to exactly 25
// rows, so rows the dump lacks read as empty strings, rows past 25 are dropped, and any row index
// from 0 to 24 can be used without a bounds check.
std::vector<std::string> dumpRows(const std::string& dump) {
  std::vector<std::string> rows;
  std::istringstream in(dump);
  for (std::string line; std::getline(in, line) && line != "----";) rows.push_back(line);
  rows.resize(25);
  return rows;
}

// The length test comes first, so a row too short to hold the whole text at col gives false
// instead of a partial match. Example: a row of 9 characters holds "Generic" (7) at column 2,
// since 9 >= 2 + 7.
bool textAt(const std::string& dump, int row, int col, const std::string& text) {
  const std::string line = dumpRows(dump)[static_cast<std::size_t>(row)];
  return line.size() >= col + text.size() && line.compare(static_cast<std::size_t>(col), text.size(), text) == 0;
}

// A failed seek is reported as a non-fatal failure, but the HEADING field is still read from
// wherever the country area then stands.
int headingOf(App& app, const char* prefix) {
  app.ws.select(kAreaCountry);
  EXPECT_TRUE(app.ws.seek(Value(prefix))) << prefix;
  return static_cast<int>(app.ws.field("HEADING").number());
}

// ASSERT_TRUE only works in a void function. Here it returns early, so HEADING is replaced only on
// the record the seek found.
void setHeading(App& app, const char* prefix, int heading) {
  app.ws.select(kAreaCountry);
  ASSERT_TRUE(app.ws.seek(Value(prefix)));
  app.ws.replace("HEADING", Value(heading));
}

TEST(StationSetup, EveryScreenStandsWhereItShould) {
  testing::TimeZone easternStandard("EST5");  // the offset the screens show is 5
  // One {dump} before each of the first eight Escs captures each screen as it is left. The ninth
  // Esc leaves the links page without a dump, so the test expects eight dumps. ZWAZ is set to "
  // ?" so that the Mixed WAZ field shows "?".
  Station s("{dump}{Esc}{dump}{Esc}{dump}{Esc}{dump}{Esc}{dump}{Esc}{dump}{Esc}{dump}{Esc}{dump}{Esc}{Esc}");
  s.app.settings.set("ZWAZ", Value("     ?"));
  SETUPDX(s.app);
  const auto& d = s.headless.backend().dumps();
  ASSERT_EQ(d.size(), 8u);
  // Each place is an index into the dumps (0 is the printer menu, 7 the single band WAZ form), a
  // row and column, and the text expected there.
  struct Place {
    std::size_t screen;
    int row, col;
    std::string text;
  } places[] = {
      {0, 1, 27, "TALVO Hardware Information"},
      {0, 7, 23, "Select your printer from the list."},
      {0, 9, 33, "Generic"},
      {0, 13, 33, "HP LaserJet"},
      {0, 21, 8, "Any printer not on the list below (8-1/2 x 11 inch, 10CPI, 6LPI)"},
      {1, 1, 27, "TALVO Hardware Information"},
      {1, 7, 15, "Select the port to which your printer is connected."},
      {1, 9, 38, "LPT1"},
      {1, 14, 38, "None"},
      {2, 1, 28, "TALVO Option Information"},
      {2, 6, 11, "Display dates in International format?                  Y"},
      {2, 10, 11, "# of hours the clock must be set ahead for GMT?           5"},
      {2, 18, 11, "Use QuickLog logging mode?  (for DXpeditions, etc.)     N"},
      {3, 7, 25, "Select a QSL data label format."},
      {3, 9, 26, "3-1/2 x   15/16 inch TALVO"},
      {3, 13, 26, "  5   x    7/16 inch ZEMRI"},
      {4, 1, 27, "W1HAM Personal Information"},
      {4, 4, 20, "Name            Pat Operator"},
      {4, 9, 20, "Lat & Long       40 N     75 W"},
      {4, 19, 20, "Paid by         personal check"},
      {5, 1, 26, "W1HAM DXCC Awards Information"},
      {5, 5, 21, "Award Number"},
      {5, 5, 43, "Last submission"},
      {5, 5, 64, "Honor Roll ?"},
      {5, 7, 3, "DXCC Mixed"},
      {5, 7, 69, "N"},
      {5, 18, 60, "160M  17M  12M  6M"},
      {5, 19, 62, "N    N    N    N"},
      {6, 1, 26, "W1HAM WAZ Awards Information"},
      {6, 4, 30, " Mixed WAZ #      ?"},
      {6, 15, 7, "Five Band WAZ #"},
      {6, 15, 31, "0000000001111111111222222222233333333334"},
      {6, 16, 31, "1234567890123456789012345678901234567890"},
      {6, 21, 20, "10 Meters"},
      {7, 1, 20, "W1HAM Single Band WAZ Awards Information"},
      {7, 4, 2, "160Mtrs #"},
      {7, 14, 2, "17 Mtrs #"},
      {7, 20, 62, "10 RTTY #"},
  };
  // On failure, the whole row actually found is printed next to the expected place.
  for (const Place& p : places)
    EXPECT_TRUE(textAt(d[p.screen], p.row, p.col, p.text))
        << "screen " << p.screen << " row " << p.row << ": \"" << dumpRows(d[p.screen])[p.row] << "\"";
}

TEST(StationSetup, MenusSetTheirChoiceAndEscKeepsTheSetting) {
  // Down Down Enter picks the third printer, the port menu is left with Esc, and End Enter picks
  // the last label format. The expected values are 3 for the printer, the preset 4 for the port,
  // and 5 for the labels.
  Station s("{Down}{Down}{Enter}{Esc}{Esc}{End}{Enter}{Esc}{Esc}{Esc}{Esc}{Esc}");
  s.app.settings.set("ZPRINT_IO", Value(4));
  SETUPDX(s.app);
  EXPECT_EQ(s.app.settings.number("ZPRINTER"), 3);
  EXPECT_EQ(s.app.settings.number("ZPRINT_IO"), 4);
  EXPECT_EQ(s.app.settings.number("ZLABELS"), 5);
}

TEST(StationSetup, ANewGmtOffsetMovesTheClockAtOnceOutsideTheInstallation) {
  testing::TimeZone easternStandard("EST5");  // installed with an offset of 5
  for (bool installing : {false, true}) {
    // Two Escs pass the printer and port menus. On the option form, two Enters reach the GMT
    // field, where 6 replaces the installed 5. Moving from 5 to 6 hours shifts the clock by (6 -
    // 5) * 3600 = 3600 seconds, but only when INSTALL is false.
    Station s("{Esc}{Esc}{Enter}{Enter}6{Enter}{Esc}{Esc}{Esc}{Esc}{Esc}{Esc}{Esc}");
    s.app.INSTALL = installing;
    const std::int64_t before = s.app.host.clock.offset();
    SETUPDX(s.app);
    EXPECT_EQ(s.app.settings.number("ZSET_GMT"), 6);
    EXPECT_EQ(s.app.host.clock.offset() - before, installing ? 0 : 3600) << installing;
  }
}

TEST(StationSetup, RecognizingOldCallsignsLiftsThePrefixFilterAtOnce) {
  struct Case {
    const char* before;
    const char* typed;
    const char* filter;
  } cases[] = {{"N", "Y", ""}, {"Y", "N", "( .NOT.Deletecall)"}, {"N", "N", "( .NOT.Deletecall)"}};
  for (const Case& c : cases) {
    Station s(std::string("{Esc}{Esc}{Enter}{Enter}{Enter}") + c.typed + "{Enter}{Esc}{Esc}{Esc}{Esc}{Esc}{Esc}{Esc}");
    s.recognizeOldForms(std::string(c.before) == "Y");
    SETUPDX(s.app);
    s.app.ws.select("DXPREFIX");
    EXPECT_EQ(s.app.ws.filter(), c.filter) << c.before << " -> " << c.typed;
    // Selecting the area by its name must make kAreaDxprefix the selected area.
    EXPECT_EQ(s.app.ws.selected(), kAreaDxprefix);
  }
}

TEST(StationSetup, DatesFollowTheInternationalSetting) {
  // "N" goes into the first field of the option form, the international date question. The form's
  // date format must switch to month first at once.
  Station s("{Esc}{Esc}N{Enter}{Esc}{Esc}{Esc}{Esc}{Esc}{Esc}{Esc}");
  SETUPDX(s.app);
  EXPECT_EQ(s.app.settings.text("ZINTDATE"), "N");
  EXPECT_FALSE(s.app.forms.dateFormat().dayFirst);
}

TEST(StationSetup, HeadingsAreRecomputedOnlyForANewPositionOrWhenAsked) {
  struct Case {
    const char* personalKeys;
    bool newHeading;
    bool recomputed;
  } cases[] = {
      {"{Esc}", false, false},                                    // nothing touched
      {"{Enter}{Enter}{Enter}{Enter}{Enter}{Enter}{Esc}", false, false},  // position visited, unchanged
      {"{Esc}", true, true},                                      // the installation asks for all
      {"{Enter}{Enter}{Enter}{Enter}38{Enter}{Esc}", false, true},  // a new latitude
      {"{Enter}{Enter}{Enter}{Enter}{Enter}{Enter}{Enter}E{Enter}{Esc}", false, true},  // another side
  };
  for (const Case& c : cases) {
    // Four Escs reach the personal form. The prefix K heading is zeroed beforehand, so any
    // recomputation shows up as a nonzero value. In the cases, the fifth field is the latitude and
    // the eighth is the east/west letter; Enters that pass over the position without changing it
    // do not count as a new position.
    Station s(std::string("{Esc}{Esc}{Esc}{Esc}") + c.personalKeys + "{Esc}{Esc}{Esc}{Esc}");
    setHeading(s.app, "K", 0);
    s.app.NEWHEADING = c.newHeading;
    SETUPDX(s.app);
    EXPECT_EQ(headingOf(s.app, "K") != 0, c.recomputed) << c.personalKeys << " " << c.newHeading;
  }
  // When NEWHEADING is set, the installed position of 40 N 75 W gives the K entry a heading of
  // 272.
  Station s(kLeaveEveryScreen);
  setHeading(s.app, "K", 0);
  s.app.NEWHEADING = true;
  SETUPDX(s.app);
  EXPECT_EQ(headingOf(s.app, "K"), 272);
}

TEST(StationSetup, ASignatureWithLeadingBlanksShowsTrimmedAndPaddedToTwenty) {
  Station s("{Esc}{Esc}{Esc}{Esc}{dump}{Esc}{Esc}{Esc}{Esc}{Esc}");
  s.app.settings.set("ZSIGNATURE", Value("   73 de Pat"));
  SETUPDX(s.app);
  // "   73 de Pat" loses its three leading blanks, and the 9 characters left are padded with 11
  // blanks to make 20.
  EXPECT_EQ(s.app.settings.text("ZSIGNATURE"), "73 de Pat           ");
  ASSERT_EQ(s.headless.backend().dumps().size(), 1u);
  EXPECT_TRUE(textAt(s.headless.backend().dumps()[0], 13, 20, "QSL Signature   73 de Pat"));
}

TEST(StationSetup, PositionChecksRefuseOutOfRangeValuesWithTheirMessages) {
  // Latitude 95 is refused and kept in the field; 45 then passes. The hemisphere "X" is
  // refused; "S" passes.
  Station s("{Esc}{Esc}{Esc}{Esc}{Enter}{Enter}{Enter}{Enter}95{Enter}{timed}{dump}45{Enter}X{Enter}{timed}{dump}S{Enter}{Esc}{Esc}{Esc}{Esc}{Esc}");
  // After each refusal the value stays in its field, so the next typed value (45, then S) replaces
  // it.
  SETUPDX(s.app);
  const auto& d = s.headless.backend().dumps();
  ASSERT_EQ(d.size(), 2u);
  EXPECT_TRUE(textAt(d[0], 24, 1, "Enter a latitude from 0 to 90!"));
  EXPECT_TRUE(textAt(d[1], 24, 1, "Enter N or S!"));
  EXPECT_EQ(s.app.settings.number("ZLATITUDE"), 45);
  EXPECT_EQ(s.app.settings.text("ZNORTSOUTH"), "S");
}

TEST(StationSetup, TheLinksPageRefusesWhatTheLinksCouldNotUse) {
  // Past the station's seven screens. The rig on: "radio" is no host:port, "radio:4532" is
  // one; a listening address, a port and a spot lifetime out of range are refused and restored.
  Station s("{Esc}{Esc}{Esc}{Esc}{Esc}{Esc}{Esc}{Esc}"
            "Y{Enter}radio{Enter}{timed}{dump}radio:4532{Enter}"
            "{Enter}x{Enter}{timed}{dump}{CtrlU}{Enter}70000{Enter}{timed}{dump}{CtrlU}{Enter}"
            "{Enter}{Enter}{Enter}{Enter}0{Enter}{timed}{dump}{CtrlU}{Enter}");
  // The rig address starts as 40 blanks, so the text typed is the whole address. The settings are
  // compared after trim because the stored fields are padded.
  s.app.settings.set("ZRIG_ADDR", Value(std::string(40, ' ')));
  SETUPDX(s.app);
  const auto& d = s.headless.backend().dumps();
  ASSERT_EQ(d.size(), 4u);
  EXPECT_TRUE(textAt(d[0], 24, 1, "Enter host:port, such as 127.0.0.1:4532!"));
  EXPECT_TRUE(textAt(d[1], 24, 1, "Enter an IP address of this machine, such as 127.0.0.1!"));
  EXPECT_TRUE(textAt(d[2], 24, 1, "Enter a port from 1 to 65535!"));
  EXPECT_TRUE(textAt(d[3], 24, 1, "Enter minutes from 1 to 999!"));
  EXPECT_TRUE(s.app.settings.logical("ZRIG_ON"));
  EXPECT_EQ(store::trim(s.app.settings.text("ZRIG_ADDR")), "radio:4532");
  EXPECT_EQ(store::trim(s.app.settings.text("ZWSJT_ADDR")), "127.0.0.1");
  EXPECT_EQ(s.app.settings.number("ZWSJT_PORT"), 2237);
  EXPECT_EQ(s.app.settings.number("ZSPOT_MIN"), 15);
}

TEST(PositionChecks, RangesLettersAndTheWayTheFieldIsLeft) {
  namespace key = platform::key;
  Station s;
  struct Case {
    const char* check;
    double number;
    const char* letter;
    int lastKey;
    bool accepted;
  } cases[] = {
      {"LAT", 0, "", key::kEnter, true},    {"LAT", 90, "", key::kEnter, true},  {"LAT", 91, "", key::kEnter, false},
      {"LAT", -1, "", key::kEnter, false},  {"LAT", 91, "", key::kUp, true},     {"LAT", 91, "", key::kCtrlW, true},
      {"LONG", 180, "", key::kEnter, true}, {"LONG", 181, "", key::kEnter, false}, {"LONG", -5, "", key::kDown, false},
      {"NS", 0, "N", key::kEnter, true},    {"NS", 0, "S", key::kEnter, true},   {"NS", 0, " ", key::kEnter, false},
      {"NS", 0, "E", key::kEnter, false},   {"NS", 0, " ", key::kUp, true},      {"EW", 0, "W", key::kEnter, true},
      {"EW", 0, "E", key::kEnter, true},    {"EW", 0, "N", key::kEnter, false},  {"EW", 0, "", key::kEnter, false},
  };
  for (const Case& c : cases) {
    // The checks read the last key from the keyboard, so it is set before each call.
    s.app.host.keyboard.setLastKey(c.lastKey);
    const std::string check = c.check;
    const bool accepted = check == "LAT"    ? VALIDLAT(s.app, c.number)
                          : check == "LONG" ? VALIDLONG(s.app, c.number)
                          : check == "NS"   ? VALIDNS(s.app, c.letter)
                                            : VALIDEW(s.app, c.letter);
    EXPECT_EQ(accepted, c.accepted) << c.check << " " << c.number << " '" << c.letter << "' key " << c.lastKey;
  }
}

TEST(StationSetup, SavesEverySettingWithTheCurrentVersion) {
  testing::TimeZone easternStandard("EST5");
  // After four Escs, the name is typed over the first field of the personal form. The 18
  // characters "Pat Smithers-Jones" come back padded with 7 blanks to 25.
  Station s("{Esc}{Esc}{Esc}{Esc}Pat Smithers-Jones{Enter}{Esc}{Esc}{Esc}{Esc}{Esc}");
  // An older stored version must be replaced by 1.86 when the settings are saved.
  s.app.settings.set("ZVERSION", Value("1.80"));
  // ZONES40 is released first, so the save must create it again as 40 blanks.
  s.app.settings.release("ZONES40");  // a settings file that lacked it
  SETUPDX(s.app);
  // The settings file is read back into a fresh Settings, so each value checked is what was
  // written to disk and not what is in memory.
  Settings saved;
  s.app.ws.restoreMemory(s.app.files.MEMFILE, saved.variables());
  EXPECT_EQ(saved.text("ZVERSION"), "1.86");
  EXPECT_EQ(saved.text("ZNAME"), "Pat Smithers-Jones       ");
  EXPECT_EQ(saved.text("ZONES40"), std::string(40, ' '));
  EXPECT_EQ(saved.number("ZSET_GMT"), 5);
  // The saved file must hold the same set of Z* names as memory, no more and no fewer.
  EXPECT_EQ(saved.variables().names("Z*"), s.app.settings.variables().names("Z*"));
}

}  // namespace
}  // namespace talvo
