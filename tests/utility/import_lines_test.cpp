// One contest line to one contact: the conversion of each source and contest kind, the
// contest flags, the zone of an exchange.
#include "utility/contest_lines.h"

#include <gtest/gtest.h>

#include <string>

namespace talvo {
namespace {

using store::Date;

// Builds a ContestLine from only its seven contest columns, leaving every other field at its
// default; callers pass each column with the padding a source file carries, such as "  40" for the
// band or "11/07/92 " for the date.
ContestLine line(const char* date, const char* time, const char* band, const char* mode, const char* call,
                 const char* rst, const char* exchange) {
  ContestLine l;
  l.date = date;
  l.time = time;
  l.band = band;
  l.mode = mode;
  l.call = call;
  l.rst = rst;
  l.exchange = exchange;
  return l;
}

// Pairs a line and the rules it is converted under with the contact fields convertContestLine is
// expected to yield; the capitalized members hold the expected values and share their names with
// the matching ImportedQso fields.
struct ConversionCase {
  const char* what;
  ContestSource source;
  ContestFlags flags;
  const char* operatingMode;
  ContestLine line;
  // expected
  const char* Call;
  Date date;
  const char* Time;
  double Band;
  const char* Mode;
  const char* RST;
  const char* Special;
};

// kOther leaves every flag at its default, while kSweepstakes sets two of the three.
constexpr ContestFlags kOther{};
constexpr ContestFlags kSweepstakes{true, true, false};

TEST(ImportLines, EachSourceAndContestKind) {
  // CT 6 lines carry no mode column, so the mode comes from the report, or from the operating mode
  // under Sweepstakes: "CW  " gives report "599" and "SSB " gives "59 ". In another contest, a
  // report of "59" means SSB and " 599" means CW whatever the operating mode. CT 7 Sweepstakes
  // takes the mode from the line, so "SSB  " yields "59 " even with an operating mode of "CW  ". A
  // band of "   2" gives 0.0, year "05" reads as 2005, a call is cut to twelve characters, and NA
  // time "14:05" becomes "1405".
  const ConversionCase cases[] = {
      {"CT 6 Sweepstakes, mode entered as CW", ContestSource::CtOld, kSweepstakes, "CW  ",
       line("11/07/92 ", "2105", "  40", "", "W1AW           ", "    ", " EMA "), "W1AW        ",
       Date::fromYmd(1992, 11, 7), "2105", 7.0, "CW  ", "599", "EMA  "},
      {"CT 6 Sweepstakes, mode entered as SSB", ContestSource::CtOld, kSweepstakes, "SSB ",
       line("11/14/92 ", "0001", "  20", "", "K5ZD           ", "    ", "STX  "), "K5ZD        ",
       Date::fromYmd(1992, 11, 14), "0001", 14.0, "SSB ", "59 ", "STX  "},
      {"CT 6 another contest, report 59 is phone", ContestSource::CtOld, kOther, "SSB ",
       line("10/31/92 ", "1200", "  15", "", "DL1ABC         ", "59  ", "14   "), "DL1ABC      ",
       Date::fromYmd(1992, 10, 31), "1200", 21.0, "SSB ", "59 ", "14   "},
      {"CT 6 another contest, report 599 is CW", ContestSource::CtOld, kOther, "SSB ",
       line("10/31/92 ", "1201", "  10", "", "G3ABC          ", " 599", " 14  "), "G3ABC       ",
       Date::fromYmd(1992, 10, 31), "1201", 28.0, "CW  ", "599", "14   "},
      {"CT 7 Sweepstakes, RTTY", ContestSource::Ct7, kSweepstakes, "SSB ",
       line("11/07/92 ", "2200", "  80", "RTTY ", "N1XYZ          ", "    ", "WMA  "), "N1XYZ       ",
       Date::fromYmd(1992, 11, 7), "2200", 3.5, "RTTY", "599", "WMA  "},
      {"CT 7 Sweepstakes, phone", ContestSource::Ct7, kSweepstakes, "CW  ",
       line("11/07/92 ", "2201", " 160", "SSB  ", "N2XYZ          ", "    ", "ENY  "), "N2XYZ       ",
       Date::fromYmd(1992, 11, 7), "2201", 1.8, "SSB ", "59 ", "ENY  "},
      {"CT 7 another contest: report and mode as logged", ContestSource::Ct7, kOther, "SSB ",
       line("10/30/93 ", "0002", "  20", "CW   ", "JA1ABC         ", "579 ", "25   "), "JA1ABC      ",
       Date::fromYmd(1993, 10, 30), "0002", 14.0, "CW  ", "579", "25   "},
      {"CT 7, a band not one of the ten", ContestSource::Ct7, kOther, "SSB ",
       line("10/30/93 ", "0003", "   2", "SSB  ", "F6ABC          ", "59  ", "14   "), "F6ABC       ",
       Date::fromYmd(1993, 10, 30), "0003", 0.0, "SSB ", "59 ", "14   "},
      {"CT, a year after the century", ContestSource::Ct7, kOther, "SSB ",
       line("02/15/05 ", "1830", "  17", "SSB  ", "OH2BH          ", "59  ", "15   "), "OH2BH       ",
       Date::fromYmd(2005, 2, 15), "1830", 18.1, "SSB ", "59 ", "15   "},
      {"CT, a call longer than the log keeps", ContestSource::Ct7, kOther, "SSB ",
       line("10/30/93 ", "0004", "  20", "SSB  ", "VP2E/W1ABCDEFG ", "59  ", "8    "), "VP2E/W1ABCDE",
       Date::fromYmd(1993, 10, 30), "0004", 14.0, "SSB ", "59 ", "8    "},
      {"NA at five past two in the afternoon", ContestSource::Na, kNaFlags, "SSB ",
       line("03/06/1993    ", "14:05   ", "20   ", "CW  ", "W1AW         ", "599      ", "CT  "), "W1AW        ",
       Date::fromYmd(1993, 3, 6), "1405", 14.0, "CW  ", "599", "CT   "},
      {"NA phone", ContestSource::Na, kNaFlags, "SSB ",
       line("03/07/1993    ", "00:59   ", "15   ", "SSB ", "VE3ABC       ", "59       ", "ON  "), "VE3ABC      ",
       Date::fromYmd(1993, 3, 7), "0059", 21.0, "SSB ", "59 ", "ON   "},
  };
  for (const ConversionCase& c : cases) {
    SCOPED_TRACE(c.what);
    // Fresh rules for each case keep one case's settings from leaking into the next; only source,
    // flags and operating mode are set here.
    ConversionRules rules;
    rules.source = c.source;
    rules.flags = c.flags;
    rules.operatingMode = c.operatingMode;
    const ImportedQso q = convertContestLine(c.line, rules);
    EXPECT_EQ(q.Call, c.Call);
    EXPECT_EQ(q.Date, c.date);
    EXPECT_FALSE(q.dateUnreadable);
    EXPECT_EQ(q.Time, c.Time);
    EXPECT_DOUBLE_EQ(q.Band, c.Band);
    EXPECT_EQ(q.Mode, c.Mode);
    EXPECT_EQ(q.RST, c.RST);
    // The received report is expected to equal the sent one in every case.
    EXPECT_EQ(q.RSTRX, c.RST);
    EXPECT_EQ(q.Special, c.Special);
    // The marks of a contact just imported.
    EXPECT_TRUE(q.Tagmode);
    EXPECT_FALSE(q.Tagflag || q.Tagband || q.Confirm || q.Sentqsl);
  }
}

TEST(ImportLines, WhatTheLineHeldBeyondTheContestColumns) {
  ContestLine l = line("10/30/93 ", "0002", "  20", "CW   ", "JA1ABC         ", "579 ", "25   ");
  l.MANAGER = "JA1XYZ    ";
  l.QSLDATA = "bureau                   ";
  l.Precall = "JA   ";
  l.Qzone = "25";
  l.COMMENTS = "good signal              ";
  ConversionRules rules;
  rules.source = ContestSource::Ct7;
  // With qslOnly at its default, Printqsl follows printQsl, which is false here.
  rules.printQsl = false;
  ImportedQso q = convertContestLine(l, rules);
  EXPECT_EQ(q.MANAGER, l.MANAGER);
  EXPECT_EQ(q.QSLDATA, l.QSLDATA);
  EXPECT_FALSE(q.Printqsl);
  // Resolved afresh by an import ...
  EXPECT_EQ(q.Precall, "");
  EXPECT_EQ(q.COMMENTS, "");
  // ... kept as they were for labels only, which always print.
  rules.qslOnly = true;
  q = convertContestLine(l, rules);
  EXPECT_EQ(q.Precall, "JA   ");
  EXPECT_EQ(q.Qzone, "25");
  EXPECT_EQ(q.COMMENTS, l.COMMENTS);
  EXPECT_TRUE(q.Printqsl);
}

TEST(ImportLines, AnUnreadableDateIsKeptEmptyAndTold) {
  ConversionRules rules;
  // The first date has month 13 and day 45, and the second is not numeric at all; the blank third
  // date stands for no date given, not a bad one.
  for (const char* date : {"13/45/92 ", "NOV 7    ", "         "}) {
    SCOPED_TRACE(date);
    const ImportedQso q = convertContestLine(line(date, "1200", "  20", "SSB  ", "DL1ABC", "59", ""), rules);
    EXPECT_TRUE(q.Date.empty());
    // All three dates leave Date empty, but only the two garbled ones set dateUnreadable.
    EXPECT_EQ(q.dateUnreadable, std::string(date) != "         ");
  }
}

TEST(ImportLines, TheCallOfALine) {
  // Blanks are trimmed and at most twelve characters kept, so the fifteen-letter call keeps
  // "ABCDEFGHIJKL".
  EXPECT_EQ(contestCall("               "), "");
  EXPECT_EQ(contestCall(""), "");
  EXPECT_EQ(contestCall(" DL1ABC        "), "DL1ABC");
  EXPECT_EQ(contestCall("ABCDEFGHIJKLMNO"), "ABCDEFGHIJKL");
}

TEST(ImportLines, ContestFlagsByMenuEntry) {
  struct Case {
    int choice;
    bool sweepstakes, state, zone;
  };
  // Only entry 1 sets a zone exchange. Entries 3 and 4 set a state exchange, and entry 4 is also
  // Sweepstakes. Entries 2, 5 and 6 set no flag.
  const Case cases[] = {{1, false, false, true}, {2, false, false, false}, {3, false, true, false},
                        {4, true, true, false},  {5, false, false, false}, {6, false, false, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.choice);
    const ContestFlags f = flagsOfContest(c.choice);
    EXPECT_EQ(f.sweepstakes, c.sweepstakes);
    EXPECT_EQ(f.exchangeIsState, c.state);
    EXPECT_EQ(f.exchangeIsZone, c.zone);
  }
  // NA imports use fixed flags with a state exchange, the same as menu entry 3.
  EXPECT_TRUE(kNaFlags.exchangeIsState);
  EXPECT_FALSE(kNaFlags.sweepstakes || kNaFlags.exchangeIsZone);
}

TEST(ImportLines, TheZoneOfAnExchange) {
  // Blanks are trimmed and zones 1 to 40 come back as two digits, so "5" gives "05". Leading
  // digits are read before any letter, so "5A" gives "05". A value of 0, 41 or 100, or an empty
  // exchange, gives an empty zone.
  const std::pair<const char*, const char*> cases[] = {
      {"5", "05"}, {"05   ", "05"}, {" 14  ", "14"}, {"40", "40"}, {"41", ""},
      {"0", ""},   {"ON", ""},      {"", ""},        {"5A", "05"}, {"100", ""},
  };
  for (const auto& [exchange, zone] : cases) EXPECT_EQ(zoneOfExchange(exchange), zone) << exchange;
}

TEST(ImportLines, TheCommentNamesTheSourceAndFile) {
  // The comment reads "from <source> file <name>", padded to 25 characters: "from CT file " is 13
  // characters and "CQWW93.RES" is 10, leaving 2 blanks.
  EXPECT_EQ(importComment(ContestSource::Ct7, "CQWW93.RES"), "from CT file CQWW93.RES  ");
  EXPECT_EQ(importComment(ContestSource::Na, "NAQP.QDF"), "from NA file NAQP.QDF    ");
  // A name too long for 25 characters still yields exactly 25.
  EXPECT_EQ(importComment(ContestSource::CtOld, "AVERYLONGNAME.RES").size(), 25u);
}

}  // namespace
}  // namespace talvo
