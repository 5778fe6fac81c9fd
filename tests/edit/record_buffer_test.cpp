// The record buffer against the tables of a station: what a new record starts with, what is
// loaded and saved for each table, the values carried to the next contact, the quick-log
// time stamp, the prefix-change question and the beam heading of a moved country.
#include "edit/record_buffer.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "data/layouts.h"
#include "support/screen_spy.h"
#include "support/station.h"

namespace talvo {
namespace {

using store::Date;
using store::Value;
using testing::Station;
using testing::clockAt;

// The two tones, in this order, that end a successful save; savedToneSounded looks for them as the
// last two recorded.
const std::pair<int, int> kSaveTone[] = {{880, 1}, {770, 1}};

// True only when the final two tones are 880 then 770. With fewer than two tones it returns false
// before indexing, so an empty tone log never reads out of range.
bool savedToneSounded(testing::HeadlessApp& t) {
  const auto& tones = t.tones();
  return tones.size() >= 2 && tones[tones.size() - 2] == kSaveTone[0] && tones.back() == kSaveTone[1];
}

// A contact typed on the form: 3.795 MHz CW, shown with a time the form set new.
void typeContact(RecordBuffer& m) {
  m.CALL = Value("W1AW        ");
  m.PRECALL = Value("K    ");
  m.SPECIAL = Value("CT   ");
  m.QZONE = Value("05");
  m.DATE = Value(Date::fromYmd(2025, 12, 30));
  // Five characters with a trailing blank, as the form holds it. The table stores "2359", and
  // loading back gives "2359Z" in that fifth column.
  m.TIME = Value("2359 ");
  m.BAND = Value(3.795);
  m.MODE = Value("CW  ");
  m.RST = Value("579");
  m.RSTRX = Value("599");
  m.CONFIRM = Value(true);
  m.SENTQSL = Value(true);
  m.MANAGER = Value("W1XYZ     ");
  m.QSLDATA = Value("via bureau               ");
  m.COMMENTS = Value("dipole                   ");
  m.TAGBAND = Value(true);
}

// appendBlank comes first so that REPLAMEM writes into the new empty record. APPENDFLAG true marks
// an add run, which is what fills LASTCALL and the other carried values. An ASSERT in a void
// helper returns only from the helper, so the calling test goes on.
void appendContact(App& app) {
  app.ws.select(kAreaQso);
  app.ws.appendBlank();
  app.APPENDFLAG = true;
  ASSERT_EQ(REPLAMEM(app), ReplaceOutcome::Saved);
}

TEST(RecordBufferContact, SavedContactIsStoredAndLoadsBackWithItsZ) {
  Station s;
  App& app = s.app;
  typeContact(app.buffer);
  // Copied before saving, because STOREAMEM below overwrites the buffer and the copy is the
  // expected result.
  const RecordBuffer typed = app.buffer;
  appendContact(app);

  store::Workspace& ws = app.ws;
  EXPECT_EQ(ws.fieldText("Call"), "W1AW        ");
  EXPECT_EQ(ws.fieldText("Time"), "2359");
  EXPECT_EQ(ws.field("Band"), Value(3.795));
  EXPECT_EQ(ws.field("Date"), Value(Date::fromYmd(2025, 12, 30)));
  EXPECT_EQ(ws.field("Sentqsl"), Value(true));
  // typeContact never sets PRINTQSL, so the stored false is the blank buffer's value.
  EXPECT_EQ(ws.field("Printqsl"), Value(false));
  EXPECT_EQ(ws.fieldText("QSLDATA"), "via bureau               ");
  EXPECT_TRUE(savedToneSounded(s.headless));
  // Every open index finds the new contact.
  for (auto [order, key] : {std::pair{kOrderCall, "W1AW"}, std::pair{kOrderPrefix, "K    "}}) {
    ws.setOrder(order);
    EXPECT_TRUE(ws.seek(Value(key))) << key;
  }

  // Emptied first, so any field STOREAMEM failed to load would differ from the typed value instead
  // of surviving from before.
  app.buffer = RecordBuffer{};
  STOREAMEM(app);
  RecordBuffer expected = typed;
  expected.TIME = Value("2359Z");
  for (const char* name : {"CALL", "PRECALL", "SPECIAL", "QZONE", "DATE", "TIME", "BAND", "MODE", "RST", "RSTRX",
                           "CONFIRM", "PRINTQSL", "SENTQSL", "MANAGER", "QSLDATA", "COMMENTS", "TAGFLAG", "TAGMODE",
                           "TAGBAND"})
    EXPECT_EQ(*app.buffer.find(name), *expected.find(name)) << name;
}

TEST(RecordBufferContact, NewContactCarriesOverIntoTheNextQuickLogBuffer) {
  // At 13:47:10 the carried time below is "1347 ": seconds are dropped and the five-character
  // width is kept.
  Station s("", clockAt("2026-03-05 13:47:10"));
  App& app = s.app;
  typeContact(app.buffer);
  appendContact(app);
  EXPECT_EQ(app.LASTCALL, "W1AW        ");
  EXPECT_EQ(app.LASTDATE, Date::fromYmd(2025, 12, 30));
  // The frequency is carried as six right-aligned columns, so 3.795 gets one leading blank.
  EXPECT_EQ(app.LASTFREQ, " 3.795");
  EXPECT_EQ(app.LASTMODE, "CW  ");

  // Quick-log is switched on only after the save. CLEARAMEM alone reads it, offering LASTFREQ and
  // LASTMODE, while the date comes from the clock (2026-03-05), not from LASTDATE (2025-12-30).
  app.settings.set("ZKWIKMODE", Value("Y"));
  CLEARAMEM(app);
  EXPECT_EQ(app.buffer.BAND, Value(3.795));
  EXPECT_EQ(app.buffer.MODE, Value("CW  "));
  // CW is not a phone mode, so both reports start at the full 599.
  EXPECT_EQ(app.buffer.RST, Value("599"));
  EXPECT_EQ(app.buffer.RSTRX, Value("599"));
  EXPECT_EQ(app.buffer.DATE, Value(Date::fromYmd(2026, 3, 5)));
  EXPECT_EQ(app.buffer.TIME, Value("1347 "));
  EXPECT_EQ(app.buffer.CALL, Value(std::string(12, ' ')));
  EXPECT_EQ(app.buffer.CONFIRM, Value(false));
}

TEST(RecordBufferContact, QuickLogContactIsStampedWithTheMomentOfSaving) {
  // At 13:47:40 the stored time is still "1347": minutes are truncated, not rounded up.
  Station s("", clockAt("2026-03-05 13:47:40"));
  App& app = s.app;
  app.settings.set("ZKWIKMODE", Value("Y"));
  typeContact(app.buffer);  // the form still shows 2025-12-30 23:59
  appendContact(app);
  EXPECT_EQ(app.ws.field("Date"), Value(Date::fromYmd(2026, 3, 5)));
  EXPECT_EQ(app.ws.fieldText("Time"), "1347");
  EXPECT_EQ(app.LASTDATE, Date::fromYmd(2026, 3, 5));
}

TEST(RecordBufferContact, EditingAContactStampsNothingAndCarriesNothing) {
  Station s("", clockAt("2026-03-05 10:00:00"));
  App& app = s.app;
  typeContact(app.buffer);
  appendContact(app);
  const std::string lastFreq = app.LASTFREQ;

  app.settings.set("ZKWIKMODE", Value("Y"));
  // An edit run: quick-log stamping and the LAST values apply only when APPENDFLAG is true.
  app.APPENDFLAG = false;
  STOREAMEM(app);
  app.buffer.CALL = Value("K1ABC       ");
  app.buffer.BAND = Value(14.195);
  EXPECT_EQ(REPLAMEM(app), ReplaceOutcome::Saved);
  EXPECT_EQ(app.ws.fieldText("Call"), "K1ABC       ");
  EXPECT_EQ(app.ws.fieldText("Time"), "2359");
  EXPECT_EQ(app.ws.field("Date"), Value(Date::fromYmd(2025, 12, 30)));
  EXPECT_EQ(app.LASTCALL, "W1AW        ");
  EXPECT_EQ(app.LASTFREQ, lastFreq);
  // One record: the edit replaced the appended contact instead of adding another.
  EXPECT_EQ(app.ws.lastRec(), 1u);
}

TEST(RecordBufferContact, ClearingStartsAnOrdinaryContactBlank) {
  // Outside quick-log mode, and for an edit run even in quick-log mode, nothing is offered.
  for (auto [quickLog, append] : {std::pair{false, true}, std::pair{true, false}}) {
    Station s;
    App& app = s.app;
    typeContact(app.buffer);
    app.settings.set("ZKWIKMODE", Value(quickLog ? "Y" : "N"));
    app.APPENDFLAG = append;
    CLEARAMEM(app);
    const RecordBuffer blank;
    for (const char* name : {"CALL", "DATE", "TIME", "BAND", "MODE", "RST", "RSTRX", "CONFIRM", "SENTQSL", "TAGBAND",
                             "MANAGER", "QSLDATA", "COMMENTS"})
      EXPECT_EQ(*app.buffer.find(name), *blank.find(name)) << name << " quick-log " << quickLog;
    // Even blank, TIME keeps its five-column width.
    EXPECT_EQ(app.buffer.TIME.text().size(), 5u);
  }
}

TEST(RecordBufferContact, FullReportDependsOnThePhoneModes) {
  // Only upper-case SSB, AM and FM give "59 ", with or without trailing blanks. Lower-case "ssb "
  // and an empty mode fall to "599".
  const std::pair<const char*, const char*> cases[] = {
      {"SSB ", "59 "}, {"AM", "59 "}, {"FM  ", "59 "}, {"CW  ", "599"}, {"RTTY", "599"}, {"    ", "599"}, {"ssb ", "599"},
  };
  for (auto [mode, report] : cases) EXPECT_EQ(fullReport(mode), report) << mode;
}

// ---- countries ----

void editCountry(App& app, const char* prefix) {
  // Seeks by prefix on the country area's current index, then loads the record with APPENDFLAG
  // false, as an edit.
  app.ws.select(kAreaCountry);
  ASSERT_TRUE(app.ws.seek(Value(prefix)));
  app.APPENDFLAG = false;
  STOREAMEM(app);
}

TEST(RecordBufferCountry, ChangingTheNameSavesWithoutAQuestion) {
  Station s;
  App& app = s.app;
  app.buffer.CALL = Value("W1AW        ");
  editCountry(app, "KH6");
  EXPECT_EQ(app.buffer.NAME, Value("Hawaii                   "));
  app.buffer.NAME = Value("Hawaiian Islands         ");
  app.buffer.HEADING = Value(123.0);  // never written from the buffer
  // Read before saving, to prove the buffer's 123.0 never reaches the table.
  const Value heading = app.ws.field("HEADING");

  EXPECT_EQ(REPLAMEM(app), ReplaceOutcome::Saved);
  EXPECT_EQ(app.ws.fieldText("NAME"), "Hawaiian Islands         ");
  EXPECT_EQ(app.ws.field("HEADING"), heading);
  // A name change alone does not ask for a prefix rebuild.
  EXPECT_FALSE(app.buffer.PFXBUILD);
  EXPECT_EQ(app.buffer.CALL, Value("W1AW        "));  // the contact fields are left alone
  EXPECT_TRUE(savedToneSounded(s.headless));
}

TEST(RecordBufferCountry, ChangedPrefixOfAnExistingCountrySavesOnlyOnY) {
  // Only a single Y or y, optionally followed by blanks, confirms. A leading blank, "Yes", an
  // empty answer or N all decline.
  const std::pair<const char*, bool> answers[] = {
      {"Y", true}, {"y", true}, {"Y  ", true}, {"N", false}, {"Yes", false}, {"", false}, {" Y", false},
  };
  for (auto [answer, confirms] : answers) {
    // The answer and its Enter are the keys the prefix question reads.
    Station s(std::string(answer) + "{Enter}");
    App& app = s.app;
    editCountry(app, "KH6");
    const auto recno = app.ws.recno();
    app.buffer.PREFIX = Value("KH6X ");
    app.buffer.NAME = Value("Renamed                  ");

    EXPECT_EQ(REPLAMEM(app), confirms ? ReplaceOutcome::Saved : ReplaceOutcome::Declined) << answer;
    EXPECT_EQ(app.buffer.PFXBUILD, confirms) << answer;
    // Whether saved or declined, the record pointer stays on the edited country.
    EXPECT_EQ(app.ws.recno(), recno) << answer;
    EXPECT_EQ(app.ws.fieldText("Prefix"), confirms ? "KH6X " : "KH6  ") << answer;
    EXPECT_EQ(app.ws.fieldText("NAME"), confirms ? "Renamed                  " : "Hawaii                   ") << answer;
    // After the question, row 1 shows the country input screen again in both outcomes.
    EXPECT_TRUE(testing::RowContains(app.host.screen, 1, "DXCC Country Input Screen"));
  }
}

TEST(RecordBufferCountry, PrefixQuestionScreen) {
  // The dump captures the question screen before N is typed.
  Station s("{dump}N{Enter}");
  App& app = s.app;
  editCountry(app, "KH6");
  app.buffer.PREFIX = Value("KH7  ");
  EXPECT_EQ(REPLAMEM(app), ReplaceOutcome::Declined);

  ASSERT_EQ(s.headless.backend().dumps().size(), 1u);
  const std::string& dump = s.headless.backend().dumps()[0];
  std::vector<std::string> rows;
  // Splits the dump into rows at each newline; a last row without a newline is still kept.
  for (std::size_t at = 0, end; at < dump.size(); at = end + 1) {
    end = dump.find('\n', at);
    if (end == std::string::npos) end = dump.size();
    rows.push_back(dump.substr(at, end - at));
  }
  ASSERT_GE(rows.size(), 17u);
  EXPECT_EQ(rows[3], std::string(17, ' ') + "You are about to change a TALVO Country Prefix!");
  EXPECT_EQ(rows[10], std::string(7, ' ') + "You will have to find any QSOs with the old prefix and update them!");
  EXPECT_EQ(rows[12], std::string(25, ' ') + "Do you really want to do this?");
  EXPECT_EQ(rows[16], std::string(21, ' ') + "Please type Y or N and press Enter:");
  bool warned = false;
  // The 220 Hz tone of length 3 must sound at some point while the warning is shown.
  for (const auto& tone : s.headless.tones()) warned = warned || tone == std::pair{220, 3};
  EXPECT_TRUE(warned);
}

TEST(RecordBufferCountry, NewCountryAsksForAPrefixRebuildWithoutAQuestion) {
  Station s;
  App& app = s.app;
  app.ws.select(kAreaCountry);
  // Cleared on the country area so the new record starts from that table's blanks. appendBlank
  // follows, so REPLAMEM writes into the appended record.
  CLEARAMEM(app);
  app.ws.appendBlank();
  app.APPENDFLAG = true;
  app.buffer.PREFIX = Value("ZZ9  ");
  // 3 + 57 gives the full 60 columns of the prefix list.
  app.buffer.PRELIST = Value(std::string("ZZ9") + std::string(57, ' '));
  app.buffer.NAME = Value("Test Island              ");
  app.buffer.CZONES = Value("14                  ");
  app.buffer.LATITUDE = Value(50.0);
  app.buffer.NORTHSOUTH = Value("N");
  app.buffer.LONGITUDE = Value(10.0);
  app.buffer.EASTWEST = Value("E");

  EXPECT_EQ(REPLAMEM(app), ReplaceOutcome::Saved);
  EXPECT_TRUE(app.buffer.PFXBUILD);
  EXPECT_EQ(app.ws.fieldText("Prefix"), "ZZ9  ");
  EXPECT_EQ(app.ws.field("LATITUDE"), Value(50.0));
  // The heading is computed on save from the latitude and longitude, so it is not left at zero.
  EXPECT_NE(app.ws.field("HEADING"), Value(0.0));
  // The new prefix is already in the index, so a seek finds it.
  EXPECT_TRUE(app.ws.seek(Value("ZZ9")));
}

TEST(RecordBufferCountry, ChangedPrefixListAsksForAPrefixRebuild) {
  Station s;
  App& app = s.app;
  editCountry(app, "KH6");
  // 19 characters + 41 blanks = 60 columns. Only the prefix list changes, yet that alone asks for
  // a rebuild.
  app.buffer.PRELIST = Value("KH6,AH6,NH6,WH6,KH7" + std::string(41, ' '));
  EXPECT_EQ(REPLAMEM(app), ReplaceOutcome::Saved);
  EXPECT_TRUE(app.buffer.PFXBUILD);
  EXPECT_EQ(app.ws.fieldText("PRELIST").substr(0, 20), "KH6,AH6,NH6,WH6,KH7 ");
}

TEST(RecordBufferCountry, MovingACountryRecomputesOnlyItsHeading) {
  Station s;
  App& app = s.app;
  store::Workspace& ws = app.ws;
  ws.select(kAreaCountry);
  std::vector<Value> before;
  // Headings are collected by position; the walk at the end compares them by position too, so both
  // walks must visit the records in the same order.
  for (ws.goTop(); !ws.eof(); ws.skip()) before.push_back(ws.field("HEADING"));

  editCountry(app, "KH6");
  const auto moved = ws.recno();
  const Value oldHeading = ws.field("HEADING");
  app.buffer.LATITUDE = Value(60.0);
  EXPECT_EQ(REPLAMEM(app), ReplaceOutcome::Saved);
  // Moving a country changes its heading but needs no prefix rebuild.
  EXPECT_FALSE(app.buffer.PFXBUILD);
  EXPECT_EQ(ws.field("LATITUDE"), Value(60.0));
  EXPECT_NE(ws.field("HEADING"), oldHeading);

  // Walks the records in their physical order and skips only the moved record, whose heading must
  // differ.
  ws.setOrder(0);
  std::size_t i = 0;
  for (ws.goTop(); !ws.eof(); ws.skip(), ++i)
    if (ws.recno() != moved) {
      ASSERT_EQ(ws.field("HEADING"), before[i]) << ws.fieldText("Prefix");
    }
}

// ---- oblasts, labels, other tables ----

TEST(RecordBufferOblast, LoadsAndSavesEveryField) {
  Station s;
  App& app = s.app;
  app.ws.select(kAreaOblast);
  app.ws.goTop();
  app.APPENDFLAG = false;
  STOREAMEM(app);
  EXPECT_EQ(app.buffer.OPREFIX.text(), app.ws.fieldText("Oprefix"));
  app.buffer.ONAME = Value("Changed name             ");
  app.buffer.OCOMMENTS = Value(std::string(40, 'c'));
  app.buffer.OSUB40 = Value(true);
  app.buffer.ODELETED = Value(true);
  EXPECT_EQ(REPLAMEM(app), ReplaceOutcome::Saved);
  EXPECT_EQ(app.ws.fieldText("ONAME"), "Changed name             ");
  EXPECT_EQ(app.ws.fieldText("OCOMMENTS"), std::string(40, 'c'));
  EXPECT_EQ(app.ws.field("OSUB40"), Value(true));
  // OSUB80 was never set in the buffer, so it is saved as false.
  EXPECT_EQ(app.ws.field("OSUB80"), Value(false));
  EXPECT_EQ(app.ws.field("Odeleted"), Value(true));

  // On the oblast area, CLEARAMEM blanks ONAME to its 25 columns.
  CLEARAMEM(app);
  EXPECT_EQ(app.buffer.ONAME, Value(std::string(25, ' ')));
  EXPECT_EQ(app.buffer.OSUB40, Value(false));
}

TEST(RecordBufferLabel, SavesTheLabelFieldsAndKeepsLastCall) {
  Station s;
  App& app = s.app;
  store::Workspace& ws = app.ws;
  ws.select(kAreaScratch);
  // The label table reuses the QSO layout; what selects label handling is its alias, LABEL.
  ws.createTable("QLABEL.DBF", qsoLayout());
  ws.use("QLABEL.DBF", "LABEL");
  typeContact(app.buffer);
  app.LASTCALL = "K1ABC       ";
  ws.appendBlank();
  app.APPENDFLAG = true;

  EXPECT_EQ(REPLAMEM(app), ReplaceOutcome::Saved);
  EXPECT_EQ(ws.fieldText("Call"), "W1AW        ");
  EXPECT_EQ(ws.fieldText("Time"), "2359");
  EXPECT_EQ(ws.fieldText("MANAGER"), "W1XYZ     ");
  // Not a label field, so it stays blank although the buffer holds "K    ".
  EXPECT_EQ(ws.fieldText("Precall"), "     ");  // not a label's field
  EXPECT_EQ(ws.fieldText("RSTRX"), "   ");
  // LASTCALL stays as it was, while LASTFREQ and LASTMODE take the label's band and mode.
  EXPECT_EQ(app.LASTCALL, "K1ABC       ");
  EXPECT_EQ(app.LASTFREQ, " 3.795");
  EXPECT_EQ(app.LASTMODE, "CW  ");

  // Labels are never loaded into the buffer.
  app.buffer.CALL = Value("G3ABC       ");
  STOREAMEM(app);
  EXPECT_EQ(app.buffer.CALL, Value("G3ABC       "));
}

TEST(RecordBufferOtherTables, NothingMovesForAnotherAlias) {
  Station s;
  App& app = s.app;
  // On the DXPREFIX area, none of the three buffer calls touches the buffer or the table, and none
  // sounds a tone.
  app.ws.select(kAreaDxprefix);
  app.ws.goTop();
  typeContact(app.buffer);
  const RecordBuffer typed = app.buffer;
  // The tone count taken now proves that none is added below.
  const auto tones = s.headless.tones().size();
  CLEARAMEM(app);
  STOREAMEM(app);
  EXPECT_EQ(REPLAMEM(app), ReplaceOutcome::NotWritten);
  EXPECT_EQ(app.buffer.CALL, typed.CALL);
  EXPECT_EQ(app.buffer.TIME, typed.TIME);
  EXPECT_EQ(s.headless.tones().size(), tones);
}

TEST(RecordBufferVariables, FoundByName) {
  RecordBuffer m;
  EXPECT_EQ(m.find("CALL"), &m.CALL);
  // The lookup ignores case and accepts a leading "m->". A name that is not a buffer field, such
  // as LASTCALL, or a bare "M->", gives nullptr.
  EXPECT_EQ(m.find("m->osub80"), &m.OSUB80);
  EXPECT_EQ(m.find("Northsouth"), &m.NORTHSOUTH);
  EXPECT_EQ(m.find("LASTCALL"), nullptr);
  EXPECT_EQ(m.find("M->"), nullptr);
}

}  // namespace
}  // namespace talvo
