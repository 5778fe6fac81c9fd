// Reads of several fields: moving, checks, corrections typed by the checks themselves
// (KBDSTUFF), every way of leaving, and the hot keys.
#include <gtest/gtest.h>

#include <map>
#include <vector>

#include "forms/forms.h"
#include "platform/keys.h"
#include "shell/helpers.h"
#include "store/value.h"
#include "support/headless_app.h"
#include "support/screen_spy.h"

namespace talvo::forms {
namespace {

namespace key = platform::key;
using store::Value;
using testing::HeadlessApp;
using testing::TextAt;

// A small contact form whose checks correct their fields the way the QSO screen does.
struct ContactForm {
  explicit ContactForm(HeadlessApp& t) : t(t), app(t.app) {}

  // A field left with Up or Ctrl-W passes every check of this form without being checked.
  bool skipping() const { return app.forms.lastKey() == key::kUp || app.forms.lastKey() == key::kCtrlW; }

  // Refuses a blank callsign with a warning, retypes one with leading blanks without them, and
  // otherwise fills the prefix when the field was left with Enter or the prefix is still blank.
  bool validCall() {
    if (skipping()) return true;
    const std::string call(store::trim(call_.text()));
    if (call.empty()) {
      WARNING(app, "You must enter a callsign!", 2);
      return false;
    }
    // The trimmed callsign is typed back into this field, so two blanks then w1aw end up as W1AW.
    if (call_.text()[0] == ' ') return KBDSTUFF(app, false, call);
    // Left with Enter, or no prefix yet: the prefix (the next field) is filled.
    if (app.forms.lastKey() == key::kEnter || store::trim(prefix_.text()).empty()) return KBDSTUFF(app, true, "K    ");
    return true;
  }

  // A blank zone is filled with a question mark and a blank, and a single character other than ?
  // gets a leading zero, so 5 is retyped as 05, which passes on the next check because it has two
  // characters.
  bool validZone() {
    if (skipping()) return true;
    const std::string zone(store::trim(zone_.text()));
    if (zone.empty()) return KBDSTUFF(app, false, "? ");
    if (zone.size() == 1 && zone != "?") return KBDSTUFF(app, false, "0" + zone);
    return true;
  }

  // Accepts frequencies from 14.0 to 14.35 and from 18.068 to 18.168; a whole number in the table
  // is retyped and checked again, so 17 becomes 18, then 18.1, which is accepted; 20 becomes 14
  // and 0 becomes 14.200.
  bool validBand() {
    if (skipping()) return true;
    static const std::map<int, const char*> fills = {{17, "18"}, {18, "18.1"}, {20, "14"}, {0, "14.200"}};
    const double band = band_.number();
    if ((band >= 14.0 && band <= 14.35) || (band >= 18.068 && band <= 18.168)) return true;
    auto fill = fills.find(static_cast<int>(band));
    // The fill applies only to whole numbers: 17.5 also truncates to 17 but is refused with the
    // warning below.
    if (fill != fills.end() && band == static_cast<int>(band)) return KBDSTUFF(app, false, fill->second);
    WARNING(app, "Invalid amateur frequency!", 2);
    return false;
  }

  void layOut() {
    Forms& f = app.forms;
    f.sayGet(7, 20, "Callsign  ", call_, "@!", [this] { return validCall(); }, "CALL");
    f.get(7, 48, prefix_, "XXXXX", {}, "PRECALL");
    f.get(7, 64, zone_, "X#", [this] { return validZone(); }, "QZONE");
    f.sayGet(10, 20, "Frequency ", band_, "#9.999", [this] { return validBand(); }, "BAND");
    f.sayGet(11, 20, "Mode      ", mode_, "@! AAXX", {}, "MODE");
  }

