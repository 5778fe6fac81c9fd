// The printed DXCC reports compared whole on small logs: the reference grid of active and
// deleted countries with its summary page, and the needed lists; Esc during a report leaves
// no filter behind.
#include "dxcc/dxcc_reports.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "data/layouts.h"
#include "dxcc/dxcc_status.h"
#include "printer/printed_file.h"
#include "support/screen_spy.h"
#include "support/station.h"

namespace talvo {
namespace {

using store::Date;
using store::Value;
using testing::Station;
using Qso = testing::LoggedContact;

// The fifth field marks a country as deleted: Y2 and DDR are, so the table has 5 countries of
// which 3 are active, the "5/  3" of the summary.
const std::vector<testing::CountryRow> kCountries = {
    {"DL", "DL", "Germany"}, {"G", "G", "England"}, {"K", "K", "United States"},
    {"Y2", "Y2", "German Democratic Rep.", true}, {"DDR", "DDR", "Never worked", true}};

// Each contact's call is its prefix plus "1ABC", dated the first of June of the given year.
Qso contact(const char* precall, double band, const char* mode, int year, bool confirm) {
  return {.call = std::string(precall) + "1ABC", .precall = precall, .band = band, .mode = mode, .confirm = confirm,
          .date = Date::fromYmd(year, 6, 1)};
}

// The "?" contact matches no country and is absent from every count: Mixed worked is 3 (DL, G,
// Y2), and Mixed confirmed reads "2/  1" as total and active because Y2's card counts only in the
// total.
const std::vector<Qso> kLog = {
    contact("DL", 14.2, "SSB", 1999, true),  contact("DL", 7.01, "CW", 1970, true), contact("DL", 10.12, "RTTY", 1999, false),
    contact("G", 3.6, "CW", 1999, false),    contact("Y2", 21.2, "SSB", 1985, true), contact("?", 14.2, "SSB", 1999, true),
};

// Every line, the last one too, gets a newline, so the comparisons add one newline to the printed
// text.
std::string joined(const std::vector<std::string>& lines) {
  std::string out;
  for (const std::string& line : lines) out += line + "\n";
  return out;
}

class DxccReportsTest : public ::testing::Test {
 protected:
  // Each test calls start first: the Station is built from the given keys, then the countries, the
  // log and the printer settings are loaded; setting Germany's HEADING to 45 makes the Beam column
  // show 45 for DL and 0 for the others.
  void start(const std::string& keys = {}) {
    station_ = std::make_unique<Station>(keys);
    testing::useCountries(app(), kCountries);
    testing::logContacts(app(), kLog);
    app().settings.set("ZPRINT_IO", Value(6));
    app().settings.set("ZPRINTER", Value(1));
    app().ws.select(kAreaCountry);
    app().ws.locate("Prefix = \"DL\"");
    app().ws.replace("HEADING", Value(45));
  }
  App& app() { return station_->app; }
  // The report file is read back and rendered as text, each form feed shown as "<FF>" at the end
  // of its page.
  std::string printed() { return testing::renderPrinted(testing::readBytes(station_->headless.dir() / "REPORT1.PRN")); }
  std::unique_ptr<Station> station_;
};

// Germany: 40 m confirmed in 1970 (Five Band, but CW before 1975 has no mode), 20 m SSB
// confirmed, 30 m RTTY worked. England worked on 80 m CW. The deleted Y2 confirmed on 15 m
// shows "*"; the deleted DDR, never worked, is left out (ZSKIPDEL "Y").
TEST_F(DxccReportsTest, ReferenceReportWhole) {
  start();
  PRDREF(app());
  // Mode letters in the PCR column are capital when confirmed and small when only worked:
  // Germany's "P r" is phone confirmed and RTTY worked, England's "c" is CW worked.
  const std::vector<std::string> expected = {
      "",
      "                          W1HAM DXCC Country Reference                01/01/26",
      "",
      "",
      "",
      " Country                  Pfx  Beam   PCR |160| 80| 40| 30| 20| 17| 15| 12| 10|",
      "------------------------------------------------------------------------------|",
      "Germany                   DL     45   P r |   |   | X | / | X |   |   |   |   |",
      "------------------------------------------------------------------------------|",
      "England                   G       0    c  |   | / |   |   |   |   |   |   |   |",
      "------------------------------------------------------------------------------|",
      "United States             K       0       |   |   |   |   |   |   |   |   |   |",
      "------------------------------------------------------------------------------|",
      "<FF>",
      "                          W1HAM DXCC Deleted Countries",
      "",
      "",
      "",
      " Country                  Pfx  Beam   PCR |160| 80| 40| 30| 20| 17| 15| 12| 10|",
      "------------------------------------------------------------------------------|",
      "German Democratic Rep.    Y2      0   P   |   |   |   |   |   |   | * |   |   |",
      "------------------------------------------------------------------------------|",
      "<FF>",
      "                             W1HAM DXCC Summary                  01/01/26",
      "",
      "",
      "",
      "",
      "         5/  3 total/active countries exist.",
      "",
      "",
      "",
      "         3 countries worked,      2/  1 countries confirmed Mixed.",
      "         2 countries worked,      2/  1 countries confirmed Phone.",
      "         1 countries worked,      0/  0 countries confirmed CW.",
      "         1 countries worked,      0/  0 countries confirmed RTTY.",
      "",
      "",
      "",
      "",
      "         0 countries worked,      0/  0 countries confirmed on 160 Meters.",
      "         1 countries worked,      0/  0 countries confirmed on  80 Meters.",
      "         1 countries worked,      1/  1 countries confirmed on  40 Meters.",
      "         1 countries worked,      0/  0 countries confirmed on  30 Meters.",
      "         1 countries worked,      1/  1 countries confirmed on  20 Meters.",
      "         0 countries worked,      0/  0 countries confirmed on  17 Meters.",
      "         1 countries worked,      1/  0 countries confirmed on  15 Meters.",
      "         0 countries worked,      0/  0 countries confirmed on  12 Meters.",
      "         0 countries worked,      0/  0 countries confirmed on  10 Meters.",
      "         0 countries worked,      0/  0 countries confirmed on   6 Meters.",
      "     ----------------------------------------------------------------------",
      "",
      "         5 Band - Countries worked.",
      "",
      "",
      "",
      "",
      "         0/  0 countries submitted DXCC Mixed.",
      "         0/  0 countries submitted DXCC Phone.",
      "         0/  0 countries submitted DXCC CW.",
      "         0/  0 countries submitted DXCC RTTY.",
      "         0/  0 countries submitted DXCC 160 Meters.",
      "         0/  0 countries submitted DXCC  80 Meters.",
      "         0/  0 countries submitted DXCC  40 Meters.",
      "         0/  0 countries submitted DXCC  10 Meters.",
      "         0/  0 countries submitted DXCC   6 Meters.<FF>"};
  // After the report the COUNTRY area must carry no filter.
  EXPECT_EQ(printed() + "\n", joined(expected));
  app().ws.select(kAreaCountry);
  EXPECT_EQ(app().ws.filter(), "");
}

}  // namespace
}  // namespace talvo

