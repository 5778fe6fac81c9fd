// What the store does so that a log survives crashes, another program and odd bytes: new
// records written whole, indexes that know their key and stay trusted through edits, values
// that cannot be read, replacements flushed to the disk, and the station lock.
#include <sys/wait.h>
#include <unistd.h>

#include "store/faults.h"
#include "store/index_file.h"
#include "store_fixture.h"

namespace talvo::store::testing {
namespace {

constexpr const char* kCallKey = "(Call+STR(Band,2)+Mode)";
constexpr const char* kDateKey = "(DTOS(Date)+Time+Call)";

const Qso kNew{"ZL1AA", "ZL", "", "32", ymd(1991, 9, 1), "0900", 14.2, "SSB", false};

class StoreDurabilityTest : public StoreTest {
 protected:
  void makeLog() {
    makeQsoTable({{"W1AW", "K", "", "05", ymd(1991, 8, 5), "1234", 14.195, "SSB", true},
                  {"JA1XX", "JA", "", "25", ymd(1991, 8, 6), "0000", 7.01, "CW", false}});
    ws_->indexOn(kCallKey, "CALL.IND");
    ws_->indexOn(kDateKey, "DATE.IND");
    ws_->openIndexes({"CALL.IND", "DATE.IND"});
    ws_->flush();
  }

  void reopen() {
    ws_.reset();
    faults_.reset();
    ws_ = std::make_unique<Workspace>(*drives_, &faults_);
    ws_->use("HAMQSO.DBF", "QSO");
    ws_->openIndexes({"CALL.IND", "DATE.IND"}, {kCallKey, kDateKey});
  }

  // Is the index file on disk trusted as it stands for the table as it stands?
  bool trusted(const std::string& index) {
    auto table = DbfTable::open(path("HAMQSO.DBF"), "HAMQSO.DBF", FileEnv{}, true);
    return IndexFile::open(path(index), index, FileEnv{}, table->fingerprint()) != nullptr;
  }

