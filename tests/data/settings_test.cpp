/*
 * Checks the settings layer on small fixed cases: the colour set chosen from the colour flag and
 * video text, case-insensitive lookup of names built from a prefix and a suffix, installation
 * defaults padded to each catalogue width, file names derived from drive and suffix, and the GMT
 * offset default taken from the machine's time zone. The settings tests build a fresh Settings and
 * fill it with setInstallationDefaults before reading anything.
 */
#include <gtest/gtest.h>

#include "data/colours.h"
#include "data/file_names.h"
#include "data/settings_catalog.h"
#include "support/time_zone.h"

namespace talvo {
namespace {

// With colour off the set is monochrome whatever the video text; "mono" matches in any case but
// only as a whole word, so "MONOX" keeps the colour set, and the CLRMENU string tells which set
// was chosen.
TEST(ColourSets, MonochromeWhenNoColourOrVideoMonoInAnyCase) {
  struct Case {
    bool colour;
    const char* video;
    bool mono;
  } cases[] = {{true, "", false}, {true, "mono", true}, {true, "Mono", true}, {false, "", true}, {true, "MONOX", false}};
  for (const auto& c : cases)
    EXPECT_EQ(ColourSet::choose(c.colour, c.video).CLRMENU, c.mono ? "N/W, W+/N" : "B/W, W+/B, N, N, W+/B") << c.video;
}

TEST(SettingsStore, ComposedNamesAreFoundCaseInsensitively) {
  Settings s;
  setInstallationDefaults(s, AwardConstants{});
  for (const char* suffix : AwardConstants::WAZ_SUFFIX) {
    // Each composed WAZ name exists after the defaults and reads back through a lower-case "zwaz"
    // prefix as six spaces.
    ASSERT_TRUE(s.has(std::string("ZWAZ") + suffix)) << suffix;
    EXPECT_EQ(s.text(std::string("zwaz") + suffix), std::string(6, ' '));
  }
  // A name set in mixed case is read back under its upper-case spelling.
  s.set("ZAwardNo" + std::string("cw"), store::Value(std::string("  123?")));
  EXPECT_EQ(s.text("ZAWARDNOCW"), "  123?");
  EXPECT_TRUE(s.find("ZSUBDATE6")->date().empty());
}

TEST(SettingsStore, InstallationDefaultsMatchTheirWidths) {
  // The time zone is pinned so that the ZSET_GMT default checked below is 5 on any machine running
  // the test.
  testing::TimeZone easternStandard("EST5");
  Settings s;
  setInstallationDefaults(s, AwardConstants{});
  // The last-log default is an 8-character date padded by 15 spaces to the field width of 23.
  EXPECT_EQ(s.text("ZLASTLOG"), "15/11/45" + std::string(15, ' '));
  EXPECT_EQ(s.text("ZARRLEXP"), "31/12/89       ");
  EXPECT_EQ(s.text("ZPOSTAGE"), "certified mail      ");
  EXPECT_EQ(s.text("ZONES40"), std::string(40, ' '));
  EXPECT_EQ(s.number("ZSET_GMT"), 5);
  EXPECT_TRUE(s.yes("ZBEEP_ON"));
  // ZVERSION gets no installation default, so the width loop leaves it out.
  EXPECT_FALSE(s.has("ZVERSION"));
  for (const SettingDef& def : settingsCatalog()) {
    if (def.type == store::ValueType::Character && def.name != "ZVERSION") {
      EXPECT_EQ(s.text(def.name).size(), static_cast<size_t>(def.width)) << def.name;
    }
  }
}

TEST(FileNames, FollowDriveAndSuffix) {
  FileNames f = FileNames::derive("B:", "HAM");
  EXPECT_EQ(f.MEMFILE, "B:HAM.MEM");
  EXPECT_EQ(f.XQSO, "B:HAMQSO.DBF");
  EXPECT_EQ(f.XQSOPFX, "B:HAMPFX.IND");
  EXPECT_EQ(f.XDXPX, "B:HAMDXPX.DBF");
  // Unlike the other names, DXPX.DBF and ~SCRAP2.TMP take the drive but not the suffix; with an
  // empty drive a name starts directly with the suffix.
  EXPECT_EQ(f.XDXPXRAW, "B:DXPX.DBF");
  EXPECT_EQ(f.XSCRAP2, "B:~SCRAP2.TMP");
  EXPECT_EQ(FileNames::derive("", "ABC").XCTYPFX, "ABCCTY.IND");
}

// A new station logs UTC from its first contact: the clock offset is the machine's own, not
// one time zone's for everybody.
TEST(SettingsStore, TheGmtOffsetDefaultIsTheMachinesOwn) {
  struct Case {
    const char* tz;
    double hours;
  } cases[] = {{"UTC0", 0}, {"EST5", 5}, {"CET-1", -1}, {"JST-9", -9}, {"AKST9", 9}};
  for (const auto& c : cases) {
    testing::TimeZone zone(c.tz);
    Settings s;
    setInstallationDefaults(s, AwardConstants{});
    EXPECT_EQ(s.number("ZSET_GMT"), c.hours) << c.tz;
    // installationDefault on the catalogue entry must give the same number as the filled Settings,
    // so both paths read the zone.
    EXPECT_EQ(installationDefault(*findSetting("ZSET_GMT")).number(), c.hours) << c.tz;
  }
}

}  // namespace
}  // namespace talvo
