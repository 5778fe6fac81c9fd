/*
 * Tests the shell helpers one by one on a headless app: CENTER, PAD and COUNT on plain strings,
 * the BEEP sound table, the row-24 WARNING, CHECK_ESC and KBDSTUFF. The app supplies scripted
 * keys, type-ahead, a tone log of (frequency, ticks) and virtual time at 18.2 ticks per second.
 * Sounds, pauses and key use are checked through that log and the clock.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "data/abandon.h"
#include "platform/keys.h"
#include "shell/helpers.h"
#include "support/headless_app.h"
#include "support/screen_spy.h"

namespace talvo {
namespace {

namespace key = platform::key;
using Tones = std::vector<std::pair<int, int>>;
using testing::HeadlessApp;

// The lead is 40 minus half the length, rounded down and never below zero. Length 25 gives 40 - 12
// = 28 blanks, length 79 gives 1, and 80 or more gives none.
TEST(HelpersCenter, LeadsWithFortyLessHalfTheLength) {
  struct Case {
    size_t length;
    size_t blanks;
  } cases[] = {{0, 40}, {1, 40}, {25, 28}, {79, 1}, {80, 0}, {81, 0}, {100, 0}};
  for (const Case& c : cases) {
    const std::string text(c.length, 'x');
    EXPECT_EQ(CENTER(text), std::string(c.blanks, ' ') + text) << c.length;
  }
}

// Both ends are trimmed, then the text is filled on the right up to the width. Longer text is left
// as is, and inner blanks stay.
TEST(HelpersPad, TrimsThenFillsButNeverCuts) {
  EXPECT_EQ(PAD("  AB  ", 5, '-'), "AB---");
  EXPECT_EQ(PAD("  AB  ", 1, '-'), "AB");
  EXPECT_EQ(PAD("", 3, '*'), "***");
  EXPECT_EQ(PAD("A B", 3, ' '), "A B");
}

TEST(HelpersCount, CountsOccurrences) {
  EXPECT_EQ(COUNT(',', "A,B,,C"), 3);
  EXPECT_EQ(COUNT('X', "   X  X"), 2);
  EXPECT_EQ(COUNT('X', ""), 0);
}

// FATAL, ERROR and WARNING sound whatever ZBEEP_ON says. NOTE, ENTRY and SAVE sound only with "Y".
// WARNING and NOTE add a 0.5 s pause, and an unknown name does nothing.
TEST(HelpersBeep, SoundTableAndTheZbeepOnSwitch) {
  struct Case {
    const char* name;
    bool beepOn;
    Tones tones;
    double seconds;  // tones plus pause, in virtual time
  } cases[] = {
      {"FATAL", false, {{220, 10}, {440, 10}, {880, 10}}, 30 / 18.2},
      {"ERROR", false, {{220, 10}, {440, 10}}, 20 / 18.2},
      {"WARNING", false, {{220, 3}}, 3 / 18.2 + 0.5},
      {"NOTE", false, {}, 0},  // silent, and no pause either
      {"NOTE", true, {{660, 2}}, 2 / 18.2 + 0.5},
      {"ENTRY", false, {}, 0},
      {"ENTRY", true, {{880, 1}}, 1 / 18.2},
      {"SAVE", true, {{880, 1}, {770, 1}}, 2 / 18.2},
      {"SAVE", false, {}, 0},
      {"WHISTLE", true, {}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.name) + (c.beepOn ? " with ZBEEP_ON Y" : " with ZBEEP_ON N"));
    HeadlessApp t;
    t.app.settings.set("ZBEEP_ON", store::Value(c.beepOn ? "Y" : "N"));
    BEEP(t.app, c.name);
    EXPECT_EQ(t.tones(), c.tones);
    EXPECT_NEAR(t.elapsedSeconds(), c.seconds, 0.06);
  }
}

TEST(HelpersBeep, AKeyEndsThePauseAndIsConsumed) {
  HeadlessApp t("{timed}a");
  // The scripted key ends the pause right after the 3-tick tone and becomes the last key, leaving
  // nothing queued.
  BEEP(t.app, "WARNING");
  EXPECT_NEAR(t.elapsedSeconds(), 3 / 18.2, 0.01);
  EXPECT_EQ(t.app.host.keyboard.lastKey(), 'a');
  EXPECT_FALSE(t.backend().keysLeft());
}

TEST(HelpersWarning, ShowsOnRow24ThenClearsColumnsOneOnwards) {
  HeadlessApp t("{timed}{dump}");
  // Row 24 is pre-filled so the test shows how much of it the warning overwrites and clears.
  t.app.forms.say(24, 0, "*" + std::string(79, '='));
  t.app.host.keyboard.stuff("zz");  // typed ahead: the first ends the sound's pause, the rest is thrown away
  WARNING(t.app, "Invalid choice!", 2);
  ASSERT_EQ(t.backend().dumps().size(), 1u);
  // The message starts at column 1 and keeps the 64 '=' after it. The 15-character message plus 64
  // covers columns 1 to 79.
  EXPECT_NE(t.backend().dumps()[0].find("\n*Invalid choice!" + std::string(64, '=') + "\n"), std::string::npos)
      << t.backend().dumps()[0];
  // After the wait, columns 1 onward are cleared and column 0 is kept.
  EXPECT_EQ(t.screen().rowText(24), "*");
  EXPECT_EQ(t.tones(), (Tones{{220, 3}}));
  // The first "z" ends the sound's pause, so only the tone and the full 2 s wait pass.
  EXPECT_NEAR(t.elapsedSeconds(), 3 / 18.2 + 2, 0.06);
  EXPECT_FALSE(t.app.host.keyboard.hasTypeAhead());
}

TEST(HelpersWarning, AKeyShortensTheWait) {
  HeadlessApp t("{timed}a{timed}q");  // one key ends the sound's pause, the next the wait
  WARNING(t.app, "Invalid time!", 2);
  EXPECT_NEAR(t.elapsedSeconds(), 3 / 18.2, 0.01);
  // The second key ends the 2 s wait at once, so only the tone's time passes.
  EXPECT_EQ(t.app.host.keyboard.lastKey(), 'q');
}

TEST(HelpersCheckEsc, AnotherKeyIsSwallowedAndTheRunGoesOn) {
  HeadlessApp t("{timed}x");
  t.app.forms.say(3, 0, "printing");
  // A key other than Esc is taken from the buffer, the screen is left alone and nothing is thrown.
  EXPECT_NO_THROW(CHECK_ESC(t.app));
  EXPECT_FALSE(t.backend().keysLeft());
  EXPECT_EQ(t.screen().rowText(3), "printing");
  EXPECT_NO_THROW(CHECK_ESC(t.app));  // no key at all
}

// The printer as a file, to see what CHECK_ESC sends to finish the page.
struct FilePrinter : platform::PrinterSink {
  explicit FilePrinter(std::string* out) : out(out) {}
  bool write(std::string_view bytes) override {
    out->append(bytes);
    return true;
  }
  bool close() override { return true; }
  std::string* out;
};

TEST(HelpersCheckEsc, EscAbortsShowsAbortedAndFinishesAStartedPage) {
  for (bool midPage : {true, false}) {
    SCOPED_TRACE(midPage ? "mid-page" : "at top of page");
    HeadlessApp t("{timed}{Esc}{timed}{dump}");
    std::string printed;
    t.app.printer.sink = std::make_unique<FilePrinter>(&printed);
    t.app.printer.DEV_PRINT = true;
    // Mid-page means the printer is not at top-left, and only then is the page finished.
    t.app.printer.row = midPage ? 12 : 0;
    t.app.printer.col = midPage ? 5 : 0;
    t.app.host.keyboard.stuff("");
    t.app.forms.say(3, 0, "printing");
    // Esc abandons the run with Abandon and turns disk printing off. It sends CR LF and a form
    // feed only for a started page, then resets the position.
    EXPECT_THROW(CHECK_ESC(t.app), Abandon);
    EXPECT_FALSE(t.app.printer.DEV_PRINT);
    EXPECT_EQ(printed, midPage ? "\r\n\f" : "");
    EXPECT_TRUE(t.app.printer.atTopLeft());
    // "Aborted!" appears at row 11, column 36, and the printing line on row 3 is cleared.
    EXPECT_TRUE(testing::TextAt(t.screen(), 11, 36, "Aborted!"));
    EXPECT_TRUE(testing::RowIsBlank(t.screen(), 3));
    EXPECT_EQ(t.tones(), (Tones{{220, 3}}));
    EXPECT_NEAR(t.elapsedSeconds(), 0.01 + 3 / 18.2 + 0.5 + 2, 0.06);
  }
}

// KBDSTUFF from inside a check: what is queued and what is heard.
struct Stuffed {
  bool verdict;
  std::vector<int> keys;
  Tones tones;
};

// Runs KBDSTUFF as if leaving a field with exitKey, with beeps on and stale type-ahead seeded. It
// returns the verdict, every key left queued and the tones heard.
Stuffed stuffAfter(int exitKey, bool valid, std::string_view text) {
  HeadlessApp t;
  t.app.settings.set("ZBEEP_ON", store::Value("Y"));
  t.app.host.keyboard.stuff("old");  // whatever was typed ahead goes
  t.app.host.keyboard.setLastKey(exitKey);
  Stuffed s;
  s.verdict = KBDSTUFF(t.app, valid, text);
  while (t.app.host.keyboard.hasTypeAhead()) s.keys.push_back(t.app.host.keyboard.pollKey());
  s.tones = t.tones();
  return s;
}

TEST(HelpersKbdstuff, QueuesDeletesTheTextAndTheExitKey) {
  constexpr int D = key::kDel;
  struct Case {
    int exitKey;
    bool valid;
    const char* text;
    bool verdict;
    std::vector<int> keys;
    Tones tones;
  } cases[] = {
      {key::kEnter, false, "05", false, {D, D, '0', '5', key::kEnter}, {{880, 1}}},
      {key::kDown, true, "K", true, {D, 'K', key::kDown}, {{880, 1}}},
      {key::kEnter, true, "", true, {key::kEnter}, {}},                              // silent, only the key
      {key::kEnter, false, "?    ", false, {D, D, D, D, D, '?', ' ', ' ', ' ', ' ', key::kEnter}, {{220, 3}}},
      {key::kPgDn, true, "K    ", false, {key::kDown}, {{880, 1}}},                     // the form does not end
      {key::kPgDn, false, "05", false, {D, D, '0', '5', key::kDown}, {{880, 1}}},
      {key::kEnter, false, "   ", false, {D, D, D, ' ', ' ', ' ', key::kEnter}, {{880, 1}}},  // blanks are a fill
      {key::kUp, false, "A\rB", false, {D, D, D, 'A', ' ', 'B', key::kUp}, {{880, 1}}},  // no stray Enter
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string("\"") + c.text + "\" after key " + std::to_string(c.exitKey));
    Stuffed s = stuffAfter(c.exitKey, c.valid, c.text);
    EXPECT_EQ(s.verdict, c.verdict);
    EXPECT_EQ(s.keys, c.keys);
    EXPECT_EQ(s.tones, c.tones);
  }
}

// The warning sound pauses for a key; the queued correction must not be that key.
TEST(HelpersKbdstuff, TheWarningPauseDoesNotEatTheQueuedKeys) {
  HeadlessApp t("{Enter}");
  store::Value special("UA1AB");
  int calls = 0;
  // The first check rejects the entry and queues the correction. The second check, after the
  // queued Enter ends the field again, accepts it.
  t.app.forms.get(7, 56, special, "!!!!X", [&] {
    if (++calls == 1) return KBDSTUFF(t.app, false, "?");
    return true;
  });
  t.app.forms.read();
  // One character deleted, "?" typed in its place: the rest shifts left as the keys say.
  EXPECT_EQ(special, store::Value("?1AB "));
  EXPECT_EQ(calls, 2);
}

}  // namespace
}  // namespace talvo
