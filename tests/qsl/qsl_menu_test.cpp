// The QSL Functions Menu: the look-ups that find only unconfirmed contacts, deleting every
// print request (asked first), removing marked contacts, and what leaving puts back.
#include "qsl/qsl_menu.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "data/layouts.h"
#include "data/station_files.h"
#include "support/screen_spy.h"
#include "support/station.h"

namespace talvo {
namespace {

using store::Date;
using store::Value;
using testing::LoggedContact;
using testing::Station;

// Sets only call, prefix, confirmation and date, with the date defaulting to 5 March 1991; every
// other field keeps the LoggedContact default.
LoggedContact contact(const char* call, const char* precall, bool confirm, Date date = Date::fromYmd(1991, 3, 5)) {
  LoggedContact c;
  c.call = call;
  c.precall = precall;
  c.confirm = confirm;
  c.date = date;
  return c;
}

// KH6 unconfirmed, K confirmed only; the unknown-country contact confirmed; G on 1 June.
const std::vector<LoggedContact> kLog = {
    contact("K1CFM", "K", true),
    contact("KH6AAA", "KH6", false),
    contact("XX1UNK", "?", true),
    contact("G1EARLY", "G", true, Date::fromYmd(1991, 6, 1)),
    contact("G2LATE", "G", false, Date::fromYmd(1991, 6, 1)),
};

// One look-up typed at the menu: the test expects either the found contact's call somewhere on the
// captured screen or the warning text on row 24.
struct LookupCase {
  const char* name;
  const char* keys;
  const char* call;     // the contact the editor shows, or ""
  const char* warning;  // or ""
};

// Each look-up must skip confirmed contacts: "PK" lands on KH6AAA because K1CFM is confirmed, and
// the date look-up from 1 June passes G1EARLY to reach G2LATE.
const LookupCase kLookups[] = {
    {"PrefixFindsAnUnconfirmedLongerPrefix", "PK{Enter}", "KH6AAA", ""},
    {"PrefixOnlyConfirmed", "PG1{Enter}", "", "Unconfirmed prefix not found!"},
    {"UnknownCountryAllConfirmed", "P?{Enter}", "", "Unconfirmed prefix not found!"},
    {"CallFoundUnconfirmed", "CG{Enter}", "G2LATE", ""},
    {"CallOnlyConfirmed", "CK1{Enter}", "", "Unconfirmed call not found!"},
    {"DateWithoutTimeSkipsConfirmed", "E01/06/91{Enter}{Enter}", "G2LATE", ""},
    {"DateAfterTheLast", "E01/01/92{Enter}{Enter}", "", "No unconfirmed QSOs after the given time!"},
};

class QslMenuLookup : public ::testing::TestWithParam<LookupCase> {};

// Runs every look-up with both the full and the reduced index set, so the menu has to restore
// whichever set was open.
TEST_P(QslMenuLookup, FindsOnlyUnconfirmedContacts) {
  for (bool reduced : {false, true}) {
    SCOPED_TRACE(reduced ? "reduced index set" : "full index set");
    Station s(std::string(GetParam().keys) + "{timed}{dump}");
    App& app = s.app;
    app.MINIFILES = reduced;
    reopenQsoIndexes(app);
    testing::logContacts(app, kLog);
    // The trailing {timed}{dump} keys capture the screen; after them the keys run out and the menu
    // leaves by throwing.
    EXPECT_THROW(QSLMENU(app), platform::KeysExhausted);
    ASSERT_GE(s.headless.backend().dumps().size(), 1u);
    const std::string& dump = s.headless.backend().dumps()[0];
    if (*GetParam().warning) {
      EXPECT_EQ(testing::dumpRow(dump, 24), std::string(" ") + GetParam().warning);
    } else {
      EXPECT_NE(dump.find(GetParam().call), std::string::npos) << dump;
    }
    // After the menu, the log area must have no filter and its usual index count: 5 full, 2
    // reduced, with no date index file in the reduced case.
    app.ws.select(kAreaQso);
    EXPECT_EQ(app.ws.filter(), "");
    EXPECT_EQ(app.ws.indexCount(), reduced ? 2 : 5);
    if (reduced) {
      EXPECT_FALSE(app.ws.fileExists(app.files.XQSODATE));
    }
  }
}

INSTANTIATE_TEST_SUITE_P(, QslMenuLookup, ::testing::ValuesIn(kLookups),
                         [](const auto& info) { return std::string(info.param.name); });

// Reads each contact's print request in record order, leaving the log area selected.
std::vector<bool> printRequests(App& app) {
  std::vector<bool> out;
  app.ws.select(kAreaQso);
  for (std::uint32_t r = 1; r <= app.ws.lastRec(); ++r) {
    app.ws.goTo(r);
    out.push_back(app.ws.field("Printqsl").logical());
  }
  return out;
}

TEST(QslMenu, DeletingPrintRequestsAsksFirst) {
  struct Case {
    const char* keys;
    std::vector<bool> after;
  } cases[] = {{"D{Enter}X", {true, true}}, {"DY{Enter}X", {false, false}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    Station s(c.keys);
    // A confirmed contact's request goes too: the filter of the menu is off for this.
    testing::logContacts(s.app, {contact("K1CFM", "K", true), contact("G2LATE", "G", false)});
    s.app.ws.replaceAll("Printqsl", Value(true));
    QSLMENU(s.app);
    EXPECT_EQ(printRequests(s.app), c.after);
  }
}

TEST(QslMenu, RemovesOnlyMarkedContacts) {
  Station s("RX");
  App& app = s.app;
  testing::logContacts(app, kLog);
  // deleteRecord only marks record 1; the menu's R removes it, so five contacts become four.
  app.ws.goTo(1);  // confirmed: the menu's filter does not keep it from going
  app.ws.deleteRecord();
  QSLMENU(app);
  EXPECT_EQ(app.ws.lastRec(), kLog.size() - 1);
  // A log with nothing marked keeps all five contacts after R.
  Station unchanged("RX");
  testing::logContacts(unchanged.app, kLog);
  QSLMENU(unchanged.app);
  EXPECT_EQ(unchanged.app.ws.lastRec(), kLog.size());
}

}  // namespace
}  // namespace talvo
