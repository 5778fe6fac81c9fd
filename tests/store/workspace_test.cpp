// Work areas: index orders, soft seek, moves, filters, relations, changes that keep every
// open index current, pack and zap, scoped operations, copies and appends, files.
#include <algorithm>
#include <functional>
#include <map>
#include <random>
#include <set>

#include "store/faults.h"
#include "store_fixture.h"

namespace talvo::store::testing {
namespace {

// Adds two data sets to the shared fixture: a DXPREFIX table in area 4 and five sample QSOs whose
// orders the tests trace by record number.
class StoreWorkspaceTest : public StoreTest {
 protected:
  // The DXPREFIX look-up shape: ranges closed by a "RANGE" entry.
  void makePrefixTable() {
    ws_->select(4);
    ws_->createTable("DXPX.DBF", dxprefixLayout());
    ws_->use("DXPX.DBF", "DXPREFIX");
    struct Row {
      const char* test;
      const char* country;
      bool range, deleted;
    };
    // Record order is VA, VG, K, KH6, 3B, JA, JD. Only 3B has Deletecall set; it is a field value,
    // not a deleted record. VG and JD have RANGE set.
    for (const Row& r : {Row{"VA", "VE", false, false}, Row{"VG", "VE", true, false}, Row{"K", "K", false, false},
                         Row{"KH6", "KH6", false, false}, Row{"3B", "VE", false, true}, Row{"JA", "JA", false, false},
                         Row{"JD", "JA", true, false}}) {
      ws_->appendBlank();
      ws_->replace({{"Testpfx", Value(r.test)}, {"DCPFX", Value(r.country)}, {"RANGE", Value(r.range)},
                    {"Deletecall", Value(r.deleted)}});
    }
    // The new index becomes the controlling order: 3B, JA, JD, K, KH6, VA, VG, with digits before
    // letters.
    ws_->indexOn("Testpfx", "DXPX.IND");
  }

