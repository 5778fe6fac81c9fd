// The Edit QSO menu over a station with a small log: the menu itself, the disk-space rule
// of adding, the three ways into the editor with their look-ups, the date index of the
// reduced index set, the QSO list and the removal of deleted contacts.
#include "edit/qso_menu.h"

#include <gtest/gtest.h>

#include <cctype>
#include <sstream>
#include <string>
#include <vector>

#include "data/layouts.h"
#include "data/station_files.h"
#include "printer/printed_file.h"
#include "top/main_menu.h"
#include "support/station.h"

namespace talvo {
namespace {

using store::Date;
using store::Value;
using testing::HeadlessAppOptions;
using testing::Station;

using Qso = testing::LoggedContact;

// In prefix order: DL, K, UA1, UA9, VE, then the two of unknown country ("?" sorts after
// the digits and before the letters, so they come first: XX0QQ, ZZ0ZZ in record order).
// By date: ZZ0ZZ, DL1ABC, K1DDD, UA9BBB 0815, UA1AAA 1234 (same day), VE3CCC, XX0QQ.
const std::vector<Qso> kLog = {
    {.call = "UA1AAA", .precall = "UA1", .zone = "16", .band = 14.2, .mode = "SSB",
     .date = Date::fromYmd(2025, 3, 5), .time = "1234", .rst = "59", .rstrx = "59"},
    {.call = "XX0QQ", .precall = "?", .zone = "? ", .band = 28.5, .mode = "FM",
     .date = Date::fromYmd(2025, 7, 4), .time = "1200", .rst = "59", .rstrx = "59"},
    {.call = "UA9BBB", .precall = "UA9", .zone = "17", .band = 7.02, .mode = "CW",
     .date = Date::fromYmd(2025, 3, 5), .time = "0815", .rst = "59", .rstrx = "59"},
    {.call = "VE3CCC", .precall = "VE", .zone = "04", .band = 21.2, .mode = "SSB",
     .date = Date::fromYmd(2025, 3, 6), .time = "0000", .rst = "59", .rstrx = "59"},
    {.call = "K1DDD", .precall = "K", .zone = "05", .band = 14.02, .mode = "CW",
     .date = Date::fromYmd(2025, 3, 4), .time = "2359", .rst = "59", .rstrx = "59"},
    {.call = "ZZ0ZZ", .precall = "?", .zone = "? ", .band = 3.6, .mode = "CW",
     .date = Date::fromYmd(2024, 1, 1), .time = "0100", .rst = "59", .rstrx = "59"},
    {.call = "DL1ABC", .precall = "DL", .zone = "14", .band = 14.025, .mode = "CW",
     .date = Date::fromYmd(2025, 1, 1), .time = "0900", .rst = "59", .rstrx = "59"},
};

void logContacts(App& app) {
  testing::logContacts(app, kLog);
  app.ws.flush();
}

// A station with the log, the keys of the operator and, optionally, the free space reported.
struct LoggedStation {
  explicit LoggedStation(const std::string& keys, HeadlessAppOptions options = {}) : s(keys, options), app(s.app) {
    logContacts(app);
  }
  const std::vector<std::string>& dumps() { return s.headless.backend().dumps(); }
  // Row `row` of dump `n`, trailing blanks removed.
  std::string row(std::size_t n, int row) {
    std::istringstream in(dumps().at(n));
    std::string line;
    for (int r = 0; r <= row && std::getline(in, line); ++r) {
    }
    return line;
  }
  bool shows(std::size_t n, int r, const std::string& text) { return row(n, r).find(text) != std::string::npos; }

