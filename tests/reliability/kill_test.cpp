// The log survives a crash at any moment: adding, editing, packing, importing, installing
// and converting are each killed at a handful of their writes, and afterwards no contact
// whose save had completed is missing, none is blank, partial or there twice, every index
// agrees with its table, and the station opens (an installation cut short is finished by
// running INSTALL again). tools/kill_loop.sh runs the long random version against the
// program itself.
#include <algorithm>
#include <fstream>
#include <set>

#include "data/app.h"
#include "data/layouts.h"
#include "data/station_files.h"
#include "install/install.h"
#include "reliability/kill_harness.h"
#include "store/store_fixture.h"
#include "support/headless_app.h"

namespace talvo::store::testing {
namespace {

using talvo::testing::KillReport;
using talvo::testing::killPoints;
using talvo::testing::runKilledAt;
using talvo::testing::writesOf;

// The same two key expressions are handed to openIndexes in reopenedLog, so each reopened index is
// checked against the key it was built on.
constexpr const char* kCallKey = "(Call+STR(Band,2)+Mode)";
constexpr const char* kDateKey = "(DTOS(Date)+Time+Call)";

// The last digit of i, then i padded to three digits: i = 13 gives "ZL3K013". Each i gives a
// different call, which the "no call twice" check in reopenedLog relies on.
std::string callOf(int i) {
  char call[16];
  std::snprintf(call, sizeof call, "ZL%dK%03d", i % 10, i);
  return call;
}

// The date is 1991-09-01 plus i days. The time is "0" plus the first three digits of 100 + i %
// 800, so i = 5 gives "0105". That sum stays between 100 and 899, so every time has the four
// characters that reopenedLog demands.
Qso contact(int i) {
  return {callOf(i), "ZL", "", "32", ymd(1991, 9, 1).plusDays(i), "0" + std::to_string(100 + i % 800).substr(0, 3),
          14.2, "SSB", false};
}

class KillTest : public StoreTest {
 protected:
  // Called again before each kill point, so every child starts from the same log of `contacts`
  // records with both indexes built and open.
  void makeLog(int contacts) {
    std::vector<Qso> qsos;
    for (int i = 1; i <= contacts; ++i) qsos.push_back(contact(i));
    makeQsoTable(qsos);
    ws_->indexOn(kCallKey, "CALL.IND");
    ws_->indexOn(kDateKey, "DATE.IND");
    ws_->openIndexes({"CALL.IND", "DATE.IND"});
    // Flushed before any child is forked, so the writes that writesOf counts and runKilledAt kills
    // at belong only to the operation.
    ws_->flush();
  }

  // The log as the next start finds it: the calls in record order. Every record must be
  // whole (call, date, time and mode), no call twice, and both indexes hold every record.
  std::vector<std::string> reopenedLog() {
    // The workspace is dropped and built anew, and faults_ is reset first, so no kill point, count
    // or in-memory state from the parent's earlier setup reaches the check.
    ws_.reset();
    faults_.reset();
    ws_ = std::make_unique<Workspace>(*drives_, &faults_);
    ws_->use("HAMQSO.DBF", "QSO");
    ws_->openIndexes({"CALL.IND", "DATE.IND"}, {kCallKey, kDateKey});
    // Order 0 walks the table in record order; orders 1 and 2 below are the call and date indexes.
    ws_->setOrder(0);
    std::vector<std::string> calls;
    for (ws_->goTop(); !ws_->eof(); ws_->skip()) {
      const std::string call(trim(ws_->fieldText("Call")));
      EXPECT_FALSE(call.empty()) << "a blank contact, record " << ws_->recno();
      EXPECT_FALSE(ws_->field("Date").date().empty()) << call;
      EXPECT_EQ(trim(ws_->fieldText("Time")).size(), 4u) << call;
      EXPECT_FALSE(trim(ws_->fieldText("Mode")).empty()) << call;
      calls.push_back(call);
    }
    std::set<std::string> distinct(calls.begin(), calls.end());
    EXPECT_EQ(distinct.size(), calls.size()) << "a contact is there twice";
    // Each index walk, sorted, must equal the set of calls from the table. An index that misses a
    // record, or still points at one that is gone, fails here.
    for (int order : {1, 2}) {
      ws_->setOrder(order);
      std::vector<std::string> byIndex = walk("Call");
      std::sort(byIndex.begin(), byIndex.end());
      EXPECT_EQ(byIndex, std::vector<std::string>(distinct.begin(), distinct.end())) << "index " << order;
    }
    return calls;
  }

