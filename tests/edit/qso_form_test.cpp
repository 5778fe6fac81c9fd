// The QSO form on a station installed from the shipped tables: where its texts and fields
// stand, the order the cursor visits them in its three layouts (normal, the QSL screens',
// quick-log add mode), and whole contacts typed through the record editor.
#include "edit/qso_form.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "data/layouts.h"
#include "edit/editor.h"
#include "edit/record_buffer.h"
#include "platform/headless.h"
#include "support/screen_spy.h"
#include "support/station.h"

namespace talvo {
namespace {

using store::Date;
using store::Value;
using testing::Station;
using testing::clockAt;
using testing::dumpRow;
using testing::TextAt;

// A complete SSB contact with K, as the QSL screens would load it.
void loggedContact(RecordBuffer& m) {
  m.CALL = Value("W1AW        ");
  m.PRECALL = Value("K    ");
  m.SPECIAL = Value("CT   ");
  m.QZONE = Value("05");
  m.DATE = Value(Date::fromYmd(1990, 6, 1));
  m.TIME = Value("1200Z");
  m.BAND = Value(14.195);
  m.MODE = Value("SSB ");
  m.RST = Value("59 ");
  m.RSTRX = Value("57 ");
  m.CONFIRM = Value(true);
  m.MANAGER = Value("W1XYZ     ");
  m.PRINTQSL = Value(false);
  m.SENTQSL = Value(true);
  m.QSLDATA = Value("via bureau               ");
  m.COMMENTS = Value("dipole                   ");
}

struct Layout {
  bool adding;
  bool quickLog;
  bool qslFlag;
};

void layOutForm(Station& s, const Layout& layout) {
  App& app = s.app;
  app.ws.select(kAreaQso);
  app.APPENDFLAG = layout.adding;
  app.settings.set("ZKWIKMODE", Value(layout.quickLog ? "Y" : "N"));
  loggedContact(app.buffer);
  QSO(app, layout.qslFlag);
}

struct Place {
  int row, col;
  const char* text;
};

TEST(QsoForm, TextsAndFieldsStandToTheColumn) {
  const Place places[] = {
      {7, 20, "Callsign   W1AW"},
      {6, 48, "Prefix  "},
      {6, 56, "  *     Zone"},
      {7, 48, "K       CT      05"},
      {9, 20, "Date D/M/Y 01/06/90"},
      {9, 43, "Time 1200Z"},
      {10, 20, "Frequency  14.195"},
      {11, 20, "Mode       SSB "},
      {12, 20, "RST sent   59 "},
      {12, 39, "received 57 "},
      {14, 20, "Confirmed? Y"},
      {15, 20, "Manager    W1XYZ"},
      {16, 20, "Print QSL? N"},
      {17, 20, "Sent QSL?  Y"},
      {18, 20, "Sent via   via bureau"},
      {20, 20, "Comments   dipole"},
  };
  for (const Layout& layout : {Layout{true, false, false}, Layout{false, false, true}, Layout{true, true, false}}) {
    Station s;
    layOutForm(s, layout);
    s.app.forms.clearGets();
    for (const Place& p : places)
      EXPECT_TRUE(TextAt(s.app.host.screen, p.row, p.col, p.text)) << layout.qslFlag << layout.quickLog;
  }
}

TEST(QsoForm, DatesInMonthFirstOrderSaySo) {
  Station s;
  s.app.settings.set("ZINTDATE", Value("N"));
  s.app.applyDateOrder();
  layOutForm(s, {true, false, false});
  s.app.forms.clearGets();
  EXPECT_TRUE(TextAt(s.app.host.screen, 9, 20, "Date M/D/Y 06/01/90"));
}

// The fields in the order the cursor visits them, by the names F1 hands to help. Every
// field holds a valid value, so Down passes each check without a fill.
std::vector<std::string> visitingOrder(const Layout& layout, int fields) {
  std::string keys;
  for (int i = 0; i < fields; ++i) keys += "{F1}{Down}";
  Station s(keys);
  std::vector<std::string> names;
  s.app.forms.setHelpHook([&names](const forms::HelpRequest& r) { names.push_back(r.field); });
  layOutForm(s, layout);
  s.app.forms.read();  // Down on the last field ends it
  return names;
}

TEST(QsoForm, TheCursorVisitsTheFieldsOfEachLayoutInItsOrder) {
  const std::vector<std::string> contact = {"CALL", "PRECALL", "SPECIAL", "QZONE", "DATE", "TIME", "BAND", "MODE",
                                            "RST", "RSTRX"};
  const std::vector<std::string> qsl = {"CONFIRM", "MANAGER", "PRINTQSL", "SENTQSL", "QSLDATA", "COMMENTS"};
  std::vector<std::string> normal = contact;
  normal.insert(normal.end(), qsl.begin(), qsl.end());
  std::vector<std::string> qslFirst = qsl;
  qslFirst.insert(qslFirst.end(), contact.begin(), contact.end());
  std::vector<std::string> quickLog = normal;
  std::erase(quickLog, "DATE");
  std::erase(quickLog, "TIME");

  EXPECT_EQ(visitingOrder({true, false, false}, 16), normal);
  EXPECT_EQ(visitingOrder({false, false, false}, 16), normal);
  EXPECT_EQ(visitingOrder({false, false, true}, 16), qslFirst);
  EXPECT_EQ(visitingOrder({true, true, false}, 14), quickLog);
  // Quick-log mode stamps only new contacts; the QSL screens edit the date and time.
  EXPECT_EQ(visitingOrder({false, true, true}, 16), qslFirst);
}

// ---- Whole contacts through the record editor ----------------------------------------

// READQSO in add mode; false when the keys ran out inside it.
bool addContacts(Station& s) {
  try {
    READQSO(s.app, true, false);
    return true;
  } catch (const platform::KeysExhausted&) {
    return false;
  }
}

struct Stored {
  std::string call, precall, special, qzone;
  Date date;
  std::string time;
  double band;
  std::string mode, rst, rstrx;
  bool operator==(const Stored&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Stored& c) {
  return out << c.call << '|' << c.precall << '|' << c.special << '|' << c.qzone << '|' << c.date.dtos() << '|'
             << c.time << '|' << c.band << '|' << c.mode << '|' << c.rst << '|' << c.rstrx;
}

std::vector<Stored> storedContacts(App& app) {
  std::vector<Stored> out;
  store::Workspace& ws = app.ws;
  ws.select(kAreaQso);
  ws.setOrder(kOrderRecord);
  for (ws.goTop(); !ws.eof(); ws.skip()) {
    auto text = [&ws](const char* field) { return std::string(store::trimRight(ws.fieldText(field))); };
    out.push_back({text("Call"), text("Precall"), text("Special"), text("Qzone"), ws.field("Date").date(),
                   text("Time"), ws.field("Band").number(), text("Mode"), text("RST"), text("RSTRX")});
  }
  return out;
}

TEST(QsoEntry, EnterThroughTheFormLogsWhatTheFormShowed) {
  // Date, time, frequency, mode and both reports come from the fills.
  Station s("KH6ABC{Enter}{Enter}{Enter}{Enter}{Enter}{Enter}{Enter}{dump}{CtrlW}",
            clockAt("2026-03-04 13:37:00"));
  s.app.LASTDATE = s.app.today();
  ASSERT_TRUE(addContacts(s));
  const Stored expected{"KH6ABC", "KH6", "HI", "31", Date::fromYmd(2026, 3, 4), "1337", 14.2, "SSB", "59", "59"};
  EXPECT_EQ(storedContacts(s.app), std::vector<Stored>{expected});

  const std::string shown = s.headless.backend().dumps().at(0);
  const Place places[] = {
      {7, 20, "Callsign   KH6ABC"}, {7, 48, "KH6     HI      31"}, {9, 20, "Date D/M/Y 04/03/26"},
      {9, 43, "Time 1337Z"},        {10, 20, "Frequency  14.200"}, {11, 20, "Mode       SSB"},
      {12, 20, "RST sent   59"},    {12, 39, "received 59"},
  };
  for (const Place& p : places) EXPECT_EQ(dumpRow(shown, p.row).substr(p.col, std::string(p.text).size()), p.text);
  EXPECT_EQ(s.app.LASTCALL, "KH6ABC      ");
}

// Today's modes and bands as typed: modes of ADIF's list keep their text, dB reports their
// sign, the bands of today their frequency.
TEST(QsoEntry, TodaysModesReportsAndBandsAreStoredAsTyped) {
  struct Case {
    const char *frequency, *mode, *sent, *received;
    double band;
    const char *storedMode, *storedSent, *storedReceived;
  };
  const Case cases[] = {
      {"14.074", "FT8", "-12", "+05", 14.074, "FT8", "-12", "+05"},
      {"5.357", "ft8", "-8", "-15", 5.357, "FT8", "-8", "-15"},
      {"7.074", "FT4", "", "", 7.074, "FT4", "599", "599"},
      {"50.313", "Q65", "-20", "+1", 50.313, "Q65", "-20", "+1"},
      {"14.25", "USB", "599", "57", 14.25, "USB", "59", "57"},
      {"60", "", "59", "", 5.3, "SSB", "59", "59"},
      {"0.136", "C", "5", "", 0.136, "CW", "599", "599"},
      {"4", "JT65", "-1", "-3", 70.0, "JT65", "-1", "-3"},
      // 2 m in the same six columns: the point after the third digit, or the band's number
      {"144.17", "FT8", "-9", "-11", 144.17, "FT8", "-9", "-11"},
      {"145.5", "FM", "59", "", 145.5, "FM", "59", "59"},
      {"2", "CW", "", "", 144.0, "CW", "599", "599"},
  };
  for (const Case& c : cases) {
    Station s(std::string("G3ABC{Enter}150324{Enter}1200{Enter}") + c.frequency + "{Enter}" + c.mode + "{Enter}" +
              c.sent + "{Enter}" + c.received + "{Enter}{PgDn}{Esc}");
    ASSERT_TRUE(addContacts(s)) << c.frequency << " " << c.mode;
    const Stored expected{"G3ABC", "G", "", "14", Date::fromYmd(2024, 3, 15), "1200", c.band, c.storedMode,
                          c.storedSent, c.storedReceived};
    EXPECT_EQ(storedContacts(s.app), std::vector<Stored>{expected}) << c.frequency << " " << c.mode;
  }
}

TEST(QsoEntry, QuickLogTakesTheCallsignAndStampsTheMoment) {
  Station s("UA3ABC{Enter}{CtrlW}", clockAt("2026-03-04 13:37:00"));
  s.app.settings.set("ZKWIKMODE", Value("Y"));
  s.app.LASTFREQ = " 7.025";
  s.app.LASTMODE = "CW  ";
  ASSERT_TRUE(addContacts(s));
  const Stored expected{"UA3ABC", "UA1", "UA3A", "16", Date::fromYmd(2026, 3, 4), "1337", 7.025, "CW", "599", "599"};
  EXPECT_EQ(storedContacts(s.app), std::vector<Stored>{expected});
}

TEST(QsoEntry, TheSameContactTypedTwiceIsADuplicate) {
  // The second time the callsign is worked before (Enter answers), and its time is refused.
  Station s(
      "G3ABC{Enter}150390{Enter}1200{Enter}3.795{Enter}C{Enter}{Enter}{Enter}{PgDn}"
      "G3ABC{Enter}{Enter}150390{Enter}1200{Enter}{timed}{dump}{Esc}");
  ASSERT_TRUE(addContacts(s));
  const Stored first{"G3ABC", "G", "", "14", Date::fromYmd(1990, 3, 15), "1200", 3.795, "CW", "599", "599"};
  EXPECT_EQ(storedContacts(s.app), std::vector<Stored>{first});
  const auto& dumps = s.headless.backend().dumps();
  ASSERT_FALSE(dumps.empty());
  EXPECT_EQ(dumpRow(dumps.back(), 24), " Duplicate entry!");
}

}  // namespace
}  // namespace talvo
