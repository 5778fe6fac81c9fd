/*
 * Exercises the headless backend through its key script: how key names, literal braces and the
 * timed and dump marks are parsed, how timed waits, stuffed keys and clearing share the scripted
 * keys, the screen file written when the keys run out, tones on the virtual clock, and the checks
 * on start times. Each test builds a platform with the local helper, which maps drive C to the
 * system temp directory and puts the key text into the options. Results are then read back from
 * the keyboard, the clock and the backend's dumps and tones.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/headless.h"
#include "platform/keys.h"
#include "platform/platform.h"
#include "support/temp_dir.h"

namespace talvo::platform {
namespace {

std::unique_ptr<Platform> headless(const std::string& keys, HeadlessOptions options = {}) {
  options.keys = keys;
  Drives::Config drives;
  drives.directories['C'] = std::filesystem::temp_directory_path();
  return makeHeadlessPlatform(options, drives);
}

TEST(HeadlessKeys, ParsesNamesLiteralsAndMarks) {
  // Traced: 'a', then {Enter}; the raw new line yields no event; "{{" is a literal '{'; {timed}
  // yields no event of its own and marks the following {Esc}; then {dump}, {F9} and {CtrlW}, seven
  // events in all.
  auto events = HeadlessBackend::parseKeys("a{Enter}\n{{{timed}{Esc}{dump}{F9}{CtrlW}");
  ASSERT_EQ(events.size(), 7u);
  EXPECT_EQ(events[0].key, 'a');
  EXPECT_EQ(events[1].key, key::kEnter);
  EXPECT_EQ(events[2].key, '{');
  EXPECT_EQ(events[3].key, key::kEsc);
  EXPECT_TRUE(events[3].timed);
  EXPECT_EQ(events[4].kind, HeadlessBackend::Event::Dump);
  EXPECT_FALSE(events[4].timed);
  EXPECT_EQ(events[5].key, key::kF9);
  EXPECT_EQ(events[6].key, key::kCtrlW);
}

TEST(HeadlessKeys, RejectsUnknownNamesAndUnclosedBraces) {
  EXPECT_THROW(HeadlessBackend::parseKeys("{Nope}"), std::invalid_argument);
  // A name whose closing brace never comes is refused, not read as literal text.
  EXPECT_THROW(HeadlessBackend::parseKeys("ab{Enter"), std::invalid_argument);
}

// The file is a typist: timed waits run out without taking its keys, unless marked.
TEST(HeadlessKeys, TimedWaitsDoNotTakeFileKeysUnlessMarked) {
  auto host = headless("x{timed}y");
  auto before = host->clock.nowSeconds();
  // With the marked key still two keys away, the two-second wait runs out on the virtual clock and
  // returns no key.
  EXPECT_EQ(host->keyboard.waitKeyFor(2.0), key::kNone);
  EXPECT_EQ(host->clock.nowSeconds() - before, 2);  // virtual time moved, no real wait
  EXPECT_EQ(host->keyboard.waitKey(), 'x');
  EXPECT_EQ(host->keyboard.pollKey(), 'y');  // the {timed} key goes to the next wait of any kind
  EXPECT_EQ(host->keyboard.lastKey(), 'y');
}

TEST(HeadlessKeys, StuffedKeysComeFirstAndClearingNeverEmptiesTheFile) {
  auto host = headless("z");
  host->keyboard.stuff("ab");
  EXPECT_EQ(host->keyboard.pollKey(), 'a');
  // Clearing drops the stuffed 'b', while 'z' from the script survives for the next wait.
  host->keyboard.clear();
  EXPECT_EQ(host->keyboard.pollKey(), key::kNone);
  EXPECT_EQ(host->keyboard.waitKey(), 'z');
}

TEST(HeadlessKeys, RunningOutWritesTheFinalScreenAndThrows) {
  talvo::testing::TempDir dir;
  auto file = dir.path() / "screen.txt";
  HeadlessOptions options;
  options.screenFile = file.string();
  auto host = headless("{dump}a", options);
  host->screen.write(0, 0, "FIRST", 0x07);
  // The {dump} mark comes before 'a', so the screen holding FIRST is saved while that wait is
  // served.
  EXPECT_EQ(host->keyboard.waitKey(), 'a');  // dump taken before the key
  host->screen.write(0, 0, "SECOND\xDA\xF8", 0x07);
  EXPECT_THROW(host->keyboard.waitKey(), KeysExhausted);
  std::ifstream in(file);
  std::stringstream all;
  all << in.rdbuf();
  std::string text = all.str();
  EXPECT_EQ(text.substr(0, 6), "FIRST\n");
  size_t second = text.find("----\n");
  ASSERT_NE(second, std::string::npos);
  // The offset of five skips the five characters of the "----\n" separator, leaving the first row
  // of the final screen.
  EXPECT_EQ(text.substr(second + 5, text.find('\n', second + 5) - second - 5), "SECOND┌°");
  EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 2 * 26);
}

TEST(HeadlessKeys, TimedDumpCatchesAWarningDuringAPause) {
  auto host = headless("{timed}{dump}k");
  host->screen.write(24, 1, "Invalid choice!", 0x07);
  host->keyboard.waitKeyFor(2);
  host->screen.fill(24, 1, 24, 79, ' ', 0x07);
  EXPECT_EQ(host->keyboard.waitKey(), 'k');
  auto& dumps = headlessBackend(*host).dumps();
  ASSERT_EQ(dumps.size(), 1u);
  EXPECT_NE(dumps[0].find(" Invalid choice!"), std::string::npos);
}

TEST(HeadlessTones, AreRecordedAndTakeVirtualTime) {
  auto host = headless("");
  auto start = host->clock.nowSeconds();
  host->tone(220, 10);
  host->tone(0, 9);
  EXPECT_EQ(headlessBackend(*host).tones(), (std::vector<std::pair<int, int>>{{220, 10}, {0, 9}}));
  // The two tones last 10 + 9 = 19 ticks, about 1.04 s, so the clock's whole seconds advance by
  // exactly 1.
  EXPECT_EQ(host->clock.nowSeconds() - start, 1);  // 19/18.2 s
}

TEST(HeadlessClock, RejectsMalformedStartTimes) {
  // Cases include an empty text, month 13, a date with no time, hour 24 and text that is not a
  // time.
  for (const char* bad : {"", "2026-13-01 00:00:00", "2026-01-01", "2026-01-01 24:00:00", "x"})
    EXPECT_THROW(HeadlessBackend::parseClock(bad), std::invalid_argument) << bad;
}

}  // namespace
}  // namespace talvo::platform