  static std::vector<std::string> callsOf(int from, int to) {
    std::vector<std::string> calls;
    for (int i = from; i <= to; ++i) calls.push_back(callOf(i));
    return calls;
  }
};

TEST_F(KillTest, T1_AddingLosesNoSavedContact) {
  // A report line is sent only after addQso returns, so the number of lines the parent receives is
  // the number of completed saves.
  auto add = [this](const KillReport& report) {
    for (int i = 4; i <= 13; ++i) {
      addQso(contact(i));
      report("saved");
    }
    ws_->flush();
  };
  makeLog(3);
  // Counted with a report on fd -1: those writes fail and are ignored, so counting sends nothing.
  const long total = writesOf(faults_, [&] { add(KillReport(-1)); });
  // Ten adds, so at least one write each is expected.
  ASSERT_GT(total, 10);
  // For example, total = 71 and 8 points give writes 1, 11, 21, …, 71.
  for (long n : killPoints(total, 8)) {
    SCOPED_TRACE("killed at write " + std::to_string(n) + " of " + std::to_string(total));
    makeLog(3);
    auto run = runKilledAt(faults_, n, add);
    const int saved = static_cast<int>(run.told.size());
    std::vector<std::string> log = reopenedLog();
    // Every saved contact, and at most the one whose save was under way.
    const int now = static_cast<int>(log.size()) - 3;
    EXPECT_TRUE(now == saved || now == saved + 1) << saved << " saved, " << now << " found";
    // Contacts are appended in order, so the log must be an unbroken run from the first call, with
    // no gap and no stray record.
    EXPECT_EQ(log, callsOf(1, 3 + now));
    // Closed so the next makeLog starts without the tables of this check open.
    ws_->closeAll();
  }
}

TEST_F(KillTest, T3_EditingLeavesEachContactOldOrNew) {
  // Each of records 1 to 6 gets a call prefixed "AA", time 2359 and the comment "edited" in one
  // replace. The check requires each record to be wholly old or wholly new.
  auto edit = [this](const KillReport&) {
    ws_->setOrder(0);
    for (std::uint32_t r = 1; r <= 6; ++r) {
      ws_->goTo(r);
      ws_->replace({{"Call", Value("AA" + callOf(static_cast<int>(r)))}, {"Time", Value("2359")},
                    {"COMMENTS", Value("edited")}});
    }
    ws_->flush();
  };
  makeLog(6);
  const long total = writesOf(faults_, [&] { edit(KillReport(-1)); });
  for (long n : killPoints(total, 6)) {
    SCOPED_TRACE("killed at write " + std::to_string(n) + " of " + std::to_string(total));
    makeLog(6);
    runKilledAt(faults_, n, edit);
    std::vector<std::string> log = reopenedLog();
    // Editing adds no record, so the count stays at six whatever the kill point.
    ASSERT_EQ(log.size(), 6u);
    ws_->setOrder(0);
    for (std::uint32_t r = 1; r <= 6; ++r) {
      ws_->goTo(r);
      const bool edited = log[r - 1] == "AA" + callOf(static_cast<int>(r));
      EXPECT_TRUE(edited || log[r - 1] == callOf(static_cast<int>(r))) << log[r - 1];
      // Comment and time must agree with the call's version, so a record mixing old and new fields
      // fails.
      EXPECT_EQ(trim(ws_->fieldText("COMMENTS")), edited ? "edited" : "");
      EXPECT_EQ(ws_->fieldText("Time") == "2359", edited);
    }
    ws_->closeAll();
  }
}

TEST_F(KillTest, T4_PackingLeavesTheOldTableOrThePackedOne) {
  auto pack = [this](const KillReport&) { ws_->pack(); ws_->flush(); };
  auto prepare = [this] {
    makeLog(6);
    // Records 2 and 5 are deleted before the pack, so the packed table (1, 3, 4, 6) can be told
    // apart from the old one.
    for (std::uint32_t r : {2u, 5u}) {
      ws_->goTo(r);
      ws_->deleteRecord();
    }
    ws_->flush();
  };
  prepare();
  const long total = writesOf(faults_, [&] { pack(KillReport(-1)); });
  for (long n : killPoints(total, 8)) {
    SCOPED_TRACE("killed at write " + std::to_string(n) + " of " + std::to_string(total));
    prepare();
    runKilledAt(faults_, n, pack);
    std::vector<std::string> log = reopenedLog();
    const std::vector<std::string> packed = {callOf(1), callOf(3), callOf(4), callOf(6)};
    // Either the whole old table or the whole packed one; any mix of the two fails.
    EXPECT_TRUE(log == callsOf(1, 6) || log == packed) << ::testing::PrintToString(log);
    ws_->closeAll();
  }
}

TEST_F(KillTest, T1_ImportingAddsWholeContactsOnly) {
  std::string lines;
  // Fixed-width lines for contacts 4 to 11: the call padded to 12 characters, the fixed fields,
  // the date as DTOS, the time, band and mode, each line ending CR LF.
  for (int i = 4; i <= 11; ++i) {
    const Qso q = contact(i);
    std::string line = q.call;
    line.resize(12, ' ');
    line += "ZL   " + std::string(5, ' ') + "32" + q.date.dtos() + q.time + "14.200SSB ";
    lines += line + "\r\n";
  }
  writeFile("IMPORT.TXT", lines);
  auto import = [this](const KillReport&) {
    ws_->appendSdf("IMPORT.TXT");
    ws_->flush();
  };
  makeLog(3);
  const long total = writesOf(faults_, [&] { import(KillReport(-1)); });
  for (long n : killPoints(total, 8)) {
    SCOPED_TRACE("killed at write " + std::to_string(n) + " of " + std::to_string(total));
    makeLog(3);
    runKilledAt(faults_, n, import);
    std::vector<std::string> log = reopenedLog();
    // The three planted contacts must survive whatever part of the import was cut off.
    ASSERT_GE(log.size(), 3u);
    // Imported lines go in file order, so the log must be a prefix of contacts 1 to 11.
    EXPECT_EQ(log, callsOf(1, static_cast<int>(log.size())));
    ws_->closeAll();
  }
}

// ---- installing ------------------------------------------------------------------------

const std::string kLeaveSetup = "{Esc}{Esc}{Esc}{Esc}{Esc}{Esc}{Esc}{Esc}";

// An installation run on the folder `dir` for W1HAM, its writes through `faults`.
int install(const std::filesystem::path& dir, FaultInjector* faults) {
  talvo::testing::HeadlessAppOptions options;
  options.drives['C'] = dir;
  // The prefix-list question comes only when old files are used.
  namespace fs = std::filesystem;
  // HAM.MEM, or a HAMQSO.DBF without HAMNEW.TMP beside it, counts as old files. Only then is the
  // extra Enter sent to answer the prefix-list question.
  const bool oldFiles = fs::exists(dir / "HAM.MEM") || (fs::exists(dir / "HAMQSO.DBF") && !fs::exists(dir / "HAMNEW.TMP"));
  // Eight Escapes leave the setup screens so the headless run ends without running out of keys.
  talvo::testing::HeadlessApp t((oldFiles ? "{Enter}" : "") + kLeaveSetup, options);
  t.app.ws.setFaultInjector(faults);
  t.app.USERCALL = "W1HAM";
  t.app.USERSUFFIX = "HAM";
  t.app.INSTALL = true;
  t.app.DRIVE = "C:";
  return INSTALLDX(t.app, "/opt/talvo/bin/talvo");
}

// The station as the next start opens it; returns the calls of its contacts.
std::vector<std::string> openedStation(const std::filesystem::path& dir) {
  talvo::testing::HeadlessAppOptions options;
  options.drives['C'] = dir;
  talvo::testing::HeadlessApp t("", options);
  App& app = t.app;
  app.USERCALL = "W1HAM";
  app.USERSUFFIX = "HAM";
  DEFINENVR(app);
  // DEFINENVR gives the file names, and the memory file must already be on disk.
  EXPECT_TRUE(app.ws.fileExists(app.files.MEMFILE));
  openStationFiles(app);
  app.ws.select("DXPREFIX");
  EXPECT_GT(app.ws.lastRec(), 500u);
  app.ws.select("COUNTRY");
  EXPECT_GT(app.ws.lastRec(), 300u);
  app.ws.select("QSO");
  app.ws.setOrder(0);
  std::vector<std::string> calls;
  for (app.ws.goTop(); !app.ws.eof(); app.ws.skip()) calls.emplace_back(trim(app.ws.fieldText("Call")));
  // Counting through index 2 must reach as many records as the record-order walk.
  app.ws.setOrder(2);
  std::size_t byIndex = 0;
  for (app.ws.goTop(); !app.ws.eof(); app.ws.skip()) ++byIndex;
  EXPECT_EQ(byIndex, calls.size());
  return calls;
}

TEST(KillInstallation, ANewStationCutShortIsFinishedByInstallingAgain) {
  FaultInjector faults;
  long total;
  {
    talvo::testing::TempDir dir;
    // Counted in a throwaway folder; each kill point below gets a fresh folder, so no run sees
    // another's files.
    total = writesOf(faults, [&] { install(dir.path(), &faults); });
  }
  ASSERT_GT(total, 20);
  for (long n : killPoints(total, 6)) {
    SCOPED_TRACE("killed at write " + std::to_string(n) + " of " + std::to_string(total));
    talvo::testing::TempDir dir;
    runKilledAt(faults, n, [&](const KillReport&) { install(dir.path(), &faults); });
    // The second install runs with no fault injector and must end with status 0 over whatever the
    // killed one left.
    ASSERT_EQ(install(dir.path(), nullptr), 0);
    EXPECT_TRUE(openedStation(dir.path()).empty());
    // HAMNEW.TMP must not remain once the rerun has finished.
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "HAMNEW.TMP"));
  }
}

