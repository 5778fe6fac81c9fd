// The record editor on a station installed from the shipped tables: the record test, the
// keys that end a form in add and edit mode, the deletion toggle and the worked-before check.
// The editor is driven with a small form of its own (callsign and zone to type, the rest of
// a valid contact already on it), so these tests see the editor and nothing of the checks.
#include "edit/editor.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "data/layouts.h"
#include "platform/headless.h"
#include "platform/keys.h"
#include "support/screen_spy.h"
#include "support/station.h"

namespace talvo {
namespace {

using store::Date;
using store::Value;
using testing::RowContains;
using testing::RowIsBlank;
using testing::Station;

// A valid SSB contact with K; the callsign and zone are what the operator types.
void otherContactFields(RecordBuffer& m) {
  // Every contact field except CALL and QZONE, set to values that pass the record test, in the
  // padded widths used throughout these tests, for example five characters for PRECALL.
  m.PRECALL = Value("K    ");
  m.SPECIAL = Value("CT   ");
  m.DATE = Value(Date::fromYmd(1990, 6, 1));
  m.TIME = Value("1200 ");
  m.BAND = Value(14.195);
  m.MODE = Value("SSB ");
  m.RST = Value("59 ");
  m.RSTRX = Value("57 ");
}

// The editor calls this for every form it shows. It resets the other fields each time and offers
// only the callsign, at row 7 column 31, and the zone, at row 7 column 64, which is the
// two-character area the F2 colour check reads.
void callAndZoneForm(App& app) {
  RecordBuffer& m = app.buffer;
  otherContactFields(m);
  app.forms.get(7, 31, m.CALL, "@!");
  app.forms.get(7, 64, m.QZONE, "X#");
}

// Runs the editor; false when it was still waiting for the operator as the keys ran out.
bool edit(Station& s, bool add, const FormProcedure& form = callAndZoneForm) {
  // The editor is always started with the QSO area selected.
  s.app.ws.select(kAreaQso);
  // KeysExhausted means the script ran dry while the editor still waited, so false lets a test
  // look at the screen and buffer as the editor left them mid-form.
  try {
    CLEDIT(s.app, add, "QSO Input Screen", form);
    return true;
  } catch (const platform::KeysExhausted&) {
    return false;
  }
}

// One stored contact as the tests compare it. The defaulted == lets whole vectors be compared, and
// PrintTo makes gtest show a failure as call/zone with a deleted mark.
struct Logged {
  std::string call;
  std::string zone;
  bool deleted;
  bool operator==(const Logged&) const = default;
  friend void PrintTo(const Logged& l, std::ostream* os) {
    *os << l.call << "/" << l.zone << (l.deleted ? " (deleted)" : "");
  }
};

// Walks the QSO table in record order, so the result follows the order of logging; deleted records
// are included and flagged. The previous order is put back so that the caller's index is
// unchanged.
std::vector<Logged> logged(App& app) {
  std::vector<Logged> out;
  app.ws.select(kAreaQso);
  const int order = app.ws.order();
  app.ws.setOrder(kOrderRecord);
  for (app.ws.goTop(); !app.ws.eof(); app.ws.skip()) {
    // The callsign is right-trimmed for comparison; the zone is kept as its two stored characters.
    out.push_back({std::string(store::trimRight(app.ws.field("Call").text())), app.ws.field("Qzone").text(),
                   app.ws.deleted()});
  }
  app.ws.setOrder(order);
  return out;
}

// Each call becomes a contact of its own, and the tests read it back with zone 05.
void logCalls(App& app, const std::vector<std::string>& calls) {
  for (const std::string& call : calls)
    testing::logContacts(app, {{.call = call, .precall = "K", .date = Date::fromYmd(1990, 6, 1), .rst = "59",
                                .rstrx = "59"}});
}

// Edit mode in the order the contacts were logged, from the first.
void startAtFirst(App& app) {
  // Without record order the current index could put K1ABC ahead of W1AW, and the Down and F2
  // tests would act on the other contact.
  app.ws.setOrder(kOrderRecord);
  app.ws.goTop();
}

// ---- TESTREC ----------------------------------------------------------------------

struct ContactCase {
  // The change applied to an otherwise passing contact, and the answer TESTREC must give for it.
  const char* what;
  std::function<void(RecordBuffer&)> change;
  bool passes;
};

// Each case starts from W1AW in zone 05 and changes one field. "?" passes as a prefix and "? " as
// a zone, meaning not yet known. A prefix must match a country exactly, including case. Zones run
// from 00 to 40 as two digits, so " 5" fails. 15 November 1945 is the first accepted date, and
// 13.0 MHz lies outside every band.
TEST(Testrec, JudgesAContactFieldByField) {
  const ContactCase cases[] = {
      {"a complete contact", [](RecordBuffer&) {}, true},
      {"no callsign", [](RecordBuffer& m) { m.CALL = Value(std::string(12, ' ')); }, false},
      {"prefix not yet determined", [](RecordBuffer& m) { m.PRECALL = Value("?    "); }, true},
      {"prefix of no country", [](RecordBuffer& m) { m.PRECALL = Value("ZZZ  "); }, false},
      {"no prefix", [](RecordBuffer& m) { m.PRECALL = Value("     "); }, false},
      {"prefix differing in case", [](RecordBuffer& m) { m.PRECALL = Value("k    "); }, false},
      {"zone 05", [](RecordBuffer& m) { m.QZONE = Value("05"); }, true},
      {"zone 40", [](RecordBuffer& m) { m.QZONE = Value("40"); }, true},
      {"zone 00", [](RecordBuffer& m) { m.QZONE = Value("00"); }, true},
      {"zone unknown", [](RecordBuffer& m) { m.QZONE = Value("? "); }, true},
      {"zone 41", [](RecordBuffer& m) { m.QZONE = Value("41"); }, false},
      {"zone blank-5", [](RecordBuffer& m) { m.QZONE = Value(" 5"); }, false},
      {"no zone", [](RecordBuffer& m) { m.QZONE = Value("  "); }, false},
      {"no date", [](RecordBuffer& m) { m.DATE = Value(Date()); }, false},
      {"the day before DXCC", [](RecordBuffer& m) { m.DATE = Value(Date::fromYmd(1945, 11, 14)); }, false},
      {"the first day of DXCC", [](RecordBuffer& m) { m.DATE = Value(Date::fromYmd(1945, 11, 15)); }, true},
      {"no time", [](RecordBuffer& m) { m.TIME = Value("     "); }, false},
      {"no frequency", [](RecordBuffer& m) { m.BAND = Value(0.0); }, false},
      {"outside every band", [](RecordBuffer& m) { m.BAND = Value(13.0); }, false},
      {"no mode", [](RecordBuffer& m) { m.MODE = Value("    "); }, false},
  };
  Station s;
  s.app.ws.select(kAreaQso);
  for (const ContactCase& c : cases) {
    RecordBuffer& m = s.app.buffer;
    m.CALL = Value("W1AW        ");
    m.QZONE = Value("05");
    otherContactFields(m);
    c.change(m);
    EXPECT_EQ(TESTREC(s.app), c.passes) << c.what;
    // The record test may look at other tables but must hand back the QSO area selected.
    EXPECT_EQ(s.app.ws.alias(), "QSO") << c.what;
  }
}

// A blank or a lone "5" becomes the mode's full report: 599 for CW and RTTY, 59 for SSB, FM and
// AM. Reports of two or three digits are left alone, even 57 on RTTY and 579 on AM.
TEST(Testrec, GivesShortReportsTheModesFullReportEvenWhenTheContactFails) {
  struct Case {
    const char* mode;
    const char* rst;
    const char* rstrx;
    const char* rstAfter;
    const char* rstrxAfter;
  };
  const Case cases[] = {
      {"CW  ", "5  ", "   ", "599", "599"}, {"SSB ", "   ", "5  ", "59 ", "59 "}, {"FM  ", "   ", "57 ", "59 ", "57 "},
      {"RTTY", "57 ", "   ", "57 ", "599"}, {"AM  ", "579", "5  ", "579", "59 "},
  };
  Station s;
  s.app.ws.select(kAreaQso);
  for (const Case& c : cases) {
    RecordBuffer& m = s.app.buffer;
    otherContactFields(m);
    m.CALL = Value(std::string(12, ' '));  // fails, but the reports are filled all the same
    m.MODE = Value(c.mode);
    m.RST = Value(c.rst);
    m.RSTRX = Value(c.rstrx);
    EXPECT_FALSE(TESTREC(s.app));
    EXPECT_EQ(m.RST.text(), c.rstAfter) << c.mode;
    EXPECT_EQ(m.RSTRX.text(), c.rstrxAfter) << c.mode;
  }
}

// The record test follows the selected area: a country record fails without zones, and an oblast
// record fails without a number.
TEST(Testrec, CountriesAndOblastsNeedTheirRequiredFields) {
  Station s;
  RecordBuffer& m = s.app.buffer;
  s.app.ws.select(kAreaCountry);
  m.PREFIX = Value("XX9  ");
  m.NAME = Value("Somewhere");
  m.CZONES = Value("24");
  EXPECT_TRUE(TESTREC(s.app));
  m.CZONES = Value(std::string(20, ' '));
  EXPECT_FALSE(TESTREC(s.app));

  s.app.ws.select(kAreaOblast);
  m.OPREFIX = Value("UA3A ");
  m.ONUMBER = Value(" 12");
  m.ONAME = Value("Moscow");
  EXPECT_TRUE(TESTREC(s.app));
  m.ONUMBER = Value("   ");
  EXPECT_FALSE(TESTREC(s.app));
}

// ---- Add mode ---------------------------------------------------------------------

TEST(EditorAdd, EachAcceptedFormAppendsOneContactAndCarriesItOn) {
  // Enter on the zone and PgDn each accept a form, and Down moves from the callsign to the zone.
  // LASTCALL and LASTFREQ then hold the last contact added, K1ABC on 14.195.
  Station s("W1AW{Enter}05{Enter}K1ABC{Down}04{PgDn}{Esc}");
  ASSERT_TRUE(edit(s, true));
  EXPECT_EQ(logged(s.app), (std::vector<Logged>{{"W1AW", "05", false}, {"K1ABC", "04", false}}));
  EXPECT_EQ(s.app.LASTCALL, "K1ABC       ");
  EXPECT_EQ(s.app.LASTFREQ, "14.195");
  // Every open index finds them.
  s.app.ws.setOrder(kOrderCall);
  EXPECT_TRUE(s.app.ws.seek(Value("K1ABC")));
  s.app.ws.setOrder(kOrderPrefix);
  EXPECT_TRUE(s.app.ws.seek(Value("K    ")));
  s.app.ws.setOrder(kOrderDate);
  EXPECT_TRUE(s.app.ws.seek(Value("199006011200W1AW")));
}

TEST(EditorAdd, CtrlWOnAnUntouchedFormLeavesWithoutAWordOrARecord) {
  // No field was typed in, so Ctrl-W leaves without a warning tone or a record.
  Station s("{CtrlW}");
  ASSERT_TRUE(edit(s, true));
  EXPECT_TRUE(logged(s.app).empty());
  EXPECT_TRUE(s.headless.tones().empty()) << "no warning sounded";
}

TEST(EditorAdd, CtrlWSavesACompleteFormAndLeaves) {
  Station s("W1AW{Enter}05{CtrlW}");
  ASSERT_TRUE(edit(s, true));
  EXPECT_EQ(logged(s.app), (std::vector<Logged>{{"W1AW", "05", false}}));
}

TEST(EditorAdd, ARefusedFormKeepsWhatWasTypedForCorrection) {
  // Zone 45 fails the record test; the form comes back with W1AW and 45 for the operator to
  // mend, and Ctrl-W with a callsign present is refused too rather than leaving.
  Station s("W1AW{Enter}45{Enter}{timed}{dump}{CtrlW}{Down}05{Enter}{Esc}");
  // This returns true, so the final Esc ended the editor after the mended form was saved.
  ASSERT_TRUE(edit(s, true));
  EXPECT_EQ(logged(s.app), (std::vector<Logged>{{"W1AW", "05", false}}));
}

// The first Up moves from the zone to the callsign and the second leaves the form; Esc leaves at
// once. Neither saves the typed contact.
TEST(EditorAdd, UpOnTheFirstFieldAndEscLeaveWithoutSaving) {
  for (const char* keys : {"W1AW{Enter}05{Up}{Up}", "W1AW{Enter}05{Esc}"}) {
    Station s(keys);
    ASSERT_TRUE(edit(s, true)) << keys;
    EXPECT_TRUE(logged(s.app).empty()) << keys;
  }
}

TEST(EditorAdd, PgUpShowsTheLastContactOnlyOnceOneWasAdded) {
  {
    Station s("{PgUp}");
    ASSERT_TRUE(edit(s, true)) << "before any contact PgUp leaves";
  }
  Station s("W1AW{Enter}05{Enter}K1{PgUp}");
  // PgUp after a contact shows its message and pauses, then the form waits again with K1 still in
  // it until the keys run out.
  EXPECT_FALSE(edit(s, true));
  EXPECT_TRUE(RowIsBlank(s.app.host.screen, 24)) << "the message is gone after its pause";
  EXPECT_EQ(s.app.buffer.CALL.text(), "K1          ") << "the buffer is kept";
  EXPECT_EQ(logged(s.app).size(), 1u);
}

// Before the first contact of the run there is no last entry to show, and a typed contact is
// not thrown away for it: the form comes back as typed, and is saved from there.
TEST(EditorAdd, PgUpBeforeTheFirstContactKeepsATypedOne) {
  Station s("W1AW{PgUp}{timed}{dump}{Enter}05{Enter}{Esc}");
  ASSERT_TRUE(edit(s, true));
  // Only one {dump} is in the keys, so a single screen was taken: the one under the message.
  const auto& dumps = s.headless.backend().dumps();
  ASSERT_EQ(dumps.size(), 1u);
  EXPECT_EQ(testing::dumpRow(dumps[0], 24), " No contact has been logged in this run yet.");
  // The pairs are the tones the script heard. Only the save's pair sounds, so the message about
  // PgUp made no sound of its own.
  EXPECT_EQ(s.headless.tones(), (std::vector<std::pair<int, int>>{{880, 1}, {770, 1}}))
      << "the sound of the save alone: a message, not a warning";
  EXPECT_EQ(logged(s.app), (std::vector<Logged>{{"W1AW", "05", false}}));
}

TEST(EditorAdd, PgUpMessageNamesCallFrequencyAndMode) {
  Station s("W1AW{Enter}05{Enter}{PgUp}{timed}{dump}");
  EXPECT_FALSE(edit(s, true));
  const std::string dump = s.headless.backend().dumps().front();
  // The leading newline and space place the message at the start of a screen row, after one blank
  // column.
  EXPECT_NE(dump.find("\n Last entry was W1AW on 14.195 MHz SSB"), std::string::npos) << dump;
}

// ---- Edit mode --------------------------------------------------------------------

TEST(EditorEdit, F2MarksTheRecordDeletedAndF2AgainRecallsIt) {
  // F2 on the first record marks it deleted, and the editor then waits on it until the keys run
  // out.
  Station s("{F2}");
  logCalls(s.app, {"W1AW", "K1ABC"});
  startAtFirst(s.app);
  EXPECT_FALSE(edit(s, false));
  EXPECT_TRUE(RowContains(s.app.host.screen, 2, "Deleted entry!"));
  // The line in the bright colours, the form in the colours of a deleted record.
  forms::Colours bright, deleted;
  bright.apply(s.app.colours.CLRBRIGHT);
  deleted.apply(s.app.colours.CLRDELETE);
  EXPECT_TRUE(testing::AttrAt(s.app.host.screen, 2, 33, 14, bright.standard));
  EXPECT_TRUE(testing::AttrAt(s.app.host.screen, 7, 64, 2, deleted.unselected));
  EXPECT_EQ(logged(s.app), (std::vector<Logged>{{"W1AW", "05", true}, {"K1ABC", "05", false}}));

  // F2 twice on the same record leaves both contacts as logged and clears the deletion line.
  Station t("{Down}{Down}{F2}{F2}");
  logCalls(t.app, {"W1AW", "K1ABC"});
  startAtFirst(t.app);
  EXPECT_FALSE(edit(t, false));
  EXPECT_TRUE(RowIsBlank(t.app.host.screen, 2));
  EXPECT_EQ(logged(t.app), (std::vector<Logged>{{"W1AW", "05", false}, {"K1ABC", "05", false}}));
}

TEST(EditorEdit, F2DropsTheEditsOfTheForm) {
  // N0CALL is typed over the callsign and then dropped by F2; only the deletion mark is stored,
  // and W1AW is kept.
  Station s("N0CALL{F2}");
  logCalls(s.app, {"W1AW"});
  s.app.ws.goTop();
  EXPECT_FALSE(edit(s, false));
  EXPECT_EQ(logged(s.app), (std::vector<Logged>{{"W1AW", "05", true}}));
}

TEST(EditorEdit, StepsThroughTheRecordsSavingOnlyChangedOnes) {
  // Enter through both fields of the first record, which is unchanged, moves on without a write.
  // The second record's callsign becomes N0CALL and is saved, and the Enters on the last record
  // end the editor.
  Station s("{Enter}{Enter}N0CALL{Enter}{Enter}{Enter}{Enter}");
  logCalls(s.app, {"W1AW", "K1ABC"});
  startAtFirst(s.app);
  ASSERT_TRUE(edit(s, false)) << "Enter on the last record ends the editor";
  EXPECT_EQ(logged(s.app), (std::vector<Logged>{{"W1AW", "05", false}, {"N0CALL", "05", false}}));
}

TEST(EditorEdit, EnterOnTheLastRecordWithNoChangeWritesNothingAndSaysLastEntry) {
  Station s("{Enter}{Enter}{timed}{dump}");
  logCalls(s.app, {"W1AW"});
  s.app.ws.syncTables();  // the contact logged above is on the disk before the editor starts
  s.app.ws.goTop();
  // The file's time is taken now; if it is unchanged after the editor, nothing was written to
  // disk.
  const auto before = std::filesystem::last_write_time(s.headless.dir() / "HAMQSO.DBF");
  ASSERT_TRUE(edit(s, false));
  EXPECT_EQ(std::filesystem::last_write_time(s.headless.dir() / "HAMQSO.DBF"), before);
  const std::string dump = s.headless.backend().dumps().back();
  EXPECT_NE(dump.find("Last entry!"), std::string::npos) << dump;
}

TEST(EditorEdit, UpOnTheFirstRecordSaysFirstEntryAndEscLeavesWithoutSaving) {
  // The editor returns true, so Up on the first record showed "First entry!" and ended the editor;
  // the dump caught the message.
  Station s("{Up}{timed}{dump}");
  logCalls(s.app, {"W1AW"});
  s.app.ws.goTop();
  ASSERT_TRUE(edit(s, false));
  EXPECT_NE(s.headless.backend().dumps().back().find("First entry!"), std::string::npos);

  // The typed N0CALL is dropped by Esc, and W1AW stays as stored.
  Station t("N0CALL{Esc}");
  logCalls(t.app, {"W1AW"});
  t.app.ws.goTop();
  ASSERT_TRUE(edit(t, false));
  EXPECT_EQ(logged(t.app), (std::vector<Logged>{{"W1AW", "05", false}}));
}

TEST(EditorEdit, ARefusedFormShowsTheRecordAgainAsStored) {
  // Down reaches the zone, and 45 fails the record test. The buffer is reloaded from the stored
  // record, which still has 05, and the editor waits there until the keys run out.
  Station s("{Down}45{Enter}");
  logCalls(s.app, {"W1AW"});
  s.app.ws.goTop();
  EXPECT_FALSE(edit(s, false));
  EXPECT_EQ(s.app.buffer.QZONE.text(), "05");
  EXPECT_EQ(logged(s.app), (std::vector<Logged>{{"W1AW", "05", false}}));
}

// Only the first record is saved, with zone 07; Ctrl-W leaves before K1ABC is reached.
TEST(EditorEdit, CtrlWSavesEvenAnUnchangedRecordAndLeaves) {
  Station s("{Down}07{CtrlW}");
  logCalls(s.app, {"W1AW", "K1ABC"});
  startAtFirst(s.app);
  ASSERT_TRUE(edit(s, false));
  EXPECT_EQ(logged(s.app), (std::vector<Logged>{{"W1AW", "07", false}, {"K1ABC", "05", false}}));
}

// ---- Worked before ----------------------------------------------------------------

bool checkACall(Station& s, const std::string& call) {
  // The same as edit: false means the check was still waiting for a key.
  try {
    CHECKACALL(s.app, call);
    return true;
  } catch (const platform::KeysExhausted&) {
    return false;
  }
}

TEST(Checkacall, AnUnworkedCallPassesSilently) {
  Station s;
  // W1AWX is logged but W1AW is not, so a call counts as worked only on a whole-call match, not on
  // a prefix.
  logCalls(s.app, {"W1AWX"});
  EXPECT_TRUE(checkACall(s, "W1AW"));
  EXPECT_TRUE(RowIsBlank(s.app.host.screen, 24));
}

TEST(Checkacall, AWorkedCallWaitsForEnterOrF9IgnoringOtherKeys) {
  // x, y and Esc are all ignored; the keys run out with the warning still on row 24.
  Station s("xy{Esc}");
  logCalls(s.app, {"W1AW"});
  EXPECT_FALSE(checkACall(s, "W1AW"));
  EXPECT_TRUE(RowContains(s.app.host.screen, 24, "Worked before!  Press <F9> for information or <Enter> to continue."));

  Station t("{Enter}");
  logCalls(t.app, {"W1AW"});
  EXPECT_TRUE(checkACall(t, "W1AW"));
  EXPECT_TRUE(RowIsBlank(t.app.host.screen, 24));
}

// The text put on row 7 gives the screen something to compare. After F9 and Enter the screen text
// and the form colours must be exactly as they were before the check.
TEST(Checkacall, F9ShowsTheContactsAndGivesTheScreenBack) {
  Station s("{F9}{dump}{Enter}");
  logCalls(s.app, {"W1AW"});
  s.app.forms.say(7, 20, "Callsign   W1AW");
  const std::string before = testing::screenText(s.app.host.screen);
  const std::string colours = s.app.forms.colours().text();
  EXPECT_TRUE(checkACall(s, "W1AW"));
  const std::string dump = s.headless.backend().dumps().back();
  EXPECT_NE(dump.find("Press <Enter> to continue..."), std::string::npos) << dump;
  EXPECT_EQ(testing::screenText(s.app.host.screen), before);
  EXPECT_EQ(s.app.forms.colours().text(), colours);
}

}  // namespace
}  // namespace talvo
