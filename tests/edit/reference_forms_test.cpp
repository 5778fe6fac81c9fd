// The country and oblast forms: where their texts and fields stand, the order the cursor
// visits the fields, what their checks refuse, refill or only warn about, and countries
// and oblasts typed or changed through the record editor.
#include "edit/reference_forms.h"

#include <gtest/gtest.h>

#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "data/layouts.h"
#include "edit/editor.h"
#include "edit/record_buffer.h"
#include "edit/reference_checks.h"
#include "platform/keys.h"
#include "support/headless_app.h"
#include "support/screen_spy.h"
#include "support/station.h"

namespace talvo {
namespace {

namespace key = platform::key;
using store::Date;
using store::Value;
using testing::HeadlessApp;
using testing::Station;
using testing::dumpRow;
using testing::TextAt;

// Sets the text to exactly `width` characters, adding blanks or cutting the end, so the Value
// matches a fixed-width record field. For example, `padded("Note", 50)` gives "Note" followed by
// 46 blanks.
Value padded(std::string text, std::size_t width) {
  text.resize(width, ' ');
  return Value(text);
}

// Joins `times` copies of a key script. A count of zero or less gives an empty script, so
// `repeat("{Down}", 0)` leaves the cursor on the first field.
std::string repeat(const std::string& keys, int times) {
  std::string out;
  for (int i = 0; i < times; ++i) out += keys;
  return out;
}

// The first day the start and deletion date checks accept. The day before it draws "Before start
// of DXCC!", and an empty start date is filled with this date.
const Date kDxccStart = Date::fromYmd(1945, 11, 15);

// Fills the country variables with a record that passes every check. Each check case then changes
// only one variable and sees only that field's effect. The widths 25, 60, 20 and 50 are the widths
// the form's fields hold.
void currentCountry(RecordBuffer& m) {
  m.PREFIX = Value("K    ");
  m.NAME = padded("United States of America", 25);
  m.PRELIST = padded("K,W,N,A", 60);
  m.EFFDATE = Value(kDxccStart);
  m.DELDATE = Value(Date());
  m.DELETED = Value(false);
  m.LATITUDE = Value(38);
  m.NORTHSOUTH = Value("N");
  m.LONGITUDE = Value(99);
  m.EASTWEST = Value("W");
  m.CZONES = padded("03,04,05", 20);
  m.OTHER = padded("", 50);
}

// Fills the oblast variables with a record that passes every oblast check. The number is three
// characters, the zone two, the name 25 and the comments 40.
void currentOblast(RecordBuffer& m) {
  m.OPREFIX = Value("UA1A ");
  m.ONUMBER = Value("169");
  m.ONAME = padded("Leningrad (gorod)", 25);
  m.OZONE = Value("16");
  m.ODELETED = Value(false);
  m.OCOMMENTS = padded("", 40);
}

// ---- layout ------------------------------------------------------------------------------

struct Place {
  // A screen position and the exact text expected to start there.
  int row, col;
  std::string text;
};

// Each place is checked on its own, and the row and column go into the failure message so a
// misplaced item can be found without comparing the whole list.
void expectPlaces(const platform::Screen& screen, const std::vector<Place>& places) {
  for (const Place& p : places) EXPECT_TRUE(TextAt(screen, p.row, p.col, p.text)) << p.row << "," << p.col;
}

// The buffer is set up so the screen shows cases the current record lacks: a small letter in the
// prefix, a deletion mark with its date, a comment, and two of the nine submission flags set to Y.
TEST(CountryForm, TextsAndFieldsStandWhereTheyShould) {
  HeadlessApp t;
  currentCountry(t.app.buffer);
  t.app.buffer.PREFIX = Value("3D2r ");
  t.app.buffer.DELETED = Value(true);
  t.app.buffer.DELDATE = Value(Date::fromYmd(1975, 7, 2));
  t.app.buffer.OTHER = padded("Note", 50);
  t.app.buffer.MIXED = Value(true);
  t.app.buffer.MTRS6 = Value(true);
  // Draws the form and lays its fields without reading any keys, so the screen can be checked
  // before any input.
  COUNTRY(t.app);
  // Each label, then its field one column after the label's end.
  expectPlaces(t.screen(), {
                               {4, 15, "TALVO prefix "},  {4, 29, "3D2r "},
                               {6, 15, "Country      "},  {6, 29, "United States of America "},
                               {7, 15, "Prefix list  "},  {7, 29, "K,W,N,A "},
                               {9, 15, "Starts D/M/Y "},  {9, 29, "15/11/45"},
                               {9, 45, "Deleted ?"},      {9, 55, "Y"},
                               {9, 57, "02/07/75"},
                               {11, 15, "Latitude      Longitude       CQ Zones"},
                               {12, 15, " 38"},           {12, 19, "N"},
                               {12, 29, " 99"},           {12, 33, "W"},
                               {12, 45, "03,04,05"},
                               {14, 15, "Comments"},      {15, 15, "Note"},
                               {17, 30, "ARRL Submission List"},
                               {19, 19, "DXCC Mixed ? "}, {19, 33, "Y"},
                               {20, 19, "DXCC Phone ? "}, {20, 33, "N"},
                               {21, 19, "DXCC CW    ? "}, {21, 33, "N"},
                               {22, 19, "DXCC RTTY  ? "}, {22, 33, "N"},
                               {23, 19, "DXCC 160m  ? "}, {23, 33, "N"},
                               {19, 46, "DXCC 80m   ? "}, {19, 60, "N"},
                               {20, 46, "DXCC 40m   ? "}, {20, 60, "N"},
                               {21, 46, "DXCC 10m   ? "}, {21, 60, "N"},
                               {22, 46, "DXCC 6m    ? "}, {22, 60, "Y"},
                           });
  // The laid fields are dropped unread, so the form ends without a read and the next test starts
  // with no pending fields.
  t.app.forms.clearGets();
}

TEST(CountryForm, ThePrefixListScrollsInFortyColumns) {
  HeadlessApp t;
  currentCountry(t.app.buffer);
  // A full 60-character list is shown through a 40-column window. The trailing blank checked below
  // shows the window ends one column after the 40th W.
  t.app.buffer.PRELIST = Value(std::string(60, 'W'));
  COUNTRY(t.app);
  EXPECT_TRUE(TextAt(t.screen(), 7, 29, std::string(40, 'W') + " "));
  t.app.forms.clearGets();
}

TEST(CountryForm, TheStartLabelNamesTheDateOrderInForce) {
  HeadlessApp t;
  // The setting alone does not change the screen. `applyDateOrder` must follow it before the label
  // and the date field switch to month-first, which turns 15 November 1945 into "11/15/45".
  t.app.settings.set("ZINTDATE", Value("N"));
  t.app.applyDateOrder();
  currentCountry(t.app.buffer);
  COUNTRY(t.app);
  EXPECT_TRUE(TextAt(t.screen(), 9, 15, "Starts M/D/Y  11/15/45"));
  t.app.forms.clearGets();
}

TEST(OblastForm, TextsAndFieldsStandWhereTheyShould) {
  HeadlessApp t;
  currentOblast(t.app.buffer);
  t.app.buffer.OCOMMENTS = padded("Also UA1B", 40);
  t.app.buffer.OSUB40 = Value(true);
  OBLAST(t.app);
  expectPlaces(t.screen(), {
                               {5, 17, "Prefix   "},  {5, 27, "UA1A "},
                               {6, 17, "Oblast # "},  {6, 27, "169"},
                               {8, 17, "Name     "},  {8, 27, "Leningrad (gorod)"},
                               {10, 17, "CQ zone  "}, {10, 27, "16"},
                               {12, 17, "Deleted? "}, {12, 27, "N"},
                               {14, 17, "Comments "}, {14, 27, "Also UA1B"},
                               {17, 29, "Oblast Submission List"},
                               {19, 29, "1st Grade (160/80 M) "}, {19, 51, "N"},
                               {20, 29, "2nd Grade (40 Mtrs)  "}, {20, 51, "Y"},
                               {21, 29, "3rd Grade (all band) "}, {21, 51, "N"},
                           });
  t.app.forms.clearGets();
}

// Typing a whole record field by field puts every value in its own variable: the cursor
// visits the fields in the order of the form.
TEST(CountryForm, TheCursorVisitsTheFieldsInOrder) {
  // The buffer starts empty. Enter on the start date leaves it blank so the check fills in
  // 15/11/45. "N" answers Deleted and the empty deletion date is accepted. A single "7" becomes
  // zone "07". The nine Y/N answers alternate so a skipped or swapped flag shows up.
  HeadlessApp t("1X1x{Enter}Test Island{Enter}1x1, 1x2{Enter}{Enter}N{Enter}{Enter}"
                "12{Enter}S{Enter}177{Enter}E{Enter}7{Enter}rare one{Enter}"
                "Y{Enter}N{Enter}Y{Enter}N{Enter}Y{Enter}N{Enter}Y{Enter}N{Enter}Y{Enter}");
  COUNTRY(t.app);
  // The read returns the key that ended the form, here the Enter that left the last flag.
  EXPECT_EQ(t.app.forms.read(), key::kEnter);
  const RecordBuffer& m = t.app.buffer;
  EXPECT_EQ(m.PREFIX, Value("1X1x "));  // small letters stay
  EXPECT_EQ(m.NAME, padded("Test Island", 25));
  EXPECT_EQ(m.PRELIST, padded("1X1,1X2", 60));  // upper case, blank typed out
  EXPECT_EQ(m.EFFDATE, Value(kDxccStart));       // 1945, not 2045
  EXPECT_EQ(m.DELETED, Value(false));
  EXPECT_EQ(m.DELDATE, Value(Date()));
  EXPECT_EQ(m.LATITUDE, Value(12));
  EXPECT_EQ(m.NORTHSOUTH, Value("S"));
  EXPECT_EQ(m.LONGITUDE, Value(177));
  EXPECT_EQ(m.EASTWEST, Value("E"));
  EXPECT_EQ(m.CZONES, padded("07", 20));
  EXPECT_EQ(m.OTHER, padded("rare one", 50));
  const std::vector<Value> flags = {m.MIXED, m.PHONE, m.CW, m.RTTY, m.MTRS160, m.MTRS80, m.MTRS40, m.MTRS10, m.MTRS6};
  const std::vector<Value> typed = {Value(true), Value(false), Value(true), Value(false), Value(true),
                                    Value(false), Value(true), Value(false), Value(true)};
  EXPECT_EQ(flags, typed);
}

TEST(OblastForm, TheCursorVisitsTheFieldsInOrder) {
  // The prefix is typed in small letters, a one-digit number, a name in small letters and a
  // one-digit zone, so each refill of the oblast fields can be seen in the results.
  HeadlessApp t("ua9zz{Enter}7{Enter}new oblast{Enter}5{Enter}Y{Enter}test{Enter}Y{Enter}N{Enter}Y{Enter}");
  OBLAST(t.app);
  EXPECT_EQ(t.app.forms.read(), key::kEnter);
  const RecordBuffer& m = t.app.buffer;
  EXPECT_EQ(m.OPREFIX, Value("UA9Zz"));  // the last place keeps its case
  EXPECT_EQ(m.ONUMBER, Value("  7"));
  EXPECT_EQ(m.ONAME, padded("New oblast", 25));
  EXPECT_EQ(m.OZONE, Value("05"));
  EXPECT_EQ(m.ODELETED, Value(true));
  EXPECT_EQ(m.OCOMMENTS, padded("test", 40));
  EXPECT_EQ(m.OSUB80, Value(true));
  EXPECT_EQ(m.OSUB40, Value(false));
  EXPECT_EQ(m.OSUBALL, Value(true));
}

// ---- checks on the forms -----------------------------------------------------------------

// Fields by their place in the forms.
constexpr int kPrefixList = 2, kStarts = 3, kDeletionDate = 5, kLatitude = 6, kNorthSouth = 7, kLongitude = 8,
              kEastWest = 9, kZones = 10;
// Oblast field positions, reached by the same count of Down presses from the prefix field.
constexpr int kOprefix = 0, kOnumber = 1, kOzone = 3;

// One field check on a form: which field is entered, what the buffer holds first, and what the
// variable and row 24 must show afterwards.
struct FieldCase {
  const char* what;
  void (*form)(App&);
  int field;                                  // reached with Down from the first
  std::function<void(RecordBuffer&)> before;  // the buffer as the field shows it
  Value RecordBuffer::*variable;
  Value after;          // the variable once the field is left with Enter
  std::string warning;  // row 24 just after ("" for none)
};

// The field is left with Enter; the form is then ended at once with Ctrl-W, which no check
// stops.
TEST(ReferenceChecks, OnTheFormsTheyRefillWarnOrAccept) {
  // Builds a buffer setter that captures the member pointer and the value by copy, so each case's
  // `before` still works after this lambda returns.
  auto set = [](Value RecordBuffer::*variable, Value value) {
    return [variable, value](RecordBuffer& m) { m.*variable = value; };
  };
  const FieldCase cases[] = {
      {"blank after a comma", COUNTRY, kPrefixList, set(&RecordBuffer::PRELIST, padded("W, K", 60)),
       &RecordBuffer::PRELIST, padded("W,K", 60), ""},
      {"every blank goes", COUNTRY, kPrefixList, set(&RecordBuffer::PRELIST, padded(" A   B,C", 60)),
       &RecordBuffer::PRELIST, padded("AB,C", 60), ""},
      {"empty list", COUNTRY, kPrefixList, set(&RecordBuffer::PRELIST, padded("", 60)), &RecordBuffer::PRELIST,
       padded("", 60), "Automatic Country Recognition disabled for this entry!"},
      {"no start date", COUNTRY, kStarts, set(&RecordBuffer::EFFDATE, Value(Date())), &RecordBuffer::EFFDATE,
       Value(kDxccStart), ""},
      {"start before DXCC", COUNTRY, kStarts, set(&RecordBuffer::EFFDATE, Value(Date::fromYmd(1945, 11, 14))),
       &RecordBuffer::EFFDATE, Value(Date::fromYmd(1945, 11, 14)), "Before start of DXCC!"},
      {"start on the first day", COUNTRY, kStarts, set(&RecordBuffer::EFFDATE, Value(kDxccStart)),
       &RecordBuffer::EFFDATE, Value(kDxccStart), ""},
      {"current country, no deletion date", COUNTRY, kDeletionDate, set(&RecordBuffer::DELDATE, Value(Date())),
       &RecordBuffer::DELDATE, Value(Date()), ""},
      {"deletion before DXCC", COUNTRY, kDeletionDate, set(&RecordBuffer::DELDATE, Value(Date::fromYmd(1940, 1, 1))),
       &RecordBuffer::DELDATE, Value(Date::fromYmd(1940, 1, 1)), "Before start of DXCC!"},
      {"deleted without a date", COUNTRY, kDeletionDate, set(&RecordBuffer::DELETED, Value(true)),
       &RecordBuffer::DELDATE, Value(Date()), "You must enter a date!"},
      {"latitude 90", COUNTRY, kLatitude, set(&RecordBuffer::LATITUDE, Value(90)), &RecordBuffer::LATITUDE, Value(90),
       ""},
      {"latitude 91", COUNTRY, kLatitude, set(&RecordBuffer::LATITUDE, Value(91)), &RecordBuffer::LATITUDE, Value(91),
       "Enter a latitude from 0 to 90!"},
      {"no hemisphere", COUNTRY, kNorthSouth, set(&RecordBuffer::NORTHSOUTH, Value(" ")), &RecordBuffer::NORTHSOUTH,
       Value(" "), "Enter N or S!"},
      {"longitude 181", COUNTRY, kLongitude, set(&RecordBuffer::LONGITUDE, Value(181)), &RecordBuffer::LONGITUDE,
       Value(181), "Enter a longitude from 0 to 180!"},
      {"east-west N", COUNTRY, kEastWest, set(&RecordBuffer::EASTWEST, Value("N")), &RecordBuffer::EASTWEST,
       Value("N"), "Enter E or W!"},
      {"zone 5", COUNTRY, kZones, set(&RecordBuffer::CZONES, padded("5", 20)), &RecordBuffer::CZONES,
       padded("05", 20), ""},
      {"zone blank 7", COUNTRY, kZones, set(&RecordBuffer::CZONES, padded(" 7", 20)), &RecordBuffer::CZONES,
       padded("07", 20), ""},
      {"zone blank 12", COUNTRY, kZones, set(&RecordBuffer::CZONES, padded(" 12", 20)), &RecordBuffer::CZONES,
       padded("12", 20), ""},
      {"zone 40", COUNTRY, kZones, set(&RecordBuffer::CZONES, padded("40", 20)), &RecordBuffer::CZONES,
       padded("40", 20), ""},
      {"zone 45", COUNTRY, kZones, set(&RecordBuffer::CZONES, padded("45", 20)), &RecordBuffer::CZONES,
       padded("45", 20), "Invalid CQ zone!"},
      {"zone blank 45, moved then refused", COUNTRY, kZones, set(&RecordBuffer::CZONES, padded(" 45", 20)),
       &RecordBuffer::CZONES, padded("45", 20), "Invalid CQ zone!"},
      {"three zones", COUNTRY, kZones, set(&RecordBuffer::CZONES, padded("03,04,05", 20)), &RecordBuffer::CZONES,
       padded("03,04,05", 20), ""},
      {"no zone", COUNTRY, kZones, set(&RecordBuffer::CZONES, padded("", 20)), &RecordBuffer::CZONES,
       padded("", 20), "You must enter a CQ zone!"},
      {"oblast 7", OBLAST, kOnumber, set(&RecordBuffer::ONUMBER, Value("7  ")), &RecordBuffer::ONUMBER, Value("  7"),
       ""},
      {"oblast 12", OBLAST, kOnumber, set(&RecordBuffer::ONUMBER, Value("12 ")), &RecordBuffer::ONUMBER,
       Value(" 12"), ""},
      {"oblast blank 7 blank", OBLAST, kOnumber, set(&RecordBuffer::ONUMBER, Value(" 7 ")), &RecordBuffer::ONUMBER,
       Value("  7"), ""},
      {"no oblast number", OBLAST, kOnumber, set(&RecordBuffer::ONUMBER, Value("   ")), &RecordBuffer::ONUMBER,
       Value("   "), "You must enter an oblast number!"},
      {"no oblast prefix", OBLAST, kOprefix, set(&RecordBuffer::OPREFIX, Value("     ")), &RecordBuffer::OPREFIX,
       Value("     "), "You must make an entry!"},
      {"oblast zone 5", OBLAST, kOzone, set(&RecordBuffer::OZONE, Value("5 ")), &RecordBuffer::OZONE, Value("05"),
       ""},
      {"oblast zone 45", OBLAST, kOzone, set(&RecordBuffer::OZONE, Value("45")), &RecordBuffer::OZONE, Value("45"),
       "Invalid CQ zone!"},
  };
  // Each case gets a fresh app with both records valid, so whichever form runs, only the variable
  // changed by `before` can trigger a check.
  for (const FieldCase& c : cases) {
    SCOPED_TRACE(c.what);
    // Down moves the cursor `c.field` times, and Enter leaves the field so its check runs. The
    // screen is then dumped once, so row 24 holds whatever message that check left.
    HeadlessApp t(repeat("{Down}", c.field) + "{Enter}{timed}{dump}{CtrlW}");
    currentCountry(t.app.buffer);
    currentOblast(t.app.buffer);
    c.before(t.app.buffer);
    c.form(t.app);
    // Getting Ctrl-W back shows that no refusal kept the cursor in the field and swallowed the
    // remaining keys.
    EXPECT_EQ(t.app.forms.read(), key::kCtrlW);
    EXPECT_EQ(t.app.buffer.*(c.variable), c.after);
    // ASSERT inside the loop ends the whole test on a wrong dump count, not just this case.
    ASSERT_EQ(t.backend().dumps().size(), 1u);
    const std::string row24 = dumpRow(t.backend().dumps()[0], 24);
    if (c.warning.empty()) {
      EXPECT_EQ(row24, "");
    } else {
      // Warnings appear on row 24 after one leading blank.
      EXPECT_EQ(row24, " " + c.warning);
    }
  }
}

TEST(ReferenceChecks, ADeletedCountryWithoutDeletionDateCannotLeaveTheDateField) {
  // Down four times reaches Deleted?, where Y is typed. Enter on the empty deletion date, then
  // Down, then PgDn are each refused, and each refusal is dumped. Typing a date and pressing Enter
  // finally lets the cursor leave, and the fourth dump shows row 24 cleared.
  HeadlessApp t(repeat("{Down}", 4) + "Y{Enter}{Enter}{timed}{dump}{Down}{timed}{dump}{PgDn}{timed}{dump}" +
                "02/07/75{Enter}{timed}{dump}{CtrlW}");
  currentCountry(t.app.buffer);
  COUNTRY(t.app);
  t.app.forms.read();
  const auto& dumps = t.backend().dumps();
  ASSERT_EQ(dumps.size(), 4u);
  // The same message is shown for all three ways of leaving: Enter, Down and PgDn.
  for (int i = 0; i < 3; ++i) EXPECT_EQ(dumpRow(dumps[i], 24), " You must enter a date!") << i;
  EXPECT_EQ(dumpRow(dumps[3], 24), "");
  EXPECT_EQ(t.app.buffer.DELETED, Value(true));
  EXPECT_EQ(t.app.buffer.DELDATE, Value(Date::fromYmd(1975, 7, 2)));
}

// Going back up the form or saving it at once passes every check without a look, a fill
// or a message.
TEST(ReferenceChecks, UpAndCtrlWPassWithoutALook) {
  HeadlessApp t;
  App& app = t.app;
  currentCountry(app.buffer);
  // With the record marked deleted, passing an empty deletion date to VALIDDLD would be refused if
  // the check looked at it.
  app.buffer.DELETED = Value(true);
  // Each call holds input that would otherwise be refilled, warned about or refused: a blank in
  // the list, an empty list, an empty or too-early start date, a missing deletion date, a
  // one-digit zone, an invalid zone, and a blank or left-aligned oblast number.
  const std::vector<std::function<bool()>> checks = {
      [&] { return VALIDLST(app, padded("W, K", 60)); },
      [&] { return VALIDLST(app, padded("", 60)); },
      [&] { return VALIDEFD(app, Value(Date())); },
      [&] { return VALIDEFD(app, Value(Date::fromYmd(1900, 1, 1))); },
      [&] { return VALIDDLD(app, Value(Date())); },
      [&] { return VALIDCZN(app, padded("5", 20)); },
      [&] { return VALIDCZN(app, padded("99", 20)); },
      [&] { return VALIDONUM(app, Value("   ")); },
      [&] { return VALIDONUM(app, Value("7  ")); },
  };
  for (int k : {key::kUp, key::kCtrlW}) {
    for (std::size_t i = 0; i < checks.size(); ++i) {
      // The checks read the last key from the keyboard, so it is set before every call rather than
      // once per key.
      app.host.keyboard.setLastKey(k);
      EXPECT_TRUE(checks[i]()) << "check " << i << " key " << k;
      // No type-ahead means the check queued no keys, which rules out a refill being typed into
      // the field.
      EXPECT_FALSE(app.host.keyboard.hasTypeAhead()) << "check " << i << " key " << k;
    }
  }
  EXPECT_TRUE(t.tones().empty());
  // The buffer's start date keeps the value from `currentCountry`, even though VALIDEFD was given
  // an empty date that Enter would have refilled.
  EXPECT_EQ(app.buffer.EFFDATE, Value(kDxccStart));
}

// ---- through the record editor -------------------------------------------------------------

Value countryField(App& app, const char* prefix, const char* field) {
  // Selects the country area and seeks by prefix. A failed seek is reported, but the field is
  // still read from wherever the area then stands.
  app.ws.select(kAreaCountry);
  EXPECT_TRUE(app.ws.seek(Value(prefix))) << prefix;
  return app.ws.field(field);
}

TEST(CountryScreen, ANewCountryTypedInIsAddedWithItsRefills) {
  // Enter leaves the start date, Deleted? and the deletion date as they are. The zone "7" and an
  // empty comment follow, and then nine Enters pass the flags. The screen is dumped while the
  // input screen is still up, and Esc then leaves it.
  Station s("1X1x{Enter}Test Island{Enter}1x1, 1x2{Enter}{Enter}{Enter}{Enter}12{Enter}S{Enter}177{Enter}E{Enter}"
            "7{Enter}{Enter}" +
            repeat("{Enter}", 9) + "{dump}{Esc}");
  App& app = s.app;
  app.ws.select(kAreaCountry);
  // The record count before input; exactly one record must be added by the typed country.
  const std::uint32_t before = app.ws.lastRec();
  // With `true`, the typed record is added as a new country, as the count after it shows.
  READCTY(app, true);
  ASSERT_EQ(s.headless.backend().dumps().size(), 1u);
  // The title's length, 25 characters, decides how far it is centred on row 1.
  EXPECT_EQ(dumpRow(s.headless.backend().dumps()[0], 1), std::string(forms::centreColumn(25), ' ') + "DXCC Country Input Screen");
  app.ws.select(kAreaCountry);
  EXPECT_EQ(app.ws.lastRec(), before + 1);
  EXPECT_EQ(countryField(app, "1X1x", "PRELIST"), padded("1X1,1X2", 60));
  EXPECT_EQ(countryField(app, "1X1x", "NAME"), padded("Test Island", 25));
  EXPECT_EQ(countryField(app, "1X1x", "EFFDATE"), Value(kDxccStart));
  EXPECT_EQ(countryField(app, "1X1x", "CZONES"), padded("07", 20));
  EXPECT_EQ(countryField(app, "1X1x", "NORTHSOUTH"), Value("S"));
  // Adding a country with a prefix list sets the flag that asks for the prefix table to be built
  // again.
  EXPECT_TRUE(app.buffer.PFXBUILD);
}

// Passing through the start date of a shipped country (15/11/45 on screen) must leave it in
// 1945: read back through the century window it would become 2045, and every contact with
// the country would be "Country did not exist then!".
TEST(CountryScreen, EditingACountryKeepsItsDatesAndSavesTheChange) {
  // Down eleven times passes every field from the prefix to Comments, including the start date
  // shown as 15/11/45. Ctrl-W then saves the record with the new comment.
  Station s(repeat("{Down}", 11) + "Checked{CtrlW}");
  App& app = s.app;
  app.ws.select(kAreaCountry);
  // The seek puts the area on the K record, which READCTY with `false` edits in place.
  ASSERT_TRUE(app.ws.seek(Value("K")));
  READCTY(app, false);
  EXPECT_EQ(countryField(app, "K", "OTHER"), padded("Checked", 50));
  EXPECT_EQ(countryField(app, "K", "EFFDATE"), Value(kDxccStart));
  EXPECT_EQ(countryField(app, "K", "DELDATE"), Value(Date()));
}

TEST(CountryScreen, AnEmptyPrefixListIsSavedAfterTheWarning) {
  // Down twice reaches the prefix list. Sixty Del presses empty all 60 characters, and Enter then
  // gives the warning but lets the empty list stand.
  Station s(repeat("{Down}", 2) + repeat("{Del}", 60) + "{Enter}{timed}{dump}{CtrlW}");
  App& app = s.app;
  app.ws.select(kAreaCountry);
  ASSERT_TRUE(app.ws.seek(Value("JA")));
  READCTY(app, false);
  ASSERT_EQ(s.headless.backend().dumps().size(), 1u);
  EXPECT_EQ(dumpRow(s.headless.backend().dumps()[0], 24), " Automatic Country Recognition disabled for this entry!");
  EXPECT_EQ(countryField(app, "JA", "PRELIST"), padded("", 60));
  EXPECT_TRUE(app.buffer.PFXBUILD);  // the prefix table is to be rebuilt without Japan
}

TEST(OblastScreen, ANewOblastIsAddedWithItsNumberRightAligned) {
  // A single "7" for the number and a "5" for the zone test the refills. The remaining Enters pass
  // Deleted?, the comments and the three grade flags before the dump and Esc.
  Station s("UA9ZZ{Enter}7{Enter}Test oblast{Enter}5{Enter}{Enter}{Enter}{Enter}{Enter}{Enter}{dump}{Esc}");
  App& app = s.app;
  READOBL(app, true);
  ASSERT_EQ(s.headless.backend().dumps().size(), 1u);
  // "Russian Oblast Input Screen" is 27 characters long, which sets how far it is centred.
  EXPECT_EQ(dumpRow(s.headless.backend().dumps()[0], 1), std::string(forms::centreColumn(27), ' ') + "Russian Oblast Input Screen");
  // The oblast area is selected and searched by the new prefix so the saved fields can be read.
  app.ws.select(kAreaOblast);
  ASSERT_TRUE(app.ws.seek(Value("UA9ZZ")));
  EXPECT_EQ(app.ws.field("ONUMBER"), Value("  7"));
  EXPECT_EQ(app.ws.field("OZONE"), Value("05"));
  EXPECT_EQ(app.ws.field("ONAME"), padded("Test oblast", 25));
}

}  // namespace
}  // namespace talvo
