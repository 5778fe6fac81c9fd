// dBASE III table files: layout to the byte, values of each field type, damaged files.
#include <cstring>

#include "store/expression.h"
#include "store/faults.h"
#include "store_fixture.h"

namespace talvo::store::testing {
namespace {

std::uint32_t le32(const std::string& b, std::size_t at) {
  return static_cast<unsigned char>(b[at]) | (static_cast<unsigned char>(b[at + 1]) << 8) |
         (static_cast<unsigned char>(b[at + 2]) << 16) | (static_cast<std::uint32_t>(static_cast<unsigned char>(b[at + 3])) << 24);
}
int le16(const std::string& b, std::size_t at) {
  return static_cast<unsigned char>(b[at]) | (static_cast<unsigned char>(b[at + 1]) << 8);
}

using DbfLayoutTest = StoreTest;

TEST_F(DbfLayoutTest, HeaderAndRecordSizesOfTheFourTables) {
  struct Case {
    const char* name;
    std::vector<FieldDef> fields;
    int header, record;
  };
  const Case cases[] = {{"Q.DBF", qsoLayout(), 642, 119},
                        {"C.DBF", countryLayout(), 770, 210},
                        {"O.DBF", oblastLayout(), 322, 80},
                        {"P.DBF", dxprefixLayout(), 194, 15}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ws_->createTable(c.name, c.fields);
    std::string bytes = readFile(c.name);
    ASSERT_EQ(bytes.size(), static_cast<std::size_t>(c.header) + 1);
    EXPECT_EQ(static_cast<unsigned char>(bytes[0]), 0x03);
    EXPECT_EQ(le32(bytes, 4), 0u);
    EXPECT_EQ(le16(bytes, 8), c.header);
    EXPECT_EQ(le16(bytes, 10), c.record);
    EXPECT_EQ(bytes[static_cast<std::size_t>(c.header) - 2], '\x0D');
    EXPECT_EQ(bytes[static_cast<std::size_t>(c.header) - 1], '\0');
    EXPECT_EQ(bytes.back(), '\x1A');
  }
}

TEST_F(DbfLayoutTest, AppendedRecordIsWrittenAsPublished) {
  makeQsoTable({{"W1AW", "K", "CT", "05", ymd(1991, 8, 5), "1234", 14.195, "SSB", true}});
  ws_->closeAll();
  std::string b = readFile("HAMQSO.DBF");
  ASSERT_EQ(b.size(), 642u + 119u + 1u);
  EXPECT_EQ(le32(b, 4), 1u);
  EXPECT_EQ(static_cast<int>(b[1]), 91);  // last update 1991-08-05
  EXPECT_EQ(static_cast<int>(b[2]), 8);
  EXPECT_EQ(static_cast<int>(b[3]), 5);
  // Field names upper case, zero padded; types and widths.
  EXPECT_EQ(std::string(b.data() + 32, 11), std::string("CALL\0\0\0\0\0\0\0", 11));
  EXPECT_EQ(b[32 + 11], 'C');
  EXPECT_EQ(std::string(b.data() + 32 + 6 * 32, 4), "BAND");
  EXPECT_EQ(b[32 + 6 * 32 + 11], 'N');
  EXPECT_EQ(b[32 + 6 * 32 + 16], 6);
  EXPECT_EQ(b[32 + 6 * 32 + 17], 3);
  std::string rec = b.substr(642, 119);
  EXPECT_EQ(rec.substr(0, 1 + 12 + 5 + 5 + 2), " W1AW        K    CT   05");
  EXPECT_EQ(rec.substr(25, 8), "19910805");
  EXPECT_EQ(rec.substr(33, 4), "1234");
  EXPECT_EQ(rec.substr(37, 6), "14.195");
  EXPECT_EQ(rec.substr(43, 4), "SSB ");
  EXPECT_EQ(rec.substr(53, 3), "TFF");
  EXPECT_EQ(b.back(), '\x1A');
}

// A 2 m contact in the published layout: the Band field stays N 6.3, the record 119 bytes, and
// the frequency stands with two decimals, as any dBASE reader reads it; the table opens again.
TEST_F(DbfLayoutTest, ATwoMetreContactKeepsThePublishedLayout) {
  makeQsoTable({{"G3ABC", "G", "", "14", ymd(2026, 3, 5), "1200", 144.17, "FT8", false}});
  ws_->closeAll();
  const std::string b = readFile("HAMQSO.DBF");
  ASSERT_EQ(b.size(), 642u + 119u + 1u);
  EXPECT_EQ(b[32 + 6 * 32 + 16], 6);
  EXPECT_EQ(b[32 + 6 * 32 + 17], 3);
  EXPECT_EQ(b.substr(642 + 37, 6), "144.17");
  ws_->use("HAMQSO.DBF");
  EXPECT_EQ(ws_->field("Band").number(), 144.17);
}

TEST_F(DbfLayoutTest, ValuesOfEveryTypeRoundTrip) {
  ws_->createTable("T.DBF", {FieldDef::character("Name", 6), FieldDef::numeric("N", 7, 2), FieldDef::numeric("I", 4),
                             FieldDef::date("D"), FieldDef::logical("L")});
  ws_->use("T.DBF");
  struct Case {
    const char* field;
    Value value;
    const char* raw;
  };
  const Case cases[] = {{"Name", Value("AB"), "AB    "},       {"Name", Value("ABCDEFGH"), "ABCDEF"},
                        {"N", Value(-3.14159), "  -3.14"},     {"N", Value(2.675), "   2.68"},
                        {"I", Value(14.5), "  15"},            {"I", Value(0.0), "   0"},
                        {"D", Value(ymd(2024, 2, 29)), "20240229"}, {"D", Value(Date()), "        "},
                        {"L", Value(true), "T"},               {"L", Value(false), "F"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.field) + " " + c.raw);
    ws_->appendBlank();
    ws_->replace(c.field, c.value);
    EXPECT_EQ(ws_->fieldText(c.field), c.raw);
    Value back = ws_->field(c.field);
    if (c.value.isNumber())
      EXPECT_NEAR(back.number(), std::stod(c.raw), 1e-9);
    else if (c.value.isText())
      EXPECT_EQ(back.text(), c.raw);
    else
      EXPECT_EQ(back, c.value);
  }
  // Field names are found whatever their case.
  EXPECT_EQ(ws_->fieldIndex("name"), 0);
  EXPECT_EQ(ws_->fieldIndex("NAME"), 0);
  EXPECT_EQ(ws_->fieldIndex("nope"), -1);
}

TEST_F(DbfLayoutTest, WrongValuesAreRefusedWithoutChangingTheRecord) {
  ws_->createTable("T.DBF", {FieldDef::numeric("N", 4, 1), FieldDef::character("C", 3)});
  ws_->use("T.DBF");
  ws_->appendBlank();
  ws_->replace("N", Value(1.5));
  EXPECT_THROW(ws_->replace("N", Value(123.4)), ExpressionFault);  // does not fit 4.1
  EXPECT_THROW(ws_->replace("N", Value("1")), ExpressionFault);
  EXPECT_THROW(ws_->replace({{"C", Value("X")}, {"N", Value(true)}}), ExpressionFault);
  EXPECT_EQ(ws_->fieldText("N"), " 1.5");
  EXPECT_EQ(ws_->fieldText("C"), "   ");
}

// A number that fits its field only with fewer decimals is written so where that loses
// nothing (a 2 m frequency in the N 6.3 Band field), and refused where it would.
TEST_F(DbfLayoutTest, FewerDecimalsOnlyWhereTheyLoseNothing) {
  ws_->createTable("T.DBF", {FieldDef::numeric("N", 6, 3)});
  ws_->use("T.DBF");
  ws_->appendBlank();
  const struct {
    double value;
    const char* stored;  // nullptr: refused, the field as it was
  } cases[] = {{144.17, "144.17"}, {148.0, "148.00"}, {14.074, "14.074"}, {99.999, "99.999"},
               {144.174, nullptr},  {1234.5, "1234.5"}, {-144.1, "-144.1"}, {1234567.0, nullptr}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value);
    ws_->replace("N", Value(7.0));
    if (c.stored) {
      ws_->replace("N", Value(c.value));
      EXPECT_EQ(ws_->fieldText("N"), c.stored);
      EXPECT_EQ(ws_->field("N").number(), c.value);
    } else {
      EXPECT_THROW(ws_->replace("N", Value(c.value)), ExpressionFault);
      EXPECT_EQ(ws_->fieldText("N"), " 7.000");
    }
  }
  // STR() keeps dBASE's asterisks.
  EXPECT_EQ(strFunction(144.17, 6, 3), "******");
}

