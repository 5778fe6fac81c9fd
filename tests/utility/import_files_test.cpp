// Contest logs brought into the log: small files of each layout written here, imported as the
// operator does it (keys typed into the screens), and the log compared field by field; the
// needed-QSO choice, QSL labels only, what a strange line, a second import and an Esc do;
// every way out leaves no scratch file and the look-ups as they were.
#include "utility/import_files.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "data/layouts.h"
#include "platform/backend.h"
#include "printer/printed_file.h"
#include "store/file_io.h"
#include "support/screen_spy.h"
#include "support/station.h"

namespace talvo {
namespace {

namespace fs = std::filesystem;
using store::Date;
using store::Value;
using testing::LoggedContact;
using testing::RowContains;
using testing::Station;

constexpr const char* kClock = "1993-12-01 12:00:00";

// Texts filled to their column widths, one after the other.
std::string columns(std::initializer_list<std::pair<std::string, int>> cols) {
  std::string line;
  for (const auto& [text, width] : cols) {
    std::string t = text.substr(0, static_cast<std::size_t>(width));
    t.resize(static_cast<std::size_t>(width), ' ');
    line += t;
  }
  return line;
}

// A line of each layout; the serial number is written and never read.
std::string ct7(const char* date, const char* time, const char* band, const char* mode, const char* call,
                const char* rst, const char* exchange) {
  return columns({{date, 9}, {time, 4}, {"   123", 6}, {band, 4}, {mode, 5}, {call, 15}, {rst, 4}, {exchange, 5}});
}
std::string ct6(const char* date, const char* time, const char* band, const char* call, const char* rst,
                const char* exchange) {
  return columns({{date, 9}, {time, 4}, {"   123", 6}, {band, 4}, {call, 15}, {rst, 4}, {exchange, 5}});
}
std::string na(const char* date, const char* band, const char* mode, const char* time, const char* call,
               const char* exchange) {
  return columns({{date, 14}, {band, 5}, {mode, 4}, {time, 8}, {"   123", 6}, {call, 13}, {"599", 9}, {exchange, 4}});
}

// The file name typed over the form's "C:\TALVO\FILENAME.RES", the rest of it deleted.
std::string typedName(const std::string& name) {
  std::string keys = name;
  for (std::size_t i = name.size(); i < 21; ++i) keys += "{Del}";
  return keys;
}

// The keys of a CT import: backup confirmed, version, contest, file name, the rest of the
// form (`form`), the status screen's key, the needed-QSO choice.
std::string ctImport(char version, char contest, const std::string& file, const std::string& form,
                     const std::string& need) {
  return "Y{Enter}" + std::string(1, version) + std::string(1, contest) + typedName(file) + form + "{Enter}" + need;
}
constexpr const char* kTagYes = "{Enter}{Enter}";  // file name left, "Tag QSOs for QSL labels?" kept Y

// One record of QSO, every field as it stands in the table.
struct Qso {
  std::string call, precall, special, zone;
  Date date;
  std::string time;
  double band;
  std::string mode, rst;
  bool printqsl = true;
  bool tagflag = true;
  std::string comments = "from CT file CT.RES";
  bool tagmode = true;
  std::string manager = "", qsldata = "";
};

std::string fit(const std::string& text, std::size_t width) {
  std::string t = text.substr(0, std::min(width, text.size()));
  t.resize(width, ' ');
  return t;
}

std::string rowOf(const Qso& q) {
  char band[16];
  std::snprintf(band, sizeof band, "%6.3f", q.band);
  const auto flag = [](bool b) { return std::string(b ? "T" : "F"); };
  return fit(q.call, 12) + "|" + fit(q.precall, 5) + "|" + fit(q.special, 5) + "|" + fit(q.zone, 2) + "|" +
         q.date.dtos() + "|" + fit(q.time, 4) + "|" + band + "|" + fit(q.mode, 4) + "|" + fit(q.rst, 3) + "|" +
         fit(q.rst, 3) + "|F|" + flag(q.printqsl) + "|F|" + fit(q.manager, 10) + "|" + fit(q.qsldata, 25) + "|" +
         fit(q.comments, 25) + "|" + flag(q.tagflag) + "|" + flag(q.tagmode) + "|F";
}

class ImportFilesTest : public ::testing::Test {
 protected:
  void start(const std::string& keys) {
    station_ = std::make_unique<Station>(keys, testing::clockAt(kClock));
    for (const char* layout : {"DXCT6.DBF", "DXCT7.DBF", "DXNA.DBF"})
      fs::copy_file(fs::path(TALVO_SHIPPED_DIR) / layout, dir() / layout, fs::copy_options::overwrite_existing);
  }
  App& app() { return station_->app; }
  const fs::path& dir() { return station_->headless.dir(); }
  const platform::Screen& screen() { return station_->headless.screen(); }

