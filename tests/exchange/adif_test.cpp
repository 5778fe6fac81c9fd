// The ADI reader and writer, our character set against the files', and the entity numbers of
// our countries.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "exchange/adif.h"
#include "exchange/cabrillo.h"
#include "exchange/entity_numbers.h"
#include "store/value.h"

namespace talvo::exchange {
namespace {

// Each case gives a text, the records expected in order as name and value pairs, and the lines
// where the reader reports problems. A problem keeps the records read before it, and in the
// bad-length case the record keeps its CALL. In the UTF-8 case, COMMENT's 8 counts bytes: one
// letter, a two-byte character, two letters, a blank, '<' and '3' make 1+2+2+1+1+1 = 8, so that
// '<' falls inside the value.
TEST(ExchangeAdif, ReadsHeadersTagsInAnyCaseAndLengthsInBytes) {
  struct Case {
    const char* name;
    std::string text;
    std::vector<std::vector<std::pair<std::string, std::string>>> records;
    std::vector<int> problemLines;
  };
  const std::vector<Case> cases = {
      {"header and upper case",
       "Export of W1AW\n<ADIF_VER:5>3.1.4\n<EOH>\n<CALL:4>DL1A<QSO_DATE:8>19910305<EOR>\n",
       {{{"CALL", "DL1A"}, {"QSO_DATE", "19910305"}}},
       {}},
      {"lower case tags, type specifiers, blanks between",
       "hdr <eoh>\n<call:4:s>G3AB <time_on:6:T>123000 <eor>\n<Call:3>F6A<Eor>",
       {{{"CALL", "G3AB"}, {"TIME_ON", "123000"}}, {{"CALL", "F6A"}}},
       {}},
      {"no header: the file begins with a field",
       "<CALL:4>W1AW<EOR>",
       {{{"CALL", "W1AW"}}},
       {}},
      {"a UTF-8 comment counts its bytes, and a '<' inside data is data",
       "<EOH><CALL:4>OH2A<COMMENT:8>K\xC3\xA4ki <3<EOR>",
       {{{"CALL", "OH2A"}, {"COMMENT", "K\xC3\xA4ki <3"}}},
       {}},
      {"a bad length is reported and skipped",
       "<EOH>\n<CALL:4>W1AW<RST_SENT:x>59 <EOR>\n",
       {{{"CALL", "W1AW"}}},
       {2}},
      {"a field running past the end stops the reading there",
       "<EOH>\n<CALL:4>W1AW<EOR>\n<CALL:40>K1AB<EOR>\n",
       {{{"CALL", "W1AW"}}},
       {3}},
      {"a last record without its EOR is reported, not taken",
       "<EOH>\n<CALL:4>W1AW<EOR>\n\n<CALL:4>K1AB\n",
       {{{"CALL", "W1AW"}}},
       {4}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const AdifFile file = readAdif(c.text);
    // An ASSERT ends the whole test, not just this case, and keeps the indexing below inside both
    // vectors.
    ASSERT_EQ(file.records.size(), c.records.size());
    for (std::size_t r = 0; r < c.records.size(); ++r) {
      ASSERT_EQ(file.records[r].fields.size(), c.records[r].size());
      for (std::size_t f = 0; f < c.records[r].size(); ++f) {
        // Names are compared upper-cased, which leaves open the case the reader stores them in;
        // values are compared exactly.
        EXPECT_EQ(store::upperCase(file.records[r].fields[f].name), c.records[r][f].first);
        EXPECT_EQ(file.records[r].fields[f].value, c.records[r][f].second);
      }
    }
    std::vector<int> lines;
    for (const AdifProblem& p : file.problems) lines.push_back(p.line);
    EXPECT_EQ(lines, c.problemLines);
  }
}

// A length is read as bytes when that ends the value before a tag or a blank, and otherwise as
// characters when those do. With <COMMENT:4> before a two-byte letter, 4 bytes stop inside the
// word, while 4 characters cover all 5 bytes and reach the next '<'. When neither count lands
// there, as with the 2 of the last case, the record is dropped with one problem.
TEST(ExchangeAdif, ALengthInCharactersIsReadRightOrItsRecordRefused) {
  struct Case {
    const char* name;
    std::string text;
    const char* comment;  // nullptr: the record is refused
    long inCharacters;
  };
  const Case cases[] = {
      {"bytes, as the format counts", "<COMMENT:5>K\xC3\xB6ln<CALL:4>OH2A<EOR>", "K\xC3\xB6ln", 0},
      {"characters, the next field after", "<COMMENT:4>K\xC3\xB6ln<CALL:4>OH2A<EOR>", "K\xC3\xB6ln", 1},
      {"characters, a blank after", "<COMMENT:4>K\xC3\xB6ln <CALL:4>OH2A<EOR>", "K\xC3\xB6ln", 1},
      {"characters, the bytes ending inside the text", "<COMMENT:2>\xC3\xB6\xC3\xB6<CALL:4>OH2A<EOR>",
       "\xC3\xB6\xC3\xB6", 1},
      {"Latin-1 bytes", "<COMMENT:4>K\xF6ln<CALL:4>OH2A<EOR>", "K\xF6ln", 0},
      {"neither fits", "<COMMENT:2>K\xC3\xB6lnx<CALL:4>OH2A<EOR>", nullptr, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const AdifFile file = readAdif(c.text);
    EXPECT_EQ(file.lengthsInCharacters, c.inCharacters);
    if (!c.comment) {
      EXPECT_TRUE(file.records.empty());
      // The refused record leaves exactly one problem behind.
      ASSERT_EQ(file.problems.total(), 1);
      continue;
    }
    ASSERT_EQ(file.records.size(), 1u);
    EXPECT_EQ(*file.records[0].find("COMMENT"), c.comment);
    EXPECT_EQ(*file.records[0].find("CALL"), "OH2A");
    EXPECT_TRUE(file.problems.empty());
  }
}

// The value holds '<', '>', ':', a two-byte character, a CR LF and even the text <EOR>. Reading it
// back whole shows that the reader takes the tag's length as given and does not stop at markers
// inside the data.
TEST(ExchangeAdif, AWrittenFieldReadsBackWhateverItHolds) {
  std::string out = "<EOH>\n";
  const std::string tricky = "a <b>:c\xC3\xA9\r\n<EOR>";
  appendAdifField(out, "COMMENT", tricky);
  out += "<EOR>\n";
  const AdifFile file = readAdif(out);
  ASSERT_EQ(file.records.size(), 1u);
  EXPECT_EQ(*file.records[0].find("COMMENT"), tricky);
}

TEST(ExchangeAdif, EveryByteOfOurTextSurvivesUtf8) {
  std::string all;
  // Bytes 1 to 255 in order; byte 0 is left out of the round trip.
  for (int b = 1; b < 256; ++b) all += static_cast<char>(b);
  // keepControls is true, so control bytes pass through as they are, as the CR LF row of the next
  // test shows; no byte may come back replaced.
  const DecodedText back = fromFileText(toUtf8(all), true);
  EXPECT_EQ(back.text, all);
  EXPECT_EQ(back.replaced, 0);
}

TEST(ExchangeAdif, ForeignTextBecomesOurCharacterSet) {
  struct Case {
    const char* bytes;
    bool keepControls;
    const char* ours;
    int replaced;
  };
  const Case cases[] = {
      {"M\xC3\xBCller", false, "M\x81ller", 0},      // UTF-8 u-umlaut: code page 437 0x81
      {"M\xFCller", false, "M\x81ller", 0},          // the same in Latin-1 (not UTF-8)
      {"\xE2\x82\xAC 5", false, "? 5", 1},           // the euro sign has no place
      {"line\r\nbreak", false, "line  break", 0},    // a multi-line comment on one line
      {"line\r\nbreak", true, "line\r\nbreak", 0},   // our own fields keep their bytes
      {"\xD0\x9F\xD1\x80", false, "??", 2},          // Cyrillic
  };
  for (const Case& c : cases) {
    // The first two rows give the same letter once as UTF-8 and once as a single Latin-1 byte, so
    // the decoder tells the two apart by itself. A character with no byte in our set becomes '?'
    // and counts once in replaced, so two Cyrillic letters make 2.
    const DecodedText d = fromFileText(c.bytes, c.keepControls);
    EXPECT_EQ(d.text, c.ours) << c.bytes;
    EXPECT_EQ(d.replaced, c.replaced) << c.bytes;
  }
}

TEST(ExchangeCabrillo, ReadsTheQsoLinesOfTheCommonTemplates) {
  const std::string log =
      "START-OF-LOG: 3.0\r\nCONTEST: CQ-WW-CW\r\nCALLSIGN: W3DEMO\r\n"
      "QSO:  3505 CW 1991-11-30 0002 W3DEMO        599 05     DL1ABC        599 14\r\n"
      "QSO: 14025 CW 1991-11-30 0104 W3DEMO        599 05     JA1XYZ        599 25     1\r\n"
      "QSO:    50 PH 1991-11-30 0200 W3DEMO        59  05     XE1AB         59  06\r\n"
      "QSO:   432 PH 1991-11-30 0300 W3DEMO        59  05     VE3ABC        59  04\r\n"
      "QSO: 14025 CW 1991-11-31 0104 W3DEMO        599 05     JA1XYZ        599 25\r\n"
      "QSO: 14025 CW 1991-11-30 2460 W3DEMO        599 05     JA1XYZ        599 25\r\n"
      "END-OF-LOG:\r\n";
  ASSERT_TRUE(looksLikeCabrillo(log));
  const CabrilloLog c = readCabrillo(log);
  EXPECT_EQ(c.contest, "CQ-WW-CW");
  ASSERT_EQ(c.qsos.size(), 4u);
  // The frequency field is in kHz here: 3505 becomes 3.505 MHz.
  EXPECT_DOUBLE_EQ(c.qsos[0].frequencyMHz, 3.505);
  EXPECT_EQ(c.qsos[0].theirCall, "DL1ABC");
  EXPECT_EQ(c.qsos[0].received, (std::vector<std::string>{"599", "14"}));
  EXPECT_EQ(c.qsos[1].theirCall, "JA1XYZ");  // the transmitter number is not an exchange
  EXPECT_EQ(c.qsos[1].received, (std::vector<std::string>{"599", "25"}));
  // The value 50 is taken as MHz, not as 50 kHz, giving 50.0.
  EXPECT_DOUBLE_EQ(c.qsos[2].frequencyMHz, 50.0);
  EXPECT_EQ(c.qsos[2].date, "19911130");
  EXPECT_FALSE(c.qsos[3].frequencyKept);  // 70 cm lies beyond the highest frequency the log keeps
  ASSERT_EQ(c.problems.size(), 2u);
  EXPECT_EQ(c.problems[0].line, 8);
  EXPECT_EQ(c.problems[1].line, 9);
  // 2 m is kept, at the band's edge.
  const CabrilloLog twoMetres =
      readCabrillo("START-OF-LOG: 3.0\r\nQSO:   144 PH 1991-11-30 0300 W3DEMO        59  05     VE3ABC        59  04\r\n");
  ASSERT_EQ(twoMetres.qsos.size(), 1u);
  EXPECT_TRUE(twoMetres.qsos[0].frequencyKept);
  EXPECT_DOUBLE_EQ(twoMetres.qsos[0].frequencyMHz, 144.0);
}

// Every pair must map both ways, deleted countries included: numberOf gives the number of a
// prefix, and prefixOf gives the prefix of a number.
TEST(ExchangeEntityNumbers, OurCountriesCurrentAndDeletedHaveTheirEntityNumbers) {
  const EntityNumbers n = EntityNumbers::read(std::filesystem::path(TALVO_SHIPPED_DIR) / "DXCCNUM.DBF");
  EXPECT_EQ(n.size(), 403u);  // every country of the shipped list, and those since
  const std::pair<const char*, int> known[] = {
      {"K", 291},   {"VE", 1},     {"JA", 339},  {"G", 223},    {"KH6", 110}, {"UA1", 54},   {"UA9", 15},
      {"VK9n", 189}, {"3Yb", 24},  {"DL", 230},  {"VS6", 321},  {"ZS9", 488}, {"OK", 218},
      // deleted countries
      {"DLo", 81},  {"DM", 229},   {"1M", 178},  {"4W", 154},   {"7Os", 243}, {"C9m", 164},  {"KS4", 261},
  };
  for (const auto& [prefix, number] : known) {
    EXPECT_EQ(n.numberOf(prefix), number) << prefix;
    EXPECT_EQ(n.prefixOf(number), prefix) << number;
  }
  // Trailing blanks of the looked-up prefix are dropped before matching.
  EXPECT_EQ(n.numberOf("K    "), 291);  // as the table field holds it
  EXPECT_EQ(n.numberOf("?"), 0);
  EXPECT_EQ(n.prefixOf(503), "OKc");  // the Czech Republic came after the list of 1991-92
  // Two prefixes share number 51. prefixOf returns E3 for it, while numberOf still maps ET2 to 51.
  EXPECT_EQ(n.prefixOf(51), "E3");    // Eritrea again; its first life, ET2, has the number too
  EXPECT_EQ(n.numberOf("ET2"), 51);
}

}  // namespace
}  // namespace talvo::exchange
