// F1 help boxes chosen by the procedure the operator is in.
#include <gtest/gtest.h>

#include "shell/errors.h"
#include "top/main_menu.h"
#include "support/headless_app.h"
#include "support/screen_spy.h"

namespace talvo {
namespace {

using testing::HeadlessApp;
using testing::RowContains;

// Builds a run of n box-drawing dashes, counted in glyphs rather than bytes, to match the help
// box's bottom border.
std::string dashes(int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out += "─";
  return out;
}

// Routes each help request from the forms layer to HELP with its procedure, line and field. The
// lambda captures app by reference, so app must outlive the hook.
void wireHelp(App& app) {
  app.forms.setHelpHook([&app](const forms::HelpRequest& r) { HELP(app, r.procedure, r.line, r.field); });
}

TEST(Help, ChoosesItsTextByTheProcedure) {
  struct Case {
    const char* procedure;
    int row;
    const char* text;
  } cases[] = {
      {"TALVO", 8, "Use the arrow keys to highlight"},
      {"QSOMENU", 15, "the screen as they are highlighted."},
      {"CLEDIT", 6, "Editing Keys"},
      {"CLEDIT", 17, "<Control-W>..Exit and save all"},
      {"SETUPDX", 11, "No other help is available."},
  };
  for (const Case& c : cases) {
    // Each case gets a fresh run: "{dump}" records the screen while the box is up, and "x" is the
    // key that closes it.
    HeadlessApp t("{dump}x");
    // Text under the box. It must still be on row 10 after the box closes, which proves the screen
    // behind it was restored.
    t.app.forms.say(10, 0, "UNDERNEATH");
    HELP(t.app, c.procedure, 0, "");
    const std::string& box = t.backend().dumps().at(0);
    EXPECT_NE(box.find(c.text), std::string::npos) << c.procedure;
    // The bottom border is 17 dashes, " Press any key ", then 16 dashes.
    EXPECT_NE(box.find("└" + dashes(17) + " Press any key " + dashes(16) + "┘"), std::string::npos);
    EXPECT_TRUE(RowContains(t.screen(), 10, "UNDERNEATH")) << "screen restored after " << c.procedure;
  }
}

TEST(Help, F1InsideHelpDoesNothingMore) {
  // F1 opens the TALVO help box and the first dump records it. The F1s and "x" that follow must
  // leave no second box open at the last dump.
  HeadlessApp t("{F1}{dump}{F1}{F1}x{dump}");
  t.app.forms.say(0, 0, "MENU SCREEN");
  // The form read only ends when the scripted keys run out, which surfaces as KeysExhausted. That
  // is why the whole session sits inside EXPECT_THROW.
  EXPECT_THROW(
      {
        forms::InProcedure in(t.app.forms, "TALVO");
        wireHelp(t.app);
        store::Value field(std::string(12, ' '));
        t.app.forms.get(18, 34, field, "@!", {}, "LOOKUP");
        t.app.forms.read();
      },
      platform::KeysExhausted);
  const auto& dumps = t.backend().dumps();
  ASSERT_GE(dumps.size(), 2u);
  EXPECT_NE(dumps[0].find("Use the arrow keys to highlight"), std::string::npos);
  // By the second dump the help text is gone and the menu text under it is back.
  EXPECT_EQ(dumps[1].find("Use the arrow keys"), std::string::npos);  // one key closed the box
  EXPECT_NE(dumps[1].find("MENU SCREEN"), std::string::npos);
}

}  // namespace
}  // namespace talvo
