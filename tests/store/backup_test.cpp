// Dated backups of a table: names that sort in the order the copies were made at any rate,
// the ten newest kept, the operator's own files left alone, and a full disk that costs the
// oldest copies rather than the new one.
#include "store/backup.h"

#include "store/faults.h"
#include "store_fixture.h"

namespace talvo::store::testing {
namespace {

namespace fs = std::filesystem;

// 2026-03-01 14:15:03 UTC
constexpr std::time_t kMoment = 1772374503;

class StoreBackupTest : public StoreTest {
 protected:
  void SetUp() override { makeQsoTable({}); }

  // One more contact, so every copy holds a different table: its record count tells which
  // copy it is.
  void addContact(int n) { addQso({"W" + std::to_string(n) + "AW", "K", "", "05", ymd(1991, 8, 5), "1234", 14.2, "SSB"}); }

  // The copies as the backup folder lists them (name order), each with its record count.
  std::vector<std::pair<std::string, std::uint32_t>> copies() {
    std::vector<std::pair<std::string, std::uint32_t>> out;
    for (const auto& e : fs::directory_iterator(dir_ / "backup")) {
      const std::string name = e.path().filename().string();
      if (name.rfind("HAMQSO-", 0) != 0) continue;
      out.emplace_back(name, DbfTable::open(e.path(), name, FileEnv{}, true)->recordCount());
    }
    std::sort(out.begin(), out.end());
    return out;
  }

