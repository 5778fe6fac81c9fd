#include <gtest/gtest.h>

#include <vector>

#include "forms/forms.h"
#include "support/headless_app.h"
#include "support/screen_spy.h"

namespace talvo::forms {
namespace {

using testing::HeadlessApp;
using testing::TextAt;

const std::vector<MenuItem> kMenu = {
    {7, 32, "C   QuickCheck", "List all QSOs with a given country, callsign, or oblast."},
    {8, 32, "E   Edit QSOs", "Add or modify QSO information in the database."},
    {9, 32, "X   Exit TALVO", "Leave TALVO and return to DOS."},
};

TEST(FormsMenu, ArrowsWrapAndEnterOrAFirstLetterChooses) {
  struct Case {
    const char* keys;
    int start;
    int chosen;
  } cases[] = {
      {"{Enter}", 2, 2},           // the highlight starts on the caller's choice
      {"{Down}{Down}{Enter}", 2, 1},  // past the last back to the first
      {"{Up}{Enter}", 1, 3},          // before the first round to the last
      {"{Right}{Left}{Left}{Enter}", 1, 3},
      {"{End}{Home}{Enter}", 2, 1},
      {"x", 1, 3},                    // first letter, either case, chooses at once
      {"E", 3, 2},
      {"q{Enter}", 1, 1},             // a letter no prompt begins with does nothing
      {"{Esc}", 2, 0},
      {"{Enter}", 0, 1},              // no choice yet: the first
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    HeadlessApp t(c.keys);
    EXPECT_EQ(t.app.forms.menu(kMenu, c.start), c.chosen);
  }
}

TEST(FormsMenu, HighlightAndMessageFollowTheBar) {
  HeadlessApp t("{dump}{Down}{dump}{Esc}");
  Forms& forms = t.app.forms;
  forms.setColour("B/W, W+/B, N, N, W+/B");
  forms.say(21, 0, std::string(80, '#'));
  EXPECT_EQ(forms.menu(kMenu, 1), 0);
  const auto& dumps = t.backend().dumps();
  ASSERT_EQ(dumps.size(), 2u);
  const std::string first = kMenu[0].message, second = kMenu[1].message;
  EXPECT_NE(dumps[0].find("\n" + std::string(centreColumn(first.size()), ' ') + first + "\n"), std::string::npos)
      << dumps[0];
  EXPECT_NE(dumps[1].find("\n" + std::string(centreColumn(second.size()), ' ') + second + "\n"), std::string::npos)
      << dumps[1];
  EXPECT_TRUE(testing::AttrAt(t.screen(), 8, 32, 13, 0x1F));   // highlighted: enhanced
  EXPECT_TRUE(testing::AttrAt(t.screen(), 7, 32, 14, 0x71));   // the others: standard
  EXPECT_TRUE(TextAt(t.screen(), 9, 32, "X   Exit TALVO"));
}

TEST(FormsMenu, MessagesCanBeSwitchedOffOrMoved) {
  HeadlessApp t("{Enter}{Enter}");
  Forms& forms = t.app.forms;
  forms.say(21, 0, "keep");
  forms.setMessages(false);
  forms.menu(kMenu, 1);
  EXPECT_EQ(t.screen().rowText(21), "keep");
  forms.setMessages(true, 23, false);
  forms.menu(kMenu, 3);
  EXPECT_EQ(t.screen().rowText(23), kMenu[2].message);
  EXPECT_EQ(t.screen().rowText(21), "keep");
}

TEST(FormsMenu, F1AsksForHelpAndTheMenuGoesOn) {
  HeadlessApp t("{Down}{F1}{Enter}");
  std::vector<std::string> asked;
  t.app.forms.setHelpHook([&](const HelpRequest& r) { asked.push_back(r.procedure + "/" + r.field); });
  InProcedure in(t.app.forms, "QSOMENU");
  EXPECT_EQ(t.app.forms.menu(kMenu, 1), 2);
  EXPECT_EQ(asked, std::vector<std::string>{"QSOMENU/"});
}

std::vector<std::string> countries(int n) {
  std::vector<std::string> items;
  for (int i = 1; i <= n; ++i) items.push_back((i == 9 ? "W" : "K") + std::to_string(i) + "    Country " + std::to_string(i));
  return items;
}

TEST(FormsPickList, ChoosesScrollsAndReportsEsc) {
  struct Case {
    const char* keys;
    int chosen;
  } cases[] = {
      {"{Enter}", 1},
      {"{Down}{Down}{Enter}", 3},
      {"{Up}{Enter}", 1},                 // no wrap at the top
      {"{PgDn}{Enter}", 6},               // a page is the five rows of the window
      {"{End}{Down}{Enter}", 12},
      {"{End}{Home}{Enter}", 1},
      {"w{Enter}", 9},                     // a letter moves to the next item beginning with it
      {"{Esc}", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    HeadlessApp t(c.keys);
    EXPECT_EQ(t.app.forms.pickList(9, 31, 13, 62, countries(12)), c.chosen);
  }
}

TEST(FormsPickList, ShowsAWindowOfItemsWithTheCurrentOneHighlighted) {
  HeadlessApp t("{Down}{Down}{Down}{Down}{Down}{Down}{Enter}");
  Forms& forms = t.app.forms;
  forms.setColour("W+/BG, GR+/G, N, N, W/BG");
  EXPECT_EQ(forms.pickList(9, 31, 13, 62, countries(12)), 7);
  // Scrolled so the seventh item sits on the bottom row of the window.
  EXPECT_TRUE(TextAt(t.screen(), 9, 31, "K3    Country 3"));
  EXPECT_TRUE(TextAt(t.screen(), 13, 31, "K7    Country 7"));
  EXPECT_TRUE(testing::AttrAt(t.screen(), 13, 31, 32, 0x2E));
  EXPECT_TRUE(testing::AttrAt(t.screen(), 12, 31, 32, 0x3F));
  EXPECT_TRUE(TextAt(t.screen(), 14, 31, "  "));  // nothing outside the window
  EXPECT_EQ(forms.pickList(9, 31, 13, 62, {}), 0);
}

}  // namespace
}  // namespace talvo::forms
