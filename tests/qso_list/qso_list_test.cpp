/*
 * Checks the printed QSO list by country on a headless station. Each test calls start to build a
 * fresh Station with the printer type and port written into its settings, logs contacts, runs
 * PRQSOS and compares the rendered print file with text assembled from line vectors by joined,
 * repeated and operator+. summary78 and genericFullListFile hold expected pages that several tests
 * share. The cases cover the generic and compressed printers, the needed list with its tagging
 * callback, page breaks, an Esc abort and a printer that refuses its first connection.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "data/layouts.h"
#include "printer/printed_file.h"
#include "qso_list/qso_list.h"
#include "support/screen_spy.h"
#include "support/station.h"

namespace talvo {
namespace {

using testing::HeadlessAppOptions;
using testing::Station;

using Qso = testing::LoggedContact;

// Germany twice (7 MHz sorts before 14 MHz), a prefix without a country, England, and one
// contact of unknown country. Japan has no contact and gets no heading.
const std::vector<Qso> kLog = {
    {.call = "DL1ABC", .precall = "DL", .zone = "", .band = 14.025, .mode = "CW", .confirm = true,
     .date = store::Date::fromYmd(2025, 3, 5), .time = "1234", .rst = "599", .rstrx = "579", .sentqsl = true,
     .qsldata = "via bureau"},
    {.call = "DX1AA", .precall = "DX", .zone = "", .band = 21.2, .mode = "SSB",
     .date = store::Date::fromYmd(2025, 1, 1), .time = "0000", .rst = "59", .rstrx = "59"},
    {.call = "XX0QQ", .precall = "?", .zone = "", .band = 28.5, .mode = "FM",
     .date = store::Date::fromYmd(2025, 7, 4), .time = "1200", .rst = "59", .rstrx = "58"},
    {.call = "G3ABC", .precall = "G", .zone = "", .band = 3.795, .mode = "SSB", .confirm = true,
     .date = store::Date::fromYmd(2023, 6, 15), .time = "2100", .rst = "57", .rstrx = "55"},
    {.call = "DK2XY", .precall = "DL", .zone = "", .band = 7.01, .mode = "CW",
     .date = store::Date::fromYmd(2024, 11, 20), .time = "0815", .rst = "579", .rstrx = "559",
     .sentqsl = true, .manager = "DL5ZZ", .qsldata = "direct"},
};

// Every line gets a newline, the last one included, so two lines give two newlines; expected files
// that must end on their final form feed drop that last byte with pop_back.
std::string joined(const std::vector<std::string>& lines) {
  std::string out;
  for (const std::string& line : lines) out += line + "\n";
  return out;
}

std::vector<std::string> repeated(const std::string& line, int times) { return std::vector<std::string>(times, line); }

// Takes the left vector by value and appends the right one to that copy, so expected pages can be
// chained in print order without changing either operand.
std::vector<std::string> operator+(std::vector<std::string> a, const std::vector<std::string>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

const std::string kRule78(78, '-');
const std::string kRule130(130, '-');
// Control prefixes as the rendered file shows them, each control byte written as its number in
// angle brackets; the compressed file opens with both and closes with the first.
const std::string kEpsonNormal = "<27>@<27>W<0><27>x<0><27>t<1><27>l<0><27>2<27>P";
const std::string kEpsonCompressed = "<27>@<27>W<0><27>x<0><27>t<1><27>l<0><27>0<27><15>";

// Holds one Station per test; start must run before app() or printed(), since station_ is null
// until then, and a second start replaces the previous station.
class QsoListTest : public ::testing::Test {
 protected:
  // Creates the station with the scripted keys, then writes the printer port and type into its
  // settings before anything is printed; the port defaults to 6 and only the refusing-printer test
  // passes 3.
  void start(int printerType, const std::string& keys = {}, int port = 6) {
    station_ = std::make_unique<Station>(keys);
    app().settings.set("ZPRINT_IO", store::Value(port));
    app().settings.set("ZPRINTER", store::Value(printerType));
  }
  App& app() { return station_->app; }
  // Reads the named print file from the station's directory and renders its bytes as text; in the
  // expectations form feeds appear as <FF> and other control bytes as bracketed numbers.
  std::string printed(const char* file = "REPORT1.PRN") {
    return testing::renderPrinted(testing::readBytes(station_->headless.dir() / file));
  }
  std::unique_ptr<Station> station_;
};

// The summary page of a list without needed count, after the form feed that ends the page
// before it.
std::vector<std::string> summary78(int total) {
  // The count is right-aligned: totals under 10 get four spaces and larger ones three, so 5 gives
  // four spaces and 5 while 54 gives three spaces and 54, both ending in the same column. The form
  // feed closes the last line itself.
  return {"                      W1HAM QSO Summary            01/01/26", "", "", "", "",
          "          Number of QSOs entered in TALVO :", "",
          "                                        " + std::string(total < 10 ? "    " : "   ") + std::to_string(total) +
              " QSOs total<FF>"};
}

// The full list of kLog on the generic printer, as rendered.
std::string genericFullListFile() {
  // Unconfirmed calls print in small letters and confirmed ones in capitals. DX1AA, whose prefix
  // has no country, is left out of the list yet counted among the five in the summary. Frequencies
  // are shortened, 7.01 to 7.0 and 3.795 to 3.8, and the form feed after the England line starts
  // the unknown-country section on a new page.
  const std::vector<std::string> expected = {
      "                            W1HAM QSO List by Country               01/01/26",
      "",
      "",
      "",
      "      DL        Germany                         Zone 14",
      kRule78,
      "dk2xy        7.0 CW   20/11/24 0815Z 579 DL5ZZ      direct",
      "DL1ABC        14 CW   05/03/25 1234Z 599            via bureau",
      "",
      "      G         England                         Zone 14",
      kRule78,
      "G3ABC        3.8 SSB  15/06/23 2100Z 57<FF>",
      "",
      "          QSOs of unknown DXCC country...",
      kRule78,
      "xx0qq         28 FM   04/07/25 1200Z 59<FF>",
  };
  std::string file = joined(expected + summary78(5));
  file.pop_back();  // the summary's form feed is the last byte: no control bytes follow
  return file;
}

// Printer type 1 writes plain text without control prefixes, so the file starts straight with the
// title line.
TEST_F(QsoListTest, GenericPrinterFullList) {
  start(1);
  testing::logContacts(app(), kLog);
  PRQSOS(app(), false);
  EXPECT_EQ(printed(), genericFullListFile());
}

// Printer type 3 frames the list in control prefixes and prints 130 columns wide: three-decimal
// frequencies, the received report, and a Q on the two contacts logged with sentqsl. The file ends
// by switching back to normal print, which the CHARS_WIDE check confirms.
TEST_F(QsoListTest, CompressedPrinterFullList) {
  start(3);
  testing::logContacts(app(), kLog);
  PRQSOS(app(), false);
  const std::string rule = std::string(130, '\xC4');
  const std::vector<std::string> expected = {
      kEpsonNormal + kEpsonCompressed + std::string(54, ' ') + "W1HAM QSO List by Country" + std::string(41, ' ') +
          "01/01/26",
      "",
      "",
      "",
      "",
      "                DL       Germany                       Zone 14",
      rule,
      "          dk2xy                   7.010   CW     20/11/24   0815Z   579 559   Q       DL5ZZ       direct",
      "          DL1ABC                 14.025   CW     05/03/25   1234Z   599 579   Q                   via bureau",
      "",
      "",
      "                G        England                       Zone 14",
      rule,
      "          G3ABC                   3.795   SSB    15/06/23   2100Z   57  55<FF>",
      "",
      "          QSOs of unknown DXCC country...",
      rule,
      "          xx0qq          28.500    FM      04/07/25    1200Z    59   58<FF>",
      std::string(48, ' ') + "W1HAM QSO Summary            01/01/26",
      "",
      "",
      "",
      "",
      "          Number of QSOs entered in TALVO :",
      "",
      "                                            5 QSOs total<FF>" + kEpsonNormal,
  };
  std::string file = joined(expected);
  file.pop_back();
  EXPECT_EQ(printed(), file);
  EXPECT_EQ(app().printer.CHARS_WIDE, 78);  // back in normal print
}

// The Esc check runs for every printed line and must never wait: a printout of a long log
// skips no more virtual time than one of a short log.
TEST_F(QsoListTest, EscCheckPerLineWaitsNothing) {
  // Each call restarts the station and logs that many copies of the first contact; only the
  // virtual time skipped during PRQSOS itself is measured, so the logging does not count.
  auto skippedFor = [&](std::size_t contacts) {
    start(1);
    testing::logContacts(app(), std::vector<Qso>(contacts, kLog[0]));
    const std::int64_t before = station_->headless.backend().skippedMillis();
    PRQSOS(app(), false);
    return station_->headless.backend().skippedMillis() - before;
  };
  // With 400 contacts against 2 the list has hundreds more lines, so any wait per line, even one
  // millisecond, would make the two figures differ.
  EXPECT_EQ(skippedFor(400), skippedFor(2));
}

// Passing true prints the needed list: the callback is the tagging step and its returned string
// ends the title. Tagged contacts print in capitals whether confirmed or not. The expected summary
// reuses summary78(5) up to its form feed, keeping the total of 5, then adds a line with the 3
// tagged contacts.
TEST_F(QsoListTest, NeededListPrintsOnlyTaggedContactsInCapitals) {
  start(1);
  testing::logContacts(app(), kLog);
  int taggings = 0;
  PRQSOS(app(), true, [&](App& a) {
    ++taggings;
    a.ws.select(kAreaQso);
    // Tags three calls through a filter expression on the QSO area; the confirmed, untagged DL1ABC
    // and G3ABC are then left out of the list.
    a.ws.replaceAll("Tagflag", store::Value(true), "(Call=\"DK2XY\" .OR. Call=\"XX0QQ\" .OR. Call=\"DX1AA\")");
    return std::string("Countries");
  });
  EXPECT_EQ(taggings, 1);
  // DX1AA is tagged but its prefix has no country: counted as needed, not printed.
  EXPECT_EQ(printed(), joined({
                           "                      W1HAM QSLs Needed List for Countries          01/01/26",
                           "",
                           "",
                           "",
                           "      DL        Germany                         Zone 14",
                           kRule78,
                           "DK2XY        7.0 CW   20/11/24 0815Z 579 DL5ZZ      direct<FF>",
                           "",
                           "          QSOs of unknown DXCC country...",
                           kRule78,
                           "XX0QQ         28 FM   04/07/25 1200Z 59<FF>",
                       }) + joined(summary78(5)).substr(0, joined(summary78(5)).find("<FF>")) +
                           "\n                                            3 QSOs needed<FF>");
}

TEST_F(QsoListTest, PagesBreakBeforeACountryNearThePageEndAndWithinALongCountry) {
  const std::string title = "                            W1HAM QSO List by Country               01/01/26";
  const std::string germany = "      DL        Germany                         Zone 14";
  const std::string england = "      G         England                         Zone 14";
  const std::string dl = "DL1ABC        14 CW   05/03/25 1234Z 599            via bureau";
  const std::string g = "G3ABC        3.8 SSB  15/06/23 2100Z 57";
  // Each case logs this many identical German contacts, then one English contact, and lists the
  // rendered lines expected; the page after a break starts without the title.
  struct Case {
    int germanContacts;
    std::vector<std::string> expected;
  } cases[] = {
      // 52 contacts fill rows 6 to 57 of the first page; the 53rd goes on, without heading.
      {53, std::vector<std::string>{title, "", "", "", germany, kRule78} + repeated(dl, 51) +
               std::vector<std::string>{dl + "<FF>", dl, "", england, kRule78, g + "<FF>"} + summary78(54)},
      // The 45th contact lands on row 50: England is not started that low on the page.
      {45, std::vector<std::string>{title, "", "", "", germany, kRule78} + repeated(dl, 44) +
               std::vector<std::string>{dl + "<FF>", "", england, kRule78, g + "<FF>"} + summary78(46)},
  };
  // Every case starts a fresh station, so the contacts of the two cases never add up.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.germanContacts);
    start(1);
    testing::logContacts(app(), std::vector<Qso>(static_cast<std::size_t>(c.germanContacts), kLog[0]));
    testing::logContacts(app(), {kLog[3]});
    PRQSOS(app(), false);
    std::string file = joined(c.expected);
    file.pop_back();
    EXPECT_EQ(printed(), file);
    EXPECT_EQ(app().LINES_LONG, 57);
  }
}

TEST_F(QsoListTest, EscAbortsEjectsThePartPageAndSkipsTheSummary) {
  start(1, "{timed}a{timed}{Esc}");
  testing::logContacts(app(), kLog);
  app().ws.select(kAreaQso);
  // Setting call order first makes it visible whether the list restores the order it found: after
  // the abort it is still kOrderCall, the filter is empty and the printer is off.
  app().ws.setOrder(kOrderCall);
  PRQSOS(app(), false);
  EXPECT_TRUE(testing::TextAt(app().host.screen, 11, 36, "Aborted!"));
  // The page is finished with a line end and a form feed; no summary follows.
  EXPECT_EQ(printed(), joined({
                           "                            W1HAM QSO List by Country               01/01/26",
                           "",
                           "",
                           "",
                           "      DL        Germany                         Zone 14",
                           kRule78,
                           "dk2xy        7.0 CW   20/11/24 0815Z 579 DL5ZZ      direct",
                       }) + "<FF>");
  EXPECT_FALSE(app().printer.DEV_PRINT);
  app().ws.select(kAreaQso);
  EXPECT_EQ(app().ws.filter(), "");
  EXPECT_EQ(app().ws.order(), kOrderCall);
}

// Port 3 with a FlakyPrinter that refuses its first connection: the error screen is dumped once
// and answered, the printer is connected a second time, and the whole list arrives exactly as on a
// printer that never failed.
TEST_F(QsoListTest, PrinterErrorAnsweredContinueLosesNothing) {
  start(1, "x{dump}c", 3);
  testing::FlakyPrinter printer;
  printer.attach(app());
  printer.refusals = 1;
  testing::logContacts(app(), kLog);
  PRQSOS(app(), false);
  EXPECT_EQ(station_->headless.backend().dumps().size(), 1u);
  EXPECT_EQ(printer.connections, 2);
  EXPECT_EQ(testing::renderPrinted(printer.printed), genericFullListFile());
}

}  // namespace
}  // namespace talvo
