// Writes that fail part-way (the Nth write, or after N bytes) never lose or corrupt what was
// already saved: after every such failure the files open and hold the last good state.
#include "store/faults.h"
#include "store_fixture.h"

namespace talvo::store::testing {
namespace {

class StoreFaultInjectionTest : public StoreTest {
 protected:
  static constexpr const char* kCallKey = "(Call+STR(Band,2)+Mode)";

  void makeLog() {
    makeQsoTable({{"W1AW", "K", "", "05", ymd(1991, 8, 5), "1234", 14.195, "SSB", true},
                  {"JA1XX", "JA", "", "25", ymd(1991, 8, 6), "0000", 7.01, "CW", false},
                  {"UA3AAA", "UA", "UA3R", "16", ymd(1991, 8, 7), "0101", 21.0, "SSB", false}});
    ws_->indexOn(kCallKey, "CALL.IND");
    ws_->indexOn("(DTOS(Date)+Time+Call)", "DATE.IND");
    ws_->openIndexes({"CALL.IND", "DATE.IND"});
    ws_->flush();
  }

  // Opens the files as the next start of the program would and returns the calls in call order
  // and in record order; the two must hold the same records.
  std::vector<std::string> reopenedCalls() {
    ws_.reset();  // the crashed run: nothing more is written
    faults_.reset();
    ws_ = std::make_unique<Workspace>(*drives_, &faults_);
    ws_->use("HAMQSO.DBF", "QSO");
    ws_->openIndexes({"CALL.IND", "DATE.IND"}, {kCallKey, "(DTOS(Date)+Time+Call)"});
    std::vector<std::string> byIndex = walk("Call");
    ws_->setOrder(0);
    std::vector<std::string> byRecord = walk("Call");
    std::sort(byRecord.begin(), byRecord.end());
    EXPECT_EQ(byIndex, byRecord);
    return byRecord;
  }
};

TEST_F(StoreFaultInjectionTest, T1_FailedAppendKeepsEverySavedRecord) {
  const std::vector<std::string> before = {"JA1XX", "UA3AAA", "W1AW"};
  for (long n = 1; n <= 12; ++n) {
    SCOPED_TRACE("write " + std::to_string(n) + " fails");
    makeLog();
    faults_.failAtWrite(n);
    bool failed = false;
    try {
      addQso({"ZL1AA", "ZL", "", "32", ymd(1991, 9, 1), "0900", 14.2, "SSB", false});
      ws_->flush();
    } catch (const WriteFault&) {
      failed = true;
    }
    std::vector<std::string> calls = reopenedCalls();
    if (!failed) {
      EXPECT_EQ(calls, (std::vector<std::string>{"JA1XX", "UA3AAA", "W1AW", "ZL1AA"}));
      break;
    }
    // The new record is there whole or not at all (a blank one if only its fields failed).
    std::vector<std::string> old(calls);
    old.erase(std::remove_if(old.begin(), old.end(), [](const std::string& c) { return c.empty() || c == "ZL1AA"; }),
              old.end());
    EXPECT_EQ(old, before);
    EXPECT_LE(calls.size(), 4u);
    ws_.reset();
    ws_ = std::make_unique<Workspace>(*drives_, &faults_);
  }
}

TEST_F(StoreFaultInjectionTest, T3_WriteCutShortKeepsEverySavedRecord) {
  for (std::uint64_t bytes : {0ull, 50ull, 119ull, 120ull, 124ull, 4000ull, 9000ull}) {
    SCOPED_TRACE("stops after " + std::to_string(bytes) + " bytes");
    makeLog();
    faults_.stopAfterBytes(bytes);
    try {
      addQso({"ZL1AA", "ZL", "", "32", ymd(1991, 9, 1), "0900", 14.2, "SSB", false});
      ws_->flush();
    } catch (const WriteFault&) {
    }
    std::vector<std::string> calls = reopenedCalls();
    std::vector<std::string> old(calls);
    old.erase(std::remove_if(old.begin(), old.end(), [](const std::string& c) { return c.empty() || c == "ZL1AA"; }),
              old.end());
    EXPECT_EQ(old, (std::vector<std::string>{"JA1XX", "UA3AAA", "W1AW"}));
    EXPECT_LE(calls.size(), 4u);
    ws_.reset();
    ws_ = std::make_unique<Workspace>(*drives_, &faults_);
  }
}

TEST_F(StoreFaultInjectionTest, T4_FailedPackLeavesTheTableWhole) {
  for (long n = 1; n <= 8; ++n) {
    SCOPED_TRACE("write " + std::to_string(n) + " fails");
    makeLog();
    ws_->goTo(2);
    ws_->deleteRecord();
    ws_->flush();
    faults_.failAtWrite(n);
    bool failed = false;
    try {
      ws_->pack();
    } catch (const WriteFault&) {
      failed = true;
    }
    std::vector<std::string> calls = reopenedCalls();
    if (failed)
      EXPECT_TRUE(calls == (std::vector<std::string>{"JA1XX", "UA3AAA", "W1AW"}) ||
                  calls == (std::vector<std::string>{"UA3AAA", "W1AW"}));
    else
      EXPECT_EQ(calls, (std::vector<std::string>{"UA3AAA", "W1AW"}));
    ws_.reset();
    ws_ = std::make_unique<Workspace>(*drives_, &faults_);
    if (!failed) break;
  }
}

TEST_F(StoreFaultInjectionTest, T4_FailedSettingsSaveKeepsTheOldFile) {
  vars_.set("ZNAME", Value("old"));
  ws_->saveMemory("HAM.MEM", vars_, "Z*");
  const std::string old = readFile("HAM.MEM");
  vars_.set("ZNAME", Value("new"));
  for (long n = 1; n <= 2; ++n) {
    faults_.failAtWrite(n);
    EXPECT_THROW(ws_->saveMemory("HAM.MEM", vars_, "Z*"), WriteFault);
    faults_.reset();
    EXPECT_EQ(readFile("HAM.MEM"), old);
  }
  faults_.stopAfterBytes(10);
  EXPECT_THROW(ws_->saveMemory("HAM.MEM", vars_, "Z*"), WriteFault);
  EXPECT_EQ(readFile("HAM.MEM"), old);
  EXPECT_FALSE(std::filesystem::exists(path("HAM.MEM.~tmp")));
}

}  // namespace
}  // namespace talvo::store::testing