  // Every record in record order as "call/time/mode" (blank fields show as empty).
  std::vector<std::string> records() {
    ws_->setOrder(0);
    std::vector<std::string> out;
    for (ws_->goTop(); !ws_->eof(); ws_->skip())
      out.push_back(std::string(trim(ws_->fieldText("Call"))) + "/" + std::string(trim(ws_->fieldText("Time"))) +
                    "/" + std::string(trim(ws_->fieldText("Mode"))));
    return out;
  }
};

// APPEND BLANK and the REPLACE that fills the record in: killed before any write of the
// store, the new contact is on disk whole or not at all, never blank or half-filled.
TEST_F(StoreDurabilityTest, T2_NewRecordIsOnDiskWholeOrNotAtAll) {
  const std::vector<std::string> old = {"W1AW/1234/SSB", "JA1XX/0000/CW"};
  bool finished = false;
  for (long n = 1; n <= 40 && !finished; ++n) {
    SCOPED_TRACE("killed at write " + std::to_string(n));
    makeLog();
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      faults_.killAtWrite(n);
      addQso(kNew);
      ws_->flush();
      _exit(0);
    }
    int status = 0;
    waitpid(child, &status, 0);
    finished = WIFEXITED(status);
    reopen();
    std::vector<std::string> now = records();
    std::vector<std::string> withNew = old;
    withNew.push_back("ZL1AA/0900/SSB");
    if (finished)
      EXPECT_EQ(now, withNew);
    else
      EXPECT_TRUE(now == old || now == withNew) << ::testing::PrintToString(now);
    ws_->setOrder(1);
    EXPECT_EQ(walk("Call").size(), now.size());
    ws_->closeAll();
  }
  EXPECT_TRUE(finished);
}

// One write for a record of nine fields; the record count only after the record.
TEST_F(StoreDurabilityTest, T2_ReplaceOfSeveralFieldsWritesTheRecordOnce) {
  makeQsoTable({{"W1AW", "K", "", "05", ymd(1991, 8, 5), "1234", 14.195, "SSB", true}});
  ws_->goTo(1);
  ws_->replace("Comments", Value("first write stamps the date"));
  long before = faults_.writes();
  ws_->replace({{"Call", Value("K1ABC")}, {"Time", Value("2359")}, {"Mode", Value("CW")},
                {"Band", Value(7.0)}, {"Comments", Value("x")}});
  EXPECT_EQ(faults_.writes() - before, 1);
  // A new record: the record with its fields, then (when the save goes to the disk) the count.
  before = faults_.writes();
  addQso(kNew);
  EXPECT_EQ(faults_.writes() - before, 1);
  ws_->syncTables();
  EXPECT_EQ(faults_.writes() - before, 2);
  ws_->closeAll();
  const std::string bytes = readFile("HAMQSO.DBF");
  EXPECT_EQ(bytes[4], 2);
}

// The end of a save puts the table on the disk: the records first (fdatasync), then the
// header that counts them (written, fsync), so a power cut never leaves a count claiming a
// record the disk lost. Until then a new record lies past the count, where an open finds it.
// A run of many changes is flushed once, not once per record.
TEST_F(StoreDurabilityTest, ASaveGoesToTheDiskRecordsBeforeTheirCount) {
  makeLog();
  auto countOnDisk = [&] { return static_cast<int>(static_cast<unsigned char>(readFile("HAMQSO.DBF")[4])); };
  long syncs = faults_.syncs();
  addQso(kNew);
  EXPECT_EQ(faults_.syncs(), syncs);
  EXPECT_EQ(countOnDisk(), 2);
  EXPECT_EQ(DbfTable::open(path("HAMQSO.DBF"), "HAMQSO.DBF", FileEnv{}, true)->recordCount(), 3u);

  ws_->syncTables();
  EXPECT_EQ(faults_.syncs() - syncs, 2);  // the record, then the header
  EXPECT_EQ(countOnDisk(), 3);
  ws_->syncTables();  // nothing written since: nothing to flush
  EXPECT_EQ(faults_.syncs() - syncs, 2);

  // An edit in place: its record, one flush.
  ws_->goTo(1);
  ws_->replace("Comments", Value("edited"));
  syncs = faults_.syncs();
  ws_->syncTables();
  EXPECT_EQ(faults_.syncs() - syncs, 1);

  // Every record changed: one flush for them all.
  syncs = faults_.syncs();
  EXPECT_EQ(ws_->replaceAll("Comments", Value("all of them")), 3u);
  for (int i = 0; i < 5; ++i) addQso(kNew);
  EXPECT_EQ(faults_.syncs(), syncs);
  ws_->syncTables();
  EXPECT_EQ(faults_.syncs() - syncs, 2);
  EXPECT_EQ(countOnDisk(), 8);
}

// A save that fails after others not yet flushed: the flush that follows (the fatal screen's)
// counts only the records the file holds, so the table opens again with every one of them.
TEST_F(StoreDurabilityTest, AFailedSaveIsNeverCountedByALaterFlush) {
  makeLog();
  addQso(kNew);
  faults_.failNextWrites(1);  // the next record's write
  EXPECT_THROW(addQso({"VK2AA", "VK", "", "30", ymd(1991, 9, 2), "1000", 21.2, "CW", false}), WriteFault);
  EXPECT_NO_THROW(ws_->syncTables());
  reopen();
  EXPECT_EQ(records(), (std::vector<std::string>{"W1AW/1234/SSB", "JA1XX/0000/CW", "ZL1AA/0900/SSB"}));
}

// A disk that refuses the flush is reported once; the records written before stay whole and
// the table refuses further writes naming the same cause.
TEST_F(StoreDurabilityTest, AFlushTheDiskRefusesIsReportedOnceWithItsCause) {
  makeLog();
  addQso(kNew);
  faults_.failAtWrite(1);  // the header's write
  try {
    ws_->syncTables();
    ADD_FAILURE() << "the flush did not fail";
  } catch (const WriteFault& fault) {
    EXPECT_EQ(fault.osError(), ENOSPC);
  }
  EXPECT_NO_THROW(ws_->syncTables());
  try {
    addQso(kNew);
    ADD_FAILURE() << "a write after the failed flush went through";
  } catch (const WriteFault& fault) {
    EXPECT_EQ(fault.osError(), ENOSPC);
  }
  reopen();
  EXPECT_EQ(records(), (std::vector<std::string>{"W1AW/1234/SSB", "JA1XX/0000/CW", "ZL1AA/0900/SSB"}));
}

// A copy of the date index saved under the call index's name is sound in itself; its key
// is not the call key, so it is rebuilt and seeks on calls find their contacts.
TEST_F(StoreDurabilityTest, I4_IndexOfAnotherKeyIsRebuilt) {
  makeLog();
  ws_->closeAll();
  writeFile("CALL.IND", readFile("DATE.IND"));
  reopen();
  EXPECT_EQ(ws_->index(1).definition().expression, kCallKey);
  ws_->setOrder(1);
  EXPECT_TRUE(ws_->seek(Value("JA1XX")));
  EXPECT_EQ(ws_->recno(), 2u);
}

// Editing a field no index uses, marking records deleted and adding contacts: after a
// clean close every index is trusted as it stands; a crash before the close is not.
TEST_F(StoreDurabilityTest, I2_CleanCloseLeavesIndexesTrusted) {
  makeLog();
  ws_->goTo(1);
  ws_->replace("Comments", Value("a comment no index reads"));
  ws_->goTo(2);
  ws_->deleteRecord();
  ws_->closeAll();
  EXPECT_TRUE(trusted("CALL.IND"));
  EXPECT_TRUE(trusted("DATE.IND"));

  reopen();
  addQso(kNew);
  ws_->closeAll();
  EXPECT_TRUE(trusted("CALL.IND"));
  reopen();
  EXPECT_EQ(walk("Call"), (std::vector<std::string>{"JA1XX", "W1AW", "ZL1AA"}));

  // The call changes but the process dies before the index pages are written back.
  ws_->goTo(1);
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    ws_->replace("Call", Value("AA1AA"));
    faults_.killAtWrite(1);
    ws_->flush();
    _exit(0);
  }
  int status = 0;
  waitpid(child, &status, 0);
  ASSERT_TRUE(WIFSIGNALED(status));
  EXPECT_FALSE(trusted("CALL.IND"));
  reopen();
  EXPECT_EQ(walk("Call"), (std::vector<std::string>{"AA1AA", "JA1XX", "ZL1AA"}));
}

