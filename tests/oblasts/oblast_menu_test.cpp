/*
 * Checks OBLMENU through scripted keys: O finds QSOs by oblast number or prefix, E finds an oblast
 * record, D runs the statistics, R removes records marked for deletion and X leaves. A run ends
 * either by X or by the script running out, which throws KeysExhausted. "{dump}" captures the
 * screen at that moment, and the tests check the captured screen and the QSO area's filter, index
 * count and order afterwards.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "data/layouts.h"
#include "data/station_files.h"
#include "oblasts/oblast_fixture.h"
#include "oblasts/oblast_menu.h"
#include "support/screen_spy.h"
#include "support/station.h"

namespace talvo {
namespace {

using testing::LoggedContact;
using testing::oblastContact;
using testing::Station;

// Sets a call sign of its own on the copy, so the editor's screen can be searched for that
// contact.
LoggedContact called(LoggedContact c, const char* call) {
  c.call = call;
  return c;
}

// UA0E is oblast number 5; UA0F has no contact.
void menuStation(App& app) {
  // Eight oblasts UA0A to UA0H. The contacts are with UA0B and UA0E, plus two of unknown oblast
  // "?": one with a K precall and one with UA.
  testing::useOblasts(app, testing::manyOblasts(8));
  testing::logContacts(app, {called(oblastContact("UA0B"), "UA0BBB"), called(oblastContact("UA0E"), "UA0EEE"),
                             called(oblastContact("?", 14.2, "SSB", false, "K"), "K1UNK"),
                             called(oblastContact("?"), "UA9UNK")});
}

struct LookupCase {
  const char* name;
  const char* typed;
  const char* call;     // the contact the editor shows, or ""
  const char* warning;  // or ""
};

// "?" must show UA9UNK, not K1UNK: only contacts with U precalls count as unknown oblasts.
const LookupCase kLookups[] = {
    {"Number", "#5", "UA0EEE", ""},
    {"Prefix", "UA0B", "UA0BBB", ""},
    {"PartialPrefix", "UA0", "UA0BBB", ""},  // the first oblast it begins, then its first contact
    {"UnknownOblastShowsOnlyUStations", "?", "UA9UNK", ""},
    {"NumberNotFound", "#99", "", "Oblast number not found!"},
    {"PrefixNotFound", "UZ", "", "Oblast prefix not found!"},
    {"NoContact", "UA0F", "", "QSO not found!"},
};

class OblastMenuLookup : public ::testing::TestWithParam<LookupCase> {};

// Each case runs once with the full index set and once with the reduced one. reopenQsoIndexes
// applies the MINIFILES choice before the log is written.
TEST_P(OblastMenuLookup, EditQsosByOblast) {
  for (bool reduced : {false, true}) {
    SCOPED_TRACE(reduced ? "reduced index set" : "full index set");
    Station s(std::string("O") + GetParam().typed + "{Enter}{timed}{dump}");
    App& app = s.app;
    app.MINIFILES = reduced;
    reopenQsoIndexes(app);
    menuStation(app);
    EXPECT_THROW(OBLMENU(app), platform::KeysExhausted);
    // The first dump is the lookup's screen; any later dump is the final one.
    ASSERT_GE(s.headless.backend().dumps().size(), 1u);  // the lookup's, then the final screen
    const std::string& dump = s.headless.backend().dumps()[0];
    if (*GetParam().warning) {
      // Warnings appear on row 24 after one leading space.
      EXPECT_EQ(testing::dumpRow(dump, 24), std::string(" ") + GetParam().warning);
    } else {
      EXPECT_NE(dump.find(GetParam().call), std::string::npos) << dump;
    }
    // However the menu was left: no filter, the permanent indexes, the built index gone.
    app.ws.select(kAreaQso);
    EXPECT_EQ(app.ws.filter(), "");
    // The reduced set keeps 2 permanent indexes and the full set 5. In reduced mode the index
    // built for the lookup, XQSOSPCL, must be deleted.
    EXPECT_EQ(app.ws.indexCount(), reduced ? 2 : 5);
    EXPECT_EQ(app.ws.order(), kOrderPrefix);
    if (reduced) {
      EXPECT_FALSE(app.ws.fileExists(app.files.XQSOSPCL));
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, OblastMenuLookup, ::testing::ValuesIn(kLookups),
                         [](const auto& info) { return std::string(info.param.name); });

// "#3" must show UA0C's record and "UA0G" the name Oblast 7; "#77" matches neither a number nor a
// prefix.
TEST(OblastMenu, EditOblastsByNumberOrPrefix) {
  struct Case {
    const char* typed;
    const char* shown;  // in the oblast form, or the warning on row 24
    bool warning;
  } cases[] = {{"#3", "UA0C", false}, {"UA0G", "Oblast 7", false}, {"#77", "Oblast prefix or # not found!", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    Station s(std::string("E") + c.typed + "{Enter}{timed}{dump}");
    menuStation(s.app);
    EXPECT_THROW(OBLMENU(s.app), platform::KeysExhausted);
    ASSERT_GE(s.headless.backend().dumps().size(), 1u);
    const std::string& dump = s.headless.backend().dumps()[0];
    if (c.warning) {
      EXPECT_EQ(testing::dumpRow(dump, 24), std::string(" ") + c.shown);
    } else {
      EXPECT_NE(dump.find(c.shown), std::string::npos) << dump;
    }
  }
}

// Leaving the menu after the statistics puts QSO back in prefix order.
TEST(OblastMenu, LeavingPutsThePrefixOrderBack) {
  Station s("D{Enter}X");
  App& app = s.app;
  menuStation(app);
  app.ws.select(kAreaQso);
  // QSO is set to the special order first, so the check shows that leaving restores the prefix
  // order, not the order found on entry.
  app.ws.setOrder(kOrderSpecial);
  OBLMENU(app);
  app.ws.select(kAreaQso);
  EXPECT_EQ(app.ws.order(), kOrderPrefix);
  EXPECT_EQ(app.ws.filter(), "");
}

// UA0C is marked for deletion while UA0D only gets its Odeleted field set. Removal therefore takes
// 8 records down to 7, UA0C is gone and UA0D stays.
TEST(OblastMenu, RemovesOnlyRecordsMarkedForDeletion) {
  Station s("RX");
  App& app = s.app;
  menuStation(app);
  app.ws.select(kAreaOblast);
  ASSERT_TRUE(app.ws.seek(store::Value("UA0C")));
  app.ws.deleteRecord();
  ASSERT_TRUE(app.ws.seek(store::Value("UA0D")));
  app.ws.replace("Odeleted", store::Value(true));  // no longer valid for the award, but kept
  OBLMENU(app);
  app.ws.select(kAreaOblast);
  EXPECT_EQ(app.ws.lastRec(), 7u);
  EXPECT_FALSE(app.ws.seek(store::Value("UA0C")));
  EXPECT_TRUE(app.ws.seek(store::Value("UA0D")));
}

}  // namespace
}  // namespace talvo
