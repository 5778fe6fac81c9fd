// The DXCC Functions Menu: reached by "D" of the main menu, the prefix look-up of "E", the
// removal of countries marked for deletion and the prefix table rebuilt on every way out
// after a change.
#include "dxcc/dxcc_menu.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "data/layouts.h"
#include "platform/headless.h"
#include "support/screen_spy.h"
#include "support/station.h"
#include "top/main_menu.h"

namespace talvo {
namespace {

using testing::Station;

const std::vector<testing::CountryRow> kCountries = {
    {"DL", "DL,DA", "Germany"}, {"G", "G,M", "England"}, {"KH6", "KH6,AH6", "Hawaii"}};

// True when DXPREFIX holds an entry for the test prefix.
bool inPrefixTable(App& app, const char* testPrefix) {
  app.ws.select(kAreaDxprefix);
  const std::string kept = app.ws.filter();
  app.ws.setFilter("");
  const bool found = app.ws.locate(std::string("TRIM(Testpfx) = \"") + testPrefix + "\"");
  app.ws.setFilter(kept);
  return found;
}

struct MenuRun {
  explicit MenuRun(const std::string& keys) : s(keys), app(s.app) {
    testing::useCountries(app, kCountries);
    app.ws.select(kAreaCountry);
    app.ws.locate("Prefix = \"G\"");
    app.ws.deleteRecord();  // England marked for removal
  }
  // Runs the menu until it returns or the keys run out; true when it returned.
  bool run() {
    try {
      DXCCMENU(app);
      return true;
    } catch (const platform::KeysExhausted&) {
      return false;
    }
  }
  const std::vector<std::string>& dumps() { return s.headless.backend().dumps(); }
  Station s;
  App& app;
};

struct RemovalCase {
  const char* name;
  const char* keys;
  bool returns;
  bool removed;  // England gone from COUNTRY and from the prefix table
};

TEST(DxccMenu, RemovalAndThePrefixTable) {
  const std::vector<RemovalCase> cases = {
      {"DefaultAnswerRemovesNothing", "R{Enter}X", true, false},
      {"YesRemovesAndRebuildsOnLeaving", "RY{Enter}X", true, true},
      // The keys run out in the menu after the removal: the table is rebuilt all the same.
      {"AbandonAfterRemovalStillRebuilds", "RY{Enter}", false, true},
  };
  for (const RemovalCase& c : cases) {
    SCOPED_TRACE(c.name);
    MenuRun m(c.keys);
    EXPECT_EQ(m.run(), c.returns);
    m.app.ws.select(kAreaCountry);
    EXPECT_EQ(m.app.ws.locate("Prefix = \"G\""), !c.removed);
    EXPECT_EQ(inPrefixTable(m.app, "M"), !c.removed);
    EXPECT_TRUE(inPrefixTable(m.app, "DA"));
  }
}

TEST(DxccMenu, EditLooksUpTheLeadingPartOfAPrefixExactly) {
  // "KH" opens Hawaii; "dl" is not found (the look-up compares characters as typed).
  MenuRun m("EKH{Enter}{dump}{Esc}Edl{Enter}{timed}{dump}X");
  EXPECT_TRUE(m.run());
  bool hawaii = false, notFound = false;
  for (const std::string& dump : m.dumps()) {
    hawaii = hawaii || dump.find("Hawaii") != std::string::npos;
    notFound = notFound || dump.find("No such prefix found!") != std::string::npos;
  }
  EXPECT_TRUE(hawaii);
  EXPECT_TRUE(notFound);
}

TEST(DxccMenu, MainMenuDOpensItAndStatisticsShow) {
  Station s("D{dump}D{dump}{Enter}XX");
  testing::useCountries(s.app, kCountries);
  mainMenu(s.app);
  const auto& dumps = s.headless.backend().dumps();
  ASSERT_GE(dumps.size(), 2u);
  EXPECT_NE(testing::dumpRow(dumps[0], 1).find("DXCC Functions Menu"), std::string::npos);
  EXPECT_NE(testing::dumpRow(dumps[0], 14).find("X   Exit to Main Menu"), std::string::npos);
  EXPECT_NE(testing::dumpRow(dumps[1], 1).find("W1HAM DXCC Statistics"), std::string::npos);
}

}  // namespace
}  // namespace talvo
