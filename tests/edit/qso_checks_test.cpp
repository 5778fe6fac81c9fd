// The checks of the QSO form on a station installed from the shipped tables. Each check is
// read on a field of its own with the operator's keys, so what it accepts, refuses, warns
// about and fills (through the keys it types) shows in the variable and on row 24; the
// callsign, prefix and special-identifier checks, which fill one another, are read on the
// whole form.
#include "edit/qso_checks.h"

#include <gtest/gtest.h>

#include <functional>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "data/layouts.h"
#include "edit/qso_form.h"
#include "edit/record_buffer.h"
#include "platform/headless.h"
#include "platform/keys.h"
#include "shell/helpers.h"
#include "support/screen_spy.h"
#include "support/station.h"

namespace talvo {
namespace {

namespace key = platform::key;
using store::Date;
using store::Value;
using testing::RowContains;
using testing::Station;
using testing::clockAt;
using testing::dumpRow;
using testing::TextAt;

using CheckFn = bool (*)(App&, const Value&);

// What row 24 said at the first dump, with the leading blank of WARNING's column 1 removed;
// "" when nothing was dumped. Keys end in {timed}{dump}, which catches a warning while it
// stands (its tone pauses) and never fires when the read ends without one. (Keys running
// out dump the final screen after it.)
std::string warningSeen(Station& s) {
  const auto& dumps = s.headless.backend().dumps();
  if (dumps.empty()) return "";
  return std::string(store::trim(dumpRow(dumps.front(), 24)));
}

// Reads the pending fields; false when the keys ran out inside the read (a value refused).
bool readUntilKeysRunOut(App& app) {
  try {
    app.forms.read();
    return true;
  } catch (const platform::KeysExhausted&) {
    return false;
  }
}

// One field with its check, read from the keys.
bool readField(Station& s, Value& variable, std::string_view picture, CheckFn check) {
  App& app = s.app;
  app.forms.get(10, 31, variable, picture, [&app, &variable, check] { return check(app, variable); }, "FIELD");
  return readUntilKeysRunOut(app);
}

// ---- VALIDBND ------------------------------------------------------------------------

TEST(Validbnd, TakesBandFrequenciesAndTurnsBandNamesIntoThem) {
  struct Case {
    const char* keys;
    double band;
    bool accepted;
    const char* warning;
  };
  const Case cases[] = {
      {"14.195{Enter}", 14.195, true, ""},
      {"17{Enter}", 18.1, true, ""},  // 17 -> 18 -> 18.1
      {"18{Enter}", 18.1, true, ""},
      {"75{Enter}", 3.9, true, ""},
      {"80{Enter}", 3.5, true, ""},
      {"16{Enter}", 1.8, true, ""},
      {"40{Enter}", 7.0, true, ""},
      {"30{Enter}", 10.1, true, ""},
      {"20{Enter}", 14.0, true, ""},
      {"15{Enter}", 21.0, true, ""},
      {"12{Enter}", 24.9, true, ""},
      {"24{Enter}", 24.9, true, ""},
      {"10{Enter}", 28.0, true, ""},
      {"6{Enter}", 50.0, true, ""},
      {"{Enter}", 14.2, true, ""},  // nothing typed: the last frequency
      {"13{Enter}", 13.0, false, "Invalid amateur frequency!"},
      {"10.150{Enter}", 10.15, false, "Invalid amateur frequency!"},
      // the bands of today the field holds, typed or named
      {"0.136{Enter}", 0.136, true, ""},
      {"0.475{Enter}", 0.475, true, ""},
      {"5.357{Enter}", 5.357, true, ""},
      {"70.2{Enter}", 70.2, true, ""},
      {"60{Enter}", 5.3, true, ""},
      {"5{Enter}", 5.3, true, ""},
      {"4{Enter}", 70.0, true, ""},
      {"0.138{Enter}", 0.138, false, "Invalid amateur frequency!"},
      {"71.5{Enter}", 71.5, false, "Invalid amateur frequency!"},
      {"13{Up}", 13.0, true, ""},
      {"13{CtrlW}", 13.0, true, ""},
  };
  for (const Case& c : cases) {
    Station s(std::string(c.keys) + "{timed}{dump}");
    Value band(0.0);
    EXPECT_EQ(readField(s, band, "#9.999", VALIDBND), c.accepted) << c.keys;
    EXPECT_DOUBLE_EQ(band.number(), c.band) << c.keys;
    EXPECT_EQ(warningSeen(s), c.warning) << c.keys;
  }
}

TEST(Validbnd, AFillLeftWithPgDnMovesOnInsteadOfEndingTheForm) {
  Station s("17{PgDn}");
  Value band(0.0);
  ASSERT_TRUE(readField(s, band, "#9.999", VALIDBND));
  EXPECT_DOUBLE_EQ(band.number(), 18.1);
  EXPECT_EQ(s.app.forms.lastKey(), key::kDown);
}

TEST(Validbnd, NothingTypedTakesTheLastFrequencyOnlyWhenItIsInABand) {
  Station s("{Enter}");
  s.app.LASTFREQ = " 3.795";
  Value band(0.0);
  ASSERT_TRUE(readField(s, band, "#9.999", VALIDBND));
  EXPECT_DOUBLE_EQ(band.number(), 3.795);

  // A last frequency the check would refuse again is not offered (the fill would go round
  // for ever); the operator is told instead.
  Station t("{Enter}{timed}{dump}");
  t.app.LASTFREQ = " 0.000";
  Value none(0.0);
  EXPECT_FALSE(readField(t, none, "#9.999", VALIDBND));
  EXPECT_EQ(warningSeen(t), "Invalid amateur frequency!");
}

// ---- VALIDMOD ------------------------------------------------------------------------

TEST(Validmod, NoModeTakesTheModeOfTheFrequencysPartOfTheBand) {
  struct Case {
    double band;
    const char* mode;
  };
  const Case cases[] = {
      {14.080, "RTTY"}, {14.060, "CW  "}, {14.195, "SSB "}, {10.120, "CW  "}, {14.075, "CW  "},
      {14.076, "RTTY"}, {14.099, "RTTY"}, {14.100, "SSB "}, {18.100, "CW  "}, {18.110, "SSB "},
      {24.920, "CW  "}, {24.930, "SSB "}, {3.795, "SSB "},  {1.830, "CW  "},  {7.040, "CW  "},
      {28.090, "RTTY"}, {50.110, "SSB "},
      // the bands of today: 2200 and 630 m carry no phone; the others count from their edge
      {0.136, "CW  "},  {0.475, "CW  "},  {5.357, "SSB "},  {70.050, "CW  "}, {70.090, "RTTY"}, {70.200, "SSB "},
  };
  for (const Case& c : cases) {
    Station s("{Enter}{timed}{dump}");
    s.app.buffer.BAND = Value(c.band);
    Value mode("    ");
    EXPECT_TRUE(readField(s, mode, "@! AAXX", VALIDMOD)) << c.band;
    EXPECT_EQ(mode.text(), c.mode) << c.band;
    EXPECT_EQ(warningSeen(s), "") << c.band;
  }
}

TEST(Validmod, SpellsOutOneLetterAndWarnsOfModesNoAwardCounts) {
  struct Case {
    const char* preset;
    const char* keys;
    const char* mode;
    const char* warning;
  };
  const Case cases[] = {
      {"    ", "S{Enter}", "SSB ", ""},
      {"    ", "P{Enter}", "SSB ", ""},
      {"    ", "C{Enter}", "CW  ", ""},
      {"    ", "R{Enter}", "RTTY", ""},
      {"    ", "am{Enter}", "AM  ", ""},
      {"    ", "FM{Enter}", "FM  ", ""},
      {"    ", "X{Enter}", "X   ", "Ineligible for Mode awards!"},
      {"    ", "XYZ{Enter}", "XYZ ", "Ineligible for Mode awards!"},
      {" CW ", "{Enter}", "CW  ", ""},  // a stored mode with a leading blank moves left
      {" XYZ", "{Enter}", "XYZ ", "Ineligible for Mode awards!"},
      {"    ", "X{Up}", "X   ", ""},
      // today's modes are taken without the warning (the form's picture takes a digit first:
      // Q65); the image modes still have it, as the spec's SSTV
      {"    ", "FT8{Enter}", "FT8 ", ""},
      {"    ", "ft4{Enter}", "FT4 ", ""},
      {"    ", "JS8{Enter}", "JS8 ", ""},
      {"    ", "JT65{Enter}", "JT65", ""},
      {"    ", "PSK3{Enter}", "PSK3", ""},
      {"    ", "OLIV{Enter}", "OLIV", ""},
      {"    ", "VARA{Enter}", "VARA", ""},
      {"    ", "Q65{Enter}", "Q65 ", ""},
      {"    ", "USB{Enter}", "USB ", ""},
      {"    ", "C4FM{Enter}", "C4FM", ""},
      {"    ", "PKT{Enter}", "PKT ", ""},
      {"    ", "SSTV{Enter}", "SSTV", "Ineligible for Mode awards!"},
      {"    ", "FAX{Enter}", "FAX ", "Ineligible for Mode awards!"},
  };
  for (const Case& c : cases) {
    Station s(std::string(c.keys) + "{timed}{dump}");
    s.app.buffer.BAND = Value(14.195);
    Value mode(c.preset);
    EXPECT_TRUE(readField(s, mode, kModePicture, VALIDMOD)) << c.keys;  // a warning alone never holds the cursor
    EXPECT_EQ(mode.text(), c.mode) << c.keys;
    EXPECT_EQ(warningSeen(s), c.warning) << c.keys;
  }
}

// ---- VALIDRST ------------------------------------------------------------------------

TEST(Validrst, GivesEachModeItsKindOfReport) {
  struct Case {
    const char* mode;
    const char* keys;
    const char* report;
  };
  const Case cases[] = {
      {"CW  ", "5{Enter}", "599"},  {"SSB ", "5{Enter}", "59 "},   {"CW  ", "{Enter}", "599"},
      {"SSB ", "{Enter}", "59 "},   {"SSB ", "599{Enter}", "59 "}, {"AM  ", "579{Enter}", "57 "},
      {"FM  ", "559{Enter}", "55 "}, {"CW  ", "57{Enter}", "579"}, {"RTTY", "57{Enter}", "579"},
      {"SSB ", "57{Enter}", "57 "}, {"CW  ", "579{Enter}", "579"}, {"PKT ", "57{Enter}", "57 "},
      {"PKT ", "5{Enter}", "599"},  {"CW  ", "5{Up}", "5  "},
      // a dB report keeps its sign in every mode (the older picture "99#" took "-12" as
      // "12"); a blank typed first is closed up
      {"FT8 ", "-12{Enter}", "-12"}, {"SSB ", "-12{Enter}", "-12"}, {"CW  ", "+05{Enter}", "+05"},
      {"RTTY", "-5{Enter}", "-5 "},  {"FT8 ", "-{Enter}", "599"},   {"SSB ", " 59{Enter}", "59 "},
      {"CW  ", " 57{Enter}", "579"}, {"USB ", "599{Enter}", "59 "}, {"FT8 ", "{Enter}", "599"},
  };
  for (const Case& c : cases) {
    Station s(c.keys);
    s.app.buffer.MODE = Value(c.mode);
    Value report("   ");
    EXPECT_TRUE(readField(s, report, kReportPicture, VALIDRST)) << c.mode << c.keys;
    EXPECT_EQ(report.text(), c.report) << c.mode << c.keys;
  }
}

// ---- VALIDTIM ------------------------------------------------------------------------

TEST(Validtim, FillsAndRefusesTimes) {
  struct Case {
    const char* keys;
    const char* time;
    bool accepted;
    const char* warning;
  };
  const Case cases[] = {
      {"5{Enter}", "0005 ", true, ""},
      {"930{Enter}", "0930 ", true, ""},
      {"{Enter}", "1337 ", true, ""},  // nothing typed: this minute (UTC)
      {"2359{Enter}", "2359 ", true, ""},
      {"0000{Enter}", "0000 ", true, ""},
      {"2400{Enter}", "2400 ", false, "Invalid time!"},
      {"1260{Enter}", "1260 ", false, "Invalid time!"},
      {"1{Right}30{Enter}", "1 30 ", false, "Invalid time!"},  // a blank inside is no time
      {"2400{Up}", "2400 ", true, ""},
  };
  for (const Case& c : cases) {
    Station s(std::string(c.keys) + "{timed}{dump}", clockAt("2026-03-04 13:37:00"));
    Value time("     ");
    EXPECT_EQ(readField(s, time, "@R 9999Z", VALIDTIM), c.accepted) << c.keys;
    EXPECT_EQ(time.text(), c.time) << c.keys;
    EXPECT_EQ(warningSeen(s), c.warning) << c.keys;
  }
}

void logContact(App& app, const std::string& call, Date date, const std::string& time) {
  testing::logContacts(app, {{.call = call, .precall = "K", .date = date, .time = time}});
}

TEST(Validtim, ASecondContactAtTheSameMomentWithTheSameCallIsADuplicate) {
  struct Case {
    const char* what;
    bool adding;
    bool miniFiles;
    const char* call;
    const char* keys;
    bool accepted;
  };
  const Case cases[] = {
      {"same date, time and call", true, false, "W1AW", "1200{Enter}", false},
      {"a minute later", true, false, "W1AW", "1201{Enter}", true},
      {"a longer call", true, false, "W1AWX", "1200{Enter}", true},
      {"editing the contact itself", false, false, "W1AW", "1200{Enter}", true},
      {"reduced index set", true, true, "W1AW", "1200{Enter}", true},
  };
  for (const Case& c : cases) {
    Station s(std::string(c.keys) + "{timed}{dump}");
    App& app = s.app;
    logContact(app, "W1AW", Date::fromYmd(1990, 6, 1), "1200");
    app.ws.setOrder(kOrderPrefix);
    app.APPENDFLAG = c.adding;
    app.MINIFILES = c.miniFiles;
    app.buffer.CALL = Value(PAD(c.call, 12, ' '));
    app.buffer.DATE = Value(Date::fromYmd(1990, 6, 1));
    Value& time = app.buffer.TIME = Value("     ");
    EXPECT_EQ(readField(s, time, "@R 9999Z", VALIDTIM), c.accepted) << c.what;
    EXPECT_EQ(warningSeen(s), c.accepted ? "" : "Duplicate entry!") << c.what;
    EXPECT_EQ(app.ws.alias(), "QSO") << c.what;
    if (c.adding && !c.miniFiles) {
      EXPECT_EQ(app.ws.order(), kOrderCall) << c.what;
    }
  }
}

// ---- VALIDZONE -----------------------------------------------------------------------

TEST(Validzone, TakesTwoDigitZonesAndTheUnknownZone) {
  struct Case {
    const char* keys;
    const char* zone;
    bool accepted;
    const char* warning;
  };
  const Case cases[] = {
      {"05{Enter}", "05", true, ""},
      {"40{Enter}", "40", true, ""},
      {"5{Enter}", "05", true, ""},
      {" 7{Enter}", "07", true, ""},
      {"{Enter}", "? ", true, ""},
      {"?{Enter}", "? ", true, ""},
      {"41{Enter}", "41", false, "Invalid CQ zone!"},
      {"00{Enter}", "00", false, "Invalid CQ zone!"},
      {"+5{Enter}", "+5", false, "Invalid CQ zone!"},  // a sign is no digit of a zone
      {"41{Up}", "41", true, ""},
  };
  for (const Case& c : cases) {
    Station s(std::string(c.keys) + "{timed}{dump}");
    Value zone("  ");
    EXPECT_EQ(readField(s, zone, "X#", VALIDZONE), c.accepted) << c.keys;
    EXPECT_EQ(zone.text(), c.zone) << c.keys;
    EXPECT_EQ(warningSeen(s), c.warning) << c.keys;
  }
}

// ---- VALIDFILL and VALDATE2 --------------------------------------------------------

TEST(Validfill, AnEmptyRequiredFieldIsRefused) {
  struct Case {
    Value preset;
    const char* picture;
    const char* keys;
    bool accepted;
  };
  const Case cases[] = {
      {Value("     "), "XXXXX", "{Enter}", false},
      {Value("     "), "XXXXX", "AB{Enter}", true},
      {Value("     "), "XXXXX", "{Up}", true},
      {Value("     "), "XXXXX", "{CtrlW}", true},
      {Value(Date()), "", "{Enter}", false},
      {Value(0.0), "999", "{Enter}", false},
      {Value(0.0), "999", "7{Enter}", true},
  };
  for (const Case& c : cases) {
    Station s(std::string(c.keys) + "{timed}{dump}");
    Value value = c.preset;
    EXPECT_EQ(readField(s, value, c.picture, VALIDFILL), c.accepted) << c.keys;
    EXPECT_EQ(warningSeen(s), c.accepted ? "" : "You must make an entry!") << c.keys;
  }
}

TEST(Valdate2, AnEmptyLabelDateTakesTheLastDateLogged) {
  Station s("{Enter}");
  s.app.LASTDATE = Date::fromYmd(1990, 6, 1);
  Value date{Date()};
  ASSERT_TRUE(readField(s, date, "", VALDATE2));
  EXPECT_EQ(date.date(), Date::fromYmd(1990, 6, 1));

  Station t("150391{Enter}");
  t.app.LASTDATE = Date::fromYmd(1990, 6, 1);
  Value typed{Date()};
  ASSERT_TRUE(readField(t, typed, "", VALDATE2));
  EXPECT_EQ(typed.date(), Date::fromYmd(1991, 3, 15));
}

TEST(Valdate2, ALabelDateAfterTodayIsRefused) {
  struct Case {
    const char* keys;
    Date date;
    bool accepted;
  };
  const Case cases[] = {
      {"040326{Enter}", Date::fromYmd(2026, 3, 4), true},
      {"050326{Enter}", Date::fromYmd(2026, 3, 5), false},
      {"010140{Enter}", Date::fromYmd(2040, 1, 1), false},
      {"050326{Up}", Date::fromYmd(2026, 3, 5), true},
  };
  for (const Case& c : cases) {
    Station s(std::string(c.keys) + "{timed}{dump}", clockAt("2026-03-04 13:37:00"));
    Value date{Date()};
    EXPECT_EQ(readField(s, date, "", VALDATE2), c.accepted) << c.keys;
    EXPECT_EQ(date.date(), c.date) << c.keys;
    EXPECT_EQ(warningSeen(s), c.accepted ? "" : "Date is in the future!") << c.keys;
  }
}

// ---- VALIDDAT ------------------------------------------------------------------------

TEST(Validdat, FillsTheDateAndChecksItAgainstDxccAndTheCountry) {
  struct Case {
    const char* what;
    const char* prefix;
    bool carry;
    Date preset;
    const char* keys;
    Date date;
    const char* warning;
  };
  const Date kLast = Date::fromYmd(1990, 6, 1);
  const Case cases[] = {
      {"empty carries the last date", "K    ", true, Date(), "{Enter}", kLast, ""},
      {"empty without carrying is today", "K    ", false, Date(), "{Enter}", Date::fromYmd(2026, 3, 4), ""},
      {"the day before DXCC", "K    ", true, Date::fromYmd(1945, 11, 14), "{Enter}", Date::fromYmd(1945, 11, 14),
       "Before start of DXCC!"},
      {"the first day of DXCC", "K    ", true, Date::fromYmd(1945, 11, 15), "{Enter}", Date::fromYmd(1945, 11, 15),
       ""},
      {"before the country existed", "5T   ", true, Date(), "190660{Enter}", Date::fromYmd(1960, 6, 19),
       "Country did not exist then!"},
      {"the country's first day", "5T   ", true, Date(), "200660{Enter}", Date::fromYmd(1960, 6, 20), ""},
      {"a country still to be determined", "?    ", true, Date(), "190660{Enter}", Date::fromYmd(1960, 6, 19), ""},
      {"a deleted country's last day", "1B9  ", true, Date(), "010775{Enter}", Date::fromYmd(1975, 7, 1), ""},
      {"a deleted country's deletion day", "1B9  ", true, Date(), "020775{Enter}", Date::fromYmd(1975, 7, 2),
       "Country was deleted then!"},
      {"going back up", "5T   ", true, Date(), "190660{Up}", Date::fromYmd(1960, 6, 19), ""},
      {"today", "K    ", true, Date(), "040326{Enter}", Date::fromYmd(2026, 3, 4), ""},
      {"tomorrow", "K    ", true, Date(), "050326{Enter}", Date::fromYmd(2026, 3, 5), "Date is in the future!"},
      {"a year typed as 40", "K    ", true, Date(), "010140{Enter}", Date::fromYmd(2040, 1, 1),
       "Date is in the future!"},
      {"the future, country unknown", "?    ", true, Date(), "050326{Enter}", Date::fromYmd(2026, 3, 5),
       "Date is in the future!"},
  };
  for (const Case& c : cases) {
    Station s(std::string(c.keys) + "{timed}{dump}", clockAt("2026-03-04 13:37:00"));
    App& app = s.app;
    app.settings.set("ZCARRYDATE", Value(c.carry ? "Y" : "N"));
    app.LASTDATE = kLast;
    app.buffer.PRECALL = Value(c.prefix);
    Value& date = app.buffer.DATE = Value(c.preset);
    EXPECT_EQ(readField(s, date, "", VALIDDAT), *c.warning == '\0') << c.what;
    EXPECT_EQ(date.date(), c.date) << c.what;
    EXPECT_EQ(warningSeen(s), c.warning) << c.what;
    EXPECT_EQ(app.ws.alias(), "QSO") << c.what;
  }
}

TEST(Validdat, ClearsRow24EvenWhenLeftGoingBack) {
  Station s("{Up}");
  s.app.forms.say(24, 0, "Worked before!  Press <F9> for information or <Enter> to continue.");
  Value date{Date()};
  ASSERT_TRUE(readField(s, date, "", VALIDDAT));
  EXPECT_TRUE(testing::RowIsBlank(s.app.host.screen, 24));
}

// ---- The callsign, prefix and special identifier, on the QSO form ------------------------

// The QSO form for a new contact, read from the keys. False when the keys ran out inside
// the read.
bool readQsoForm(Station& s, bool quickLog = false, const std::function<void(RecordBuffer&)>& preset = {}) {
  App& app = s.app;
  app.ws.select(kAreaQso);
  app.APPENDFLAG = true;
  app.settings.set("ZKWIKMODE", Value(quickLog ? "Y" : "N"));
  CLEARAMEM(app);
  if (preset) preset(app.buffer);
  QSO(app, false);
  return readUntilKeysRunOut(app);
}

struct Derived {
  std::string prefix, special, zone;
  bool operator==(const Derived&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Derived& d) {
  return out << '"' << d.prefix << "\" \"" << d.special << "\" \"" << d.zone << '"';
}

Derived derived(const App& app) {
  return {app.buffer.PRECALL.text(), app.buffer.SPECIAL.text(), app.buffer.QZONE.text()};
}

TEST(QsoFillChain, EnterOnTheCallsignFillsPrefixSpecialAndZone) {
  struct Case {
    const char* keys;
    bool quickLog;
    Derived expected;
  };
  const Case cases[] = {
      {"KH6ABC{Enter}", false, {"KH6  ", "HI   ", "31"}},
      {"VE3ABC{Enter}", false, {"VE   ", "ONT  ", "04"}},
      {"UA3ABC{Enter}", false, {"UA1  ", "UA3A ", "16"}},
      {"UA3BAA{Enter}", false, {"UA1  ", "UA3A ", "16"}},
      {"G3ABC{Enter}", false, {"G    ", "     ", "14"}},
      // The United States: no state follows from the call; the operator types it.
      {"W1AW{Enter}", false, {"K    ", "     ", "  "}},
      {"W1AW{Enter}CA{Enter}", false, {"K    ", "CA   ", "03"}},
      {"W1AW{Enter}ny{Enter}", false, {"K    ", "NY   ", "05"}},
      // A state that gives no zone: the zones are shown (row 4) for the operator to pick.
      {"W1AW{Enter}HI{Enter}", false, {"K    ", "HI   ", "  "}},
      // No country has the call.
      {"Q1ABC{Enter}", false, {"?    ", "?    ", "? "}},
      // Several countries share the prefix: Esc in the pick list leaves it to later.
      {"KA2AB{Enter}{Esc}", false, {"?    ", "?    ", "? "}},
      {"KA2AB{Enter}{Down}{Enter}", false, {"K    ", "     ", "  "}},
      {"3D2AB{Enter}{Down}{Down}{Enter}", false, {"3D2r ", "     ", "32"}},  // small letters kept
      {"3D2AB{Enter}{End}{Enter}", false, {"?    ", "?    ", "? "}},
      // PgDn with fills pending moves down the form instead of ending it.
      {"KH6ABC{PgDn}", false, {"KH6  ", "HI   ", "31"}},
      // Quick-log add mode asks nothing and leaves nothing empty.
      {"KA2AB{Enter}", true, {"?    ", "?    ", "? "}},
      {"W1AW{Enter}", true, {"K    ", "     ", "? "}},
      {"UA3ABC{Enter}", true, {"UA1  ", "UA3A ", "16"}},
      // An oblast typed by its number.
      {"UA3ABC{Enter}{Up}{Up}{Del}{Del}{Del}{Del}{Del}#88{Enter}", false, {"UA1  ", "UA1N ", "16"}},
      {"UA3ABC{Enter}{Up}{Up}{Del}{Del}{Del}{Del}{Del}#999{Enter}", false, {"UA1  ", "?    ", "16"}},
  };
  for (const Case& c : cases) {
    Station s(std::string(c.keys) + "{CtrlW}");
    ASSERT_TRUE(readQsoForm(s, c.quickLog)) << c.keys;
    EXPECT_EQ(s.app.forms.lastKey(), key::kCtrlW) << c.keys;  // nothing but Ctrl-W ended the form
    EXPECT_EQ(derived(s.app), c.expected) << c.keys;
    EXPECT_EQ(s.app.ws.alias(), "QSO") << c.keys;
  }
}

TEST(QsoFillChain, RowsThreeAndFourShowWhatWasDerived) {
  struct Case {
    const char* keys;
    const char* country;  // NAME of the country whose line row 3 shows, or the text itself
    bool countryLine;
    const char* row4;
  };
  const Case cases[] = {
      {"KH6ABC{Enter}", "Hawaii", true, ""},
      {"1B9ABC{Enter}", "Blenheim Reef   (Deleted)", false, ""},
      {"Q1ABC{Enter}", "DXCC Country unknown!", false, "CQ zone unknown!"},
      {"KA2AB{Enter}{Esc}", "DXCC Country unknown!", false, "CQ zone unknown!"},
      {"W1AW{Enter}HI{Enter}", "United States of America", true, "Zones : 03,04,05"},
  };
  for (const Case& c : cases) {
    Station s(std::string(c.keys) + "{CtrlW}");
    App& app = s.app;
    ASSERT_TRUE(readQsoForm(s)) << c.keys;
    std::string row3 = c.country;
    if (c.countryLine) {
      app.ws.select(kAreaCountry);
      ASSERT_TRUE(app.ws.seek(app.buffer.PRECALL)) << c.keys;
      row3 += store::strFunction(app.ws.field("HEADING").number(), 6) + App::DEGREE;
    }
    const platform::Screen& screen = app.host.screen;
    EXPECT_TRUE(TextAt(screen, 3, 0, CENTER(row3))) << c.keys;
    if (*c.row4) {
      EXPECT_TRUE(TextAt(screen, 4, 0, CENTER(c.row4))) << c.keys;
    } else {
      EXPECT_TRUE(testing::RowIsBlank(screen, 4)) << c.keys;
    }
  }
}

TEST(QsoFillChain, ThePickListOffersTheCandidatesOverAClearedForm) {
  Station s("KA2AB{Enter}{dump}{Esc}{CtrlW}");
  ASSERT_TRUE(readQsoForm(s));
  const std::string list = s.headless.backend().dumps().at(0);
  EXPECT_EQ(dumpRow(list, 9), std::string(20, ' ') + "Country    JA    Japan");
  EXPECT_EQ(dumpRow(list, 10), std::string(31, ' ') + "K     United States of America");
  EXPECT_EQ(dumpRow(list, 11), std::string(31, ' ') + "?     Determine country later");
  EXPECT_EQ(dumpRow(list, 6), "");  // the headings give way to the list
  EXPECT_EQ(dumpRow(list, 7), std::string(20, ' ') + "Callsign   KA2AB");
  // The form is back as it was.
  const platform::Screen& screen = s.app.host.screen;
  EXPECT_TRUE(TextAt(screen, 6, 48, "Prefix"));
  EXPECT_TRUE(TextAt(screen, 9, 20, "Date D/M/Y"));
  EXPECT_TRUE(TextAt(screen, 7, 48, "?    "));
}

TEST(QsoFillChain, MovingOnWithAPrefixAlreadyThereKeepsIt) {
  struct Case {
    const char* keys;
    const char* preset;
    const char* prefix;
  };
  const Case cases[] = {
      {"W1AW{Down}", "JA   ", "JA   "},
      {"W1AW{Down}", "     ", "K    "},   // no prefix yet: looked up
      {"W1AW{Enter}", "JA   ", "K    "},  // Enter always looks up
  };
  for (const Case& c : cases) {
    Station s(std::string(c.keys) + "{CtrlW}");
    ASSERT_TRUE(readQsoForm(s, false, [&c](RecordBuffer& m) { m.PRECALL = Value(c.preset); })) << c.keys;
    EXPECT_EQ(s.app.buffer.PRECALL.text(), c.prefix) << c.keys;
  }
}

TEST(QsoFillChain, AnEmptyCallsignTakesTheLastOneOrIsRefused) {
  Station s("{Enter}{timed}{dump}");
  EXPECT_FALSE(readQsoForm(s));
  EXPECT_EQ(warningSeen(s), "You must enter a callsign!");

  Station t("{Enter}{CtrlW}");
  t.app.LASTCALL = "G3ABC       ";
  ASSERT_TRUE(readQsoForm(t));
  EXPECT_EQ(t.app.buffer.CALL.text(), "G3ABC       ");
  EXPECT_EQ(derived(t.app), (Derived{"G    ", "     ", "14"}));

  Station u(" W1AW{Enter}{CtrlW}");
  ASSERT_TRUE(readQsoForm(u));
  EXPECT_EQ(u.app.buffer.CALL.text(), "W1AW        ");
  EXPECT_EQ(u.app.buffer.PRECALL.text(), "K    ");
}

TEST(QsoFillChain, AfterTheWorkedBeforePromptTheChainGoesOnWithEnter) {
  struct Case {
    bool logged;
    const char* keys;
    const char* zone;
  };
  // England has one zone: Enter on the prefix fills it, Down leaves the special field to
  // the operator.
  const Case cases[] = {
      {true, "G3ABC{Down}{dump}{Enter}", "14"},
      {false, "G3ABC{Down}", "  "},
  };
  for (const Case& c : cases) {
    Station s(std::string(c.keys) + "{CtrlW}");
    if (c.logged) logContact(s.app, "G3ABC", Date::fromYmd(1990, 6, 1), "1200");
    ASSERT_TRUE(readQsoForm(s)) << c.keys;
    EXPECT_EQ(s.app.buffer.PRECALL.text(), "G    ") << c.keys;
    EXPECT_EQ(s.app.buffer.QZONE.text(), c.zone) << c.keys;
    const auto& dumps = s.headless.backend().dumps();
    if (c.logged) {
      ASSERT_EQ(dumps.size(), 1u);
      EXPECT_NE(dumpRow(dumps[0], 24).find("Worked before!"), std::string::npos);
    }
  }
}

TEST(QsoFillChain, APrefixNamesACountryOrIsLeftToLater) {
  struct Case {
    const char* keys;
    Derived expected;
    const char* warning;
  };
  // After the chain of VE3ABC the cursor is on the date; three times Up is the prefix.
  const Case cases[] = {
      {"VE3ABC{Enter}{Up}{Up}{Up}ZZ9{Enter}{timed}{dump}", {"ZZ9  ", "ONT  ", "04"}, "Invalid prefix!"},
      // "?" left with Down passes the key on and keeps what the operator had.
      {"VE3ABC{Enter}{Up}{Up}{Up}?{Del}{Down}", {"?    ", "ONT  ", "04"}, ""},
      {"VE3ABC{Enter}{Up}{Up}{Up}?{Del}{Enter}", {"?    ", "?    ", "? "}, ""},
      // A country of one zone clears the special field on Enter.
      {"VE3ABC{Enter}{Up}{Up}{Up}G{Del}{Enter}", {"G    ", "     ", "14"}, ""},
  };
  for (const Case& c : cases) {
    Station s(std::string(c.keys) + "{CtrlW}");
    ASSERT_TRUE(readQsoForm(s)) << c.keys;
    EXPECT_EQ(derived(s.app), c.expected) << c.keys;
    EXPECT_EQ(warningSeen(s), c.warning) << c.keys;
  }
}

}  // namespace
}  // namespace talvo