namespace talvo {
namespace {

TEST_F(DxccReportsTest, EscDuringTheReferenceReportLeavesNoFilterBehind) {
  // The {timed} key and Esc interrupt the report before its summary page is printed.
  start("{timed}{Esc}");
  PRDREF(app());
  EXPECT_EQ(printed().find("DXCC Summary"), std::string::npos);
  app().ws.select(kAreaCountry);
  EXPECT_EQ(app().ws.filter(), "");
  // The interrupted report also leaves the printer flag DEV_PRINT cleared.
  EXPECT_FALSE(app().printer.DEV_PRINT);
  DxccTally t;
  app().ws.select(kAreaQso);
  // A fresh status pass over the QSO area counts all 5 countries, deleted ones included, so no
  // active-only country filter survived the abort.
  CHKCTY(app(), t, nullptr, false);
  EXPECT_EQ(t.CTY_TOT, 5);  // the deleted countries are counted again
}

// Germany's only CW card is from 1970, before CW counts: listed without mark. England worked
// on CW from 1975 on, unconfirmed: marked. The deleted countries are not listed.
TEST_F(DxccReportsTest, NeededListForCw) {
  start();
  // The second argument names the category in the title and the third is a QSO filter: only CW
  // contacts dated on or after stdatecw count toward a country, which is why Germany's 1970 CW
  // card does not.
  PRNEED(app(), "CW DXCC", "((Mode = 'CW') .AND. (Date >= stdatecw))");
  // A page is 56 lines: the title on row 1, entries from row 6 through row 55, and the last line
  // ending in the form feed.
  const std::vector<std::string> expected = {
      "",
      "                     W1HAM Countries Needed List for CW DXCC          01/01/26",
      "",
      "",
      "",
      "",
      "      DL     Germany",
      "    * G      England",
      "      K      United States",
      "",
      "",
      "",
      "",
      "",
      "",
      "",
      "",
      "",
      "",
      "",
      "",
      "",
      "",
      "",
      "",
      "",
      "",
      "",
      "",
      "",
      "",
      "",
      "",
      "",
      "",
      "",
      "",
      "",
      "",
      "",
      "",
      "",
      "",
      "",
      "",
      "",
      "",
      "",
      "",
      "",
      "",
      "",
      "",
      "",
      "",
      "<FF>"};
  EXPECT_EQ(printed() + "\n", joined(expected));
  // Both the QSO and the COUNTRY filters set for the list are gone afterwards.
  for (int area : {kAreaQso, kAreaCountry}) {
    app().ws.select(area);
    EXPECT_EQ(app().ws.filter(), "");
  }
}

// More than 100 needed countries: the second page starts with a fresh title; the first
// column of a page fills before the second, 38 characters apart.
TEST(DxccNeededList, PagesOfTwoColumnsOfFifty) {
  Station s;
  App& app = s.app;
  std::vector<std::string> prefixes;
  std::vector<testing::CountryRow> rows;
  // The 130 prefixes P100 to P229 are all unworked, so every country is needed: with 50 rows per
  // column, page one holds P100 to P199 and P200 to P229 go to page two.
  for (int i = 0; i < 130; ++i) prefixes.push_back("P" + std::to_string(100 + i));
  for (const std::string& p : prefixes) rows.push_back({p.c_str(), p.c_str(), "Somewhere"});
  testing::useCountries(app, rows);
  // Only ZPRINT_IO is set here, and an empty QSO filter lists the needed countries for Mixed.
  app.settings.set("ZPRINT_IO", Value(6));
  PRNEED(app, "Mixed DXCC", "");
  const std::string out = testing::renderPrinted(testing::readBytes(s.headless.dir() / "REPORT1.PRN"));
  std::vector<std::string> lines;
  std::stringstream in(out);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  ASSERT_GE(lines.size(), 60u);
  // An entry is 22 characters and 16 spaces pad it, so the second column starts at character 38;
  // row 6 pairs P100 with P150 and row 55 pairs P149 with P199, ending the page with "<FF>".
  EXPECT_EQ(lines[6], "      P100   Somewhere" + std::string(16, ' ') + "      P150   Somewhere");
  EXPECT_EQ(lines[55], "      P149   Somewhere" + std::string(16, ' ') + "      P199   Somewhere<FF>");
  int titles = 0;
  // The title counted twice shows that the second page opens with its own heading.
  for (const std::string& line : lines) titles += line.find("Countries Needed List for Mixed DXCC") != std::string::npos;
  EXPECT_EQ(titles, 2);
  // The last country, P229, reaches the second page.
  EXPECT_NE(out.find("      P229   Somewhere"), std::string::npos);
}

}  // namespace
}  // namespace talvo