  Station s;
  App& app;
};

std::string centred(const std::string& text) { return std::string(forms::centreColumn(text.size()), ' ') + text; }

TEST(QsoMenu, TitleEntriesAndMessageStandWhereTheyShould) {
  LoggedStation t("{dump}X");
  QSOMENU(t.app);
  ASSERT_EQ(t.dumps().size(), 1u);
  EXPECT_EQ(t.row(0, 1), centred("Edit QSO Menu"));
  const std::vector<std::string> entries = {"A   Add QSOs",
                                            "P   Edit QSOs by Prefix",
                                            "C   Edit QSOs by Call",
                                            "E   Edit QSOs by Time",
                                            "L   Print QSO List by Country",
                                            "R   Remove Deleted QSOs",
                                            "X   Exit to Main Menu"};
  for (std::size_t i = 0; i < entries.size(); ++i)
    EXPECT_EQ(t.row(0, 7 + static_cast<int>(i)), std::string(29, ' ') + entries[i]);
  EXPECT_EQ(t.row(0, 21), centred("Add a new QSO to the database."));
}

TEST(QsoMenu, TheMainMenuLeadsToIt) {
  LoggedStation t("E{dump}XX");
  mainMenu(t.app);
  ASSERT_EQ(t.dumps().size(), 1u);
  EXPECT_EQ(t.row(0, 1), centred("Edit QSO Menu"));
}

// What row 24 says after each entry was given a look-up that finds nothing (or none).
TEST(QsoMenu, LookUpsThatFindNothingSaySoAndTheMenuComesBack) {
  const struct {
    const char* keys;
    const char* message;
  } cases[] = {
      {"{Esc}", "Invalid choice!"},
      {"PZZ9{Enter}", "Prefix not found!"},
      {"CNO1CALL{Enter}", "Callsign not found!"},
      {"E01/01/30{Enter}{Enter}", "No QSOs after the given time!"},
      {"E05/07/25{Enter}{Enter}", "No QSOs after the given time!"},  // the day after the last contact
      {"P{Enter}", ""},                                               // no look-up: back without a word
      {"C{Enter}", ""},
      {"E{Enter}{Enter}", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.keys);
    LoggedStation t(std::string(c.keys) + "{timed}{dump}{dump}X");
    QSOMENU(t.app);
    ASSERT_EQ(t.dumps().size(), 2u);
    EXPECT_EQ(t.row(0, 24), c.message[0] ? " " + std::string(c.message) : "");
    EXPECT_EQ(t.row(1, 1), centred("Edit QSO Menu"));
  }
}

TEST(QsoMenu, AddingNeedsFortyTwoThousandFreeBytes) {
  for (std::uint64_t free : {42000u, 41999u}) {
    SCOPED_TRACE(free);
    HeadlessAppOptions options;
    options.freeBytes = free;
    LoggedStation t("A{dump}{Esc}X", options);
    QSOMENU(t.app);
    ASSERT_EQ(t.dumps().size(), 1u);
    const auto& tones = t.s.headless.tones();
    const bool errorTone = tones.size() >= 2 && tones[tones.size() - 2] == std::pair{220, 10} &&
                           tones.back() == std::pair{440, 10};
    if (free >= kAddQsoFreeBytes) {
      EXPECT_EQ(t.row(0, 1), centred("QSO Input Screen"));
      EXPECT_FALSE(errorTone);
    } else {
      EXPECT_EQ(t.row(0, 9), centred("You are nearly out of disk space and cannot add more QSOs."));
      EXPECT_EQ(t.row(0, 12), centred("You must delete QSOs to add others."));
      EXPECT_EQ(t.row(0, 23), "Press any key to continue...");
      EXPECT_TRUE(errorTone);
    }
    t.app.ws.select(kAreaQso);
    EXPECT_EQ(t.app.ws.lastRec(), kLog.size());
  }
}

// "?" browses only the contacts whose country is still to be determined; afterwards every
// contact is found again.
TEST(QsoMenu, PrefixQuestionMarkEditsOnlyUndeterminedContacts) {
  LoggedStation t("P?{Enter}{dump}{PgDn}{dump}{PgDn}{timed}{dump}CDL1ABC{Enter}{dump}{Esc}X");
  QSOMENU(t.app);
  ASSERT_EQ(t.dumps().size(), 4u);
  EXPECT_TRUE(t.shows(0, 7, "XX0QQ")) << t.row(0, 7);
  EXPECT_TRUE(t.shows(1, 7, "ZZ0ZZ")) << t.row(1, 7);
  EXPECT_EQ(t.row(2, 24), " Last entry!");
  EXPECT_TRUE(t.shows(3, 7, "DL1ABC")) << t.row(3, 7);
  t.app.ws.select(kAreaQso);
  EXPECT_EQ(t.app.ws.filter(), "");
}

TEST(QsoMenu, PrefixStartsAtTheFirstMatchAndStepsOnThroughLaterPrefixes) {
  LoggedStation t("PUA{Enter}{dump}{PgDn}{dump}{PgDn}{dump}{Esc}X");
  QSOMENU(t.app);
  ASSERT_EQ(t.dumps().size(), 3u);
  EXPECT_TRUE(t.shows(0, 7, "UA1AAA")) << t.row(0, 7);
  EXPECT_TRUE(t.shows(1, 7, "UA9BBB")) << t.row(1, 7);
  EXPECT_TRUE(t.shows(2, 7, "VE3CCC")) << t.row(2, 7);
}

TEST(QsoMenu, TimeStartsAtTheFirstContactAtOrAfterTheMoment) {
  const struct {
    const char* date;
    const char* time;
    const char* call;
  } cases[] = {
      {"05/03/25", "", "UA9BBB"},      // blank time: the first contact of the day
      {"05/03/25", "1000", "UA1AAA"},  // later the same day
      {"05/03/25", "1235", "VE3CCC"},  // the next day
      {"04/03/25", "2359", "K1DDD"},   // the very minute
      {"01/01/20", "", "ZZ0ZZ"},       // before the first contact
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.date) + " " + c.time);
    LoggedStation t(std::string("E") + c.date + "{Enter}" + c.time + "{Enter}{dump}{Esc}X");
    QSOMENU(t.app);
    ASSERT_EQ(t.dumps().size(), 1u);
    EXPECT_TRUE(t.shows(0, 7, c.call)) << t.row(0, 7);
  }
}