  void writeFile(const std::string& name, const std::vector<std::string>& lines, const std::string& end = "\r\n") {
    std::ofstream out(dir() / name, std::ios::binary);
    for (const std::string& l : lines) out << l << end;
  }
  // True when the import ran to its end, false when the operator's keys ran out in it.
  bool import(bool qslOnly, bool ct) {
    try {
      IMPFILES(app(), qslOnly, ct);
      return true;
    } catch (const platform::KeysExhausted&) {
      return false;
    }
  }
  bool importCt(const std::string& file, const std::vector<std::string>& lines) {
    writeFile(file, lines);
    return import(false, true);
  }

  // Every record of QSO in record order, all 19 fields.
  std::vector<std::string> rows() {
    store::Workspace& ws = app().ws;
    ws.select(kAreaQso);
    std::vector<std::string> out;
    for (std::uint32_t r = 1; r <= ws.lastRec(); ++r) {
      ws.goTo(r);
      std::string row;
      for (const FieldSpec& f : qsoFields()) row += (row.empty() ? "" : "|") + ws.fieldText(f.name);
      out.push_back(row);
    }
    return out;
  }
  std::vector<std::string> rowsOf(const std::vector<Qso>& qsos) {
    std::vector<std::string> out;
    for (const Qso& q : qsos) out.push_back(rowOf(q));
    return out;
  }
  std::string logBytes() {
    app().ws.flush();
    return testing::readBytes(app().ws.hostPath(app().files.XQSO));
  }

  // What every way out of an import leaves: no scratch file, the look-ups as the station
  // has them, the log open in work area 1 with its indexes, nothing filtered.
  void expectPutBack() {
    for (const auto& entry : fs::directory_iterator(dir()))
      EXPECT_NE(entry.path().filename().string().front(), '~') << entry.path();
    EXPECT_TRUE(app().TRY_HARD);
    store::Workspace& ws = app().ws;
    ws.select(kAreaDxprefix);
    EXPECT_EQ(ws.filter(), app().settings.yes("ZRECDEL") ? "" : kDxprefixLiveFilter);
    ws.select(kAreaScratch);
    EXPECT_FALSE(ws.isOpen());
    ws.select(kAreaQso);
    EXPECT_EQ(ws.alias(), "QSO");
    EXPECT_EQ(ws.indexCount(), 5);
    EXPECT_EQ(ws.filter(), "");
  }

