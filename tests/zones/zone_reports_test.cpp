// The zone reference printout, the WAZ submissions (eligibility, the application form, what
// an accepted or refused application leaves behind) and the Zone Functions Menu.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "data/abandon.h"
#include "data/layouts.h"
#include "data/station_files.h"
#include "platform/headless.h"
#include "printer/printed_file.h"
#include "support/screen_spy.h"
#include "support/station.h"
#include "zones/zone_menu.h"
#include "zones/zone_status.h"

namespace talvo {
namespace {

using store::Date;
using store::Value;
using testing::Station;
using Qso = testing::LoggedContact;

std::string zoneText(int zone) {
  return std::string(1, static_cast<char>('0' + zone / 10)) + static_cast<char>('0' + zone % 10);
}

Qso qso(int zone, double band, const char* mode, bool confirm, Date date = Date::fromYmd(1995, 6, 1),
        const std::string& call = "W1AW") {
  return Qso{.call = call, .precall = "K", .zone = zoneText(zone), .band = band, .mode = mode, .confirm = confirm,
             .date = date};
}

// The first `pairs` zone-bands of Five Band (zone by zone, 80 to 10 m), confirmed in 1995.
std::vector<Qso> fiveBandLog(int pairs) {
  const double bands[] = {3.6, 7.01, 14.02, 21.02, 28.02};
  std::vector<Qso> log;
  for (int i = 0; i < pairs; ++i) log.push_back(qso(1 + i / 5, bands[i % 5], "SSTV", true));
  return log;
}

// ZONES80 ... ZONES10 holding `submitted` marks, zone by zone.
void markSubmitted(App& app, int submitted) {
  const char* bands[] = {"80", "40", "20", "15", "10"};
  for (int b = 0; b < 5; ++b) {
    std::string marks(40, ' ');
    for (int i = b; i < submitted; i += 5) marks[static_cast<std::size_t>(i / 5)] = 'X';
    app.settings.set(std::string("ZONES") + bands[b], Value(marks));
  }
}

std::string joined(const std::vector<std::string>& lines) {
  std::string out;
  for (const std::string& line : lines) out += line + "\n";
  return out;
}

class ZoneReportsTest : public ::testing::Test {
 protected:
  void start(const std::string& keys = {}) {
    station_ = std::make_unique<Station>(keys);
    app().settings.set("ZPRINT_IO", Value(6));
    app().settings.set("ZPRINTER", Value(1));
  }
  App& app() { return station_->app; }
  std::string printed(const char* file = "REPORT1.PRN") {
    return testing::renderPrinted(testing::readBytes(station_->headless.dir() / file));
  }
  // Runs `run` until it returns or waits for a key the test did not type.
  bool runs(const std::function<void()>& run) {
    try {
      run();
    } catch (const platform::KeysExhausted&) {
      return false;
    }
    return true;
  }
  const std::vector<std::string>& dumps() { return station_->headless.backend().dumps(); }
  std::unique_ptr<Station> station_;
};

// The Five Band rules: the threshold of an initial award, the ten new zone-bands (or the
// last ones) of an endorsement, and fewer confirmed than submitted.
TEST_F(ZoneReportsTest, FiveBandEligibility) {
  struct Case {
    int confirmed;
    int submitted;
    bool mixedHeld;
    bool fiveBandHeld;
    bool offered;
    bool warning;
  } cases[] = {
      {150, 0, true, false, false, false},   {155, 0, true, false, true, false},  {155, 0, false, false, false, false},
      {179, 170, true, true, false, false},  {180, 170, true, true, true, false}, {200, 199, true, true, true, false},
      {200, 200, true, true, false, false},  {150, 160, true, true, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.confirmed) + " confirmed, " + std::to_string(c.submitted) + " submitted");
    // The first screen (the warning or the count by mode) is kept; the program is left
    // waiting at the menu or at the "not eligible" notice.
    start(c.warning ? "{dump}xxx" : "{dump}xx");
    testing::logContacts(app(), fiveBandLog(c.confirmed));
    markSubmitted(app(), c.submitted);
    if (c.mixedHeld) app().settings.set("ZWAZ", Value("  1234"));
    if (c.fiveBandHeld) app().settings.set("ZWAZ5B", Value("   777"));
    EXPECT_FALSE(runs([&] { ZSUBMIT(app()); }));
    ASSERT_GE(dumps().size(), 1u);
    EXPECT_EQ(testing::dumpRow(dumps()[0], 1).find("Warning!") != std::string::npos, c.warning);
    const platform::Screen& screen = station_->headless.screen();
    if (c.offered) {
      EXPECT_TRUE(testing::RowContains(screen, 1, "WAZ Submission Menu"));
      EXPECT_TRUE(testing::TextAt(screen, 8, 30, "*   Submit Five Band WAZ"));
      EXPECT_TRUE(testing::TextAt(screen, 9, 30, "X   Exit to WAZ Menu"));
    } else {
      EXPECT_TRUE(testing::RowContains(screen, 11, "You are not eligible for new WAZ awards at this time."));
    }
  }
}

// Forty zones confirmed: the Mixed application lists the first contact of each zone on the
// HF bands; a zone confirmed only on 160 m keeps its number alone. Refused, nothing is
// recorded and Mixed is offered again; accepted, ZWAZ says submitted and is saved.
TEST_F(ZoneReportsTest, MixedApplicationRefusedThenAccepted) {
  // Pauses of the two count screens, Mixed chosen, the form refused (and its notice), the
  // menu again: Mixed chosen, accepted.
  start("xx{Enter}N{Enter}{Enter}{dump}{Enter}Y{Enter}");
  std::vector<Qso> log;
  for (int zone = 1; zone <= 40; ++zone) {
    if (zone == 7) {
      log.push_back(qso(zone, 1.83, "CW", true));
      continue;
    }
    log.push_back(qso(zone, 14.2, "SSB", true, Date::fromYmd(1995, 6, 1), "K" + std::to_string(zone) + "A"));
    if (zone == 3) log.push_back(qso(zone, 14.25, "SSB", true, Date::fromYmd(1990, 1, 1), "LATER"));
  }
  testing::logContacts(app(), log);
  EXPECT_TRUE(runs([&] { ZSUBMIT(app()); }));
  ASSERT_EQ(dumps().size(), 1u);
  EXPECT_EQ(testing::dumpRow(dumps()[0], 8), std::string(30, ' ') + "*   Submit Mixed WAZ");
  EXPECT_EQ(app().settings.text("ZWAZ"), "     ?");
  // The refused printout and the accepted one, each in its report file.
  auto mailTo = [](std::string line, const std::string& field) {
    line.resize(32, ' ');
    return "   " + line + "     " + field;
  };
  std::vector<std::string> form = {
      "                            Application for Mixed WAZ",
      mailTo("Mail to : CQ WAZ Award Manager", "Call.......W1HAM"),
      mailTo("          CQ Amateur Radio", "Ex calls...WN3ABC"),
      mailTo("          Hicksville, NY  USA", "Name.......Pat Operator"),
      std::string(40, ' ') + "Address....123 Antenna Lane",
      std::string(51, ' ') + "Anytown, PA 19000",
      std::string(51, ' ') + "USA",
      "",
      "",
      "  Zone       Call             Date            Time         Freq        Mode",
      std::string(78, '-'),
  };
  for (int zone = 1; zone <= 40; ++zone) {
    std::string line = (zone < 10 ? "    " : "   ") + std::to_string(zone);
    if (zone != 7) {
      std::string call = "K" + std::to_string(zone) + "A";
      call.resize(12, ' ');
      line += "        " + call + "     01/06/95        1200Z         14          SSB";
    }
    form.push_back(line);
  }
  form.push_back(std::string(78, '-'));
  form.push_back("");
  form.push_back("   Printed 01/01/26          Certified by____________________ Call____________");
  form.push_back("");
  form.push_back("                             checkpoint______________________ DX Club or assoc");
  for (int row = 56; row < app().LINES_LONG; ++row) form.push_back("");
  form.push_back("   CQ/TALVO form 1479<FF>");
  std::string one = joined(form);
  one.pop_back();
  EXPECT_EQ(printed("REPORT1.PRN"), one);
  EXPECT_EQ(printed("REPORT2.PRN"), one);
  // Saved: a later start reads it back.
  app().settings.set("ZWAZ", Value("      "));
  restoreSettings(app());
  EXPECT_EQ(app().settings.text("ZWAZ"), "     ?");
  app().ws.select(kAreaQso);
  EXPECT_EQ(app().ws.filter(), "");
  EXPECT_FALSE(app().ws.fileExists(app().files.XSCRAP));
}

// Forty zones confirmed on FT8 make the RTTY application, which lists the FT8 cards; a
// zone's 60 m card, logged first, is passed over as the status passes it.
TEST_F(ZoneReportsTest, Ft8ZonesMakeTheRttyApplication) {
  start("xx{dump}{Down}{Enter}Y{Enter}");
  std::vector<Qso> log = {qso(5, 5.357, "FT8", true, Date::fromYmd(1995, 6, 1), "SIXTY")};
  for (int zone = 1; zone <= 40; ++zone)
    log.push_back(qso(zone, 14.074, "FT8", true, Date::fromYmd(1995, 6, 1), "K" + std::to_string(zone) + "A"));
  testing::logContacts(app(), log);
  runs([&] { ZSUBMIT(app()); });
  ASSERT_GE(dumps().size(), 1u);
  EXPECT_EQ(testing::dumpRow(dumps()[0], 8), std::string(30, ' ') + "*   Submit Mixed WAZ");
  EXPECT_EQ(testing::dumpRow(dumps()[0], 9), std::string(30, ' ') + "*   Submit RTTY WAZ");
  EXPECT_EQ(app().settings.text("ZWAZRY"), "     ?");
  const std::string file = printed();
  EXPECT_NE(file.find("Application for RTTY WAZ"), std::string::npos);
  std::string call = "K5A";
  call.resize(12, ' ');
  EXPECT_NE(file.find("    5        " + call + "     01/06/95        1200Z         14          FT8"), std::string::npos);
  EXPECT_EQ(file.find("SIXTY"), std::string::npos);
}

// An endorsement: only zone-bands not submitted before are listed and marked; the closing
// count of new zones keeps all its digits.
TEST_F(ZoneReportsTest, FiveBandEndorsementMarksOnlyNewZones) {
  start("xx{Enter}Y{Enter}");
  testing::logContacts(app(), fiveBandLog(200));
  app().settings.set("ZWAZ", Value("  1234"));
  app().settings.set("ZWAZ5B", Value("   777"));
  app().settings.set("ZONES80", Value(std::string("X")));  // a short setting: zone 1 on 80 m only
  EXPECT_TRUE(runs([&] { ZSUBMIT(app()); }));
  for (const char* band : {"80", "40", "20", "15", "10"})
    EXPECT_EQ(app().settings.text(std::string("ZONES") + band), std::string(40, 'X')) << band;
  EXPECT_EQ(app().settings.text("ZWAZ5B"), "   777");
  const std::string file = printed();
  EXPECT_NE(file.find("Application for Five Band WAZ Endorsement"), std::string::npos);
  EXPECT_NE(file.find("I hold Five Band WAZ #777."), std::string::npos);
  EXPECT_NE(file.find("  1 zones submitted previously + 199 new zones = 200 total zones."), std::string::npos);
  // Zone 1 on 80 m was submitted before: its row is its number alone.
  EXPECT_NE(file.find("\n    1\n    2        W1AW"), std::string::npos);
}

// The reference grid, two pages of twenty zones, then the summary page.
TEST_F(ZoneReportsTest, ZoneReferencePrintout) {
  start();
  testing::logContacts(app(), {qso(5, 14.2, "SSB", true), qso(5, 14.01, "CW", false), qso(5, 1.83, "CW", false),
                               qso(23, 21.2, "AM", true, Date::fromYmd(1978, 1, 1))});
  PRZREF(app());
  const std::string sep = "       " + std::string(20, '-') + [] {
    std::string s;
    for (int i = 0; i < 9; ++i) s += "-----";
    return s;
  }() + "|";
  const std::string head = "       Zone     Modes      | 160| 80 | 40 | 30 | 20 | 17 | 15 | 12 | 10 |";
  auto page = [&](int first) {
    std::vector<std::string> lines = {"", "", "                             W1HAM CQ Zone Reference           01/01/26",
                                      "", "", "", "", "", head, sep};
    for (int zone = first; zone < first + 20; ++zone) {
      std::string cells = "|    |    |    |    |    |    |    |    |    |";
      std::string txt = "     ";
      if (zone == 5) {
        cells = "| c *|    |    |    |Sc  |    |    |    |    |";
        txt = "PSc  ";
      }
      if (zone == 23) txt = "P    ";
      lines.push_back("       " + std::string(zone < 10 ? " " : "") + std::to_string(zone) + "       " + txt +
                      "      " + cells);
      lines.push_back(sep);
    }
    return lines;
  };
  std::vector<std::string> expected = page(1);
  expected.push_back("<FF>");  // the line ended before the form feed; the next page's first
  std::vector<std::string> second = page(21);
  for (std::size_t i = 1; i < second.size(); ++i) expected.push_back(second[i]);
  expected.back() += "<FF>";
  auto count = [](const std::string& w, const std::string& c, const std::string& text) {
    return "            " + w + " zones worked,    " + c + " " + text;
  };
  const std::vector<std::string> summary = {
      "                            W1HAM CQ Zone Summary            01/01/26", "", "", "", "", "",
      count("2", "2", "zones confirmed overall."), "", "",
      count("2", "2", "zones confirmed on Phone."), count("1", "1", "zones confirmed on SSB."),
      count("1", "0", "zones confirmed on CW."), count("0", "0", "zones confirmed on RTTY."), "", "",
      "            1 zones worked,    1 zones confirmed for 5BWAZ.", "", "",
      count("1", "0", "zones confirmed on 160 Meters."), count("0", "0", "zones confirmed on 30 Meters."),
      count("0", "0", "zones confirmed on 17 Meters."), count("0", "0", "zones confirmed on 12 Meters."), ""};
  // (the rest of the summary is checked line by line below)
  const std::string file = printed();
  const std::string grid = joined(expected);
  EXPECT_EQ(file.substr(0, grid.size()), grid);
  const std::string rest = file.substr(grid.size());
  EXPECT_EQ(rest.substr(0, joined(summary).size()), joined(summary));
  EXPECT_NE(rest.find(count("1", "1", "zones confirmed on  20 Meter SSB.") + "\n" +
                      count("0", "0", "zones confirmed on  17 Meter SSB.")),
            std::string::npos);
  EXPECT_NE(rest.find(count("0", "0", "zones confirmed on  30 Meter CW.")), std::string::npos);
  EXPECT_EQ(rest.find(" 30 Meter SSB."), std::string::npos);
  EXPECT_EQ(rest.substr(rest.size() - 4), "<FF>");
}

// The menu's edit by zone: a wrong zone, a zone without contacts, and the order QSO is
// left in afterwards.
TEST_F(ZoneReportsTest, ZoneMenuEditByZoneAndTheOrderAfterwards) {
  start("Z99{Enter}{timed}{dump}Z7{Enter}{timed}{dump}X");
  testing::logContacts(app(), {qso(5, 14.2, "SSB", true)});
  app().ws.select(kAreaQso);
  app().ws.setOrder(kOrderCall);
  EXPECT_TRUE(runs([&] { ZONEMENU(app()); }));
  ASSERT_EQ(dumps().size(), 2u);
  EXPECT_NE(testing::dumpRow(dumps()[0], 24).find("Enter a zone 1 through 40, or ?"), std::string::npos);
  EXPECT_NE(testing::dumpRow(dumps()[1], 24).find("QSO not found!"), std::string::npos);
  app().ws.select(kAreaQso);
  EXPECT_EQ(app().ws.order(), kOrderPrefix);
  EXPECT_EQ(app().ws.filter(), "");
}

}  // namespace
}  // namespace talvo