// A change that fails half-way leaves the indexes to be rebuilt, even after a close.
TEST_F(StoreDurabilityTest, I3_IndexesThatMissedAChangeAreNeverTrusted) {
  makeLog();
  ws_->goTo(1);
  // Both index headers are marked, then the record's write stops after the new call.
  faults_.stopAfterBytes(2 * IndexFile::kPageSize + 5);
  EXPECT_THROW(ws_->replace({{"Call", Value("AA1AA")}, {"Time", Value("2222")}}), WriteFault);
  faults_.reset();
  ws_->closeAll();
  EXPECT_FALSE(trusted("CALL.IND"));
}

// Letters in a date or number field (as another dBASE program may leave them): the table
// opens, its indexes build, the values read as empty, the record is not touched and the
// records holding such values are named.
TEST_F(StoreDurabilityTest, T6_UnreadableValuesReadAsEmpty) {
  makeQsoTable({{"W1AW", "K", "", "05", ymd(1991, 8, 5), "1234", 14.195, "SSB", true},
                {"JA1XX", "JA", "", "25", ymd(1991, 8, 6), "0000", 7.01, "CW", false},
                {"UA3AAA", "UA", "UA3R", "16", ymd(1991, 8, 7), "0101", 21.0, "SSB", false}});
  const DbfTable& t = ws_->table();
  const FieldDef date = t.fields()[static_cast<std::size_t>(t.fieldIndex("Date"))];
  const FieldDef band = t.fields()[static_cast<std::size_t>(t.fieldIndex("Band"))];
  const FieldDef confirm = t.fields()[static_cast<std::size_t>(t.fieldIndex("Confirm"))];
  const std::size_t header = static_cast<std::size_t>(t.headerLength());
  const std::size_t length = static_cast<std::size_t>(t.recordLength());
  ws_->closeAll();
  std::string bytes = readFile("HAMQSO.DBF");
  bytes.replace(header + 0 * length + static_cast<std::size_t>(date.offset), 8, "ABCDEFGH");
  bytes.replace(header + 2 * length + static_cast<std::size_t>(band.offset), static_cast<std::size_t>(band.width),
                std::string(static_cast<std::size_t>(band.width), 'x'));
  bytes[header + 2 * length + static_cast<std::size_t>(confirm.offset)] = '#';
  writeFile("HAMQSO.DBF", bytes);

  ws_->use("HAMQSO.DBF", "QSO");
  ws_->indexOn(kDateKey, "DATE.IND");
  ws_->indexOn("(Call+STR(Band,2)+Mode)", "CALL.IND");
  EXPECT_EQ(ws_->unreadableRecords(), (std::vector<std::uint32_t>{1, 3}));
  ws_->goTo(1);
  EXPECT_TRUE(ws_->field("Date").date().empty());
  ws_->goTo(3);
  EXPECT_EQ(ws_->field("Band").number(), 0.0);
  EXPECT_FALSE(ws_->field("Confirm").logical());
  EXPECT_EQ(ws_->count("Band = 0"), 1u);
  ws_->closeAll();
  EXPECT_EQ(readFile("HAMQSO.DBF"), bytes);
}