  std::unique_ptr<Station> station_;
};

// ---- whole imports compared field by field ------------------------------------------------

TEST_F(ImportFilesTest, CqWorldWideFromCt7) {
  // "A": every imported contact is kept.
  start(ctImport('7', '1', "CT.RES", kTagYes, "A"));
  ASSERT_TRUE(importCt("CT.RES", {
                                     ct7("11/27/93", "0001", "  20", "CW", "DL1ABC", "599", "14"),
                                     // A US call says nothing of the zone: the exchange does.
                                     ct7("11/27/93", "0002", "  40", "CW", "W1AW", "599", "5"),
                                     ct7("11/27/93", "0003", "  15", "SSB", "JA1XYZ", "59", "25"),
                                     ct7("11/27/93", "0004", "  10", "SSB", "VE3ABC", "59", "4"),
                                     // Japan or the United States: the country is left open.
                                     ct7("11/27/93", "0005", "  80", "CW", "KA2AB", "599", "25"),
                                 }));
  const Date day = Date::fromYmd(1993, 11, 27);
  EXPECT_EQ(rows(), rowsOf({
                        {"DL1ABC", "DL", "", "14", day, "0001", 14.0, "CW", "599"},
                        {"W1AW", "K", "", "05", day, "0002", 7.0, "CW", "599"},
                        {"JA1XYZ", "JA", "", "25", day, "0003", 21.0, "SSB", "59"},
                        {"VE3ABC", "VE", "ONT", "04", day, "0004", 28.0, "SSB", "59"},
                        {"KA2AB", "?", "?", "25", day, "0005", 3.5, "CW", "599"},
                    }));
  expectPutBack();
}

// How the exchange counts in each contest: a US state, a zone, or not at all.
TEST_F(ImportFilesTest, TheExchangeByContest) {
  struct Line {
    const char* call;
    const char* exchange;
    const char* precall;
    const char* special;
    const char* zone;
  };
  struct Case {
    char contest;
    std::vector<Line> lines;
  };
  const Case cases[] = {
      // ARRL DX, DX side: a US station's state (or section) from its exchange.
      {'3',
       {{"W1AW", "MA", "K", "MA", "05"},
        {"K6XX", "EB", "K", "CA", "03"},
        {"N0AX", "599", "K", "", "? "},
        // A single-zone country: no identifier, the country's zone whatever was sent.
        {"G3ABC", "100", "G", "", "14"}}},
      // ARRL DX, W/VE side: the exchange is a power, never a state.
      {'2', {{"W1AW", "MA", "K", "", "? "}, {"KH6ABC", "100", "KH6", "HI", "31"}}},
      // CQ WPX: a serial number, never a zone.
      {'5', {{"W1AW", "5", "K", "", "? "}, {"OH2BH", "1", "OH", "", "15"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.contest);
    start(ctImport('7', c.contest, "CT.RES", kTagYes, "A"));
    std::vector<std::string> lines;
    std::vector<std::string> expected;
    int minute = 10;
    for (const Line& l : c.lines) {
      const std::string time = "12" + std::to_string(minute++);
      lines.push_back(ct7("03/06/93", time.c_str(), "  20", "SSB", l.call, "59", l.exchange));
      expected.push_back(rowOf({l.call, l.precall, l.special, l.zone, Date::fromYmd(1993, 3, 6), time, 14.0, "SSB", "59"}));
    }
    ASSERT_TRUE(importCt("CT.RES", lines));
    EXPECT_EQ(rows(), expected);
    expectPutBack();
  }
}

// CT 5 and 6 keep no mode: a Sweepstakes log takes the mode entered on the form, any other
// log tells CW from phone by the length of the report.
TEST_F(ImportFilesTest, Ct6ModesAndReports) {
  struct Case {
    const char* what;
    char contest;
    const char* form;  // after the file name
    const char* rst;
    const char* mode;
    const char* report;
  };
  const Case cases[] = {
      // The letter typed over "SSB ", the rest deleted.
      {"Sweepstakes, mode entered as C", '4', "{Enter}{Enter}C{Del}{Del}{Enter}", "", "CW", "599"},
      {"Sweepstakes, mode entered as S", '4', "{Enter}{Enter}S{Del}{Del}{Enter}", "", "SSB", "59"},
      {"Sweepstakes, the mode kept at SSB", '4', "{Enter}{Enter}{Enter}", "", "SSB", "59"},
      {"WAE, report 59", '6', kTagYes, "59", "SSB", "59"},
      {"WAE, report 599", '6', kTagYes, "599", "CW", "599"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    start(ctImport('6', c.contest, "CT.RES", c.form, "A"));
    ASSERT_TRUE(importCt("CT.RES", {ct6("11/06/93", "2130", "  80", "W1AW", c.rst, "EMA")}));
    // Sweepstakes: the section EMA is Massachusetts; WAE: no state from an exchange.
    const bool ss = c.contest == '4';
    EXPECT_EQ(rows(), rowsOf({{"W1AW", "K", ss ? "MA" : "", ss ? "05" : "? ", Date::fromYmd(1993, 11, 6), "2130", 3.5,
                               c.mode, c.report}}));
    expectPutBack();
  }
}

// Esc in the version menu counts as an older version: the file is read in the CT 6 layout.
TEST_F(ImportFilesTest, EscInTheVersionMenuReadsTheOlderLayout) {
  start("Y{Enter}{Esc}5" + typedName("CT.RES") + kTagYes + "{Enter}A");
  ASSERT_TRUE(importCt("CT.RES", {ct6("05/29/93", "0001", "  15", "OH2BH", "599", "1")}));
  EXPECT_EQ(rows(), rowsOf({{"OH2BH", "OH", "", "15", Date::fromYmd(1993, 5, 29), "0001", 21.0, "CW", "599"}}));
}

TEST_F(ImportFilesTest, NaFileWithColonTimesAndLfLineEnds) {
  // No menus for NA; the labels question answered N.
  start("Y{Enter}" + typedName("NA.QDF") + "{Enter}N{Enter}{Enter}A");
  writeFile("NA.QDF",
            {na("03/06/1993", "20", "CW", "14:05", "W1AW", "CT"), na("03/06/1993", "15", "SSB", "23:59", "DL1ABC", "")},
            "\n");
  ASSERT_TRUE(import(false, false));
  const Date day = Date::fromYmd(1993, 3, 6);
  Qso w1aw{"W1AW", "K", "CT", "05", day, "1405", 14.0, "CW", "599"};
  Qso dl{"DL1ABC", "DL", "", "14", day, "2359", 21.0, "SSB", "59"};
  for (Qso* q : {&w1aw, &dl}) {
    q->printqsl = false;
    q->comments = "from NA file NA.QDF";
  }
  EXPECT_EQ(rows(), rowsOf({w1aw, dl}));
  expectPutBack();
}

// The file's lines: fixed columns whatever their length, text beyond them in the log fields
// that follow (the manager kept), Ctrl-Z at a line's start as the end of the file.
TEST_F(ImportFilesTest, ShortLongAndLastLines) {
  start(ctImport('7', '1', "CT.RES", kTagYes, "A"));
  const std::string full = ct7("11/27/93", "0001", "  20", "CW", "DL1ABC", "599", "14");
  // The QSO fields follow from column 53: Call, Precall, Special, Qzone, Date, Time, Band,
  // Mode, RST, RSTRX, Confirm, Printqsl, Sentqsl, then the manager.
  const std::string beyond = std::string(12 + 5 + 5 + 2 + 8 + 4 + 6 + 4 + 3 + 3, 'x') + "TTT" + "DJ9ZB     ";
  writeFile("CT.RES", {full + beyond,
                       // cut short inside the call column
                       ct7("11/27/93", "0002", "  20", "CW", "G3A", "", "").substr(0, 31),
                       "\x1A" + ct7("11/27/93", "0003", "  20", "CW", "F6ABC", "599", "14")});
  ASSERT_TRUE(import(false, true));
  const Date day = Date::fromYmd(1993, 11, 27);
  Qso dl{"DL1ABC", "DL", "", "14", day, "0001", 14.0, "CW", "599"};
  dl.manager = "DJ9ZB";
  EXPECT_EQ(rows(), rowsOf({dl, {"G3A", "G", "", "14", day, "0002", 14.0, "CW", ""}}));
  expectPutBack();
}

// A NUL or another control byte in a column is no call and no contact: the line is left out
// and counted, never logged as a call of NULs.
TEST_F(ImportFilesTest, ALineHoldingControlCharactersIsLeftOutAndCounted) {
  std::string nulCall = ct7("11/27/93", "0002", "  20", "CW", "XXX", "599", "14");
  nulCall.replace(nulCall.find("XXX"), 3, std::string(3, '\0'));
  std::string nulExchange = ct7("11/27/93", "0003", "  20", "CW", "G3ABC", "599", "1X");
  nulExchange[nulExchange.find("1X") + 1] = '\x01';
  const std::vector<std::string> lines = {ct7("11/27/93", "0001", "  20", "CW", "DL1ABC", "599", "14"), nulCall,
                                          nulExchange};
  start(ctImport('7', '1', "CT.RES", kTagYes, "A"));
  ASSERT_TRUE(importCt("CT.RES", lines));
  const Date day = Date::fromYmd(1993, 11, 27);
  EXPECT_EQ(rows(), rowsOf({{"DL1ABC", "DL", "", "14", day, "0001", 14.0, "CW", "599"}}));
  expectPutBack();

  // The status screen says how many.
  start("Y{Enter}71" + typedName("CT.RES") + kTagYes);
  ASSERT_FALSE(importCt("CT.RES", lines));
  EXPECT_TRUE(testing::TextAt(screen(), 20, 10, "    2 lines holding control characters were skipped."));
}

// ---- the needed-QSO choice --------------------------------------------------------------

class ImportNeededTest : public ImportFilesTest {
 protected:
  // A log of one contact from an earlier import (still marked so) and one marked for
  // deletion, then two contacts imported.
  void importWith(const std::string& need) {
    start(ctImport('7', '1', "CT.RES", kTagYes, need));
    LoggedContact old{.call = "G3XYZ", .precall = "G", .zone = "14", .confirm = true};
    LoggedContact doomed{.call = "F6XYZ", .precall = "F", .zone = "14"};
    testing::logContacts(app(), {old, doomed});
    store::Workspace& ws = app().ws;
    ws.goTo(1);
    ws.replace("Tagmode", Value(true));
    ws.goTo(2);
    ws.deleteRecord();
    ASSERT_TRUE(importCt("CT.RES", {ct7("11/27/93", "0001", "  20", "CW", "DL1ABC", "599", "14"),
                                    ct7("11/27/93", "0002", "  20", "SSB", "G3ABC", "59", "14")}));
  }
};

TEST_F(ImportNeededTest, AllUnconfirmedKeepsEveryImportedContact) {
  importWith("A");
  const std::vector<std::string> got = rows();
  ASSERT_EQ(got.size(), 3u);  // the contact marked for deletion is gone with the pack
  EXPECT_EQ(got[0].substr(0, 12), "G3XYZ       ");
  EXPECT_EQ(got[0].substr(got[0].size() - 5), "F|F|F");  // confirmed: not tagged; no longer marked as imported
  const Date day = Date::fromYmd(1993, 11, 27);
  EXPECT_EQ(std::vector<std::string>(got.begin() + 1, got.end()),
            rowsOf({{"DL1ABC", "DL", "", "14", day, "0001", 14.0, "CW", "599"},
                    {"G3ABC", "G", "", "14", day, "0002", 14.0, "SSB", "59"}}));
  expectPutBack();
}

TEST_F(ImportNeededTest, NoCategoryKeepsNone) {
  importWith("X");
  const std::vector<std::string> got = rows();
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0].substr(0, 12), "G3XYZ       ");
  EXPECT_EQ(got[0].substr(got[0].size() - 3), "F|F");  // no longer marked as imported
  expectPutBack();
}

TEST_F(ImportNeededTest, NeededCountriesKeepsTheNewOne) {
  // Germany is new; England is confirmed on 20 m phone already.
  importWith("DX");
  const std::vector<std::string> got = rows();
  ASSERT_EQ(got.size(), 2u);
  EXPECT_EQ(got[1].substr(0, 12), "DL1ABC      ");
  expectPutBack();
}

// ---- labels only ----------------------------------------------------------------------------

TEST_F(ImportFilesTest, QslOnlyPrintsALabelForEveryContactAndLogsNothing) {
  // The form has the file name only; then the label run: a key, no more samples.
  start("Y{Enter}71" + typedName("CT.RES") + "{Enter}{Enter}N{Enter}");
  app().settings.set("ZPRINT_IO", Value(6));
  app().settings.set("ZLABELS", Value(4));
  testing::logContacts(app(), {LoggedContact{.call = "G3XYZ", .precall = "G"}});
  const std::string before = logBytes();
  writeFile("CT.RES", {ct7("11/27/93", "0001", "  20", "CW", "DL1ABC", "599", "14"),
                       ct7("11/27/93", "0002", "  15", "SSB", "W1AW", "59", "5")});
  ASSERT_TRUE(import(true, true));
  EXPECT_EQ(testing::renderPrinted(testing::readBytes(dir() / "REPORT1.PRN")),
            "\nXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXX\n\n\n"
            "DL1ABC      27 Nov 93  0001   14   CW    599 Pse\n\n\n"
            "W1AW        27 Nov 93  0002   21   SSB   59  Pse\n\n");
  EXPECT_EQ(logBytes(), before);
  expectPutBack();
}

// ---- lines that are no contact, contacts that are there already ---------------------------------

TEST_F(ImportFilesTest, TheStatusScreenCountsWhatTheFileHeld) {
  // The keys end at the status screen: that leaves the log as it was, too.
  start("Y{Enter}71" + typedName("CT.RES") + kTagYes);
  testing::logContacts(app(), {LoggedContact{.call = "DL1ABC", .precall = "DL", .date = Date::fromYmd(1993, 11, 27),
                                             .time = "0001"}});
  const std::string before = logBytes();
  ASSERT_FALSE(importCt("CT.RES", {
                                      ct7("11/27/93", "0001", "  20", "CW", "DL1ABC", "599", "14"),  // in the log
                                      ct7("11/27/93", "0002", "  20", "CW", "G3ABC", "599", "14"),
                                      ct7("11/27/93", "0002", "  20", "CW", "G3ABC", "599", "14"),  // twice
                                      ct7("11/27/93", "0003", "   2", "CW", "F6ABC", "599", "14"),  // no band
                                      ct7("11/27/93", "0004", "  20", "CW", "", "599", "14"),  // no call
                                      "     ",
                                      ct7("13/45/93", "0005", "  20", "CW", "QQ1ABC", "599", ""),  // no date
                                      ct7("11/27/93", "0006", "  20", "CW", "UA1XAA", "599", "16"),  // no oblast
                                      "",
                                  }));
  const platform::Screen& s = screen();
  EXPECT_TRUE(RowContains(s, 1, "CT/NA Import Status"));
  EXPECT_TRUE(testing::TextAt(s, 7, 10, "    4 QSOs were converted."));
  EXPECT_TRUE(testing::TextAt(s, 10, 10, "    1 QSOs are of undetermined DXCC country and marked as [?]."));
  EXPECT_TRUE(testing::TextAt(s, 12, 10, "    1 QSOs are of undetermined CQ zone and marked as [?]."));
  EXPECT_TRUE(testing::TextAt(s, 14, 10, "    1 QSOs are of undetermined Russian oblast and marked as [?]."));
  EXPECT_TRUE(testing::TextAt(s, 16, 10, "    2 QSOs were skipped: already in the log or twice in the file."));
  EXPECT_TRUE(testing::TextAt(s, 17, 10, "    2 lines without a callsign were skipped."));
  EXPECT_TRUE(testing::TextAt(s, 18, 10, "    1 QSOs are of band unknown and kept with band 0."));
  EXPECT_TRUE(testing::TextAt(s, 19, 10, "    1 QSOs have no readable date and are kept without one."));
  EXPECT_EQ(logBytes(), before);
  expectPutBack();
}

TEST_F(ImportFilesTest, ImportingTheSameFileTwiceAddsNothingTheSecondTime) {
  const std::string keys = ctImport('7', '1', "CT.RES", kTagYes, "A");
  start(keys + keys);
  const std::vector<std::string> lines = {ct7("11/27/93", "0001", "  20", "CW", "DL1ABC", "599", "14"),
                                          ct7("11/27/93", "0002", "  20", "CW", "G3ABC", "599", "14")};
  ASSERT_TRUE(importCt("CT.RES", lines));
  ASSERT_EQ(rows().size(), 2u);
  ASSERT_TRUE(importCt("CT.RES", lines));
  // The same two contacts, no longer marked as the last import's.
  const Date day = Date::fromYmd(1993, 11, 27);
  Qso dl{"DL1ABC", "DL", "", "14", day, "0001", 14.0, "CW", "599"};
  Qso g{"G3ABC", "G", "", "14", day, "0002", 14.0, "CW", "599"};
  dl.tagmode = g.tagmode = false;
  EXPECT_EQ(rows(), rowsOf({dl, g}));
}

// A contact on no band is the operator's data: kept with band 0, and the award walk of its
// country goes on past it.
TEST_F(ImportFilesTest, AContactOfUnknownBandIsKeptAndPassedOver) {
  start(ctImport('7', '1', "CT.RES", kTagYes, "DX"));
  ASSERT_TRUE(importCt("CT.RES", {ct7("11/27/93", "0001", "   2", "CW", "DL1ABC", "599", "14"),
                                  ct7("11/27/93", "0002", "  20", "CW", "DL2XYZ", "599", "14")}));
  const Date day = Date::fromYmd(1993, 11, 27);
  EXPECT_EQ(rows(), rowsOf({{"DL1ABC", "DL", "", "14", day, "0001", 0.0, "CW", "599"},
                            {"DL2XYZ", "DL", "", "14", day, "0002", 14.0, "CW", "599"}}));
}

// ---- every way out -----------------------------------------------------------------------

TEST_F(ImportFilesTest, EveryWayOutLeavesTheLogAndPutsBack) {
  struct Case {
    const char* what;
    bool ct;
    std::string keys;
    int row;
    const char* message;
    bool removeTemplate = false;
  };
  const std::string form = typedName("CT.RES") + kTagYes;
  const Case cases[] = {
      {"backup not confirmed", true, "N{Enter}", 11, "Please backup all QSOs before contest import!"},
      {"backup left with Esc", true, "{Esc}", 11, "Please backup all QSOs before contest import!"},
      {"Esc in the contest menu", true, "Y{Enter}7{Esc}", 11, "Aborted!"},
      {"the VHF contest", true, "Y{Enter}77", 11,
       "TALVO does not support QSOs above 54MHz and cannot import this contest."},
      {"Esc on the form", true, "Y{Enter}71{Esc}", 11, "Aborted!"},
      {"no such file", true, "Y{Enter}71" + typedName("NONE.RES") + kTagYes, 11, "File NONE.RES was not found!"},
      // A name with folders names no file on a drive.
      {"the form's own name", false, "Y{Enter}" + std::string(kTagYes), 11,
       "File C:\\TALVO\\FILENAME.RES was not found!"},
      {"the layout missing", false, "Y{Enter}" + form, 11, "File DXNA.DBF was not found!", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    start(c.keys);
    if (c.removeTemplate) fs::remove(dir() / "DXNA.DBF");
    testing::logContacts(app(), {LoggedContact{.call = "G3XYZ", .precall = "G"}});
    const std::string before = logBytes();
    writeFile("CT.RES", {ct7("11/27/93", "0001", "  20", "CW", "DL1ABC", "599", "14")});
    import(false, c.ct);  // ends at the message's pause, or after "Aborted!"
    EXPECT_TRUE(RowContains(screen(), c.row, c.message));
    EXPECT_EQ(logBytes(), before);
    expectPutBack();
  }
}

TEST_F(ImportFilesTest, EscWhileCountriesAreDeterminedLeavesTheLogExactlyAsItWas) {
  // Esc at the first look for it (after 25 contacts), then the "Aborted!" pause runs out.
  start("Y{Enter}71" + typedName("CT.RES") + kTagYes + "{timed}{Esc}");
  LoggedContact earlier{.call = "G3XYZ", .precall = "G"};
  testing::logContacts(app(), {earlier});
  app().ws.goTo(1);
  app().ws.replace("Tagmode", Value(true));  // an earlier import's mark stays too
  const std::string before = logBytes();
  std::vector<std::string> lines;
  for (int i = 0; i < 60; ++i) {
    const std::string call = "DL" + std::to_string(i) + "ABC";
    const std::string time = (i < 10 ? "000" : "00") + std::to_string(i);
    lines.push_back(ct7("11/27/93", time.c_str(), "  20", "CW", call.c_str(), "599", "14"));
  }
  ASSERT_TRUE(importCt("CT.RES", lines));
  EXPECT_TRUE(RowContains(screen(), 11, "Aborted!"));
  EXPECT_EQ(logBytes(), before);
  expectPutBack();
}

// Old callsign forms and deleted countries stay out of an import even where the station
// recognises them, and the station's choice is back afterwards.
TEST_F(ImportFilesTest, OldFormsAreHiddenDuringTheImportOnly) {
  start(ctImport('7', '1', "CT.RES", kTagYes, "A"));
  station_->recognizeOldForms(true);
  // 3B is an old form of Canada's: no current country has it.
  ASSERT_TRUE(importCt("CT.RES", {ct7("11/27/93", "0001", "  20", "CW", "3B1AB", "599", "39")}));
  EXPECT_EQ(rows(), rowsOf({{"3B1AB", "?", "?", "39", Date::fromYmd(1993, 11, 27), "0001", 14.0, "CW", "599"}}));
  expectPutBack();
}

// A write that fails in the last step (a full disk) leaves the log as it was before the
// import, whichever write it is; once the writes go through, the import is complete.
TEST_F(ImportFilesTest, AWriteFailureInTheLastStepLeavesTheLogAsItWas) {
  const std::vector<std::string> lines = {ct7("11/27/93", "0001", "  20", "CW", "DL1ABC", "599", "14"),
                                          ct7("11/27/93", "0002", "  20", "CW", "G3ABC", "599", "14")};
  // Count the writes of an import that goes through.
  long total = 0;
  {
    store::FaultInjector faults;
    start(ctImport('7', '1', "CT.RES", kTagYes, "A"));
    testing::logContacts(app(), {LoggedContact{.call = "G3XYZ", .precall = "G"}});
    app().ws.setFaultInjector(&faults);
    ASSERT_TRUE(importCt("CT.RES", lines));
    app().ws.setFaultInjector(nullptr);
    total = faults.writes();
    ASSERT_EQ(rows().size(), 3u);
  }
  // The last writes are the log's copy, its replacement and its indexes; fail each in turn,
  // and a few earlier ones.
  std::vector<long> points = {1, total / 4, total / 2};
  for (long n = std::max(1L, total - 30); n <= total; ++n) points.push_back(n);
  int unchanged = 0;
  int whole = 0;
  for (long n : points) {
    SCOPED_TRACE(n);
    store::FaultInjector faults;
    start(ctImport('7', '1', "CT.RES", kTagYes, "A"));
    testing::logContacts(app(), {LoggedContact{.call = "G3XYZ", .precall = "G"}});
    const std::string before = logBytes();
    writeFile("CT.RES", lines);
    app().ws.setFaultInjector(&faults);
    faults.failAtWrite(n);
    bool failed = false;
    try {
      import(false, true);
    } catch (const std::exception&) {
      failed = true;
    }
    faults.reset();
    app().ws.setFaultInjector(nullptr);
    const std::string after = testing::readBytes(app().ws.hostPath(app().files.XQSO));
    if (after == before) {
      EXPECT_TRUE(failed);
      ++unchanged;
    } else {
      // The write that failed came after the log was replaced (its indexes): the import
      // is whole, and an index that missed it is rebuilt from the table.
      app().ws.select(kAreaQso);
      app().ws.closeArea();
      app().ws.use(app().files.XQSO, "QSO");
      EXPECT_EQ(app().ws.lastRec(), 3u);
      ++whole;
    }
    for (const auto& entry : fs::directory_iterator(dir())) {
      const std::string name = entry.path().filename().string();
      EXPECT_TRUE(name.front() != '~' && name.find(".~tmp") == std::string::npos) << name;
    }
  }
  // The failures met both sides of the replacement.
  EXPECT_GT(unchanged, 0);
  EXPECT_GT(whole, 0);
}

}  // namespace
}  // namespace talvo