  void plant(const std::string& name) {
    fs::create_directories(dir_ / "backup");
    fs::copy_file(dir_ / "HAMQSO.DBF", dir_ / "backup" / name);
  }
};

// Several copies in one second, more than nine of them, and a clock set back: the names sort
// as the copies were made, and the ten kept are the ten made last.
TEST_F(StoreBackupTest, NamesSortInTheOrderTheCopiesWereMade) {
  struct Case {
    const char* what;
    std::vector<std::time_t> moments;  // when each copy is made, in order
    std::vector<std::string> names;    // the newest names left, in name order
  } cases[] = {
      {"one a second", {kMoment, kMoment + 1, kMoment + 2},
       {"HAMQSO-20260301-141503Z.DBF", "HAMQSO-20260301-141504Z.DBF", "HAMQSO-20260301-141505Z.DBF"}},
      {"three in one second", {kMoment, kMoment, kMoment},
       {"HAMQSO-20260301-141503Z.DBF", "HAMQSO-20260301-141503Z_001.DBF", "HAMQSO-20260301-141503Z_002.DBF"}},
      {"fourteen in one second",
       std::vector<std::time_t>(14, kMoment),
       {"HAMQSO-20260301-141503Z_004.DBF", "HAMQSO-20260301-141503Z_005.DBF", "HAMQSO-20260301-141503Z_006.DBF",
        "HAMQSO-20260301-141503Z_007.DBF", "HAMQSO-20260301-141503Z_008.DBF", "HAMQSO-20260301-141503Z_009.DBF",
        "HAMQSO-20260301-141503Z_010.DBF", "HAMQSO-20260301-141503Z_011.DBF", "HAMQSO-20260301-141503Z_012.DBF",
        "HAMQSO-20260301-141503Z_013.DBF"}},
      {"the clock set back an hour", {kMoment, kMoment - 3600},
       {"HAMQSO-20260301-141503Z.DBF", "HAMQSO-20260301-141503Z_001.DBF"}},
      {"a second later after several", {kMoment, kMoment, kMoment + 1},
       {"HAMQSO-20260301-141503Z.DBF", "HAMQSO-20260301-141503Z_001.DBF", "HAMQSO-20260301-141504Z.DBF"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove_all(dir_ / "backup");
    int made = 0;
    for (std::time_t moment : c.moments) {
      addContact(++made);
      backupTableAt(*ws_, "HAMQSO.DBF", moment);
    }
    const auto kept = copies();
    ASSERT_EQ(kept.size(), c.names.size());
    for (std::size_t i = 0; i < kept.size(); ++i) {
      EXPECT_EQ(kept[i].first, c.names[i]);
      // Name order is making order: the copies hold the last contacts added, one more each.
      EXPECT_EQ(kept[i].second, ws_->lastRec() - (kept.size() - 1 - i));
    }
  }
}

// Past the last number of a second the name moves on a second; copies of earlier versions
// (a plain number after the Z) keep their place by number, "Z10" after "Z9".
TEST_F(StoreBackupTest, TheLastNumberOfASecondAndEarlierNamesKeepTheOrder) {
  plant("HAMQSO-20260301-141503Z_999.DBF");
  EXPECT_EQ(backupTableAt(*ws_, "HAMQSO.DBF", kMoment).filename(), "HAMQSO-20260301-141504Z.DBF");

  fs::remove_all(dir_ / "backup");
  for (const char* old : {"HAMQSO-20260301-141503Z.DBF", "HAMQSO-20260301-141503Z9.DBF", "HAMQSO-20260301-141503Z10.DBF"})
    plant(old);
  EXPECT_EQ(backupTableAt(*ws_, "HAMQSO.DBF", kMoment, 2).filename(), "HAMQSO-20260301-141503Z_011.DBF");
  EXPECT_EQ(copies().size(), 2u);
  EXPECT_TRUE(fs::exists(dir_ / "backup" / "HAMQSO-20260301-141503Z10.DBF"));
  std::vector<std::string> names;
  for (const fs::path& p : datedBackups(dir_ / "HAMQSO.DBF")) names.push_back(p.filename().string());
  EXPECT_EQ(names, (std::vector<std::string>{"HAMQSO-20260301-141503Z10.DBF", "HAMQSO-20260301-141503Z_011.DBF"}));
}

// Files of other names in the backup folder are the operator's: never pruned, never taken
// for the newest copy.
TEST_F(StoreBackupTest, TheOperatorsOwnFilesAreLeftAlone) {
  const std::vector<std::string> own = {"HAMQSO-before-the-move.DBF", "HAMQSO-20260301-141503Z.txt",
                                        "HAMQSO-2026-03-01.DBF", "HAMQSO-20260301-141503Z_x.DBF"};
  for (const std::string& name : own) plant(name);
  for (int i = 0; i < 3; ++i) backupTableAt(*ws_, "HAMQSO.DBF", kMoment + i, 1);
  for (const std::string& name : own) EXPECT_TRUE(fs::exists(dir_ / "backup" / name)) << name;
  const auto dated = datedBackups(dir_ / "HAMQSO.DBF");
  ASSERT_EQ(dated.size(), 1u);
  EXPECT_EQ(dated[0].filename(), "HAMQSO-20260301-141505Z.DBF");
}

// A disk without room for the copy: the oldest copies make room one by one, the newest older
// copy always stays, and a copy that cannot be written leaves nothing half-written behind.
TEST_F(StoreBackupTest, AFullDiskCostsTheOldestCopiesNotTheNewOne) {
  for (int i = 0; i < 4; ++i) {
    addContact(i);
    backupTableAt(*ws_, "HAMQSO.DBF", kMoment + i);
  }
  addContact(9);
  ws_->flush();
  faults_.failNextWrites(2);  // the room of two old copies is needed
  const fs::path made = backupTableAt(*ws_, "HAMQSO.DBF", kMoment + 10);
  EXPECT_EQ(made.filename(), "HAMQSO-20260301-141513Z.DBF");
  auto kept = copies();
  ASSERT_EQ(kept.size(), 3u);
  EXPECT_EQ(kept.front().first, "HAMQSO-20260301-141505Z.DBF");
  EXPECT_EQ(kept.back().second, ws_->lastRec());

  faults_.failAtWrite(1);  // and now the disk stays full
  EXPECT_THROW(backupTableAt(*ws_, "HAMQSO.DBF", kMoment + 20), WriteFault);
  faults_.reset();
  kept = copies();
  ASSERT_EQ(kept.size(), 1u);
  EXPECT_EQ(kept.front().first, "HAMQSO-20260301-141513Z.DBF");
  for (const auto& e : fs::directory_iterator(dir_ / "backup"))
    EXPECT_EQ(e.path().extension(), ".DBF") << e.path();

  // A cause other than room (a read-only disk) costs no copy at all.
  faults_.failWith(EROFS);
  faults_.failAtWrite(1);
  EXPECT_THROW(backupTableAt(*ws_, "HAMQSO.DBF", kMoment + 30), WriteFault);
  faults_.reset();
  EXPECT_EQ(copies().size(), 1u);
}

}  // namespace
}  // namespace talvo::store::testing