// Pack, a new index and the settings file replace their file through a rename: the new
// file and the folder are flushed to the disk around it.
TEST_F(StoreDurabilityTest, T4_ReplacementsAreFlushedAroundTheRename) {
  makeLog();
  long before = faults_.syncs();
  ws_->pack();  // the packed table and two rebuilt indexes: three renames
  EXPECT_GE(faults_.syncs() - before, 9);
  before = faults_.syncs();
  ws_->saveMemory("HAM.MEM", vars_, "Z*");
  EXPECT_EQ(faults_.syncs() - before, 3);
}

// One program per station: a second lock on the station's folder is refused (also from
// another process), the lock creates no file, and it goes with the workspace or the process
// that held it.
TEST_F(StoreDurabilityTest, T7_StationLockKeepsASecondProgramOut) {
  using R = Workspace::LockResult;
  EXPECT_EQ(ws_->lockStation("HAM.MEM"), R::Taken);
  auto second = std::make_unique<Workspace>(*drives_);
  EXPECT_EQ(second->lockStation("HAM.MEM", 100), R::InUse);
  EXPECT_EQ(second->lockStation("HAMQSO.DBF"), R::InUse);  // any file of the folder
  EXPECT_TRUE(std::filesystem::is_empty(dir_));
  ws_.reset();
  EXPECT_EQ(second->lockStation("HAM.MEM"), R::Taken);
  second.reset();

  int ready[2];
  ASSERT_EQ(pipe(ready), 0);
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    Workspace holder(*drives_);
    char ok = holder.lockStation("HAM.MEM") == R::Taken ? 'y' : 'n';
    (void)!write(ready[1], &ok, 1);
    pause();
    _exit(0);
  }
  char ok = 0;
  ASSERT_EQ(read(ready[0], &ok, 1), 1);
  EXPECT_EQ(ok, 'y');
  Workspace other(*drives_);
  EXPECT_EQ(other.lockStation("HAM.MEM"), R::InUse);
  kill(child, SIGKILL);  // a crash never leaves a stale lock
  waitpid(child, nullptr, 0);
  EXPECT_EQ(other.lockStation("HAM.MEM"), R::Taken);
  close(ready[0]);
  close(ready[1]);
}

}  // namespace
}  // namespace talvo::store::testing