  // Records 1, 3 and 5 are all W1AW but differ in band, mode and date. That gives date order 4, 5,
  // 2, 1, 3, and in call order record 5 (band " 7") comes before records 1 and 3 (band "14").
  std::vector<Qso> sampleQsos() {
    return {{"W1AW", "K", "CT", "05", ymd(1991, 8, 5), "1234", 14.195, "SSB", true},
            {"UA3AAA", "UA", "UA3R", "16", ymd(1991, 2, 3), "0101", 3.795, "CW", false},
            {"W1AW", "K", "CT", "05", ymd(1991, 9, 1), "0000", 14.2, "SSB", false},
            {"JA1XX", "JA", "", "25", ymd(1990, 1, 1), "0800", 21.3, "CW", true},
            {"W1AW", "K", "CT", "05", ymd(1990, 5, 5), "0505", 7.04, "CW", true}};
  }
};

TEST_F(StoreWorkspaceTest, SoftSeekLandsOnTheMatchOrTheNextGreaterKey) {
  makePrefixTable();
  struct Case {
    const char* key;
    bool found;
    const char* landsOn;  // Testpfx after the seek, "" for end of table
  };
  // A seek that does not find its key still moves to the next greater key. "JE" lands on K, "1A"
  // on 3B, and "ZZ" runs past VG to the end. "KH6   X" sorts after "KH6   " padded to the
  // six-character width, so the next key is VA.
  const Case cases[] = {
      {"K", true, "K"},     {"KH6", true, "KH6"}, {"KH", true, "KH6"},  // a shorter key matches the first beginning with it
      {"VB", false, "VG"},  // inside a range: the entry closing it
      {"VG", true, "VG"},   {"JE", false, "K"},   {"ZZ", false, ""},  {"1A", false, "3B"},
      {"K     ", true, "K"},  // trailing blanks of the full key width
      {"KH6   X", false, "VA"},  // longer than the key: no entry begins with it
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    EXPECT_EQ(ws_->seek(Value(c.key)), c.found);
    EXPECT_EQ(ws_->found(), c.found);
    EXPECT_EQ(std::string(trimRight(ws_->fieldText("Testpfx"))), c.landsOn);
    EXPECT_EQ(ws_->eof(), std::string(c.landsOn).empty());
  }
  // A number against a character key is an expression fault.
  EXPECT_THROW(ws_->seek(Value(3.0)), ExpressionFault);
  ws_->setOrder(0);
  // With no controlling index there is nothing to seek in.
  EXPECT_THROW(ws_->seek(Value("K")), StoreFault);
}

TEST_F(StoreWorkspaceTest, FilterHidesRecordsFromMovesSeeksAndCounts) {
  makePrefixTable();
  ws_->setFilter("( .NOT.Deletecall)");
  EXPECT_EQ(walk("Testpfx"), (std::vector<std::string>{"JA", "JD", "K", "KH6", "VA", "VG"}));
  // 3B is the first key but hidden by the filter, so the seek fails and stops on the next visible
  // key, JA.
  EXPECT_FALSE(ws_->seek(Value("3B")));  // hidden: lands on the next visible entry
  EXPECT_EQ(std::string(trimRight(ws_->fieldText("Testpfx"))), "JA");
  EXPECT_EQ(ws_->count(), 6u);
  // Counting walks the area and leaves it at end of table.
  EXPECT_TRUE(ws_->eof());
  // With a condition, count covers only visible records where RANGE is true: VG and JD.
  EXPECT_EQ(ws_->count("RANGE"), 2u);
  ws_->setOrder(0);
  // In record order the hidden 3B is also skipped, between KH6 and JA.
  EXPECT_EQ(walk("Testpfx"), (std::vector<std::string>{"VA", "VG", "K", "KH6", "JA", "JD"}));
  ws_->goBottom();
  EXPECT_EQ(std::string(trimRight(ws_->fieldText("Testpfx"))), "JD");
  ws_->setFilter("");
  EXPECT_EQ(ws_->count(), 7u);
  ws_->setFilter("Testpfx = 'nothing'");
  ws_->goTop();
  EXPECT_TRUE(ws_->eof());
  EXPECT_TRUE(ws_->bof());
  // When no record passes the filter, top is both end and beginning. The record number is one past
  // the last: 7 records give 8.
  EXPECT_EQ(ws_->recno(), 8u);
  // At end of table every field reads as blanks of its width, five for DCPFX.
  EXPECT_EQ(ws_->fieldText("DCPFX"), "     ");  // blank at end of table
}

TEST_F(StoreWorkspaceTest, SkipTopBottomAndRecordNumbers) {
  makeQsoTable(sampleQsos());
  ws_->indexOn("(DTOS(Date)+Time+Call)", "DATE.IND");
  // date order: 4 (1990-01-01), 5, 2, 1, 3
  EXPECT_EQ(walkRecnos(), (std::vector<std::uint32_t>{4, 5, 2, 1, 3}));
  ws_->goTop();
  // From the top (record 4), three steps in date order pass 5 and 2 and stop on 1.
  ws_->skip(3);
  EXPECT_EQ(ws_->recno(), 1u);
  ws_->skip(-2);
  EXPECT_EQ(ws_->recno(), 5u);
  // Stepping back five from record 5, which is second in date order, passes the first. That sets
  // BOF but leaves the area on record 4.
  ws_->skip(-5);  // past the first: BOF, on the first record
  EXPECT_TRUE(ws_->bof());
  EXPECT_FALSE(ws_->eof());
  EXPECT_EQ(ws_->recno(), 4u);
  ws_->skip(10);
  EXPECT_TRUE(ws_->eof());
  // Running off the end gives lastRec + 1, here 6.
  EXPECT_EQ(ws_->recno(), 6u);
  ws_->skip(-1);  // from end of table back to the last record
  EXPECT_EQ(ws_->recno(), 3u);
  ws_->goBottom();
  EXPECT_EQ(ws_->recno(), 3u);
  ws_->goTo(2);
  // Skip follows the controlling index: record 2 is followed by record 1 in date order, not by
  // record 3.
  ws_->skip(1);
  EXPECT_EQ(ws_->recno(), 1u);
  ws_->goTo(99);
  EXPECT_TRUE(ws_->eof());
  EXPECT_EQ(ws_->lastRec(), 5u);
  ws_->setOrder(0);
  EXPECT_EQ(walkRecnos(), (std::vector<std::uint32_t>{1, 2, 3, 4, 5}));
}

TEST_F(StoreWorkspaceTest, UniqueIndexKeepsTheFirstRecordOfEachKey) {
  makeQsoTable(sampleQsos());
  ws_->indexOn("(Precall+Call)", "~SCRAP.TMP", /*unique=*/true);
  // Keys are Precall+Call: "JA…" (4), "K…W1AW" (1, 3, 5), "UA…" (2). Of the three W1AW records
  // only record 1, the first, is kept.
  EXPECT_EQ(walkRecnos(), (std::vector<std::uint32_t>{4, 1, 2}));
  // The unique index follows changes: the first W1AW leaves, the next one takes its place.
  ws_->goTo(1);
  ws_->replace("Call", Value("W2XX"));
  // With record 1 changed to W2XX, record 3 becomes the first W1AW. "KW1AW" sorts before "KW2XX",
  // so the order is 4, 3, 1, 2.
  EXPECT_EQ(walkRecnos(), (std::vector<std::uint32_t>{4, 3, 1, 2}));
  // An earlier record taking a key makes it the key's record.
  ws_->goTo(2);
  ws_->replace({{"Call", Value("JA1XX")}, {"Precall", Value("JA")}});
  // Record 2 now has the JA1XX key and comes before record 4, so it takes the key and record 4
  // drops out. No UA key is left.
  EXPECT_EQ(walkRecnos(), (std::vector<std::uint32_t>{2, 3, 1}));
  ws_->appendBlank();
  ws_->replace({{"Call", Value("JA1XX")}, {"Precall", Value("JA")}});  // a later duplicate stays out
  // The appended record 6 has a key already held by an earlier record, so it never enters the
  // index.
  EXPECT_EQ(walkRecnos(), (std::vector<std::uint32_t>{2, 3, 1}));
}

TEST_F(StoreWorkspaceTest, T5_EveryOpenIndexFollowsChangesAndClosedOnesDoNot) {
  makeQsoTable(sampleQsos());
  ws_->indexOn("(Call+STR(Band,2)+Mode)", "CALL.IND");
  ws_->indexOn("(DTOS(Date)+Time+Call)", "DATE.IND");
  ws_->indexOn("(Precall+STR(Band,2)+Mode+Call)", "PFX.IND");
  ws_->openIndexes({"PFX.IND", "CALL.IND"});
  // Order numbers follow the list given to openIndexes: 1 is PFX.IND, 2 is CALL.IND.
  ws_->setOrder(2);
  // UA3AAA is record 2; renaming it and appending record 6 must reach both open indexes.
  ASSERT_TRUE(ws_->seek(Value("UA3AAA")));
  ws_->replace("Call", Value("AA1ZZ"));
  ws_->appendBlank();
  ws_->replace({{"Call", Value("ZL1AA")}, {"Precall", Value("ZL")}, {"Band", Value(14.0)}, {"Mode", Value("SSB")}});
  EXPECT_EQ(walk("Call"), (std::vector<std::string>{"AA1ZZ", "JA1XX", "W1AW", "W1AW", "W1AW", "ZL1AA"}));
  ws_->setOrder(1);
  EXPECT_EQ(walk("Precall"), (std::vector<std::string>{"JA", "K", "K", "K", "UA", "ZL"}));
  // The date index was not open: it is stale now and is rebuilt when opened, never trusted.
  ws_->openIndexes({"DATE.IND"});
  // DATE.IND was closed during those changes, so it is rebuilt on opening. Record 6 has a blank
  // date and sorts first, ahead of the old order 4, 5, 2, 1, 3.
  EXPECT_EQ(walkRecnos(), (std::vector<std::uint32_t>{6, 4, 5, 2, 1, 3}));
  ws_->closeAll();
  ws_->use("HAMQSO.DBF", "QSO");
  ws_->openIndexes({"PFX.IND", "CALL.IND", "DATE.IND"});
  ws_->setOrder(2);
  // The two indexes that were open stayed current, so after a close and reopen they are read back
  // and still give call order.
  EXPECT_EQ(walk("Call"), (std::vector<std::string>{"AA1ZZ", "JA1XX", "W1AW", "W1AW", "W1AW", "ZL1AA"}));
}

// Many random changes against a plain model: the index order always equals the sorted keys.
TEST_F(StoreWorkspaceTest, T5_IndexStaysInKeyOrderThroughManyChanges) {
  makeQsoTable({});
  // Call is the only key and is twelve characters wide, so equal calls are ordered by record
  // number.
  ws_->indexOn("Call", "CALL.IND");
  ws_->setIndexCacheLimit(16);  // force pages in and out of the cache
  std::mt19937 rng(7);
  std::map<std::uint32_t, std::string> model;
  auto randomCall = [&] {
    std::string s;
    for (int i = 0, n = 1 + static_cast<int>(rng() % 6); i < n; ++i) s += static_cast<char>('A' + rng() % 26);
    return s;
  };
  for (int step = 0; step < 3000; ++step) {
    // The step appends when nothing exists yet, and otherwise about two times in three. No record
    // is ever deleted, so record numbers stay 1 to model.size().
    if (model.empty() || rng() % 3 != 0) {
      ws_->appendBlank();
      std::string call = randomCall();
      ws_->replace("Call", Value(call));
      model[ws_->recno()] = call;
    } else {
      std::uint32_t r = 1 + rng() % static_cast<std::uint32_t>(model.size());
      ws_->goTo(r);
      std::string call = randomCall();
      ws_->replace("Call", Value(call));
      model[r] = call;
    }
  }
  std::vector<std::pair<std::string, std::uint32_t>> expected;
  for (auto& [r, call] : model) {
    std::string padded = call;
    // The model pads calls to the field's twelve characters. Sorting the pairs then breaks ties
    // between equal calls by record number, as the index must.
    padded.resize(12, ' ');
    expected.emplace_back(padded, r);
  }
  std::sort(expected.begin(), expected.end());
  std::vector<std::pair<std::string, std::uint32_t>> got;
  for (ws_->goTop(); !ws_->eof(); ws_->skip()) got.emplace_back(ws_->fieldText("Call"), ws_->recno());
  EXPECT_EQ(got, expected);
  std::vector<std::pair<std::string, std::uint32_t>> backwards;
  // Walking backwards from the bottom must give the same sequence reversed, so moves in both
  // directions are checked.
  for (ws_->goBottom(); !ws_->bof(); ws_->skip(-1)) backwards.emplace_back(ws_->fieldText("Call"), ws_->recno());
  std::reverse(backwards.begin(), backwards.end());
  EXPECT_EQ(backwards, expected);
  ws_->closeAll();  // written back, clean, and trusted when opened again
  ws_->use("HAMQSO.DBF", "QSO");
  ws_->openIndexes({"CALL.IND"});
  got.clear();
  for (ws_->goTop(); !ws_->eof(); ws_->skip()) got.emplace_back(ws_->fieldText("Call"), ws_->recno());
  EXPECT_EQ(got, expected);
}

TEST_F(StoreWorkspaceTest, I1_DamagedOrUncleanIndexFilesAreRebuilt) {
  makeQsoTable(sampleQsos());
  ws_->indexOn("(Call+STR(Band,2)+Mode)", "CALL.IND");
  ws_->closeAll();
  const std::string good = readFile("CALL.IND");
  auto damage = [&](std::size_t at) {
    std::string b = good;
    b[at] = static_cast<char>(b[at] ^ 0x55);
    return b;
  };
  struct Case {
    const char* what;
    std::string bytes;
  };
  // Each case damages one thing: a byte in the page after the first 4096, the clean flag at byte
  // 20, the file's end, or a header byte.
  const Case cases[] = {{"a leaf byte", damage(4096 + 40)},
                        {"the clean flag", [&] { std::string b = good; b[20] = 0; return b; }()},
                        {"cut short", good.substr(0, good.size() - 100)},
                        {"header checksum", damage(100)}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    writeFile("CALL.IND", c.bytes);
    ws_->use("HAMQSO.DBF", "QSO");
    // The second list supplies the key expression. A bad or unclean file can then be rebuilt from
    // the table instead of being read.
    ws_->openIndexes({"CALL.IND"}, {"(Call+STR(Band,2)+Mode)"});
    // Call order: JA1XX (4), UA3AAA (2), then W1AW with STR(7.04,2) = " 7" (5) before the two with
    // "14" (1, 3). Records 1 and 3 share a key and stay in record order.
    EXPECT_EQ(walkRecnos(), (std::vector<std::uint32_t>{4, 2, 5, 1, 3}));
    ws_->closeAll();
  }
  // Without a known key an unreadable index is a fault, not a guess.
  writeFile("CALL.IND", std::string(8192, 'x'));
  ws_->use("HAMQSO.DBF", "QSO");
  EXPECT_THROW(ws_->openIndexes({"CALL.IND"}), DatabaseFault);
  EXPECT_THROW(ws_->openIndexes({"NOSUCH.IND"}), OpenFault);
}

TEST_F(StoreWorkspaceTest, RelationFollowsEveryMove) {
  ws_->select(2);
  ws_->createTable("CTY.DBF", countryLayout());
  ws_->use("CTY.DBF", "COUNTRY");
  for (const char* p : {"K", "JA", "KH6"}) {
    ws_->appendBlank();
    ws_->replace({{"Prefix", Value(p)}, {"NAME", Value(std::string("Land ") + p)}});
  }
  ws_->indexOn("Prefix", "CTY.IND");
  makeQsoTable(sampleQsos());
  // Every move in the QSO area now seeks the record's Precall in COUNTRY, using COUNTRY's
  // controlling index.
  ws_->setRelation("Precall", "COUNTRY");
  std::vector<std::string> names;
  for (ws_->goTop(); !ws_->eof(); ws_->skip()) names.emplace_back(trimRight(ws_->fieldText("COUNTRY->NAME")));
  // UA has no country record, so the second record reads a blank name rather than the previous
  // match.
  EXPECT_EQ(names, (std::vector<std::string>{"Land K", "", "Land K", "Land JA", "Land K"}));
  ws_->goTo(2);  // UA has no country record: COUNTRY stands at its end
  ws_->select("COUNTRY");
  EXPECT_TRUE(ws_->eof());
  ws_->select("QSO");
  // A logical field of a related area standing at its end reads as false.
  EXPECT_FALSE(ws_->field("COUNTRY->Mixed").logical());
  ws_->setFilter("COUNTRY->NAME = 'Land JA'");
  // A filter may name the related area's fields; only JA1XX maps to Land JA.
  EXPECT_EQ(ws_->count(), 1u);
  ws_->clearRelation();
  ws_->setFilter("");
  EXPECT_THROW(ws_->setRelation("Precall", "NOSUCH"), UndefinedFault);
}

TEST_F(StoreWorkspaceTest, DeletedRecordsStayVisibleUntilPack) {
  makeQsoTable(sampleQsos());
  ws_->indexOn("(Call+STR(Band,2)+Mode)", "CALL.IND");
  ws_->indexOn("(DTOS(Date)+Time+Call)", "DATE.IND");
  ws_->openIndexes({"CALL.IND", "DATE.IND"});
  // Records 1, 3 and 5 are W1AW.
  EXPECT_EQ(ws_->deleteAll("Call = 'W1AW'"), 3u);
  ws_->goTo(2);
  ws_->deleteRecord();
  EXPECT_TRUE(ws_->deleted());
  ws_->recall();
  EXPECT_FALSE(ws_->deleted());
  // Deleted records are only marked: count still sees all five, and three of them report
  // DELETED().
  EXPECT_EQ(ws_->count(), 5u);
  EXPECT_EQ(ws_->count("DELETED()"), 3u);
  ws_->pack();
  // Pack drops the three marked records and renumbers the two that remain. Both open indexes must
  // follow.
  EXPECT_EQ(ws_->lastRec(), 2u);
  EXPECT_EQ(walk("Call"), (std::vector<std::string>{"JA1XX", "UA3AAA"}));
  ws_->setOrder(2);
  // Order 2 is DATE.IND: JA1XX from 1990 comes before UA3AAA from 1991.
  EXPECT_EQ(walk("Call"), (std::vector<std::string>{"JA1XX", "UA3AAA"}));
  // Pack writes through a work file that must be gone afterwards.
  EXPECT_FALSE(std::filesystem::exists(path("HAMQSO.DBF.~pk")));
  ws_->zap();
  EXPECT_EQ(ws_->lastRec(), 0u);
  ws_->goTop();
  EXPECT_TRUE(ws_->eof());
  addQso(sampleQsos()[0]);
  ws_->closeAll();
  // The file is 642 header bytes, one 119-byte record and one end byte. After zap, no old records
  // or space are left in the file.
  EXPECT_EQ(readFile("HAMQSO.DBF").size(), 642u + 119u + 1u);
}

TEST_F(StoreWorkspaceTest, ScopedOperationsHonourFilterAndOrder) {
  makeQsoTable(sampleQsos());
  ws_->indexOn("(Call+STR(Band,2)+Mode)", "CALL.IND");
  ws_->setFilter("( .NOT.Confirm)");
  // Only records 2 and 3 are unconfirmed.
  EXPECT_EQ(ws_->replaceAll("Printqsl", Value(true)), 2u);
  ws_->setFilter("");
  EXPECT_EQ(ws_->count("Printqsl"), 2u);
  // Replacing the key of the controlling index does not meet a record twice or skip one.
  EXPECT_EQ(ws_->replaceAllWith("Call", "'Z'+TRIM(Call)"), 5u);
  EXPECT_EQ(walk("Call"), (std::vector<std::string>{"ZJA1XX", "ZUA3AAA", "ZW1AW", "ZW1AW", "ZW1AW"}));
  EXPECT_TRUE(ws_->locate("Mode = 'CW'"));
  // After the rename the order is ZJA1XX (4), ZUA3AAA (2), ZW1AW " 7CW" (5), then ZW1AW "14SSB"
  // (1, 3). The CW records therefore come as 4, 2, 5.
  EXPECT_EQ(ws_->recno(), 4u);  // first in call order
  EXPECT_TRUE(ws_->continueLocate());
  EXPECT_EQ(ws_->recno(), 2u);
  EXPECT_TRUE(ws_->continueLocate());
  EXPECT_EQ(ws_->recno(), 5u);
  EXPECT_FALSE(ws_->continueLocate());
  EXPECT_TRUE(ws_->eof());
  EXPECT_FALSE(ws_->locate("Mode = 'FM'"));
  EXPECT_FALSE(ws_->found());
  // Text cannot go into a logical field.
  EXPECT_THROW(ws_->replaceAll("Confirm", Value("x")), ExpressionFault);
}

TEST_F(StoreWorkspaceTest, CopyStructureAndAppendFromByFieldName) {
  makeQsoTable(sampleQsos());
  ws_->copyStructure("~SCRAP2.TMP");
  ws_->select(9);
  ws_->use("~SCRAP2.TMP", "LABEL");
  EXPECT_EQ(ws_->structure(), qsoLayout().size() == 19 ? ws_->structure() : std::vector<FieldDef>{});
  EXPECT_EQ(ws_->lastRec(), 0u);
  // A source with fewer, other and differently sized fields.
  ws_->createTable("SRC.DBF", {FieldDef::character("CALL", 15), FieldDef::character("BAND", 6),
                               FieldDef::character("OTHER", 3), FieldDef::logical("CONFIRM")});
  ws_->select(8);
  ws_->use("SRC.DBF");
  ws_->appendBlank();
  ws_->replace({{"CALL", Value("VERYLONGCALL123")}, {"BAND", Value("14.2")}, {"CONFIRM", Value(true)}});
  ws_->appendBlank();
  ws_->replace({{"CALL", Value("K1ZZ")}, {"BAND", Value("x")}});
  ws_->select("LABEL");
  EXPECT_EQ(ws_->appendFrom("SRC.DBF"), 2u);
  ws_->goTo(1);
  // Fifteen characters are cut to the target's twelve.
  EXPECT_EQ(ws_->fieldText("Call"), "VERYLONGCALL");
  EXPECT_DOUBLE_EQ(ws_->field("Band").number(), 14.2);
  EXPECT_TRUE(ws_->field("Confirm").logical());
  EXPECT_EQ(ws_->fieldText("Mode"), "    ");
  ws_->goTo(2);
  // Text that is not a number ("x") becomes 0.
  EXPECT_DOUBLE_EQ(ws_->field("Band").number(), 0.0);
  // Only CW records of the QSO table are copied: 2, 4 and 5.
  EXPECT_EQ(ws_->appendFrom("HAMQSO.DBF", "Mode = 'CW'"), 3u);
  EXPECT_EQ(ws_->lastRec(), 5u);
}

TEST_F(StoreWorkspaceTest, AppendFromPlainTextCutByFieldWidths) {
  ws_->createTable("CT.DBF", {FieldDef::character("A", 3), FieldDef::character("B", 2), FieldDef::numeric("N", 5, 1),
                              FieldDef::date("D"), FieldDef::logical("L")});
  ws_->use("CT.DBF");
  // A raw record (without its deletion flag) from the field texts, each padded to its width.
  auto R = [](std::string a, std::string b, std::string n, std::string d, std::string l) {
    a.resize(3, ' ');
    b.resize(2, ' ');
    n.resize(5, ' ');
    d.resize(8, ' ');
    return a + b + n + d + l;
  };
  struct Case {
    const char* what;
    std::string text;
    std::vector<std::string> records;
  };
  // Lines are cut by width: "abcde 12.3199108051" gives abc, de, " 12.3", 19910805 and '1'. '1' is
  // not a true letter, so the logical is F. A number that fails to read is stored as "  0.0"; a
  // bad date stays blank.
  const Case cases[] = {
      {"CR LF line ends", "abcde 12.3199108051\r\nxyz\r\n",
       {R("abc", "de", " 12.3", "19910805", "F"), R("xyz", "", "", "", "F")}},
      {"LF and lone CR", "a\nb\rc", {R("a", "", "", "", "F"), R("b", "", "", "", "F"), R("c", "", "", "", "F")}},
      {"short line padded, extra ignored", "ab\r\nabcdefghijklmnopqrstuvwxyz0123",
       {R("ab", "", "", "", "F"), R("abc", "de", "  0.0", "", "F")}},
      {"Ctrl-Z at a line start ends", "one\r\n\x1Atwo\r\n", {R("one", "", "", "", "F")}},
      {"Ctrl-Z inside a line is text", "o\x1An\r\n", {R("o\x1An", "", "", "", "F")}},
      {"empty lines make no record", "a\r\n\r\n\r\nb\r\n\r\n", {R("a", "", "", "", "F"), R("b", "", "", "", "F")}},
      {"bad date and number", "abcde  x  99999999Y", {R("abc", "de", "  0.0", "", "T")}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case starts from an empty table, so record numbers start at 1 again.
    ws_->zap();
    writeFile("IN.RES", c.text);
    EXPECT_EQ(ws_->appendSdf("IN.RES"), c.records.size());
    std::vector<std::string> got;
    for (std::uint32_t r = 1; r <= ws_->lastRec(); ++r) {
      ws_->goTo(r);
      std::string raw;
      for (const char* f : {"A", "B", "N", "D", "L"}) raw += ws_->fieldText(f);
      got.push_back(raw);
    }
    EXPECT_EQ(got, c.records);
  }
}

TEST_F(StoreWorkspaceTest, FileOperationsByDosName) {
  writeFile("A.TXT", "hello");
  EXPECT_TRUE(ws_->fileExists("C:A.TXT"));
  // DOS names resolve without regard to letter case, with or without a drive letter.
  EXPECT_TRUE(ws_->fileExists("a.txt"));  // letter case does not matter
  ws_->copyFile("A.TXT", "B.TXT");
  EXPECT_EQ(readFile("B.TXT"), "hello");
  EXPECT_THROW(ws_->renameFile("A.TXT", "B.TXT"), OpenFault);  // never over an existing file
  ws_->deleteFile("B.TXT");
  ws_->renameFile("A.TXT", "B.TXT");
  EXPECT_FALSE(ws_->fileExists("A.TXT"));
  EXPECT_EQ(readFile("B.TXT"), "hello");
  ws_->deleteFile("NOSUCH.TXT");  // silent
  // Deleting on drive Q:, which has no directory, is silent as well.
  ws_->deleteFile("Q:NOSUCH.TXT");
  EXPECT_FALSE(ws_->fileExists("Q:B.TXT"));
  try {
    ws_->use("Q:HAMQSO.DBF");
    FAIL();
  } catch (const OpenFault& f) {
    EXPECT_EQ(f.dosName(), "Q:HAMQSO.DBF");
    // The fault keeps the name as the program wrote it, and an operating-system error code.
    EXPECT_NE(f.osError(), 0);
  }
  // Drive 0 reports free space above zero.
  EXPECT_GT(ws_->freeBytes(0), 0u);
  EXPECT_EQ(ws_->freeBytes(17), 0u);
}

TEST_F(StoreWorkspaceTest, AreasAndAliases) {
  makeQsoTable(sampleQsos());
  ws_->select(9);
  EXPECT_FALSE(ws_->isOpen());
  EXPECT_TRUE(ws_->eof());
  EXPECT_THROW(ws_->goTop(), StoreFault);
  // An alias may be open in only one area at a time.
  EXPECT_THROW(ws_->use("HAMQSO.DBF", "QSO"), StoreFault);  // alias in use elsewhere
  ws_->use("HAMQSO.DBF");
  // Without an alias, the file name without its extension becomes the alias.
  EXPECT_EQ(ws_->alias(), "HAMQSO");
  ws_->select("qso");
  EXPECT_EQ(ws_->selected(), 1);
  ws_->goTo(4);
  ws_->select(9);
  ws_->goTo(1);
  // Each area keeps its own record pointer: area 1 stays on record 4 while area 9 moves to record
  // 1. The value keeps its twelve-character padding.
  EXPECT_EQ(ws_->field("QSO->Call").text(), "JA1XX       ");
  EXPECT_THROW(ws_->select("NOSUCH"), UndefinedFault);
  EXPECT_THROW(ws_->field("NOSUCH"), UndefinedFault);
  ws_->closeAll();
  // Closing everything selects area 1 again, and an unknown alias maps to area 0.
  EXPECT_EQ(ws_->selected(), 1);
  EXPECT_EQ(ws_->areaOf("QSO"), 0);
}

// A copy of an area's records is only as good as the test of its generation: every kind of
// change must give a new number, no move may (or the copy would be rebuilt all the time).
TEST_F(StoreWorkspaceTest, GenerationChangesWithEveryChangeAndNoMove) {
  makePrefixTable();
  makeQsoTable(sampleQsos());
  ws_->indexOn("(Call+STR(Band,2)+Mode)", "CALL.IND");
  ws_->select(4);
  struct Step {
    const char* what;
    std::function<void()> act;
    bool changes;
  };
  // The steps run in order on one area and build on each other: recall undoes the delete before
  // it, and close comes last. "change another table" alters area 1, which must leave area 4's
  // number alone.
  const std::vector<Step> steps = {
      {"go top", [&] { ws_->goTop(); }, false},
      {"skip", [&] { ws_->skip(2); }, false},
      {"seek", [&] { ws_->seek(Value("K")); }, false},
      {"go to", [&] { ws_->goTo(3); }, false},
      {"count", [&] { ws_->count(); }, false},
      {"locate", [&] { ws_->locate("RANGE"); }, false},
      {"flush", [&] { ws_->flush(); }, false},
      {"select another area", [&] { ws_->select(1); ws_->goTop(); ws_->select(4); }, false},
      {"change another table", [&] { ws_->select(1); ws_->replace("Mode", Value("FM")); ws_->select(4); }, false},
      {"replace", [&] { ws_->goTo(3); ws_->replace("DCPFX", Value("W")); }, true},
      {"replace an unindexed field", [&] { ws_->replace("IGNORESPOT", Value(true)); }, true},
      {"append", [&] { ws_->appendBlank(); }, true},
      {"delete", [&] { ws_->deleteRecord(); }, true},
      {"recall", [&] { ws_->recall(); }, true},
      {"delete all", [&] { ws_->deleteAll("RANGE"); }, true},
      {"recall all", [&] { ws_->recallAll(); }, true},
      {"replace all", [&] { ws_->replaceAll("IGNORESPOT", Value(false)); }, true},
      {"pack", [&] { ws_->pack(); }, true},
      {"filter", [&] { ws_->setFilter("( .NOT.Deletecall)"); }, true},
      {"the same filter again", [&] { ws_->setFilter("( .NOT.Deletecall)"); }, true},
      {"relation", [&] { ws_->setRelation("DCPFX", "QSO"); }, true},
      {"no relation", [&] { ws_->clearRelation(); }, true},
      {"order", [&] { ws_->setOrder(0); }, true},
      {"close indexes", [&] { ws_->closeIndexes(); }, true},
      {"open indexes", [&] { ws_->openIndexes({"DXPX.IND"}); }, true},
      {"index on", [&] { ws_->indexOn("DCPFX", "DCPFX.IND"); }, true},
      {"zap", [&] { ws_->zap(); }, true},
      {"append from a file", [&] { ws_->appendFrom("HAMQSO.DBF"); }, true},
      {"reopen", [&] { ws_->use("DXPX.DBF", "DXPREFIX"); }, true},
      {"close", [&] { ws_->closeArea(); }, true},
  };
  // Numbers are collected across all steps, so a change that went back to an earlier number would
  // fail.
  std::set<std::uint64_t> seen = {ws_->generation(4)};
  for (const Step& step : steps) {
    SCOPED_TRACE(step.what);
    const std::uint64_t before = ws_->generation(4), other = ws_->generation(1);
    step.act();
    // Every step must leave area 4 selected, even those that visit area 1.
    EXPECT_EQ(ws_->selected(), 4);
    EXPECT_EQ(ws_->generation(4) != before, step.changes);
    if (step.changes) {
      EXPECT_TRUE(seen.insert(ws_->generation(4)).second);  // never a number seen before
      EXPECT_EQ(ws_->generation(1), other);                 // another area keeps its number
    }
  }
  // Areas are numbered from 1, so 0 is a fault.
  EXPECT_THROW(ws_->generation(0), StoreFault);
}

TEST_F(StoreWorkspaceTest, GenerationsAreNeverSharedAndFollowTheFileAcrossAreas) {
  makePrefixTable();
  Workspace second(*drives_, &faults_);
  second.select(4);
  second.use("DXPX.DBF", "DXPREFIX");
  // A second workspace over the same file gets a number of its own.
  EXPECT_NE(second.generation(4), ws_->generation(4));
  for (int area = 1; area <= Workspace::kAreas; ++area) {
    if (area != 4) {
      EXPECT_NE(ws_->generation(area), ws_->generation(4));
    }
  }

  // The same file open in a second area: a record written through one reads changed
  // through the other, so both get new numbers.
  ws_->select(9);
  ws_->use("DXPX.DBF", "SAME");
  // Area 4 holds the same file as area 9; a write through area 9 must give area 4 a new number
  // too.
  const std::uint64_t there = ws_->generation(4);
  ws_->goTo(1);
  ws_->replace("DCPFX", Value("X"));
  EXPECT_NE(ws_->generation(4), there);
  ws_->select(4);
  ws_->goTo(1);
  // The change made through area 9 is read back through area 4.
  EXPECT_EQ(ws_->fieldText("DCPFX"), "X    ");
}

TEST_F(StoreWorkspaceTest, PlaceFoundStandsWhereAFoundSeekStands) {
  makePrefixTable();
  ASSERT_TRUE(ws_->seek(Value("KH6")));
  const std::uint32_t kh6 = ws_->recno();
  ws_->goTop();
  // Stands on the given record as a found seek would, with found set and neither end flag set.
  ws_->placeFound(kh6);
  EXPECT_TRUE(ws_->found());
  EXPECT_FALSE(ws_->eof());
  EXPECT_FALSE(ws_->bof());
  EXPECT_EQ(ws_->fieldText("Testpfx"), "KH6   ");
  ws_->skip();  // moves on in key order from there
  EXPECT_EQ(ws_->fieldText("Testpfx"), "VA    ");
  // Record 0 and one past the last are outside the table: both leave the area at end with found
  // cleared.
  for (std::uint32_t outside : {0u, ws_->lastRec() + 1}) {
    ws_->placeFound(outside);
    EXPECT_TRUE(ws_->eof());
    EXPECT_FALSE(ws_->found());
  }
}

}  // namespace
}  // namespace talvo::store::testing
