// Our export as ADIF's own lists and rules read it: ASCII fields (the exact text escaped in
// our own field), Canadian provinces as STATE, every MODE and SUBMODE from ADIF's lists, dB
// reports and today's bands; and what an import keeps of another program's odd file: a band
// when its frequency cannot be kept, a length counted in characters, an FT8 contact.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "data/station_files.h"
#include "exchange/adif.h"
#include "exchange/exchange.h"
#include "exchange/exchange_fixtures.h"
#include "rules/mode_table.h"
#include "store/dbf_table.h"
#include "store/value.h"
#include "support/station.h"
#include "support/temp_dir.h"

namespace talvo::exchange {
namespace {

namespace fs = std::filesystem;
using store::Date;
using testing::Station;
using namespace fixtures;

TEST(ExchangeAdifLists, OurTextTravelsAsAsciiAndComesBackExactly) {
  struct Case {
    const char* name;
    std::string ours;   // code page 437
    std::string ascii;  // what the standard field says
  };
  const Case cases[] = {
      {"plain", "via bureau", "via bureau"},
      {"umlauts and sharp s", "Gr\x81\xE1" "e aus K\x94ln", "Grusse aus Koln"},
      {"a half, box lines, a degree", "\xAB \xC4\xB3\xDA 20\xF8", "1/2 -|+ 20o"},
      {"control bytes and a percent", std::string("a\x01" "b%\x7F", 5), "a b% "},
      {"a letter of each row", "\x80\x8A\x8F\x90\x9F\xA0\xAF\xB0\xC4\xDF\xE1\xFF", "CeAEfa>>#-#ss "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(toAscii(c.ours), c.ascii);
    EXPECT_TRUE(printableAscii(escapedBytes(c.ours)));
    EXPECT_EQ(unescapedBytes(escapedBytes(c.ours)), c.ours);
  }
  std::string every;
  for (int b = 0; b < 256; ++b) every += static_cast<char>(b);
  EXPECT_TRUE(printableAscii(toAscii(every)));
  EXPECT_EQ(unescapedBytes(escapedBytes(every)), every);
  EXPECT_EQ(unescapedBytes("50%"), std::nullopt);
  EXPECT_EQ(unescapedBytes("%4G"), std::nullopt);
}

TEST(ExchangeAdifLists, TheExportIsAsciiAndCanadaGoesOutAsState) {
  Station source;
  testing::logContacts(source.app, {
                                       {.call = "VE3ABC", .precall = "VE", .special = "ONT", .zone = "04"},
                                       {.call = "VE1ABC", .precall = "VE", .special = "MAR", .zone = "05"},
                                       {.call = "DL1ABC", .precall = "DL", .zone = "14",
                                        .comments = "Gr\x81\xE1" "e aus K\x94ln \xAB"},
                                   });
  testing::TempDir dir;
  const std::string text = exportedText(source.app, dir.path() / "out.adi");
  for (char c : text) ASSERT_TRUE((c >= ' ' && c <= '~') || c == '\n') << static_cast<int>(c);
  EXPECT_NE(text.find("<STATE:2>ON "), std::string::npos);
  EXPECT_EQ(text.find("VE_PROV"), std::string::npos);
  EXPECT_NE(text.find("<COMMENT:19>Grusse aus Koln 1/2 "), std::string::npos);
  EXPECT_NE(text.find("<APP_TALVO_COMMENTS_CP437:24>Gr%81%E1e aus K%94ln %AB "), std::string::npos);

  EXPECT_EQ(importedAlike(source.app, dir.path() / "out.adi").replacedCharacters, 0);
}

// The text taken in by the import as a file of its own.
ImportSummary importText(App& app, const testing::TempDir& dir, const std::string& text) {
  writeFile(dir.path() / "in.adi", text);
  return importFile(app, entities(), dir.path() / "in.adi");
}

// A field of the log's record r (in the order records() gives them), without blanks around.
std::string storedField(App& app, std::size_t r, const char* name) {
  const std::vector<std::string> got = records(app);
  const store::DbfTable& t = app.ws.table();
  return std::string(store::trim(t.text(got.at(r).data(), t.fieldIndex(name))));
}

// Another program's files, resolved as typed contacts: the province of a STATE, a band kept
// when the file's frequency cannot be, a length counted in characters.
TEST(ExchangeAdifLists, AnotherProgramsOddFieldsAreReadAsTheyAreMeant) {
  const std::string file =
      "<EOH>\n"
      "<CALL:6>VE9ABC<QSO_DATE:8>19910305<TIME_ON:4>1200<FREQ:6>14.200<MODE:3>SSB<STATE:2>NB<EOR>\n"
      "<CALL:5>G3ABC<QSO_DATE:8>19910305<TIME_ON:4>1201<FREQ:5>14200<BAND:3>20m<MODE:3>SSB<EOR>\n"
      "<CALL:5>G3ABD<QSO_DATE:8>19910305<TIME_ON:4>1202<FREQ:4>fast<BAND:3>40M<MODE:3>SSB<EOR>\n"
      "<CALL:5>G3ABE<QSO_DATE:8>19910305<TIME_ON:4>1203<FREQ:5>14200<MODE:3>SSB<EOR>\n"
      "<CALL:5>OH2AB<QSO_DATE:8>19910305<TIME_ON:4>1204<FREQ:6>14.200<MODE:3>SSB<COMMENT:4>K\xC3\xA4ki<EOR>\n";
  testing::TempDir dir;
  Station s;
  const ImportSummary sum = importText(s.app, dir, file);
  EXPECT_EQ(sum.added, 5);
  EXPECT_EQ(sum.bandEdgeForFrequency, 2);
  EXPECT_EQ(sum.frequencyNotKept, 1);
  EXPECT_EQ(sum.lengthsInCharacters, 1);
  auto field = [&](std::size_t r, const char* name) { return storedField(s.app, r, name); };
  EXPECT_EQ(field(0, "Special"), "MAR");  // the call area says nothing
  EXPECT_EQ(field(1, "Band"), "14.000");
  EXPECT_EQ(field(2, "Band"), "7.000");
  EXPECT_EQ(field(3, "Band"), "0.000");
  EXPECT_EQ(field(4, "COMMENTS"), "K\x84ki");
}

// Every field of a record of an ADI text, by name (the first record whose CALL is `call`).
std::map<std::string, std::string> recordOf(const std::string& text, const std::string& call) {
  const AdifFile file = readAdif(text);
  for (const AdifRecord& r : file.records) {
    if (!r.find("CALL") || *r.find("CALL") != call) continue;
    std::map<std::string, std::string> fields;
    for (const AdifField& f : r.fields) fields[store::upperCase(f.name)] = std::string(f.value);
    return fields;
  }
  return {};
}

// The bands of today through the import and back out through the export: 2 m keeps two
// decimals (all the Band field has room for above 100 MHz) and its band; 70 cm lies beyond the
// highest frequency the log keeps and is counted.
TEST(ExchangeAdifLists, TwoMetresIsImportedAndExportedWithItsBand) {
  const std::string file =
      "<EOH>\n"
      "<CALL:5>G3ABC<QSO_DATE:8>20260305<TIME_ON:4>1200<FREQ:7>144.174<BAND:2>2m<MODE:3>FT8<EOR>\n"
      "<CALL:5>G3ABD<QSO_DATE:8>20260305<TIME_ON:4>1201<FREQ:7>148.000<MODE:2>FM<EOR>\n"
      "<CALL:5>G3ABE<QSO_DATE:8>20260305<TIME_ON:4>1202<FREQ:6>70.200<MODE:2>FM<EOR>\n"
      "<CALL:5>G3ABF<QSO_DATE:8>20260305<TIME_ON:4>1203<FREQ:7>432.100<MODE:2>FM<EOR>\n";
  testing::TempDir dir;
  Station s;
  const ImportSummary sum = importText(s.app, dir, file);
  EXPECT_EQ(sum.added, 4);
  EXPECT_EQ(sum.frequencyNotKept, 1);
  const char* const stored[] = {"144.17", "148.00", "70.200", "0.000"};
  for (std::size_t r = 0; r < std::size(stored); ++r) EXPECT_EQ(storedField(s.app, r, "Band"), stored[r]);

  const std::string text = exportedText(s.app, dir.path() / "out.adi");
  const struct {
    const char *call, *FREQ, *BAND;
  } cases[] = {{"G3ABC", "144.170", "2m"}, {"G3ABD", "148.000", "2m"}, {"G3ABE", "70.200", "4m"}};
  for (const auto& c : cases) {
    auto fields = recordOf(text, c.call);
    EXPECT_EQ(fields["FREQ"], c.FREQ) << c.call;
    EXPECT_EQ(fields["BAND"], c.BAND) << c.call;
  }
  importedAlike(s.app, dir.path() / "out.adi");
}

TEST(ExchangeAdifLists, EveryModeGoesOutFromAdifsListsAndComesBack) {
  // One contact a stored mode of the table, and a text of no mode.
  std::vector<testing::LoggedContact> contacts;
  std::vector<std::string> modes;
  for (const ModeEntry& e : modeTable()) modes.push_back(e.stored);
  modes.push_back("XYZ");
  for (std::size_t i = 0; i < modes.size(); ++i) {
    const std::string minute = std::to_string(100 + i % 60).substr(1);
    contacts.push_back({.call = "DL" + std::to_string(i) + "AB", .precall = "DL", .zone = "14", .mode = modes[i],
                        .time = std::to_string(10 + i / 60) + minute});
  }
  Station source;
  testing::logContacts(source.app, contacts);
  testing::TempDir dir;
  const std::string text = exportedText(source.app, dir.path() / "out.adi");
  for (std::size_t i = 0; i < modes.size(); ++i) {
    SCOPED_TRACE(modes[i]);
    auto fields = recordOf(text, contacts[i].call);
    EXPECT_TRUE(isAdifMode(fields["MODE"], fields["SUBMODE"])) << fields["MODE"] << "/" << fields["SUBMODE"];
  }
  // The pairs ADIF's lists give the modes older logs hold.
  struct Pair {
    const char *stored, *MODE, *SUBMODE;
  };
  const Pair pairs[] = {
      {"AMTO", "TOR", "AMTORFEC"}, {"PAC2", "PAC", "PAC2"},  {"PSK3", "PSK", "PSK31"},
      {"ASCI", "RTTY", "ASCI"},    {"USB", "SSB", "USB"},    {"LSB", "SSB", "LSB"},
      {"C4FM", "DIGITALVOICE", "C4FM"}, {"DSTA", "DIGITALVOICE", "DSTAR"},
      {"FT8", "FT8", ""},          {"FT4", "MFSK", "FT4"},   {"XYZ", "RTTY", ""},
  };
  for (const Pair& p : pairs) {
    SCOPED_TRACE(p.stored);
    const auto at = std::find(modes.begin(), modes.end(), p.stored) - modes.begin();
    auto fields = recordOf(text, contacts[static_cast<std::size_t>(at)].call);
    EXPECT_EQ(fields["MODE"], p.MODE);
    EXPECT_EQ(fields["SUBMODE"], p.SUBMODE);
  }
  importedAlike(source.app, dir.path() / "out.adi");
}

TEST(ExchangeAdifLists, DbReportsAndTodaysBandsGoOutAsAdifWantsThem) {
  struct Case {
    const char* call;
    double band;
    const char* mode;
    const char* rst;
    const char* BAND;
    const char* RST_SENT;
  };
  const Case cases[] = {
      {"DL1AA", 14.074, "FT8", "-12", "20m", "-12"}, {"DL1AB", 7.074, "FT8", "+05", "40m", "+05"},
      {"DL1AC", 5.357, "FT8", "-5", "60m", "-05"},   {"DL1AD", 0.475, "CW", "599", "630m", "599"},
      {"DL1AE", 0.137, "CW", "599", "2190m", "599"}, {"DL1AF", 70.2, "FM", "59", "4m", "59"},
  };
  std::vector<testing::LoggedContact> contacts;
  for (const Case& c : cases)
    contacts.push_back({.call = c.call, .precall = "DL", .zone = "14", .band = c.band, .mode = c.mode, .rst = c.rst});
  contacts.push_back({.call = "DL1AG", .precall = "DL", .zone = "14", .band = 0, .mode = "FM"});
  Station source;
  testing::logContacts(source.app, contacts);
  // A 2 m frequency as the field keeps it, at the cost of a decimal.
  source.app.ws.flush();
  source.app.ws.closeAll();
  {
    const fs::path path = source.app.ws.hostPath(source.app.files.XQSO);
    auto table = store::DbfTable::open(path, source.app.files.XQSO, {});
    table->writeFieldRaw(table->recordCount(), table->fieldIndex("Band"), "144.30");
  }
  openStationTables(source.app);
  testing::TempDir dir;
  const std::string text = exportedText(source.app, dir.path() / "out.adi");
  auto twoMetres = recordOf(text, "DL1AG");
  EXPECT_EQ(twoMetres["FREQ"], "144.300");
  EXPECT_EQ(twoMetres["BAND"], "2m");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.call);
    auto fields = recordOf(text, c.call);
    EXPECT_EQ(fields["BAND"], c.BAND);
    EXPECT_EQ(fields["RST_SENT"], c.RST_SENT);
  }
  importedAlike(source.app, dir.path() / "out.adi");
}

TEST(ExchangeAdifLists, AnotherProgramsFt8ContactKeepsItsModeAndDbReports) {
  testing::TempDir dir;
  writeFile(dir.path() / "wsjtx.adi",
            "WSJT-X ADIF Export<eoh>\n"
            "<call:5>JA1XY <gridsquare:4>PM95 <mode:3>FT8 <rst_sent:3>-12 <rst_rcvd:3>+05 <qso_date:8>20240103 "
            "<time_on:6>123015 <band:3>20m <freq:9>14.075123 <eor>\n"
            "<call:5>JA1XZ <mode:4>MFSK <submode:3>FT4 <rst_sent:3>-03 <rst_rcvd:3>-10 <qso_date:8>20240103 "
            "<time_on:6>123515 <band:3>20m <freq:9>14.081000 <eor>\n");
  Station s;
  EXPECT_EQ(importFile(s.app, entities(), dir.path() / "wsjtx.adi").added, 2);
  const std::vector<std::string> got = records(s.app);
  const store::DbfTable& t = s.app.ws.table();
  auto field = [&](std::size_t r, const char* name) {
    return std::string(store::trim(t.text(got[r].data(), t.fieldIndex(name))));
  };
  EXPECT_EQ(field(0, "Mode"), "FT8");
  EXPECT_EQ(field(0, "RST"), "-12");
  EXPECT_EQ(field(0, "RSTRX"), "+05");
  EXPECT_EQ(field(1, "Mode"), "FT4");
  EXPECT_EQ(field(1, "RSTRX"), "-10");
}

}  // namespace
}  // namespace talvo::exchange
