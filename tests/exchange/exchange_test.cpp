// The log exchange on stations: the lossless round trip (the demo log and a fixture of every
// odd contact), files of other programs resolved as typed contacts, Cabrillo, confirmations,
// files that cannot be read, the duplicate rule and the station lock.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "data/layouts.h"
#include "demo_station.h"
#include "exchange/exchange_fixtures.h"
#include "exchange/entity_numbers.h"
#include "exchange/exchange.h"
#include "exchange/station.h"
#include "store/dbf_table.h"
#include "support/station.h"
#include "support/temp_dir.h"

namespace talvo::exchange {
namespace {

namespace fs = std::filesystem;
using store::Date;
using store::Value;
using testing::Station;
using namespace fixtures;

// Sizes are checked first with ASSERT, so the loop only indexes records that both sides have; each
// mismatch names the contact, counting from 1.
void expectSameRecords(const std::vector<std::string>& a, const std::vector<std::string>& b) {
  ASSERT_EQ(a.size(), b.size());
  for (std::size_t i = 0; i < a.size(); ++i) EXPECT_EQ(a[i], b[i]) << "contact " << i + 1;
}

// The demo log, exported and imported into an empty station, must come back as the same records
// byte for byte, with no duplicate and no problem.
TEST(ExchangeRoundTrip, TheDemoLogComesBackFieldForField) {
  testing::TempDir dir;
  makeDemo(dir.path() / "demo", demo::kDefaultContacts);
  auto demo = openStation(dir.path() / "demo");
  ASSERT_TRUE(demo);
  const fs::path file = dir.path() / "demo.adi";
  // No since date, so every contact of the demo is written; W3DEMO is the station call handed to
  // the export.
  const ExportSummary out = exportLog(demo->app(), entities(), file, std::nullopt, "W3DEMO");
  EXPECT_EQ(out.exported, demo::kDefaultContacts);

  Station empty;
  const ImportSummary in = importFile(empty.app, entities(), file);
  EXPECT_EQ(in.added, demo::kDefaultContacts);
  EXPECT_EQ(in.duplicates, 0);
  EXPECT_TRUE(in.problems.empty());
  expectSameRecords(records(empty.app), records(demo->app()));
}

// One contact of the fixture: every field written as given (raw texts, not through the form).
struct Odd {
  const char* why;
  std::string call, precall, special, zone;
  Date date;
  std::string time;
  // The frequency in MHz that goes into Band, 0 for none.
  double band;
  std::string mode, rst, rstrx;
  // The fields from here on have defaults, so a fixture row can stop after rstrx or after any
  // later field.
  bool confirm = false, printqsl = false, sentqsl = false;
  std::string manager = {}, qsldata = {}, comments = {};
  // One flag sets all three tag fields, Tagflag, Tagmode and Tagband.
  bool tags = false;
};

void logOdd(App& app, const std::vector<Odd>& contacts) {
  app.ws.select(kAreaQso);
  for (const Odd& c : contacts) {
    // appendBlank makes the new record current and replace fills it; after the loop the last
    // contact is current, which the deletion below depends on.
    app.ws.appendBlank();
    app.ws.replace({{"Call", Value(c.call)},         {"Precall", Value(c.precall)},   {"Special", Value(c.special)},
                    {"Qzone", Value(c.zone)},         {"Date", Value(c.date)},         {"Time", Value(c.time)},
                    {"Band", Value(c.band)},          {"Mode", Value(c.mode)},         {"RST", Value(c.rst)},
                    {"RSTRX", Value(c.rstrx)},        {"Confirm", Value(c.confirm)},   {"Printqsl", Value(c.printqsl)},
                    {"Sentqsl", Value(c.sentqsl)},    {"MANAGER", Value(c.manager)},   {"QSLDATA", Value(c.qsldata)},
                    {"COMMENTS", Value(c.comments)},  {"Tagflag", Value(c.tags)},      {"Tagmode", Value(c.tags)},
                    {"Tagband", Value(c.tags)}});
  }
}

TEST(ExchangeRoundTrip, EveryOddContactComesBackByteForByte) {
  const Date d = Date::fromYmd(1985, 6, 1);
  const std::vector<Odd> odd = {
      {"deleted country (GDR)", "DM2ABC", "DM", "", "14", d, "1200", 14.020, "CW", "599", "579"},
      {"deleted country (Yemen Arab Rep.)", "4W1AB", "4W", "", "21", d, "1201", 21.300, "SSB", "59", "57"},
      {"country not determined", "XX1ABC", "?", "?", "? ", d, "1202", 7.005, "CW", "599", "599"},
      {"out of band", "G3ABC", "G", "", "14", d, "1203", 14.400, "SSB", "59", "59"},
      {"60 m", "G3ABD", "G", "", "14", d, "1204", 5.350, "SSB", "59", "59"},
      {"no frequency (an import's unknown band)", "G3ABE", "G", "", "14", d, "1205", 0, "CW", "599", "599"},
      {"manager and route", "VP2MAB", "VP2M", "", "08", d, "1206", 14.195, "SSB", "59", "59", false, false, true,
       "W1MGR", "via bureau", ""},
      {"comment with letters beyond ASCII", "DL1ABC", "DL", "", "14", d, "1207", 14.021, "CW", "599", "599", true,
       false, false, "", "", "Gr\x81\xE1" "e aus K\x94ln \xAB \xC4\xC4"},
      {"US state", "W6ABC", "K", "CA", "03", d, "1208", 14.230, "SSB", "59", "59"},
      {"US station without state", "W6ABD", "K", "", "? ", d, "1209", 14.230, "SSB", "59", "59"},
      {"maritime provinces", "VE1ABC", "VE", "MAR", "05", d, "1210", 14.230, "SSB", "59", "59"},
      {"oblast", "UA3ABC", "UA1", "UA3A", "16", d, "1211", 14.010, "CW", "599", "599"},
      {"oblast unknown", "UA1ZZZ", "UA1", "?", "16", d, "1212", 14.010, "CW", "599", "599"},
      {"mode ADIF knows, mode it does not", "JA1ABC", "JA", "", "25", d, "1213", 14.100, "PKT", "", "", false, true,
       true},
      {"mode ADIF does not know", "JA1ABD", "JA", "", "25", d, "1214", 14.100, "XYZ", "5NN", "1", false, true},
      {"tags of a tagging run", "JA1ABE", "JA", "", "25", d, "1215", 14.100, "CW", "599", "599", false, false,
       false, "", "", "", true},
      {"odd zone", "JA1ABF", "JA", "", "5", d, "1216", 14.100, "CW", "599", "599"},
      {"no zone, no special", "JA1ABG", "JA", "", "", d, "1217", 14.100, "CW", "599", "599"},
      {"lower-case call, empty date and time", "w1aw/p", "K", "", "05", Date(), "", 14.100, "CW", "599", "599"},
  };
  Station source;
  logOdd(source.app, odd);
  // A contact marked for deletion stays behind.
  logOdd(source.app, {{"marked for deletion", "JA9ZZZ", "JA", "", "25", d, "2359", 14.1, "CW", "599", "599"}});
  // Marks the record just appended, the JA9ZZZ contact, so the export skips it and counts it in
  // markedForDeletion.
  source.app.ws.deleteRecord();

  testing::TempDir dir;
  const fs::path file = dir.path() / "odd.adi";
  const ExportSummary out = exportLog(source.app, entities(), file, std::nullopt, "");
  EXPECT_EQ(out.exported, static_cast<long>(odd.size()));
  EXPECT_EQ(out.markedForDeletion, 1);
  EXPECT_EQ(out.withoutEntityNumber, 1);  // the "?" contact

  Station target;
  const ImportSummary in = importFile(target.app, entities(), file);
  // Only live contacts are expected back, so added equals the rows of the fixture, and the
  // comparison below uses liveRecords.
  EXPECT_EQ(in.added, static_cast<long>(odd.size()));
  EXPECT_TRUE(in.problems.empty());
  EXPECT_TRUE(in.cut.empty());
  EXPECT_EQ(in.replacedCharacters, 0);
  // Carried over as logged, the contacts still undetermined are counted as such.
  EXPECT_EQ(in.unresolvedCountry, 1);
  EXPECT_EQ(in.unresolvedZone, 2);  // the "?" country's and the US station's without a state
  // The one oblast left at '?', that of UA1ZZZ.
  EXPECT_EQ(in.unresolvedOblast, 1);
  expectSameRecords(records(target.app), liveRecords(source.app));

  // What other programs read of it: ADIF's own names, the comment in ASCII (the exact text
  // escaped in our own field).
  const std::string text = readFile(file);
  // The 22 counts the ASCII text up to the two dashes, 6+1+3+1+4+1+3+1+2; the blank after it
  // separates the tags.
  EXPECT_NE(text.find("<COMMENT:22>Grusse aus Koln 1/2 -- "), std::string::npos);
  // Each byte beyond ASCII is written as % and two hex digits, three characters instead of one, so
  // the 19-byte comment with six such bytes grows to 19 + 6×2 = 31.
  EXPECT_NE(text.find("<APP_TALVO_COMMENTS_CP437:31>Gr%81%E1e aus K%94ln %AB %C4%C4 "), std::string::npos);
  // 229 is the number that the entity table gives DM, as the entity-number test checks.
  EXPECT_NE(text.find("<DXCC:3>229 "), std::string::npos);
  EXPECT_NE(text.find("<STATE:2>CA "), std::string::npos);
  EXPECT_NE(text.find("<QSL_VIA:5>W1MGR "), std::string::npos);
  EXPECT_NE(text.find("<APP_TALVO_QSLDATA:10>via bureau "), std::string::npos);
  EXPECT_EQ(text.find("JA9ZZZ"), std::string::npos);
}

// The since date is inclusive: the contact moved to that very date is written, and the one left
// earlier is counted in beforeSince.
TEST(ExchangeRoundTrip, SinceLeavesOutEarlierContacts) {
  Station source;
  testing::logContacts(source.app, {{"W1AW", "K", "CT"}, {"DL1AB", "DL"}});
  // Record 2 is DL1AB, the second contact logged.
  source.app.ws.goTo(2);
  source.app.ws.replace("Date", Value(Date::fromYmd(1991, 3, 6)));
  testing::TempDir dir;
  const ExportSummary out = exportLog(source.app, entities(), dir.path() / "x.adi", Date::fromYmd(1991, 3, 6), "");
  EXPECT_EQ(out.exported, 1);
  EXPECT_EQ(out.beforeSince, 1);
  EXPECT_NE(readFile(dir.path() / "x.adi").find("DL1AB"), std::string::npos);
  EXPECT_EQ(readFile(dir.path() / "x.adi").find("W1AW"), std::string::npos);
}

// Field texts as expectContacts compares them: trimmed, the date as YYYYMMDD, and the band as its
// text with three decimals.
struct Expected {
  std::string call, precall, special, zone, date, time, band, mode, rst, rstrx;
  bool confirm = false, printqsl = false;
  std::string manager = {}, comments = {};
};

// The count is checked with ASSERT first. Records are then compared in table order against `want`,
// each text field trimmed on the right and Band on both sides.
void expectContacts(App& app, const std::vector<Expected>& want) {
  app.ws.select(kAreaQso);
  ASSERT_EQ(app.ws.lastRec(), want.size());
  for (std::uint32_t r = 1; r <= want.size(); ++r) {
    app.ws.goTo(r);
    const Expected& w = want[r - 1];
    SCOPED_TRACE(w.call);
    auto text = [&](const char* f) { return std::string(store::trimRight(app.ws.fieldText(f))); };
    EXPECT_EQ(text("Call"), w.call);
    EXPECT_EQ(text("Precall"), w.precall);
    EXPECT_EQ(text("Special"), w.special);
    EXPECT_EQ(text("Qzone"), w.zone);
    EXPECT_EQ(text("Date"), w.date);
    EXPECT_EQ(text("Time"), w.time);
    EXPECT_EQ(std::string(store::trim(app.ws.fieldText("Band"))), w.band);
    EXPECT_EQ(text("Mode"), w.mode);
    EXPECT_EQ(text("RST"), w.rst);
    EXPECT_EQ(text("RSTRX"), w.rstrx);
    EXPECT_EQ(app.ws.field("Confirm").logical(), w.confirm);
    EXPECT_EQ(app.ws.field("Printqsl").logical(), w.printqsl);
    EXPECT_EQ(text("MANAGER"), w.manager);
    EXPECT_EQ(text("COMMENTS"), w.comments);
  }
}

TEST(ExchangeImport, AnotherProgramsAdifFileGivesTheContactsTheFormWould) {
  const std::string file =
      "Generated by OtherLog 2.3 on 2026-01-02\r\n"
      "<adif_ver:5>3.1.1\r\n<programid:8>OtherLog\r\n<USERDEF1:8:N>EPC_NUMB\r\n<eoh>\r\n\r\n"
      "<call:6>JA1XYZ <qso_date:8>19910305 <time_on:6>123456 <freq:8>14.02500 <band:3>20m <mode:2>CW "
      "<rst_sent:3>599 <rst_rcvd:3>579 <gridsquare:4>PM95 <name:4>Taro <qsl_rcvd:1>N <eor>\r\n"
      "<call:5>W1ABC <qso_date:8>19910306 <time_on:4>0100 <band:3>40m <mode:3>SSB <state:2>MA "
      "<comment:17>Gr\xC3\xBC\xC3\x9F" "e aus K\xC3\xB6ln<eor>\r\n"
      "<call:5>VE3XY <qso_date:8>19910306 <time_on:4>0102 <freq:5>3.795 <mode:3>LSB <EPC_NUMB:3>123 <eor>\r\n"
      "<call:6>4W1ABC <qso_date:8>19850101 <time_on:4>0800 <freq:6>21.250 <mode:3>SSB <dxcc:3>154 <eor>\r\n"
      "<call:6>4W1ABD <qso_date:8>19850101 <time_on:4>0801 <freq:6>21.250 <mode:3>SSB <cqz:2>21 <eor>\r\n"
      "<call:6>K1ABCD <qso_date:8>19910306 <time_on:4>0103 <freq:6>14.010 <cqz:1>5 <eor>\r\n"
      "<call:6>UA3ABC <qso_date:8>19910306 <time_on:4>0104 <freq:6>14.010 <mode:2>CW <eor>\r\n"
      "<call:6>KH6ABC <qso_date:8>19910306 <time_on:4>0105 <freq:6>14.200 <mode:3>SSB <rst_sent:3>579 <eor>\r\n"
      "<call:5>DL1AB <qso_date:8>19910306 <time_on:4>0106 <freq:7>432.100 <mode:2>FM <eor>\r\n"
      "<call:5>G3ABC <qso_date:8>19910306 <time_on:4>0107 <band:3>15m <mode:2>CW <lotw_qsl_rcvd:1>Y "
      "<qsl_sent:1>R <eor>\r\n"
      "<call:5>F6ABC <qso_date:8>19910306 <time_on:4>0108 <freq:6>28.500 <mode:3>SSB <qsl_via:5>f6xyz "
      "<comment:31>a comment longer than our field<eor>\r\n"
      "<qso_date:8>19910306 <time_on:4>0109 <freq:6>28.500 <mode:3>SSB <eor>\r\n"
      "<call:5>G3ABD <qso_date:8>19910231 <time_on:4>0109 <freq:6>28.500 <mode:3>SSB <eor>\r\n"
      "<call:5>G3ABC <qso_date:8>19910306 <time_on:4>0107 <band:3>15m <mode:2>CW <eor>\r\n";
  testing::TempDir dir;
  writeFile(dir.path() / "other.adi", file);
  Station s;
  const ImportSummary sum = importFile(s.app, entities(), dir.path() / "other.adi");
  EXPECT_EQ(sum.format, "ADIF");
  EXPECT_EQ(sum.records, 14);
  EXPECT_EQ(sum.added, 11);
  EXPECT_EQ(sum.duplicates, 1);
  // DL1AB on 432.100 MHz: the frequency is not kept and Band reads 0.000.
  EXPECT_EQ(sum.frequencyNotKept, 1);
  // F6ABC's 31-character comment is cut to the 25 characters of the field, "a comment longer than
  // our".
  EXPECT_EQ(sum.cut.at("COMMENTS"), 1);
  EXPECT_EQ(sum.ignoredFields.at("GRIDSQUARE"), 1);
  EXPECT_EQ(sum.ignoredFields.at("EPC_NUMB"), 1);
  ASSERT_EQ(sum.problems.size(), 2u);
  EXPECT_EQ(sum.problems[0].line, 18);
  EXPECT_EQ(sum.problems[0].why, "no CALL");
  EXPECT_EQ(sum.problems[1].line, 19);
  // The 4W1ABD of 1985 has no entity number: the Yemen of 4W did not exist yet, the country
  // stays undetermined, and the zone of the file is kept.
  expectContacts(
      s.app,
      {{"JA1XYZ", "JA", "", "25", "19910305", "1234", "14.025", "CW", "599", "579"},
       {"W1ABC", "K", "MA", "05", "19910306", "0100", "7.000", "SSB", "59", "59", false, false, "",
        "Gr\x81\xE1" "e aus K\x94ln"},
       {"VE3XY", "VE", "ONT", "04", "19910306", "0102", "3.795", "SSB", "59", "59"},
       {"4W1ABC", "4W", "", "21", "19850101", "0800", "21.250", "SSB", "59", "59"},
       {"4W1ABD", "?", "?", "21", "19850101", "0801", "21.250", "SSB", "59", "59"},
       {"K1ABCD", "K", "", "05", "19910306", "0103", "14.010", "CW", "599", "599"},
       {"UA3ABC", "UA1", "UA3A", "16", "19910306", "0104", "14.010", "CW", "599", "599"},
       {"KH6ABC", "KH6", "HI", "31", "19910306", "0105", "14.200", "SSB", "57", "59"},
       {"DL1AB", "DL", "", "14", "19910306", "0106", "0.000", "FM", "59", "59"},
       {"G3ABC", "G", "", "14", "19910306", "0107", "21.000", "CW", "599", "599", true, true},
       {"F6ABC", "F", "", "14", "19910306", "0108", "28.500", "SSB", "59", "59", false, false, "F6XYZ",
        "a comment longer than our"}});
  // The rows above show the conversions. TIME_ON 123456 loses its seconds, and a record with only
  // BAND gets 7.000 for 40m and 21.000 for 15m. LSB is stored as SSB, and a missing RST is 599 on
  // CW and 59 on SSB. KH6ABC's sent 579 becomes 57 on SSB, cqz 5 becomes 05 and f6xyz becomes
  // F6XYZ. LOTW_QSL_RCVD Y sets Confirm and QSL_SENT R sets Printqsl. Only 4W1ABD is left without
  // a country.
  EXPECT_EQ(sum.unresolvedCountry, 1);
}

TEST(ExchangeImport, ACabrilloLogGivesItsContacts) {
  const std::string log =
      "START-OF-LOG: 3.0\nCONTEST: CQ-WW-CW\nCALLSIGN: W3DEMO\nCATEGORY-OPERATOR: SINGLE-OP\n"
      "QSO:  3505 CW 1991-11-30 0002 W3DEMO        599 05     DL1ABC        599 14\n"
      "QSO: 14025 CW 1991-11-30 0104 W3DEMO        599 05     W1AW          599 05     0\n"
      "QSO: 21025 CW 1991-11-30 0110 W3DEMO        599 05     QQ1AA         599 33\n"
      "QSO: 28025 CW 1991-11-30 0111 W3DEMO        599 05     JA1XYZ        579 25\n"
      "QSO: 28025 CW 1991-11-30 0170 W3DEMO        599 05     JA1XYZ        579 25\n"
      "END-OF-LOG:\n";
  testing::TempDir dir;
  writeFile(dir.path() / "ww.log", log);
  Station s;
  const ImportSummary sum = importFile(s.app, entities(), dir.path() / "ww.log");
  EXPECT_EQ(sum.format, "Cabrillo");
  EXPECT_EQ(sum.added, 4);
  ASSERT_EQ(sum.problems.size(), 1u);
  EXPECT_EQ(sum.problems[0].line, 9);
  EXPECT_EQ(sum.unresolvedCountry, 1);
  EXPECT_EQ(sum.unresolvedZone, 0);  // the zones of the exchange
  // Each zone comes from the received exchange, 33 for QQ1AA too, and the received report goes to
  // RSTRX, as JA1XYZ's 579 shows.
  expectContacts(s.app, {{"DL1ABC", "DL", "", "14", "19911130", "0002", "3.505", "CW", "599", "599"},
                         {"W1AW", "K", "", "05", "19911130", "0104", "14.025", "CW", "599", "599"},
                         {"QQ1AA", "?", "?", "33", "19911130", "0110", "21.025", "CW", "599", "599"},
                         {"JA1XYZ", "JA", "", "25", "19911130", "0111", "28.025", "CW", "599", "579"}});
}

// The file's lower-case w1aw matches the logged W1AW and is a duplicate. DL1AB at 120000 and at
// 1200 are one contact within the file, so only the first DL1AB is added. A second import finds
// all three already there.
TEST(ExchangeImport, TheSameContactIsAddedOnce) {
  Station s;
  testing::logContacts(s.app, {{"W1AW", "K", "CT", "05"}});
  testing::TempDir dir;
  writeFile(dir.path() / "a.adi",
            "<EOH><CALL:4>w1aw<QSO_DATE:8>19910305<TIME_ON:4>1200<FREQ:6>14.195<EOR>"
            "<CALL:5>DL1AB<QSO_DATE:8>19910305<TIME_ON:6>120000<EOR>"
            "<CALL:5>DL1AB<QSO_DATE:8>19910305<TIME_ON:4>1200<EOR>");
  const ImportSummary first = importFile(s.app, entities(), dir.path() / "a.adi");
  EXPECT_EQ(first.added, 1);
  EXPECT_EQ(first.duplicates, 2);
  const ImportSummary again = importFile(s.app, entities(), dir.path() / "a.adi");
  EXPECT_EQ(again.added, 0);
  EXPECT_EQ(again.duplicates, 3);
  EXPECT_EQ(records(s.app).size(), 2u);
}

// Each case must throw ExchangeError from both importFile and confirmFile, leave the QSO table's
// bytes as they were and create no XSCRAP2 file. A header with no records and a Cabrillo log with
// no contacts count as unreadable too.
TEST(ExchangeImport, AFileThatCannotBeReadChangesNothing) {
  struct Case {
    const char* name;
    const char* text;  // nullptr: no file at all
  };
  const Case cases[] = {
      {"no file", nullptr},
      {"neither format", "\x01\x02garbage with no fields"},
      {"a header without records", "made by hand\n<ADIF_VER:5>3.1.4<EOH>\n"},
      {"a record without its end", "<EOH><CALL:4>W1AW<QSO_DATE:8>19910305"},
      {"a field longer than the file", "<EOH><CALL:400>W1AW<EOR>"},
      {"Cabrillo without contacts", "START-OF-LOG: 3.0\nCONTEST: CQ-WW-CW\nEND-OF-LOG:\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Station s;
    testing::logContacts(s.app, {{"W1AW", "K", "CT", "05"}});
    s.app.ws.flush();
    const fs::path table = s.app.ws.hostPath(s.app.files.XQSO);
    const std::string before = readFile(table);
    testing::TempDir dir;
    const fs::path file = dir.path() / "in.adi";
    if (c.text) writeFile(file, c.text);
    EXPECT_THROW(importFile(s.app, entities(), file), ExchangeError);
    EXPECT_THROW(confirmFile(s.app, file, dir.path() / "unmatched.txt"), ExchangeError);
    EXPECT_EQ(readFile(table), before);
    EXPECT_FALSE(fs::exists(s.app.ws.hostPath(s.app.files.XSCRAP2)));
  }
}

// A folder with a child at XSCRAP2's path makes the import fail. The table must keep its bytes and
// the log must stay open with its one contact. The same import then succeeds once the folder is
// removed.
TEST(ExchangeImport, ALogThatCannotBeWrittenStaysAsItWas) {
  Station s;
  testing::logContacts(s.app, {{"W1AW", "K", "CT", "05"}});
  s.app.ws.flush();
  const fs::path table = s.app.ws.hostPath(s.app.files.XQSO);
  const std::string before = readFile(table);
  // The new log cannot be written where it is made: a folder stands in the way.
  fs::create_directory(s.app.ws.hostPath(s.app.files.XSCRAP2));
  fs::create_directory(s.app.ws.hostPath(s.app.files.XSCRAP2) / "inside");
  testing::TempDir dir;
  writeFile(dir.path() / "a.adi", "<EOH><CALL:5>DL1AB<QSO_DATE:8>19910305<TIME_ON:4>1300<EOR>");
  // Any exception type is accepted here, not only ExchangeError.
  EXPECT_ANY_THROW(importFile(s.app, entities(), dir.path() / "a.adi"));
  EXPECT_EQ(readFile(table), before);
  // The log is open again as it was, and takes the contact once the way is clear.
  EXPECT_EQ(records(s.app).size(), 1u);
  fs::remove_all(s.app.ws.hostPath(s.app.files.XSCRAP2));
  EXPECT_EQ(importFile(s.app, entities(), dir.path() / "a.adi").added, 1);
  EXPECT_EQ(records(s.app).size(), 2u);
}

TEST(ExchangeConfirm, AConfirmationFileConfirmsExactlyTheMatchingContacts) {
  Station s;
  const Date d = Date::fromYmd(1991, 3, 5);
  testing::logContacts(s.app, {
      {.call = "W1AW", .precall = "K", .band = 14.020, .mode = "CW", .date = d, .time = "1200"},
      {.call = "JA1XYZ", .precall = "JA", .band = 21.200, .mode = "SSB", .date = d, .time = "2350"},
      {.call = "G3ABC", .precall = "G", .band = 7.010, .mode = "CW", .date = d, .time = "1000"},
      {.call = "F6ABC", .precall = "F", .band = 14.020, .mode = "CW", .date = d, .time = "1200"},
      {.call = "VE3ABC", .precall = "VE", .band = 14.080, .mode = "RTTY", .date = d, .time = "1300"},
      {.call = "OH2AB", .precall = "OH", .band = 14.200, .mode = "SSB", .confirm = true, .date = d, .time = "1400"},
      {.call = "DL1AB", .precall = "DL", .band = 14.020, .mode = "CW", .date = d, .time = "1500"},
      {.call = "K1ABC", .precall = "K", .band = 14.020, .mode = "CW", .date = d, .time = "1600"},
  });
  s.app.ws.flush();
  const std::vector<std::string> before = records(s.app);
  const std::string file =
      "ARRL Logbook of the World Status Report\n<PROGRAMID:4>LoTW\n<eoh>\n"
      "<CALL:4>W1AW <BAND:3>20M <MODE:2>CW <QSO_DATE:8>19910305 <TIME_ON:6>121500 <QSL_RCVD:1>Y <eor>\n"
      "<CALL:6>JA1XYZ <BAND:3>15m <MODE:3>SSB <SUBMODE:3>USB <QSO_DATE:8>19910306 <TIME_ON:4>0010 "
      "<LOTW_QSL_RCVD:1>Y <eor>\n"
      "<CALL:5>G3ABC <BAND:3>40m <MODE:2>CW <QSO_DATE:8>19910305 <TIME_ON:4>1045 <QSL_RCVD:1>Y <eor>\n"
      "<CALL:5>F6ABC <BAND:3>15m <MODE:2>CW <QSO_DATE:8>19910305 <TIME_ON:4>1200 <QSL_RCVD:1>Y <eor>\n"
      "<CALL:6>VE3ABC <FREQ:6>14.070 <MODE:3>PSK <QSO_DATE:8>19910305 <TIME_ON:4>1300 <QSL_RCVD:1>Y <eor>\n"
      "<CALL:5>OH2AB <BAND:3>20m <MODE:3>SSB <QSO_DATE:8>19910305 <TIME_ON:4>1400 <QSL_RCVD:1>Y <eor>\n"
      "<CALL:5>DL1AB <BAND:3>20m <MODE:2>CW <QSO_DATE:8>19910305 <TIME_ON:4>1500 <QSL_RCVD:1>N <eor>\n"
      "<CALL:5>K1ABC <BAND:3>20m <MODE:3>SSB <QSO_DATE:8>19910305 <TIME_ON:4>1600 <QSL_RCVD:1>Y <eor>\n";
  testing::TempDir dir;
  writeFile(dir.path() / "lotw.adi", file);
  const ConfirmSummary sum = confirmFile(s.app, dir.path() / "lotw.adi", dir.path() / "unmatched.txt");
  EXPECT_EQ(sum.records, 8);
  EXPECT_EQ(sum.matched, 3);
  EXPECT_EQ(sum.alreadyConfirmed, 1);
  EXPECT_EQ(sum.unmatched, 3);
  EXPECT_EQ(sum.notConfirmations, 1);

  const std::vector<bool> confirmed = {true, true, false, false, true, true, false, false};
  const std::vector<std::string> after = records(s.app);
  ASSERT_EQ(after.size(), before.size());
  // The byte offset of Confirm within a raw record; the check below lets that one byte change, to
  // 'T' or 'F', and no other.
  const int at = s.app.ws.table().fields()[s.app.ws.table().fieldIndex("Confirm")].offset;
  for (std::size_t i = 0; i < after.size(); ++i) {
    EXPECT_EQ(after[i][at], confirmed[i] ? 'T' : 'F') << i;
    std::string unchanged = after[i];
    unchanged[at] = before[i][at];
    EXPECT_EQ(unchanged, before[i]) << "only Confirm may change, contact " << i + 1;
  }
  // The unmatched file names each record by its line and lists DL1AB's no-confirmation record as
  // well as the three unmatched ones; the matched W1AW is absent.
  const std::string unmatched = readFile(dir.path() / "unmatched.txt");
  for (const char* line : {"line 6: G3ABC", "line 7: F6ABC", "line 10: DL1AB", "line 11: K1ABC"})
    EXPECT_NE(unmatched.find(line), std::string::npos) << line;
  EXPECT_EQ(unmatched.find("W1AW"), std::string::npos);

  // Once more: everything it matched is confirmed already, and no contact is added.
  const ConfirmSummary again = confirmFile(s.app, dir.path() / "lotw.adi", dir.path() / "unmatched.txt");
  EXPECT_EQ(again.matched, 0);
  // The three matched before, and OH2AB.
  EXPECT_EQ(again.alreadyConfirmed, 4);
  EXPECT_EQ(records(s.app).size(), before.size());
}

// Times are HHMM numbers, not minutes. The last 2350 of one day to 0010 of the next is 10 + 10 =
// 20 minutes either way round, 0000 to 2359 is 23×60+59 = 1439, and 2359 to 0000 two days later is
// 1 + 1440 = 1441.
TEST(ExchangeConfirm, ThirtyMinutesOverMidnight) {
  const Date d = Date::fromYmd(1991, 12, 31);
  const Date next = Date::fromYmd(1992, 1, 1);
  struct Case {
    Date a;
    int ta;
    Date b;
    int tb;
    long minutes;
  };
  const Case cases[] = {
      {d, 2350, next, 10, 20}, {next, 10, d, 2350, 20}, {d, 1200, d, 1230, 30}, {d, 0, d, 2359, 1439},
      {d, 2359, next.plusDays(1), 0, 1441},
  };
  for (const Case& c : cases) EXPECT_EQ(minutesApart(c.a, c.ta, c.b, c.tb), c.minutes);
}

// A second open of a station already held fails with Status::InUse and the text
// kStationInUseByExchange.
TEST(ExchangeStation, AStationAnotherExchangeHoldsIsRefusedInItsName) {
  testing::TempDir dir;
  const fs::path station = makeDemo(dir.path() / "demo", 0);
  auto first = openStation(station);
  ASSERT_TRUE(first);
  OpenStation::Status status;
  std::string error;
  EXPECT_FALSE(OpenStation::open(station, "", &status, &error));
  EXPECT_EQ(status, OpenStation::Status::InUse);
  EXPECT_EQ(error, kStationInUseByExchange);
}

// ---- the command itself ----

TEST(ExchangeCommand, RefusesAStationTheProgramHoldsAndWorksOnceItIsFree) {
  // The command's exit status is 0 on success and 1 for an import file that does not exist. It is
  // 2 for a held station, for a folder that is no station and for an impossible --since date.
  testing::TempDir dir;
  const fs::path source = makeDemo(dir.path() / "source", 30);
  const fs::path target = makeDemo(dir.path() / "target", 0);
  const fs::path file = dir.path() / "log.adi";

  // A report the program printed to disk is the operator's until printed: the exchange leaves it.
  writeFile(source / "REPORT1.PRN", "a report\r\n");
  CommandRun r = exchangeCommand("export '" + source.string() + "' '" + file.string() + "'", dir.path());
  EXPECT_EQ(r.status, 0) << r.output;
  EXPECT_NE(r.output.find("30 contacts were written"), std::string::npos) << r.output;
  EXPECT_EQ(readFile(source / "REPORT1.PRN"), "a report\r\n");

  const std::string before = readFile(target / "DEMQSO.DBF");
  {
    // Held only inside this block; once `held` is destroyed at the brace, the same import
    // succeeds.
    auto held = openStation(target);  // as the running program holds it
    ASSERT_TRUE(held);
    r = exchangeCommand("import '" + target.string() + "' '" + file.string() + "'", dir.path());
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.output.find("TALVO is already running for this station!"), std::string::npos) << r.output;
  }
  // The refused import left the target's QSO table as it was.
  EXPECT_EQ(readFile(target / "DEMQSO.DBF"), before);

  r = exchangeCommand("import '" + target.string() + "' '" + file.string() + "'", dir.path());
  EXPECT_EQ(r.status, 0) << r.output;
  EXPECT_NE(r.output.find("30 contacts were added."), std::string::npos) << r.output;

  r = exchangeCommand("import '" + target.string() + "' '" + (dir.path() / "missing.adi").string() + "'", dir.path());
  EXPECT_EQ(r.status, 1);
  r = exchangeCommand("import '" + dir.path().string() + "' '" + file.string() + "'", dir.path());
  EXPECT_EQ(r.status, 2);
  EXPECT_NE(r.output.find("No TALVO station"), std::string::npos) << r.output;
  r = exchangeCommand("export --since 1991-02-30 '" + source.string() + "' '" + file.string() + "'", dir.path());
  EXPECT_EQ(r.status, 2);
}

}  // namespace
}  // namespace talvo::exchange