// Logical fields written by other programs: T/F, Y/N, '?' and blank (never set).
TEST_F(DbfLayoutTest, LogicalsOfOtherWritersAreRead) {
  ws_->createTable("T.DBF", {FieldDef::logical("L")});
  ws_->use("T.DBF");
  const std::string raws = "TtYyFfNn? ";
  for (std::size_t i = 0; i < raws.size(); ++i) ws_->appendBlank();
  ws_->closeAll();
  std::string b = readFile("T.DBF");
  for (std::size_t i = 0; i < raws.size(); ++i) b[66 + i * 2 + 1] = raws[i];
  writeFile("T.DBF", b);
  ws_->use("T.DBF");
  std::string got;
  for (ws_->goTop(); !ws_->eof(); ws_->skip()) got += ws_->field("L").logical() ? 'T' : 'F';
  EXPECT_EQ(got, "TTTTFFFFFF");
}

// A file with damage is refused with a DatabaseFault naming it; reading never crashes.
TEST_F(DbfLayoutTest, T6_DamagedTablesAreRefused) {
  makeQsoTable({{"W1AW", "K", "", "05", ymd(1991, 8, 5), "1234", 14.195, "SSB", true},
                {"JA1XX", "JA", "", "25", ymd(1991, 8, 6), "0000", 7.01, "CW", false}});
  ws_->closeAll();
  const std::string good = readFile("HAMQSO.DBF");
  struct Case {
    const char* what;
    std::string bytes;
  };
  auto with = [&](std::size_t at, char c) {
    std::string b = good;
    b[at] = c;
    return b;
  };
  std::vector<Case> cases = {
      {"empty file", ""},
      {"cut inside the header", good.substr(0, 20)},
      {"cut inside the descriptors", good.substr(0, 300)},
      {"not a dBASE file", std::string(700, 'x')},
      {"count beyond the file", with(4, 5)},
      {"record length wrong", with(10, 100)},
      {"unknown field type", with(32 + 11, 'X')},
      {"descriptors not terminated", with(640, 'A')},
      {"cut inside the second record", good.substr(0, 642 + 119 + 50)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    writeFile("HAMQSO.DBF", c.bytes);
    EXPECT_THROW(ws_->use("HAMQSO.DBF", "QSO"), DatabaseFault);
  }
  // Garbage inside a numeric or date field reads as the empty value, and the record is
  // named as holding a value that cannot be read: never a silent zero.
  writeFile("HAMQSO.DBF", with(642 + 37, 'x'));
  ws_->use("HAMQSO.DBF", "QSO");
  EXPECT_EQ(ws_->field("Band").number(), 0.0);
  EXPECT_EQ(ws_->unreadableRecords(), std::vector<std::uint32_t>{1});
  writeFile("HAMQSO.DBF", with(642 + 25, 'x'));
  ws_->use("HAMQSO.DBF", "QSO");
  EXPECT_TRUE(ws_->field("Date").date().empty());
  EXPECT_EQ(ws_->unreadableRecords(), std::vector<std::uint32_t>{1});
  EXPECT_THROW(ws_->use("NOSUCH.DBF"), OpenFault);
}

// The record is written before the count: a complete record beyond the count was an append
// cut short and is taken in; a partial one is ignored and later written over.
TEST_F(DbfLayoutTest, T1_RecordCountAgainstFileLength) {
  makeQsoTable({{"W1AW", "K", "", "05", ymd(1991, 8, 5), "1234", 14.195, "SSB", true},
                {"JA1XX", "JA", "", "25", ymd(1991, 8, 6), "0000", 7.01, "CW", false}});
  ws_->closeAll();
  std::string good = readFile("HAMQSO.DBF");
  std::string b = good;
  b[4] = 1;  // count says 1, two complete records follow
  writeFile("HAMQSO.DBF", b);
  ws_->use("HAMQSO.DBF", "QSO");
  EXPECT_EQ(ws_->lastRec(), 2u);
  ws_->closeAll();

  b = good.substr(0, 642 + 119 + 60);  // second record cut short, count 1
  b[4] = 1;
  writeFile("HAMQSO.DBF", b);
  ws_->use("HAMQSO.DBF", "QSO");
  EXPECT_EQ(ws_->lastRec(), 1u);
  addQso({"UA3AAA", "UA", "UA3R", "16", ymd(1991, 8, 7), "0101", 21.0, "SSB", false});
  ws_->closeAll();
  ws_->use("HAMQSO.DBF", "QSO");
  ASSERT_EQ(ws_->lastRec(), 2u);
  ws_->goTo(1);
  EXPECT_EQ(ws_->fieldText("Call"), "W1AW        ");
  ws_->goTo(2);
  EXPECT_EQ(ws_->fieldText("Call"), "UA3AAA      ");
}

// A whole record past the header's count (a save killed between the record and its count)
// is taken in by every table, and opening the table for writing writes the count back, so
// every other dBASE reader sees the record too. Opened only to be read, the file is left as
// it is.
TEST_F(DbfLayoutTest, ARecordPastTheCountIsCountedAgainInEveryTable) {
  const struct {
    const char* name;
    std::vector<FieldDef> fields;
  } tables[] = {{"HAMQSO.DBF", qsoLayout()},
                {"HAMCTY.DBF", countryLayout()},
                {"HAMOBL.DBF", oblastLayout()},
                {"HAMDXPX.DBF", dxprefixLayout()}};
  for (const auto& t : tables) {
    SCOPED_TRACE(t.name);
    {
      auto table = DbfTable::create(path(t.name), t.name, t.fields, FileEnv{});
      for (int i = 0; i < 3; ++i) table->appendBlank();
    }
    std::string bytes = readFile(t.name);
    ASSERT_EQ(le32(bytes, 4), 3u);
    bytes[4] = 2;  // the third record's count never reached the disk
    writeFile(t.name, bytes);

    EXPECT_EQ(DbfTable::open(path(t.name), t.name, FileEnv{}, /*readOnly=*/true)->recordCount(), 3u);
    EXPECT_EQ(readFile(t.name), bytes);

    ws_->select(2);
    ws_->use(t.name, "T");
    EXPECT_EQ(ws_->lastRec(), 3u);
    EXPECT_EQ(le32(readFile(t.name), 4), 3u);
    ws_->closeArea();
    EXPECT_EQ(readFile(t.name).size(), bytes.size());
  }
}

}  // namespace
}  // namespace talvo::store::testing
