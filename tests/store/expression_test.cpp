// Key, filter and condition texts: every text the program uses, proven on a few records,
// plus the general vocabulary and the faults.
#include <cmath>
#include <cstdio>

#include "store/expression.h"
#include "store/faults.h"
#include "store_fixture.h"

namespace talvo::store::testing {
namespace {

// Turns a value into the string the expectations are written in: character text unchanged,
// logicals as "T" or "F", dates through dtos, and numbers through %g.
std::string render(const Value& v) {
  switch (v.type()) {
    case ValueType::Character: return v.text();
    case ValueType::Logical: return v.logical() ? "T" : "F";
    case ValueType::Date: return v.date().dtos();
    case ValueType::Numeric: {
      char buf[64];
      // %g drops trailing zeros and the decimal point, so 14.2 prints "14.2", 5.0 prints "5" and
      // 3.5 prints "3.5"; whole-number results such as YEAR or RECNO therefore compare as plain
      // digits.
      std::snprintf(buf, sizeof buf, "%g", v.number());
      return buf;
    }
  }
  // Reached only for a type outside the four cases above, so the function returns on every path.
  return "?";
}

// Simple stand-ins for the application's band and mode functions.
void registerStandIns(FunctionRegistry& functions) {
  // RNDFREQ(f, d) turns a frequency into fixed-width text. With d == -1 it gives a two-character
  // band: 14.195 gives "14", 3.795 gives " 3" and 1.83 gives " 1". At 28 and above it gives "28",
  // and at 50 and above "50", so 28.5 gives "28" where STR(28.5,2) would round to "29".
  functions.add("RNDFREQ", 2, 2, [](std::span<const Value> a) {
    double f = a[0].number();
    int d = static_cast<int>(a[1].number());
    if (d == -1) return Value(f >= 50 ? std::string("50") : f >= 28 ? std::string("28") : strFunction(std::trunc(f), 2));
    // With d == 0, frequencies below 10 keep one decimal in width 3: 3.795 gives "3.8", 1.83 gives
    // "1.8" and 7.04 gives "7.0". Frequencies of 10 or more are truncated to width 3: 14.195 gives
    // " 14" and 28.5 gives " 28".
    if (d == 0) return Value(std::trunc(f) < 10 ? strFunction(f, 3, 1) : strFunction(std::trunc(f), 3));
    // Any other d gives width d+3 with d decimals.
    return Value(strFunction(f, d + 3, d));
  });
  // Modes SSB, AM and FM become "Phone" once trailing blanks are trimmed. Any other mode is
  // returned untrimmed with one blank added. A four-character mode field such as "CW  " or "RTTY"
  // therefore grows to five characters, the width of "Phone", and keys built from it keep a fixed
  // width.
  functions.add("MODE2FONE", 1, 1, [](std::span<const Value> a) {
    std::string m(trimRight(a[0].text()));
    return Value(m == "SSB" || m == "AM" || m == "FM" ? std::string("Phone") : a[0].text() + " ");
  });
}

// Fixture holding a QSO table and three lookup tables, with known contents, functions and memory
// variables. Every text in the cases below can then be checked against exact per-record results.
class ExpressionTextsTest : public StoreTest {
 protected:
  ExpressionTextsTest() {
    registerStandIns(functions_);
    // Registered before any text is compiled. Unregistered names such as MODE2FONE fail at compile
    // time with UndefinedFault, as the fault test shows.
    ws_->setFunctions(&functions_);
    // Cutoffs for the Date>= comparisons in the texts. Each is placed so that some records fall on
    // each side; for example, only N0CALL is dated before stdatecw.
    vars_.set("stdatobl", Value(ymd(1991, 1, 1)));
    vars_.set("stdatecw", Value(ymd(1991, 2, 1)));
    vars_.set("stdate5b", Value(ymd(1991, 6, 1)));
    vars_.set("stdatz16", Value(ymd(1991, 1, 1)));
    vars_.set("stdatzband", Value(ymd(1992, 1, 1)));
    vars_.set("stdatz5b", Value(ymd(1991, 3, 1)));
    // SUBSTR from position 2 gives "12", VAL gives 12, and STR(...,3) gives " 12", which equals
    // the UA9A oblast number. region matches the UA3R oblast number "157".
    vars_.set("spclcode", Value("#12"));
    vars_.set("region", Value("157"));

    // Areas are chosen by number while building; the test bodies select them later by the alias
    // given to use.
    ws_->select(2);
    ws_->createTable("CTY.DBF", countryLayout());
    ws_->use("CTY.DBF", "COUNTRY");
    struct Country {
      const char* prefix;
      bool mixed, cw, phone, rtty, deleted;
    };
    // CE9 and UA9 have Mixed false, so the "NOT COUNTRY->Mixed" condition is true for the QSO
    // records related to them (records 3 and 5). UA9 is the only row with Deleted set.
    for (const Country& c : {Country{"K", true, true, false, false, false}, Country{"UA", true, false, true, false, false},
                             Country{"CE9", false, false, false, false, false},
                             Country{"UA9", false, false, true, false, true}}) {
      ws_->appendBlank();
      ws_->replace({{"Prefix", Value(c.prefix)}, {"Mixed", Value(c.mixed)}, {"Cw", Value(c.cw)},
                    {"Phone", Value(c.phone)}, {"Rtty", Value(c.rtty)}, {"Deleted", Value(c.deleted)}});
    }
    // Orders COUNTRY by Prefix; the "C" cases relate each QSO to a country through its Precall.
    ws_->indexOn("Prefix", "CTY.IND");

    ws_->select(3);
    ws_->createTable("OBL.DBF", oblastLayout());
    ws_->use("OBL.DBF", "OBLAST");
    struct Oblast {
      const char* prefix;
      const char* number;
      bool deleted;
    };
    // " 12" carries a leading blank so that it equals the three-character STR output built from
    // spclcode. 4K1A is marked deleted, but the relation still reaches it.
    for (const Oblast& o : {Oblast{"UA3R", "157", false}, Oblast{"4K1A", "171", true}, Oblast{"UA9A", " 12", false}}) {
      ws_->appendBlank();
      ws_->replace({{"Oprefix", Value(o.prefix)}, {"ONUMBER", Value(o.number)}, {"Odeleted", Value(o.deleted)}});
    }
    ws_->indexOn("Oprefix", "OBL.IND");

    ws_->select(4);
    ws_->createTable("DXPX.DBF", dxprefixLayout());
    ws_->use("DXPX.DBF", "DXPREFIX");
    // DXPREFIX gets no index, and its key texts are read in record order. Only KA1 sets
    // Deletecall, so ".NOT.Deletecall" reads T then F.
    ws_->appendBlank();
    ws_->replace({{"Testpfx", Value("K")}, {"DCPFX", Value("K")}});
    ws_->appendBlank();
    ws_->replace({{"Testpfx", Value("KA1")}, {"DCPFX", Value("K")}, {"Deletecall", Value(true)}});

    // The last field of each row is Confirm (T, F, T, F, T). N0CALL has "?" in Precall, Special
    // and Qzone, and many texts single out that record.
    makeQsoTable({{"W1AW", "K", "CT", "05", ymd(1991, 8, 5), "1234", 14.195, "SSB", true},
                  {"UA3AAA", "UA", "UA3R", "16", ymd(1991, 2, 3), "0101", 3.795, "CW", false},
                  {"CE9XX", "CE9", "4K1A", "12", ymd(1992, 3, 4), "2359", 28.5, "RTTY", true},
                  {"N0CALL", "?", "?", "?", ymd(1991, 1, 1), "0000", 1.83, "AM", false},
                  {"UA9ABC", "UA9", "UA9A", "17", ymd(1992, 5, 6), "0600", 7.04, "SSB", true}});
    // Flag columns are written afterwards, record by record. Only record 5 has none of Tagflag,
    // Tagmode or Tagband set, which gives the single F of the OR text.
    struct Flags {
      bool sent, tagflag, tagmode, tagband;
    };
    const Flags flags[] = {{false, true, false, false}, {true, false, true, false}, {false, false, false, true},
                           {false, true, false, false}, {true, false, false, false}};
    // Records are numbered from 1, so the flags row is r-1.
    for (std::uint32_t r = 1; r <= 5; ++r) {
      ws_->goTo(r);
      const Flags& f = flags[r - 1];
      ws_->replace({{"Sentqsl", Value(f.sent)}, {"Tagflag", Value(f.tagflag)}, {"Tagmode", Value(f.tagmode)},
                    {"Tagband", Value(f.tagband)}});
    }
  }
  FunctionRegistry functions_;
};

// One text plus its expected rendered result for each record. The size of expected must equal the
// record count of the area, which the test asserts before indexing into it.
struct TextCase {
  const char* area;      // work area the text is read in
  const char* relation;  // QSO related to COUNTRY ("C") or OBLAST ("O") while reading
  const char* text;
  std::vector<std::string> expected;  // one per record, in record order
};

// Every key, filter and condition text of the program, each on every record of its table.
const std::vector<TextCase>& textCases() {
  // Built once, on the first call, and shared by later calls.
  static const std::vector<TextCase> cases = {
      // the permanent indexes
      {"QSO", "", "(Precall+STR(Band,2)+Mode+Call)",
       {"K    14SSB W1AW        ", "UA    4CW  UA3AAA      ", "CE9  29RTTYCE9XX       ", "?     2AM  N0CALL      ",
        "UA9   7SSB UA9ABC      "}},
      {"QSO", "", "(Call+STR(Band,2)+Mode)",
       {"W1AW        14SSB ", "UA3AAA       4CW  ", "CE9XX       29RTTY", "N0CALL       2AM  ", "UA9ABC       7SSB "}},
      {"QSO", "", "(DTOS(Date)+Time+Call)",
       {"199108051234W1AW        ", "199102030101UA3AAA      ", "199203042359CE9XX       ",
        "199101010000N0CALL      ", "199205060600UA9ABC      "}},
      {"QSO", "", "(Qzone+STR(Band,2)+Mode+Precall+Call)",
       {"0514SSB K    W1AW        ", "16 4CW  UA   UA3AAA      ", "1229RTTYCE9  CE9XX       ",
        "?  2AM  ?    N0CALL      ", "17 7SSB UA9  UA9ABC      "}},
      {"QSO", "", "(Special+STR(Band,2)+Mode+Call)",
       {"CT   14SSB W1AW        ", "UA3R  4CW  UA3AAA      ", "4K1A 29RTTYCE9XX       ", "?     2AM  N0CALL      ",
        "UA9A  7SSB UA9ABC      "}},
      {"COUNTRY", "", "Prefix", {"K    ", "UA   ", "CE9  ", "UA9  "}},
      {"OBLAST", "", "Oprefix", {"UA3R ", "4K1A ", "UA9A "}},
      {"DXPREFIX", "", "Testpfx", {"K     ", "KA1   "}},
      {"DXPREFIX", "", "( .NOT.Deletecall)", {"T", "F"}},
      // scratch orderings
      {"QSO", "", "(Precall+Call+STR(Band,2)+Mode)",
       {"K    W1AW        14SSB ", "UA   UA3AAA       4CW  ", "CE9  CE9XX       29RTTY", "?    N0CALL       2AM  ",
        "UA9  UA9ABC       7SSB "}},
      {"QSO", "", "(RNDFREQ(Band,-1)+MODE2FONE(Mode)+Precall)",
       {"14PhoneK    ", " 3CW   UA   ", "28RTTY CE9  ", " 1Phone?    ", " 7PhoneUA9  "}},
      {"QSO", "", "(Precall+RNDFREQ(Band,-1)+IIF(Confirm,\"1\",\"2\"))",
       {"K    141", "UA    32", "CE9  281", "?     12", "UA9   71"}},
      {"QSO", "", "(Qzone+RNDFREQ(Band,-1)+Mode+IIF(Confirm,\"1\",\"2\"))",
       {"0514SSB 1", "16 3CW  2", "1228RTTY1", "?  1AM  2", "17 7SSB 1"}},
      {"QSO", "", "(Special+RNDFREQ(Band,-1)+IIF(Confirm,\"1\",\"2\"))",
       {"CT   141", "UA3R  32", "4K1A 281", "?     12", "UA9A  71"}},
      {"QSO", "", "(Call+RNDFREQ(Band,-1)+Mode+IIF(Sentqsl,\"Y\",\"N\"))",
       {"W1AW        14SSB N", "UA3AAA       3CW  Y", "CE9XX       28RTTYN", "N0CALL       1AM  N",
        "UA9ABC       7SSB Y"}},
      {"QSO", "", "Call", {"W1AW        ", "UA3AAA      ", "CE9XX       ", "N0CALL      ", "UA9ABC      "}},
      {"QSO", "", "(Precall+IF(Confirm,\"T\",\"F\"))", {"K    T", "UA   F", "CE9  T", "?    F", "UA9  T"}},
      {"QSO", "", "(Precall+IF(Confirm,\"T\",\"F\")+Mode)",
       {"K    TSSB ", "UA   FCW  ", "CE9  TRTTY", "?    FAM  ", "UA9  TSSB "}},
      {"QSO", "", "(Precall+IF(Confirm,\"T\",\"F\")+Mode+IF(Date>=stdatecw,\"T\",\"F\"))",
       {"K    TSSB T", "UA   FCW  T", "CE9  TRTTYT", "?    FAM  F", "UA9  TSSB T"}},
      {"QSO", "", "(Precall+IF(Confirm,\"T\",\"F\")+STR(Band,2))", {"K    T14", "UA   F 4", "CE9  T29", "?    F 2", "UA9  T 7"}},
      {"QSO", "", "(Precall+IF(Confirm,\"T\",\"F\")+RNDFREQ(Band,-1))",
       {"K    T14", "UA   F 3", "CE9  T28", "?    F 1", "UA9  T 7"}},
      {"QSO", "", "(Precall+RNDFREQ(Band,-1)+IF(Confirm,\"T\",\"F\")+IF(Date>=stdate5b,\"T\",\"F\"))",
       {"K    14TT", "UA    3FF", "CE9  28TT", "?     1FF", "UA9   7TT"}},
      {"QSO", "", "(Qzone+IF(Confirm,\"T\",\"F\")+STR(Band,2))", {"05T14", "16F 4", "12T29", "? F 2", "17T 7"}},
      {"QSO", "", "(Qzone+IF(Confirm,\"T\",\"F\")+Mode+STR(Band,2))",
       {"05TSSB 14", "16FCW   4", "12TRTTY29", "? FAM   2", "17TSSB  7"}},
      {"QSO", "", "(Qzone+IF(Confirm,\"T\",\"F\")+STR(Band,2)+IF(Date>=stdatz16,\"T\",\"F\"))",
       {"05T14T", "16F 4T", "12T29T", "? F 2T", "17T 7T"}},
      {"QSO", "", "(Qzone+IF(Confirm,\"T\",\"F\")+STR(Band,2)+Mode+IF(Date>=stdatzband,\"T\",\"F\"))",
       {"05T14SSB F", "16F 4CW  F", "12T29RTTYT", "? F 2AM  F", "17T 7SSB T"}},
      {"QSO", "", "(Qzone+IF(Confirm,\"T\",\"F\")+RNDFREQ(Band,0)+IF(Date>=stdatz5b,\"T\",\"F\"))",
       {"05T 14T", "16F3.8F", "12T 28T", "? F1.8F", "17T7.0T"}},
      {"QSO", "", "(Special+IF(Confirm,\"Y\",\"N\")+IF((Date>=stdatobl),\"Y\",\"N\"))",
       {"CT   YY", "UA3R NY", "4K1A YY", "?    NY", "UA9A YY"}},
      {"QSO", "", "(Special+IF((INT(Band)=7),\"Y\",\"N\")+IF(Confirm,\"Y\",\"N\")+IF((Date>=stdatobl),\"Y\",\"N\"))",
       {"CT   NYY", "UA3R NNY", "4K1A NYY", "?    NNY", "UA9A YYY"}},
      {"QSO", "",
       "(Special+IF(((INT(Band)=1) .OR.(INT(Band)=3)),\"Y\",\"N\")+IF(Confirm,\"Y\",\"N\")+IF((Date>=stdatobl),\"Y\",\"N\"))",
       {"CT   NYY", "UA3R YNY", "4K1A NYY", "?    YNY", "UA9A NYY"}},
      // filters and conditions
      {"QSO", "", "Confirm", {"T", "F", "T", "F", "T"}},
      {"QSO", "", "Printqsl", {"F", "F", "F", "F", "F"}},
      {"QSO", "", "( .NOT.Confirm)", {"F", "T", "F", "T", "F"}},
      {"QSO", "", "(( .NOT.Confirm) .AND.(TRIM(Precall)=\"?\"))", {"F", "F", "F", "T", "F"}},
      {"QSO", "",
       "((Date>=stdatobl) .AND.((LEFT(Precall,1)=\"U\") .OR.((LEFT(Precall,3)=\"CE9\") .AND.(LEFT(Special,2)=\"4K\"))))",
       {"F", "T", "T", "F", "T"}},
      {"QSO", "", "(Tagflag .AND.(Precall<>\"? \"))", {"T", "F", "F", "F", "F"}},
      {"QSO", "", "(Precall<>\"? \")", {"T", "T", "T", "F", "T"}},
      {"QSO", "", "(Tagflag .AND.(Precall=\"? \"))", {"F", "F", "F", "T", "F"}},
      {"QSO", "", "(Precall=\"? \")", {"F", "F", "F", "T", "F"}},
      {"QSO", "", "((Mode = 'SSB') .OR. (Mode = 'AM') .OR. (Mode = 'FM'))", {"T", "F", "F", "T", "T"}},
      {"QSO", "", "((Mode = 'CW') .AND. (Date >= stdatecw))", {"F", "T", "F", "F", "F"}},
      {"QSO", "", "(Mode = 'RTTY')", {"F", "F", "T", "F", "F"}},
      {"QSO", "", "(INT(Band) = 1)", {"F", "F", "F", "T", "F"}},
      {"QSO", "", "(INT(Band) = 3)", {"F", "T", "F", "F", "F"}},
      {"QSO", "", "(INT(Band) = 7)", {"F", "F", "F", "F", "T"}},
      {"QSO", "", "(INT(Band) = 10)", {"F", "F", "F", "F", "F"}},
      {"QSO", "", "(INT(Band) = 14)", {"T", "F", "F", "F", "F"}},
      {"QSO", "", "(INT(Band) = 18)", {"F", "F", "F", "F", "F"}},
      {"QSO", "", "(INT(Band) = 21)", {"F", "F", "F", "F", "F"}},
      {"QSO", "", "(INT(Band) = 24)", {"F", "F", "F", "F", "F"}},
      {"QSO", "", "(INT(Band/3) = 9)", {"F", "F", "T", "F", "F"}},
      {"QSO", "", "(INT(Band/10) = 5)", {"F", "F", "F", "F", "F"}},
      {"QSO", "", "(INT(Band)=1)", {"F", "F", "F", "T", "F"}},
      {"QSO", "", "(INT(Band)=18)", {"F", "F", "F", "F", "F"}},
      {"QSO", "", "(INT(Band)=24)", {"F", "F", "F", "F", "F"}},
      {"QSO", "", "(INT(Band/3)=9)", {"F", "F", "T", "F", "F"}},
      {"QSO", "", "(INT(Band/10)=5)", {"F", "F", "F", "F", "F"}},
      {"QSO", "", "(Tagflag .OR.Tagmode .OR.Tagband)", {"T", "T", "T", "T", "F"}},
      {"QSO", "", "(Confirm .AND.(Precall<>\"?    \") .AND.(Date>=stdate5b) .AND.(INT(Band)=3))",
       {"F", "F", "F", "F", "F"}},
      {"QSO", "", "(TRIM(Qzone)=\"?\")", {"F", "F", "F", "T", "F"}},
      {"QSO", "",
       "(((LEFT(Precall,1)=\"U\") .OR.((LEFT(Precall,3)=\"CE9\"))) .AND.((LEFT(Special,1)=\"U\") .OR.(LEFT(Special,2)="
       "\"4K\")) .AND.(Date>=stdatobl))",
       {"F", "T", "T", "F", "T"}},
      {"QSO", "",
       "((LEFT(Precall,1)=\"U\") .OR.((LEFT(Precall,3)=\"CE9\") .AND.((LEFT(Special,1)=\"U\") .OR.(LEFT(Special,1)="
       "\"4\"))))",
       {"F", "T", "T", "F", "T"}},
      {"QSO", "", "((LEFT(Precall,1)=\"U\") .AND.(LEFT(Special,1)=\"?\"))", {"F", "F", "F", "F", "F"}},
      {"QSO", "", "((LEFT(Precall,1)=\"U\") .AND.(Date>=stdatobl) .AND.Confirm)", {"F", "F", "F", "F", "T"}},
      // conditions reading the related country or oblast
      {"QSO", "C", "(Confirm .AND.(Precall<>\"?    \") .AND.( .NOT.COUNTRY->Mixed))", {"F", "F", "T", "F", "T"}},
      {"QSO", "C",
       "(Confirm .AND.(Precall<>\"?    \") .AND.( .NOT.COUNTRY->Phone) .AND.((Mode=\"SSB\") .OR.(Mode=\"AM\") "
       ".OR.(Mode=\"FM\")))",
       {"T", "F", "F", "F", "F"}},
      {"QSO", "C", "(Confirm .AND.(Precall<>\"?    \") .AND.( .NOT.COUNTRY->Rtty) .AND.(Mode=\"RTTY\"))",
       {"F", "F", "T", "F", "F"}},
      {"QSO", "C",
       "(Confirm .AND.(Precall<>\"?    \") .AND.( .NOT.COUNTRY->Cw) .AND.(Mode=\"CW\") .AND.(Date>=stdatecw))",
       {"F", "F", "F", "F", "F"}},
      {"QSO", "C", "(Confirm .AND.(Precall<>\"?    \") .AND.( .NOT.COUNTRY->Mtrs160) .AND.(INT(Band)=1))",
       {"F", "F", "F", "F", "F"}},
      {"QSO", "C", "(Confirm .AND.(Precall<>\"?    \") .AND.( .NOT.COUNTRY->Mtrs80) .AND.(INT(Band)=3))",
       {"F", "F", "F", "F", "F"}},
      {"QSO", "C", "(Confirm .AND.(Precall<>\"?    \") .AND.( .NOT.COUNTRY->Mtrs40) .AND.(INT(Band)=7))",
       {"F", "F", "F", "F", "T"}},
      {"QSO", "C", "(Confirm .AND.(Precall<>\"?    \") .AND.( .NOT.COUNTRY->Mtrs10) .AND.(INT(Band/3)=9))",
       {"F", "F", "T", "F", "F"}},
      {"QSO", "C", "(Confirm .AND.(Precall<>\"?    \") .AND.( .NOT.COUNTRY->Mtrs6) .AND.(INT(Band/10)=5))",
       {"F", "F", "F", "F", "F"}},
      {"QSO", "O",
       "((LEFT(Precall,1) = \"U\") .AND. (Date >= stdatobl) .AND. Confirm .AND. (.NOT. OBLAST->Odeleted))",
       {"F", "F", "F", "F", "T"}},
      {"QSO", "O", "OBLAST->ONUMBER", {"   ", "157", "171", "   ", " 12"}},
      {"COUNTRY", "", "(Deleted)", {"F", "F", "F", "T"}},
      {"COUNTRY", "", "( .NOT.deleted)", {"T", "T", "T", "F"}},
      {"COUNTRY", "", "( .NOT.Deleted)", {"T", "T", "T", "F"}},
      {"COUNTRY", "", "(deleted)", {"F", "F", "F", "T"}},
      {"OBLAST", "", "( .NOT.odeleted)", {"T", "F", "T"}},
      {"OBLAST", "", "(odeleted)", {"F", "T", "F"}},
      {"OBLAST", "", "( .NOT.Odeleted)", {"T", "F", "T"}},
      {"OBLAST", "", "(Onumber=STR(VAL(SUBSTR(spclcode,2)),3))", {"F", "F", "T"}},
      {"OBLAST", "", "(Onumber=region)", {"T", "F", "F"}},
  };
  return cases;
}

TEST_F(ExpressionTextsTest, EveryTextOfTheProgramGivesItsResults) {
  for (const TextCase& c : textCases()) {
    SCOPED_TRACE(c.text);
    // Selects by alias; the relation step below acts on that area.
    ws_->select(c.area);
    // With "O", QSO records whose Special has no OBLAST match read blank fields: OBLAST->ONUMBER
    // gives "   " for CT and "?". The deleted 4K1A row still yields "171". A plain QSO case clears
    // any relation left by an earlier case. Cases in other areas leave the QSO relation as it was.
    if (std::string(c.relation) == "C")
      ws_->setRelation("Precall", "COUNTRY");
    else if (std::string(c.relation) == "O")
      ws_->setRelation("Special", "OBLAST");
    else if (std::string(c.area) == "QSO")
      ws_->clearRelation();
    // ASSERT stops the test on a count mismatch, so expected[r - 1] below is never read out of
    // range.
    ASSERT_EQ(ws_->lastRec(), c.expected.size());
    for (std::uint32_t r = 1; r <= ws_->lastRec(); ++r) {
      ws_->goTo(r);
      // The record number in the message tells which row failed within the traced text.
      EXPECT_EQ(render(ws_->evaluate(c.text)), c.expected[r - 1]) << "record " << r;
    }
  }
}

// Each text also works as what it is used as: the keys build indexes whose order follows
// the key, the conditions filter.
TEST_F(ExpressionTextsTest, KeysOrderAndFiltersHide) {
  ws_->select("QSO");
  // Building the index leaves ZONE.IND controlling the order that walk follows.
  ws_->indexOn("(Qzone+STR(Band,2)+Mode+Precall+Call)", "ZONE.IND");
  // Index order follows the Qzone prefix of the key: "05" < "12" < "16" < "17" < "? ". "?" sorts
  // after the digits, so N0CALL comes last even though it is record 4.
  EXPECT_EQ(walk("Call"), (std::vector<std::string>{"W1AW", "CE9XX", "UA3AAA", "UA9ABC", "N0CALL"}));
  // The filter hides W1AW (Precall K) and N0CALL (Precall ?) but keeps the index order for the
  // rest.
  ws_->setFilter("((LEFT(Precall,1)=\"U\") .OR.((LEFT(Precall,3)=\"CE9\") .AND.((LEFT(Special,1)=\"U\") .OR.(LEFT(Special,1)=\"4\"))))");
  EXPECT_EQ(walk("Call"), (std::vector<std::string>{"CE9XX", "UA3AAA", "UA9ABC"}));
}

// Each text is compiled with an empty function registry and evaluated against an empty RecordRef.
// Only memory variables and a fixed today are available.
TEST(ExpressionVocabularyTest, GeneralTexts) {
  FunctionRegistry functions;
  MemoryVariables vars;
  vars.set("LASTFREQ", Value("14.200"));
  vars.set("N", Value(5.0));
  vars.set("D", Value(Date::fromYmd(1991, 8, 5)));
  EvalServices services;
  services.variables = &vars;
  // A fixed clock makes DTOS(DATE()) give the same result on every run.
  services.today = [] { return Date::fromYmd(2024, 2, 29); };
  struct Case {
    const char* text;
    const char* expected;
  };
  // Worked cases: STR(3.795,2) rounds to " 4", and STR(123,2) overflows its width and gives "**".
  // STR(5) uses width 10. STR(2.675,5,2) gives " 2.68" even though the double nearest 2.675 lies
  // slightly below it. Equality ignores trailing blanks but is not a prefix match: 'KH6' = 'K' and
  // 'K' = 'KH6' are both F. "'AB  '-'CD'" moves the blanks to the end, giving "ABCD  ". CTOD reads
  // the day first, and an impossible day gives a blank date, whose DTOS is eight blanks.
  // IIF(.T.,1,nosuch) never evaluates the unknown name.
  const Case cases[] = {
      // dBASE rounding of STR and friends
      {"STR(14.195,2)", "14"},       {"STR(7.04,2)", " 7"},       {"STR(3.795,2)", " 4"},
      {"STR(14.5,2)", "15"},         {"STR(-2.5,3)", " -3"},      {"STR(123,2)", "**"},
      {"STR(14.195,6,3)", "14.195"}, {"STR(5)", "         5"},    {"STR(2.675,5,2)", " 2.68"},
      {"STRZERO(5,3)", "005"},       {"VAL(LASTFREQ)", "14.2"},   {"VAL('  12abc')", "12"},
      {"VAL('x')", "0"},             {"INT(-7.9)", "-7"},         {"ROUND(2.345,2)", "2.35"},
      // the system's text equality and ordering
      {"'SSB ' = 'SSB'", "T"},       {"'KH6' = 'K'", "F"},        {"'K' = 'KH6'", "F"},
      {"'K    ' = 'K'", "T"},        {"'SSB' == 'SSB  '", "T"},   {"'ABC' < 'ABD'", "T"},
      {"'AB' < 'AB '", "F"},         {"'AB' <> 'AB '", "F"},      {"'A' # 'B'", "T"},
      {"'A' != 'A'", "F"},           {"'SS' $ 'SSB'", "T"},       {"'DXCC' $ 'XC'", "F"},
      {"'? ' > '40'", "T"},
      // text functions
      {"LEFT('ABCDE',2)", "AB"},     {"RIGHT('ABCDE',2)", "DE"},  {"SUBSTR('ABCDE',2)", "BCDE"},
      {"SUBSTR('ABCDE',2,2)", "BC"}, {"SUBSTR('AB',5,2)", ""},    {"TRIM('AB  ')", "AB"},
      {"RTRIM('AB  ')", "AB"},       {"LTRIM('  AB')", "AB"},     {"ALLTRIM('  AB  ')", "AB"},
      {"UPPER('w1aw')", "W1AW"},     {"LOWER('W1AW')", "w1aw"},   {"SPACE(3)+'X'", "   X"},
      {"LEN('ABC  ')", "5"},         {"AT('B','ABC')", "2"},      {"AT('Z','ABC')", "0"},
      {"'AB  '-'CD'", "ABCD  "},     {"REPLICATE('-',3)", "---"}, {"CHR(65)+CHR(66)", "AB"},
      {"[brackets]", "brackets"},
      // dates
      {"DTOS(CTOD('05/08/91'))", "19910805"}, {"DTOC(D)", "05/08/91"},   {"DTOS(D+1)", "19910806"},
      {"D-CTOD('01/08/91')", "4"},            {"YEAR(D)", "1991"},       {"MONTH(D)", "8"},
      {"DAY(D)", "5"},                        {"DTOS(DATE())", "20240229"}, {"EMPTY(CTOD('  /  /  '))", "T"},
      {"DTOS(CTOD('31/02/91'))", "        "},
      // logic, numbers, memory variables
      {".T. .AND. .F.", "F"},        {".T. .OR. .F.", "T"},       {"!.F.", "T"},
      {".NOT. .T.", "F"},            {"IIF(N>3,'big','small')", "big"}, {"IIF(.T.,1,nosuch)", "1"},
      {"2+3*4", "14"},               {"(2+3)*4", "20"},           {"-N+1", "-4"},
      {"7/2", "3.5"},                {"2^3", "8"},                {"M->N*2", "10"},
      {"n = 5", "T"},                {"EMPTY(0)", "T"},           {"EMPTY('  ')", "T"},
      {"DELETED()", "F"},            {"RECNO()", "0"},
  };
  // Each text is compiled afresh, so a compile fault in one case does not affect the others.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    Expression e = Expression::compile(c.text, &functions);
    // With no record, DELETED() reads F and RECNO() reads 0.
    EXPECT_EQ(render(e.evaluate(RecordRef{}, services)), c.expected);
  }
}

TEST(ExpressionVocabularyTest, FaultsNameWhatIsWrong) {
  FunctionRegistry functions;
  // Declared with exactly two arguments, so "RNDFREQ(1)" fails at compile time on its argument
  // count.
  functions.add("RNDFREQ", 2, 2, [](std::span<const Value>) { return Value("14"); });
  MemoryVariables vars;
  vars.set("X", Value("text"));
  EvalServices services;
  services.variables = &vars;
  // Texts that cannot be parsed.
  for (const char* text : {"(Call+", "Call = 'x", "(Precall", "1 +* 2", "STR()", "LEFT('a')", "RNDFREQ(1)",
                           "a b", ".AN. x", "x ->", "@"}) {
    SCOPED_TRACE(text);
    // Parse errors, unbalanced parentheses, open quotes, wrong argument counts and unknown
    // operators all raise ExpressionFault at compile time.
    EXPECT_THROW(Expression::compile(text, &functions), ExpressionFault);
  }
  // FAIL catches the case where compile succeeds. Only UndefinedFault is caught, so any other
  // fault type escapes and fails the test.
  try {
    Expression::compile("MODE2FONE(Mode)", &functions);
    FAIL() << "no fault";
  } catch (const UndefinedFault& f) {
    // The fault carries the unresolved function name exactly as written in the text.
    EXPECT_EQ(f.name(), "MODE2FONE");
  }
  // Texts that parse but cannot be evaluated.
  struct Case {
    const char* text;
    bool undefined;
  };
  // The flag splits two kinds of fault. Type mismatches on the character variable X, and division
  // by zero, raise ExpressionFault. An unknown field, an alias read with no record, or an unknown
  // M-> variable raises UndefinedFault.
  const Case bad[] = {{"X + 1", false},   {".NOT. X", false}, {"1/0", false},     {"X .AND. .T.", false},
                      {"X > 1", false},   {"STR(X)", false},  {"nosuch", true},   {"COUNTRY->Mixed", true},
                      {"M->nosuch", true}};
  for (const Case& c : bad) {
    SCOPED_TRACE(c.text);
    Expression e = Expression::compile(c.text, &functions);
    if (c.undefined)
      EXPECT_THROW(e.evaluate(RecordRef{}, services), UndefinedFault);
    else
      EXPECT_THROW(e.evaluate(RecordRef{}, services), ExpressionFault);
  }
  // Evaluating X alone succeeds, but test demands a logical result, so the character value X
  // raises ExpressionFault.
  EXPECT_THROW(Expression::compile("X", &functions).test(RecordRef{}, services), ExpressionFault);
}

}  // namespace
}  // namespace talvo::store::testing