// The reduced index set has no date index: "E" builds it and keeps it open beside the
// prefix and callsign indexes while the menu is open; leaving the menu deletes it again.
// The full set keeps its five indexes throughout.
TEST(QsoMenu, TheDateIndexOfTheReducedSetLivesOnlyWhileTheMenuIsOpen) {
  for (bool mini : {true, false}) {
    SCOPED_TRACE(mini ? "reduced index set" : "full index set");
    LoggedStation t("E05/03/25{Enter}{Enter}{dump}{Esc}E04/03/25{Enter}{Enter}{dump}{Esc}X");
    App& app = t.app;
    app.MINIFILES = mini;
    openStationFiles(app);
    ASSERT_EQ(app.ws.fileExists(app.files.XQSODATE), !mini);
    QSOMENU(app);
    ASSERT_EQ(t.dumps().size(), 2u);
    EXPECT_TRUE(t.shows(0, 7, "UA9BBB")) << t.row(0, 7);
    EXPECT_TRUE(t.shows(1, 7, "K1DDD")) << t.row(1, 7);
    app.ws.select(kAreaQso);
    EXPECT_EQ(app.ws.fileExists(app.files.XQSODATE), !mini);
    EXPECT_EQ(app.ws.indexCount(), mini ? 2 : 5);
    if (mini) {
      EXPECT_EQ(app.ws.order(), kOrderPrefix);
    }
  }
}

TEST(QsoMenu, RemoveDeletedTakesTheMarkedContactsAwayWithoutAsking) {
  LoggedStation t("CUA9BBB{Enter}{dump}{Esc}RCUA9BBB{Enter}{timed}{dump}X");
  App& app = t.app;
  app.ws.select(kAreaQso);
  app.ws.setOrder(kOrderCall);
  for (const char* call : {"UA9BBB", "XX0QQ"}) {
    ASSERT_TRUE(app.ws.seek(Value(call)));
    app.ws.deleteRecord();
  }
  QSOMENU(app);
  ASSERT_EQ(t.dumps().size(), 2u);
  EXPECT_EQ(t.row(0, 2), centred("Deleted entry!"));
  EXPECT_EQ(t.row(1, 24), " Callsign not found!");
  app.ws.select(kAreaQso);
  EXPECT_EQ(app.ws.lastRec(), kLog.size() - 2);
  app.ws.setOrder(kOrderRecord);
  for (app.ws.goTop(); !app.ws.eof(); app.ws.skip()) EXPECT_FALSE(app.ws.deleted()) << app.ws.fieldText("Call");
}

TEST(QsoMenu, ListPrintsEveryContactByCountry) {
  LoggedStation t("LX");
  t.app.settings.set("ZPRINT_IO", Value(6));
  t.app.settings.set("ZPRINTER", Value(1));
  QSOMENU(t.app);
  const std::string printed = testing::renderPrinted(testing::readBytes(t.s.headless.dir() / "REPORT1.PRN"));
  EXPECT_NE(printed.find("W1HAM QSO List by Country"), std::string::npos);
  for (const Qso& q : kLog) {
    std::string call = q.call;
    for (char& ch : call) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));  // unconfirmed
    EXPECT_NE(printed.find(call), std::string::npos) << call;
  }
}

}  // namespace
}  // namespace talvo