TEST(KillInstallation, ConvertingAnOldStationLosesNoContact) {
  auto plant = [](const std::filesystem::path& dir) {
    talvo::testing::HeadlessAppOptions options;
    options.drives['C'] = dir;
    talvo::testing::HeadlessApp t("", options);
    Workspace& ws = t.app.ws;
    ws.select(9);
    ws.createTable("C:HAMQSO.DBF", qsoLayout());
    ws.use("C:HAMQSO.DBF");
    for (int i = 1; i <= 30; ++i) {
      ws.appendBlank();
      ws.replace({{"Call", Value(callOf(i))}, {"Precall", Value("ZL")}, {"Date", Value(ymd(1990, 1, 1).plusDays(i))},
                  {"Time", Value("1200")}, {"Band", Value(14.2)}, {"Mode", Value("SSB")}});
    }
    ws.closeAll();
    ws.copyFile("A:DXC.DBF", "C:HAMCTY.DBF");
    ws.copyFile("A:DXPX.DBF", "C:HAMDXPX.DBF");
    ws.copyFile("A:DXO.DBF", "C:HAMOBL.DBF");
    MemoryVariables vars;
    // This memory file makes install treat the folder as old files, so the prefix-list Enter is
    // sent.
    vars.set("ZVERSION", Value("1.8"));
    ws.saveMemory("C:HAM.MEM", vars, "Z*");
  };
  std::vector<std::string> all;
  for (int i = 1; i <= 30; ++i) all.push_back(callOf(i));
  FaultInjector faults;
  long total;
  {
    talvo::testing::TempDir dir;
    plant(dir.path());
    // The count comes from a planted copy, and each kill point plants the old station again.
    total = writesOf(faults, [&] { install(dir.path(), &faults); });
  }
  for (long n : killPoints(total, 5)) {
    SCOPED_TRACE("killed at write " + std::to_string(n) + " of " + std::to_string(total));
    talvo::testing::TempDir dir;
    plant(dir.path());
    runKilledAt(faults, n, [&](const KillReport&) { install(dir.path(), &faults); });
    ASSERT_EQ(install(dir.path(), nullptr), 0);
    // Every one of the 30 contacts must be there, in its original record order.
    EXPECT_EQ(openedStation(dir.path()), all);
  }
}

}  // namespace
}  // namespace talvo::store::testing