  HeadlessApp& t;
  App& app;
  // The width of each field comes from its initial value, so the callsign keeps twelve columns and
  // W1AW is stored padded with blanks.
  Value call_{std::string(12, ' ')};
  Value prefix_{std::string(5, ' ')};
  Value zone_{std::string(2, ' ')};
  Value band_{0.0};
  Value mode_{std::string(4, ' ')};
};

TEST(FormsRead, ChecksCorrectTheirFieldsByTypingAndTheFillsRunDownTheForm) {
  HeadlessApp t(
      "{Enter}"          // empty callsign: warning, stay
      "  w1aw{Enter}"    // leading blanks: refilled without them, then the prefix is filled
      "5{Enter}"         // one-digit zone becomes 05
      "17{Enter}"        // 17 becomes 18, which becomes 18.1
      "cw{PgDn}");
  ContactForm form(t);
  form.layOut();
  EXPECT_TRUE(TextAt(t.screen(), 7, 31, "            "));  // one column after "Callsign  "
  // read returns the key that ended it, here PgDn typed on the mode field.
  const int ended = t.app.forms.read();

  EXPECT_EQ(ended, key::kPgDn);
  EXPECT_EQ(t.app.forms.lastKey(), key::kPgDn);
  EXPECT_TRUE(t.app.forms.updated());
  EXPECT_EQ(form.call_, Value("W1AW        "));
  EXPECT_EQ(form.prefix_, Value("K    "));
  EXPECT_EQ(form.zone_, Value("05"));
  EXPECT_EQ(form.band_, Value(18.1));
  EXPECT_EQ(form.mode_, Value("CW  "));
  EXPECT_TRUE(TextAt(t.screen(), 7, 31, "W1AW        "));
  EXPECT_TRUE(TextAt(t.screen(), 10, 31, "18.100"));
  EXPECT_TRUE(testing::RowIsBlank(t.screen(), 24));  // the warning was cleared again
  // The warning sound, the ENTRY sound of each fill is silent without ZBEEP_ON.
  EXPECT_EQ(t.tones(), (std::vector<std::pair<int, int>>{{220, 3}}));
}

TEST(FormsRead, PgDnWithAFillPendingMovesOnInsteadOfEndingTheForm) {
  HeadlessApp t(
      "w1aw{PgDn}"   // the check accepts and fills the prefix: PgDn is turned into Down
      "3{PgDn}"      // zone 3 refilled as 03, left with Down
      "20{Enter}"    // band 20 refilled as 14
      "{Up}{Up}{Up}{Up}{Up}");
  ContactForm form(t);
  form.layOut();
  // With ZBEEP_ON set, each fill sounds; the five Ups walk back from the mode field past the first
  // field, and the last of them ends the read.
  t.app.settings.set("ZBEEP_ON", Value("Y"));
  EXPECT_EQ(t.app.forms.read(), key::kUp);
  EXPECT_EQ(form.call_, Value("W1AW        "));
  EXPECT_EQ(form.prefix_, Value("K    "));
  EXPECT_EQ(form.zone_, Value("03"));
  EXPECT_EQ(form.band_, Value(14.0));
  // One ENTRY sound per non-blank fill: the prefix (twice: the PgDn turned into Down, then
  // the fill itself), the zone and the band.
  EXPECT_EQ(t.tones(), (std::vector<std::pair<int, int>>{{880, 1}, {880, 1}, {880, 1}, {880, 1}}));
}

// Records each check: which field, and with which key it was left.
struct ExitLog {
  std::vector<std::string> entries;
  // The returned check refuses refuseTimes times before it accepts; the counter is held in a
  // shared_ptr so that every copy of the check counts down the same number.
  Check check(Forms& forms, std::string name, int refuseTimes = 0) {
    auto refusals = std::make_shared<int>(refuseTimes);
    return [this, &forms, name, refusals] {
      // The key is recorded as its number, so the entries in the case table hold key codes.
      entries.push_back(name + ":" + std::to_string(forms.lastKey()));
      // With refuseTimes 2 the first two calls see 2 and 1 and refuse, and the third sees 0 and
      // accepts.
      return (*refusals)-- <= 0;
    };
  }
};

// Up on the first field and Down on the last end the read; PgUp, PgDn and Ctrl-W end it after
// checking the current field; Esc ends it without any check.
TEST(FormsRead, EveryWayOfLeavingEndsOrMovesAsItShould) {
  struct Case {
    const char* keys;
    int ended;
    std::vector<std::string> checks;
  } cases[] = {
      {"{Up}", key::kUp, {"A:5"}},                                  // Up on the first field
      {"{Enter}{Enter}{Enter}", key::kEnter, {"A:13", "B:13", "C:13"}},
      {"{Down}{Down}{Down}", key::kDown, {"A:24", "B:24", "C:24"}},  // Down on the last
      {"{Tab}{Up}{Up}", key::kUp, {"A:9", "B:5", "A:5"}},
      {"{Down}{PgDn}", key::kPgDn, {"A:24", "B:3"}},
      {"{PgUp}", key::kPgUp, {"A:18"}},
      {"{Down}{Down}{CtrlW}", key::kCtrlW, {"A:24", "B:24", "C:23"}},
      {"{Down}x{Esc}", key::kEsc, {"A:24"}},                         // no check on Esc
      {"{Left}{Right}{Home}{End}{Enter}{Enter}{Enter}", key::kEnter, {"A:13", "B:13", "C:13"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    HeadlessApp t(c.keys);
    ExitLog log;
    Value a("a"), b("b"), d("d");
    t.app.forms.get(1, 0, a, "", log.check(t.app.forms, "A"));
    t.app.forms.get(2, 0, b, "", log.check(t.app.forms, "B"));
    t.app.forms.get(3, 0, d, "", log.check(t.app.forms, "C"));
    EXPECT_EQ(t.app.forms.read(), c.ended);
    EXPECT_EQ(t.app.forms.lastKey(), c.ended);
    EXPECT_EQ(log.entries, c.checks);
    // No gets remain pending after the read, whatever key ended it.
    EXPECT_FALSE(t.app.forms.pendingGets());
  }
}

// A refuses twice, so x stays in A through three Enters, and y then goes into B, which has no
// check.
TEST(FormsRead, ARefusingCheckKeepsTheCursorInItsField) {
  HeadlessApp t("x{Enter}{Enter}{Enter}y{Enter}");
  ExitLog log;
  Value a(" "), b(" ");
  t.app.forms.get(1, 0, a, "", log.check(t.app.forms, "A", 2));
  t.app.forms.get(2, 0, b);
  t.app.forms.read();
  EXPECT_EQ(log.entries, (std::vector<std::string>{"A:13", "A:13", "A:13"}));
  EXPECT_EQ(a, Value("x"));
  EXPECT_EQ(b, Value("y"));
}

// A changed field counts only if its change survives: after Ctrl-U the typed q no longer counts,
// and a read ended with Esc reports no change.
TEST(FormsRead, UpdatedTellsWhetherAnyFieldChanged) {
  for (auto [keys, changed] : {std::pair{"{Enter}{Enter}", false}, std::pair{"{Enter}q{Enter}", true},
                               std::pair{"q{CtrlU}{Enter}{Enter}", false}, std::pair{"{Enter}q{Esc}", false}}) {
    HeadlessApp t(keys);
    Value a("a"), b("b");
    t.app.forms.get(1, 0, a);
    t.app.forms.get(2, 0, b);
    t.app.forms.read();
    EXPECT_EQ(t.app.forms.updated(), changed) << keys;
  }
}

// The checks sample the screen while each field is being left, which shows that only the current
// field is enhanced at that moment.
TEST(FormsRead, FieldBeingEditedIsEnhancedAndTheOthersUnselected) {
  HeadlessApp t("{Down}{Enter}");
  Forms& forms = t.app.forms;
  forms.setColour("W+/B, GR+/BG, N, N, W+/BG");
  const std::uint8_t enhanced = 0x3E, unselected = 0x3F;
  Value a("aaa"), b("bbb");
  std::vector<std::string> seen;
  auto look = [&](const char* name) {
    return [&, name] {
      seen.push_back(std::string(name) + (testing::AttrAt(t.screen(), 1, 0, 3, enhanced) ? " A enhanced" : " A unselected") +
                     (testing::AttrAt(t.screen(), 2, 0, 3, enhanced) ? ", B enhanced" : ", B unselected"));
      return true;
    };
  };
  forms.get(1, 0, a, "", look("leaving A:"));
  forms.get(2, 0, b, "", look("leaving B:"));
  // Before read starts, each get already shows in the unselected colour.
  EXPECT_TRUE(testing::AttrAt(t.screen(), 1, 0, 3, unselected));
  forms.read();
  EXPECT_EQ(seen, (std::vector<std::string>{"leaving A: A enhanced, B unselected", "leaving B: A unselected, B enhanced"}));
  EXPECT_TRUE(testing::AttrAt(t.screen(), 1, 0, 3, unselected));
  EXPECT_TRUE(testing::AttrAt(t.screen(), 2, 0, 3, unselected));
  EXPECT_FALSE(t.screen().cursorVisible());  // as it was before the read
}

TEST(FormsRead, InsertKeyTogglesInsertModeAndTheCursorShape) {
  HeadlessApp t("{Ins}x{Enter}");
  // In insert mode x pushes ab to the right, and the trailing blank of the three-column field is
  // lost.
  Value a("ab ");
  t.app.forms.get(1, 0, a);
  t.app.forms.read();
  EXPECT_EQ(a, Value("xab"));
  // Insert mode and its cursor shape stay on after the read ends.
  EXPECT_TRUE(t.app.forms.insertMode());
  EXPECT_TRUE(t.screen().insertCursor());
}

// F1 reports the procedure and line given to InProcedure together with the current field's name;
// F2 calls the delete-toggle hook, which answers false, so the read goes on.
TEST(FormsRead, HotKeysReachTheirHooksWithTheProcedureAndField) {
  HeadlessApp t("{F1}{Down}{F2}{F1}{Enter}");
  std::vector<std::string> calls;
  t.app.forms.setHelpHook([&](const HelpRequest& r) {
    calls.push_back("help " + r.procedure + " " + std::to_string(r.line) + " " + r.field);
  });
  t.app.forms.setDeleteToggleHook([&] {
    calls.push_back("delete");
    return false;  // outside the editor's edit mode F2 changes nothing
  });
  Value a("a"), b("b");
  {
    InProcedure in(t.app.forms, "CLEDIT", 12);
    t.app.forms.get(1, 0, a, "", {}, "CALL");
    t.app.forms.get(2, 0, b, "", {}, "MODE");
    t.app.forms.read();
  }
  EXPECT_EQ(calls, (std::vector<std::string>{"help CLEDIT 12 CALL", "delete", "help CLEDIT 12 MODE"}));
  // Once InProcedure goes out of scope, the procedure name is empty again.
  EXPECT_EQ(t.app.forms.procedure(), "");
}

// When the delete-toggle hook answers true, F2 ends the read at once and the field's check never
// runs, even though x was typed.
TEST(FormsRead, ADeleteToggleThatAnswersTrueEndsTheReadWithF2AndNoCheck) {
  HeadlessApp t("x{F2}");
  t.app.forms.setDeleteToggleHook([] { return true; });
  Value a("a");
  int checks = 0;
  t.app.forms.get(1, 0, a, "", [&] { return ++checks > 0; });
  EXPECT_EQ(t.app.forms.read(), platform::key::kF2);
  EXPECT_EQ(t.app.forms.lastKey(), platform::key::kF2);
  EXPECT_EQ(checks, 0);
}

TEST(FormsRead, ADateThatIsNoDateIsRefusedWithAMessage) {
  // In day-first order 310226 gives 31/02/26, which is refused; Home and 28 then overwrite the
  // day, giving 28 February 2026.
  HeadlessApp t("310226{Enter}{Home}28{Enter}");
  std::vector<std::string> warnings;
  t.app.forms.setWarningHook([&](std::string_view m) { warnings.emplace_back(m); });
  Value date{store::Date()};
  t.app.forms.get(9, 31, date);
  t.app.forms.read();
  EXPECT_EQ(warnings, std::vector<std::string>{"Invalid date"});
  EXPECT_EQ(date, Value(store::Date::fromYmd(2026, 2, 28)));
}

// Without a warning hook, the message is written after the # on row 24 while it shows, and
// afterwards the row holds only its earlier text.
TEST(FormsRead, TheDefaultWarningShowsOnRow24AndClearsIt) {
  HeadlessApp t("310226{Enter}{timed}{dump}{Home}28{Enter}");
  Value date{store::Date()};
  t.app.forms.say(24, 0, "#");
  t.app.forms.get(9, 31, date);
  t.app.forms.read();
  ASSERT_EQ(t.backend().dumps().size(), 1u);
  EXPECT_NE(t.backend().dumps()[0].find("\n#Invalid date\n"), std::string::npos) << t.backend().dumps()[0];
  EXPECT_EQ(t.screen().rowText(24), "#");
}

}  // namespace
}  // namespace talvo::forms
