// QSL data labels: each of the five formats compared as a whole file, the multi-contact
// label's seven-contact limit, what is marked as sent (and what never is: a label the
// printer refused, a run with no label format), and the hand-typed labels' scratch table.
#include "qsl/labels.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "data/layouts.h"
#include "printer/printed_file.h"
#include "shell/helpers.h"
#include "support/screen_spy.h"
#include "support/station.h"

namespace talvo {
namespace {

using store::Date;
using store::Value;
using testing::LoggedContact;
using testing::Station;

LoggedContact tagged(const char* call, double band, const char* mode, bool confirm, const char* manager = "") {
  LoggedContact c;
  c.call = call;
  c.precall = "DL";
  c.band = band;
  c.mode = mode;
  c.confirm = confirm;
  c.rst = "59";
  c.manager = manager;
  c.date = Date::fromYmd(1991, 3, 5);
  c.time = "1234";
  return c;
}

class LabelsTest : public ::testing::Test {
 protected:
  void start(int format, const std::string& keys = "{Enter}N{Enter}") {
    station_ = std::make_unique<Station>(keys);
    app().settings.set("ZPRINT_IO", Value(6));
    app().settings.set("ZPRINTER", Value(1));
    app().settings.set("ZLABELS", Value(format));
    app().settings.set("ZSIGNATURE", Value(std::string("73, Pat") + std::string(13, ' ')));
    app().settings.set("ZCOMMENTS", Value("Tnx for the contest QSO!"));
  }
  // Logs the contacts, each with a print request.
  void log(const std::vector<LoggedContact>& contacts) {
    testing::logContacts(app(), contacts);
    app().ws.replaceAll("Printqsl", Value(true));
  }
  App& app() { return station_->app; }
  std::string printed() {
    const auto file = station_->headless.dir() / "REPORT1.PRN";
    return std::filesystem::exists(file) ? testing::renderPrinted(testing::readBytes(file)) : std::string();
  }
  std::vector<bool> flags(const char* flag) {
    store::Workspace& ws = app().ws;
    ws.select(kAreaQso);
    std::vector<bool> out;
    for (std::uint32_t r = 1; r <= ws.lastRec(); ++r) {
      ws.goTo(r);
      out.push_back(ws.field(flag).logical());
    }
    return out;
  }
  std::unique_ptr<Station> station_;
};

struct FormatCase {
  int format;
  const char* file;
};

// Two contacts of one prefix in label order: DK2XY (PSK, no "2x", unconfirmed, its card sent
// already and printed again) before DL1ABC (SSB, confirmed, with a manager). The generic
// printer sends no mode sequences; a call is followed by a carriage return (<13>).
const FormatCase kFormats[] = {
    {1, R"(
XXXXXXXXXXXXXXXXXXXXXXXXXXXXXXX
XXXXXXXXXXXXXXXXXXXXXXXXXXXXXXX
XXXXXXXXXXXXXXXXXXXXXXXXXXXXXXX
XXXXXXXXXXXXXXXXXXXXXXXXXXXXXXX
XXXXXXXXXXXXXXXXXXXXXXXXXXXXXXX

DK2XY       <13>
<13>
Date       UTC   MHz  2x   RST
 5 Mar 91  1234  7.0  PSK  59
             Pse QSL - 73, Pat

DL1ABC      <13>
(via DL5ZZ)<13>
Date       UTC   MHz  2x   RST
 5 Mar 91  1234   14  SSB  59
             Tnx QSL - 73, Pat
)"},
    {2, R"(
XXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXX
XXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXX
XXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXX
XXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXX
XXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXX
XXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXX
XXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXX


 DK2XY       <13>
 <13>
 Date        UTC    MHz      Mode      RST
-------------------------------------------
  5 Mar 91   1234    7.010      PSK    59
 Tnx for the contest QSO!
                       Pse QSL  -  73, Pat


 DL1ABC      <13>
 (via DL5ZZ)<13>
 Date        UTC    MHz      Mode      RST
-------------------------------------------
  5 Mar 91   1234   14.195   2x SSB    59
 Tnx for the contest QSO!
                       Tnx QSL  -  73, Pat

)"},
    {3, R"(
XXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXX
XXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXX
XXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXX
XXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXX
XXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXX
XXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXX
XXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXX
XXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXX
XXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXX
XXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXX
XXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXX
XXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXX
XXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXX
XXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXX
XXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXX
XXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXX


 DK2XY       <13>
 <13>


 Date       UTC   MHz     Mode     RST
---------------------------------------
  5 Mar 91  1234   7.010     PSK   59







 Tnx for the contest QSO!
                   Pse QSL  -  73, Pat


 DL1ABC      <13>
 (via DL5ZZ)<13>


 Date       UTC   MHz     Mode     RST
---------------------------------------
  5 Mar 91  1234  14.195  2x SSB   59







 Tnx for the contest QSO!
                   Tnx QSL  -  73, Pat

)"},
    {4, R"(
XXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXX


DK2XY        5 Mar 91  1234  7.0   PSK   59  Pse


DL1ABC       5 Mar 91  1234   14   SSB   59  Tnx

)"},
    {5, R"(
XXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXX


 DK2XY         5 Mar 91   1234   7.0    59   PSK


 DL1ABC        5 Mar 91   1234    14    59   SSB

)"},
};

TEST_F(LabelsTest, EveryFormatAsAWholeFile) {
  for (const FormatCase& c : kFormats) {
    SCOPED_TRACE(c.format);
    start(c.format);
    LoggedContact sent = tagged("DK2XY", 7.01, "PSK", false);
    sent.sentqsl = true;
    log({tagged("DL1ABC", 14.195, "SSB", true, "DL5ZZ"), sent});
    PRLABELS(app());
    EXPECT_EQ(printed(), c.file);
    EXPECT_EQ(flags("Sentqsl"), (std::vector<bool>{true, true}));
    EXPECT_EQ(flags("Printqsl"), (std::vector<bool>{true, true}));  // requests stay until deleted
    store::Workspace& ws = app().ws;
    EXPECT_EQ(ws.selected(), kAreaQso);
    EXPECT_EQ(ws.filter(), "");
    EXPECT_EQ(ws.indexCount(), 5);
    EXPECT_FALSE(ws.fileExists(app().files.XSCRAP));
  }
}

// Nine contacts of one call: a label of seven and one of two, each 18 lines tall.
TEST_F(LabelsTest, MultiContactLabelHoldsSeven) {
  start(3);
  std::vector<LoggedContact> nine;
  for (int i = 0; i < 9; ++i) nine.push_back(tagged("K1ABC", 14.2, "CW", false));
  nine.push_back(tagged("K2OTHER", 14.2, "CW", false));
  nine.push_back(tagged("K1AB", 14.2, "CW", false));  // not part of K1ABC's labels
  log(nine);
  PRLABELS(app());
  const std::string out = printed();
  std::vector<std::string> lines;
  for (std::size_t at = 0, nl; at <= out.size(); at = nl + 1) {
    nl = out.find('\n', at);
    if (nl == std::string::npos) nl = out.size();
    lines.push_back(out.substr(at, nl - at));
  }
  // After the blank first line, 18 sample lines; then labels of 18 lines each.
  std::vector<int> callRows, contactLines(4, 0);
  for (std::size_t i = 19; i < lines.size(); ++i) {
    const int label = static_cast<int>((i - 19) / 18);
    if ((i - 19) % 18 == 0) callRows.push_back(static_cast<int>(i));
    if (lines[i].find(" Mar 91") != std::string::npos && label < 4) ++contactLines[static_cast<std::size_t>(label)];
  }
  ASSERT_GE(callRows.size(), 4u);
  EXPECT_EQ(lines[static_cast<std::size_t>(callRows[0])], " K1AB        <13>");
  EXPECT_EQ(lines[static_cast<std::size_t>(callRows[1])], " K1ABC       <13>");
  EXPECT_EQ(lines[static_cast<std::size_t>(callRows[2])], " K1ABC       <13>");
  EXPECT_EQ(lines[static_cast<std::size_t>(callRows[3])], " K2OTHER     <13>");
  EXPECT_EQ(contactLines, (std::vector<int>{1, 7, 2, 1}));
  EXPECT_EQ(flags("Sentqsl"), std::vector<bool>(11, true));
}

// A format with no layout prints nothing and marks nothing as sent.
TEST_F(LabelsTest, UnknownFormatIsRefused) {
  for (int format : {0, 6}) {
    SCOPED_TRACE(format);
    start(format, "{timed}{dump}");
    log({tagged("DL1ABC", 14.195, "SSB", true)});
    PRLABELS(app());
    EXPECT_EQ(printed(), "");
    EXPECT_EQ(flags("Sentqsl"), std::vector<bool>{false});
    ASSERT_FALSE(station_->headless.backend().dumps().empty());
    EXPECT_NE(station_->headless.backend().dumps()[0].find("QSL label format"), std::string::npos);
  }
}

TEST_F(LabelsTest, NoPrintRequestsSaySo) {
  start(1, "{timed}{dump}");
  testing::logContacts(app(), {tagged("DL1ABC", 14.195, "SSB", true)});
  PRLABELS(app());
  ASSERT_FALSE(station_->headless.backend().dumps().empty());
  EXPECT_EQ(testing::dumpRow(station_->headless.backend().dumps()[0], 11), CENTER("No labels have been tagged!"));
  EXPECT_EQ(flags("Sentqsl"), std::vector<bool>{false});
}

// A label run that prints no label -- nothing tagged, Esc at the label stock prompt -- leaves
// no report file behind to take one of the three names (an Epson sends mode sequences only).
TEST_F(LabelsTest, ARunThatPrintsNoLabelLeavesNoReportFile) {
  struct Case {
    const char* name;
    const char* keys;
    bool printRequested;
  } cases[] = {{"nothing tagged", "", false}, {"Esc at the label prompt", "{Esc}", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    start(1, c.keys);
    app().settings.set("ZPRINTER", Value(3));
    testing::logContacts(app(), {tagged("DL1ABC", 14.195, "SSB", true)});
    app().ws.replaceAll("Printqsl", Value(c.printRequested));
    PRLABELS(app());
    EXPECT_FALSE(std::filesystem::exists(station_->headless.dir() / "REPORT1.PRN"));
    EXPECT_EQ(flags("Sentqsl"), std::vector<bool>{false});
  }
}

// A printer on a port that takes the alignment sample, then refuses everything: Abort at the
// printer-error screen leaves the label's contact unsent.
struct RefusingPrinter : platform::PrinterSink {
  explicit RefusingPrinter(int& writes) : writes(writes) {}
  bool write(std::string_view) override { return ++writes <= 1; }
  bool close() override { return true; }
  int& writes;
};

TEST_F(LabelsTest, LabelThePrinterRefusedIsNotSent) {
  start(4, "{Enter}N{Enter}A");
  app().settings.set("ZPRINT_IO", Value(2));
  int writes = 0;
  app().printer.standIn = [&writes](std::string_view) { return std::make_unique<RefusingPrinter>(writes); };
  log({tagged("DL1ABC", 14.195, "SSB", true), tagged("DL2ABC", 14.195, "SSB", true)});
  PRLABELS(app());
  EXPECT_GE(writes, 2);
  EXPECT_EQ(flags("Sentqsl"), (std::vector<bool>{false, false}));
  EXPECT_EQ(app().ws.selected(), kAreaQso);
  EXPECT_EQ(app().ws.indexCount(), 5);
}

// Labels typed by hand: printed from the scratch table as confirmed ("Tnx"); the log is not
// touched, its indexes stay its own and the scratch table is gone afterwards.
TEST_F(LabelsTest, HandTypedLabelsLeaveTheLogAlone) {
  start(1, "K1ABC{Enter}01/06/91{Enter}1234{Enter}14.2{Enter}SSB{Enter}59{Enter}{Esc}{Enter}N{Enter}");
  log({tagged("DL1ABC", 14.195, "SSB", false)});
  MLABELS(app());
  EXPECT_EQ(printed(), R"(
XXXXXXXXXXXXXXXXXXXXXXXXXXXXXXX
XXXXXXXXXXXXXXXXXXXXXXXXXXXXXXX
XXXXXXXXXXXXXXXXXXXXXXXXXXXXXXX
XXXXXXXXXXXXXXXXXXXXXXXXXXXXXXX
XXXXXXXXXXXXXXXXXXXXXXXXXXXXXXX

K1ABC       <13>
<13>
Date       UTC   MHz  2x   RST
 1 Jun 91  1234   14  SSB  59
             Tnx QSL - 73, Pat
)");
  store::Workspace& ws = app().ws;
  EXPECT_EQ(ws.selected(), kAreaQso);
  EXPECT_EQ(ws.lastRec(), 1u);
  EXPECT_EQ(flags("Sentqsl"), std::vector<bool>{false});
  EXPECT_EQ(ws.indexCount(), 5);
  ws.select(kAreaScratch);
  EXPECT_FALSE(ws.isOpen());
  EXPECT_FALSE(ws.fileExists(app().files.XSCRAP2));
}

}  // namespace
}  // namespace talvo
