// The Utilities Menu: "U" of the main menu opens it, each line reaches its procedure, Esc is
// an invalid choice and X goes back with QSO selected.
#include "utility/util_menu.h"

#include <gtest/gtest.h>

#include <string>

#include "data/layouts.h"
#include "support/screen_spy.h"
#include "support/station.h"
#include "top/main_menu.h"

namespace talvo {
namespace {

using testing::Station;

struct ChoiceCase {
  const char* name;
  const char* keys;  // typed at the menu; a dump is taken at the screen the choice shows
  int row;
  const char* text;  // the dump's row holds this text
};

const ChoiceCase kChoices[] = {
    {"Logbook", "1{dump}{Esc}", 9, "Enter the range of dates desired for your Logbook."},
    {"LogbookByArrows", "{Enter}{dump}{Esc}", 9, "Enter the range of dates desired for your Logbook."},
    {"Setup", "7{dump}{Esc}{Esc}{Esc}{Esc}{Esc}{Esc}{Esc}{Esc}{Esc}", 1, "TALVO Hardware Information"},
    {"EscIsAnInvalidChoice", "{Esc}{timed}{dump}", 24, "Invalid choice!"},
    {"ExitComesBackAfterAChoice", "2{dump}", 1, "Utilities Menu"},
};

class UtilMenuChoice : public ::testing::TestWithParam<ChoiceCase> {};

TEST_P(UtilMenuChoice, ReachesItsScreen) {
  Station s(std::string(GetParam().keys) + "X");
  s.app.settings.set("ZPRINT_IO", store::Value(6));
  s.app.ws.select(kAreaCountry);
  UTILMENU(s.app);
  const auto& dumps = s.headless.backend().dumps();
  ASSERT_EQ(dumps.size(), 1u);
  EXPECT_NE(testing::dumpRow(dumps[0], GetParam().row).find(GetParam().text), std::string::npos) << dumps[0];
  EXPECT_EQ(s.app.ws.selected(), kAreaQso);
}

INSTANTIATE_TEST_SUITE_P(Choices, UtilMenuChoice, ::testing::ValuesIn(kChoices),
                         [](const ::testing::TestParamInfo<ChoiceCase>& info) { return std::string(info.param.name); });

// "2" prints the call list and the menu comes back with it highlighted, so Enter prints again.
TEST(UtilMenu, TheLastChoiceStaysHighlighted) {
  Station s("2{Enter}X");
  s.app.settings.set("ZPRINT_IO", store::Value(6));
  testing::logContacts(s.app, {{.call = "W1AW", .precall = "K"}});
  UTILMENU(s.app);
  EXPECT_TRUE(s.app.ws.fileExists("REPORT1.PRN"));
  EXPECT_TRUE(s.app.ws.fileExists("REPORT2.PRN"));
  EXPECT_FALSE(s.app.ws.fileExists("REPORT3.PRN"));
}

TEST(UtilMenu, MainMenuUOpensIt) {
  Station s("U{dump}XX");
  mainMenu(s.app);
  const auto& dumps = s.headless.backend().dumps();
  ASSERT_EQ(dumps.size(), 1u);
  EXPECT_EQ(testing::dumpRow(dumps[0], 1), std::string(33, ' ') + "Utilities Menu");
  EXPECT_EQ(testing::dumpRow(dumps[0], 7), std::string(29, ' ') + "1   Print Logbook");
  EXPECT_EQ(testing::dumpRow(dumps[0], 14), std::string(29, ' ') + "X   Exit to Main Menu");
  EXPECT_EQ(testing::dumpRow(dumps[0], 21), std::string(20, ' ') + "Print a selected portion of your logbook.");
}

}  // namespace
}  // namespace talvo
