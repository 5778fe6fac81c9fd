// Who confirmed: a paper card or LoTW sets Confirm, an eQSL confirmation is recorded apart
// (DXCC does not accept it) and travels with the log's export; --service overrides the guess.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "data/layouts.h"
#include "exchange/eqsl_confirmations.h"
#include "exchange/exchange.h"
#include "exchange/exchange_fixtures.h"
#include "support/station.h"
#include "support/temp_dir.h"

namespace talvo::exchange {
namespace {

namespace fs = std::filesystem;
using store::Date;
using testing::Station;
using namespace fixtures;

// The day of all six logged contacts, matching the QSO_DATE 19910305 that confirmation() writes.
const Date kDay = Date::fromYmd(1991, 3, 5);

// Six contacts on 20 m SSB at 12:00, 12:10, ...; one record of the file confirms each.
void logSix(App& app) {
  std::vector<testing::LoggedContact> contacts;
  // Minutes run from 00 to 50 in steps of 10. The buffer holds four digits and the terminating
  // NUL, so the time always has four characters, as the fixed TIME_ON:4 tag in confirmation()
  // needs.
  int minute = 0;
  for (const char* call : {"W1AW", "JA1XYZ", "G3ABC", "F6ABC", "OH2AB", "DL1AB"}) {
    char time[5];
    std::snprintf(time, sizeof time, "12%02d", minute);
    minute += 10;
    contacts.push_back({.call = call, .precall = "K", .date = kDay, .time = time});
  }
  testing::logContacts(app, contacts);
  app.ws.flush();
}

// Builds one ADIF record whose CALL length is counted from the call, e.g. W1AW gives <CALL:4>W1AW.
// Band, mode and date are those logSix used, `time` must have four characters, and `fields` goes
// in as raw tags before <EOR>.
std::string confirmation(const char* call, const char* time, const std::string& fields) {
  return std::string("<CALL:") + std::to_string(std::strlen(call)) + ">" + call +
         "<BAND:3>20m<MODE:3>SSB<QSO_DATE:8>19910305<TIME_ON:4>" + time + fields + "<EOR>\n";
}

std::vector<bool> confirmFlags(App& app) {
  std::vector<bool> out;
  app.ws.select(kAreaQso);
  // Record numbers run from 1 to lastRec, so the flags come in logging order.
  for (std::uint32_t r = 1; r <= app.ws.lastRec(); ++r) {
    app.ws.goTo(r);
    out.push_back(app.ws.field("Confirm").logical());
  }
  return out;
}

std::vector<bool> eqslFlags(App& app) {
  // The eQSL list is read once; then each raw record's Date, Time and Call are looked up in it,
  // the date text parsed with fromDtos and unwrapped with value().
  const EqslConfirmations eqsl = EqslConfirmations::read(app);
  std::vector<bool> out;
  for (const std::string& r : records(app)) {
    app.ws.select(kAreaQso);
    const store::DbfTable& t = app.ws.table();
    out.push_back(eqsl.contains(Date::fromDtos(std::string(t.text(r.data(), t.fieldIndex("Date")))).value(),
                                t.text(r.data(), t.fieldIndex("Time")), t.text(r.data(), t.fieldIndex("Call"))));
  }
  return out;
}

// Five records confirm the first five contacts, and DL1AB has none. The card and LoTW records set
// Confirm, and the G3ABC card counts as LoTW through its APP_LoTW_MODEGROUP field, giving
// matchedByLotw 2. The F6ABC eQSL only goes to the eQSL list, and the OH2AB record with both flags
// N counts as no confirmation.
TEST(ExchangeConfirmService, ACardOrLotwConfirmsAnEqslIsRecordedApart) {
  Station s;
  logSix(s.app);
  const std::string file = "OtherLog export\n<PROGRAMID:8>OtherLog<EOH>\n" + confirmation("W1AW", "1200", "<QSL_RCVD:1>Y") +
                           confirmation("JA1XYZ", "1210", "<LOTW_QSL_RCVD:1>Y") +
                           confirmation("G3ABC", "1220", "<QSL_RCVD:1>Y<APP_LoTW_MODEGROUP:5>PHONE") +
                           confirmation("F6ABC", "1230", "<EQSL_QSL_RCVD:1>Y<EQSL_QSLRDATE:8>19910401") +
                           confirmation("OH2AB", "1240", "<QSL_RCVD:1>N<EQSL_QSL_RCVD:1>N");
  testing::TempDir dir;
  writeFile(dir.path() / "in.adi", file);
  const ConfirmSummary sum = confirmFile(s.app, dir.path() / "in.adi", dir.path() / "in.adi.unmatched.txt");
  EXPECT_EQ(sum.matched, 3);
  EXPECT_EQ(sum.matchedByLotw, 2);
  EXPECT_EQ(sum.eqslRecorded, 1);
  EXPECT_EQ(sum.notConfirmations, 1);
  EXPECT_EQ(confirmFlags(s.app), (std::vector<bool>{true, true, true, false, false, false}));
  EXPECT_EQ(eqslFlags(s.app), (std::vector<bool>{false, false, false, true, false, false}));

  // Once more: each was confirmed by its service already, nothing changes.
  const ConfirmSummary again = confirmFile(s.app, dir.path() / "in.adi", dir.path() / "in.adi.unmatched.txt");
  EXPECT_EQ(again.matched + again.eqslRecorded, 0);
  // Four are already confirmed: the three card or LoTW confirmations and the one eQSL. The N
  // record again counts as no confirmation, and the eQSL list gains no second entry.
  EXPECT_EQ(again.alreadyConfirmed, 4);
  EXPECT_EQ(EqslConfirmations::read(s.app).size(), 1u);
}

// Guess decides from the header and PROGRAMID. Any other service given overrides it, so the same
// card record lands in Confirm or in the eQSL list by the service alone.
TEST(ExchangeConfirmService, TheFileOrTheOperatorSaysWhoConfirmed) {
  struct Case {
    const char* name;
    std::string header;
    ConfirmService service;
    bool confirm, eqsl;
  };
  const Case cases[] = {
      {"a card from a logging program", "OtherLog\n<PROGRAMID:8>OtherLog", ConfirmService::Guess, true, false},
      {"LoTW's report", "ARRL Logbook of the World Status Report\n<PROGRAMID:4>LoTW", ConfirmService::Guess, true,
       false},
      {"eQSL's inbox", "Received eQSLs\n<PROGRAMID:21>eQSL.cc DownloadInBox", ConfirmService::Guess, false, true},
      {"eQSL's inbox said to be LoTW", "Received eQSLs\n<PROGRAMID:21>eQSL.cc DownloadInBox", ConfirmService::Lotw,
       true, false},
      {"a card said to be eQSL", "OtherLog\n<PROGRAMID:8>OtherLog", ConfirmService::Eqsl, false, true},
      {"said to be cards", "ARRL Logbook of the World Status Report\n<PROGRAMID:4>LoTW", ConfirmService::Card, true,
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Station s;
    logSix(s.app);
    testing::TempDir dir;
    writeFile(dir.path() / "in.adi", c.header + "<EOH>\n" + confirmation("W1AW", "1200", "<QSL_RCVD:1>Y"));
    const ConfirmSummary sum = confirmFile(s.app, dir.path() / "in.adi", dir.path() / "u.txt", c.service);
    EXPECT_EQ(confirmFlags(s.app)[0], c.confirm);
    EXPECT_EQ(eqslFlags(s.app)[0], c.eqsl);
    // Exactly one of the two counters takes the record in every case.
    EXPECT_EQ(sum.matched + sum.eqslRecorded, 1);
  }
}

TEST(ExchangeConfirmService, AnEqslConfirmationTravelsWithTheExportAndBack) {
  Station source;
  logSix(source.app);
  testing::TempDir dir;
  writeFile(dir.path() / "in.adi", "<EOH>" + confirmation("F6ABC", "1230", "<EQSL_QSL_RCVD:1>Y"));
  confirmFile(source.app, dir.path() / "in.adi", dir.path() / "u.txt");
  const std::string text = exportedText(source.app, dir.path() / "log.adi");
  // find and rfind meet only when the tag occurs at most once; the next check makes that exactly
  // once.
  EXPECT_EQ(text.find("EQSL_QSL_RCVD"), text.rfind("EQSL_QSL_RCVD"));  // one contact only
  EXPECT_NE(text.find("<EQSL_QSL_RCVD:1>Y"), std::string::npos);

  Station target;
  const ImportSummary in = importFile(target.app, entities(), dir.path() / "log.adi");
  EXPECT_EQ(in.eqslConfirmations, 1);
  // The import gives the target the same QSO records byte for byte and the same eQSL
  // confirmations.
  EXPECT_EQ(records(target.app), records(source.app));
  EXPECT_EQ(eqslFlags(target.app), eqslFlags(source.app));
}

}  // namespace
}  // namespace talvo::exchange
