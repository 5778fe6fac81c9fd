// The log exchange tried as careless hands and attackers would try it: export targets that
// must not be written over, Cabrillo lines that only look like contacts, byte-order marks
// and control characters, a flood of unreadable records, a confirmation file in a folder the
// list cannot be written to, and store faults told in words.
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "exchange/adif.h"
#include "exchange/cabrillo.h"
#include "exchange/exchange.h"
#include "exchange/exchange_fixtures.h"
#include "exchange/export_target.h"
#include "store/faults.h"
#include "store/file_io.h"
#include "support/station.h"
#include "support/temp_dir.h"

namespace talvo::exchange {
namespace {

namespace fs = std::filesystem;
using store::Date;
using testing::Station;
using namespace fixtures;

// Built with the count constructor because a NUL inside a string literal would end the text when
// it is joined onto a std::string; pasted between parts of a call or a comment it puts one zero
// byte inside.
const std::string kNul(1, '\0');

// What a path is and holds, to tell that nothing touched it.
std::string snapshot(const fs::path& path) {
  // Error codes are swallowed, so a path that does not exist still yields its type number and
  // nothing more, and before and after compare equal when nothing appears there.
  std::error_code ec;
  const fs::file_status link = fs::symlink_status(path, ec);
  std::string state = std::to_string(static_cast<int>(link.type()));
  // The link's own target is read, not the whole chain, so a link to a link records the name of
  // the first link and would change if it were retargeted.
  if (link.type() == fs::file_type::symlink) state += " -> " + fs::read_symlink(path, ec).string();
  // is_regular_file follows links, so a link to the log also records the log's bytes and a write
  // through the link shows up here.
  if (fs::is_regular_file(path, ec)) state += " " + readFile(path);
  return state;
}

// A socket file bound at `path` (closed at once: the file stays).
void makeSocket(const fs::path& path) {
  const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
  ASSERT_GE(fd, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  // sun_path is a fixed array that must also hold the terminating NUL, so the path must be
  // strictly shorter than it before strcpy.
  ASSERT_LT(path.string().size(), sizeof address.sun_path);
  std::strcpy(address.sun_path, path.c_str());
  // bind creates the socket file, and closing the descriptor leaves that file on disk, so the case
  // meets a socket and not a missing path.
  ASSERT_EQ(::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0) << std::strerror(errno);
  ::close(fd);
}

// Each test gets a station holding one contact, a backup file in its backup folder, and a separate
// temporary folder for targets outside the station.
class ExchangeExportTarget : public ::testing::Test {
 protected:
  void SetUp() override {
    testing::logContacts(s_.app, {{"W1AW", "K", "CT", "05"}});
    // Flushed so the log file on disk already holds the contact before the tests compare its
    // bytes.
    s_.app.ws.flush();
    fs::create_directories(station() / "backup");
    // An existing backup file, so the "a backup" case aims at a real file and not only at a name.
    writeFile(station() / "backup" / "HAMQSO-20260301-141503Z.DBF", "a backup");
  }
  fs::path station() const { return s_.headless.dir(); }
  fs::path elsewhere() const { return dir_.path(); }
  // Only the target and the force flag vary between cases; the other arguments are the same for
  // every call.
  ExportSummary exportTo(const fs::path& file, bool force) {
    return exportLog(s_.app, entities(), file, std::nullopt, "W3HAM", force);
  }

  Station s_;
  testing::TempDir dir_;
};

TEST_F(ExchangeExportTarget, NeverWritesOverTheStationADeviceAFifoASocketOrAFolder) {
  ASSERT_EQ(::mkfifo((elsewhere() / "fifo").c_str(), 0600), 0);
  makeSocket(elsewhere() / "socket");
  fs::create_symlink(station() / "HAMQSO.DBF", elsewhere() / "link-to-the-log");
  fs::create_symlink(elsewhere() / "link-to-the-log", elsewhere() / "link-to-the-link");
  writeFile(elsewhere() / "old.adi", "an older export");
  struct Case {
    const char* name;
    fs::path target;
    bool force;
  };
  // Every case but the last passes force, so each refusal must come from what the target is, not
  // from the rule against replacing an existing file.
  const std::vector<Case> cases = {
      {"the log", station() / s_.app.files.XQSO, true},
      {"an index of the log", station() / s_.app.files.XQSOCALL, true},
      {"the country table", station() / s_.app.files.XCTY, true},
      {"the settings file", station() / "HAM.MEM", true},
      {"a backup", station() / "backup" / "HAMQSO-20260301-141503Z.DBF", true},
      {"a new file in the backup folder", station() / "backup" / "x.adi", true},
      {"a table name in another letter case", station() / "hamqso.dbf", true},
      {"a scratch name", station() / "~SCRAP2.TMP", true},
      {"a link to the log", elsewhere() / "link-to-the-log", true},
      {"a link to a link to the log", elsewhere() / "link-to-the-link", true},
      {"the station folder", station(), true},
      {"a folder", elsewhere(), true},
      {"a FIFO", elsewhere() / "fifo", true},
      {"a socket", elsewhere() / "socket", true},
      {"a file that exists, without --force", elsewhere() / "old.adi", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Taken before the call, so any change the failed export makes to the target is caught.
    const std::string target = snapshot(c.target);
    const std::string log = readFile(station() / s_.app.files.XQSO);
    // A refused target must throw ExchangeRefusal and not a general error.
    EXPECT_THROW(exportTo(c.target, c.force), ExchangeRefusal);
    EXPECT_EQ(snapshot(c.target), target);
    // The log is compared byte for byte on every case, because links and case-folded names can
    // lead back to it.
    EXPECT_EQ(readFile(station() / s_.app.files.XQSO), log);
    // The temporary path that store::siblingTempPath names beside the target must not exist
    // afterwards, so even a refused export leaves no partial file.
    EXPECT_FALSE(fs::exists(store::siblingTempPath(c.target)));
  }
  // A device is told by the check alone: nothing here ever opens one for writing.
  EXPECT_THROW(exportTarget("/dev/null", station(), "HAM", true), ExchangeRefusal);
}

TEST_F(ExchangeExportTarget, WritesANewFileAFileItMayReplaceAndThroughALink) {
  writeFile(elsewhere() / "old.adi", "an older export");
  writeFile(elsewhere() / "target.adi", "an older export");
  fs::create_symlink(elsewhere() / "target.adi", elsewhere() / "link.adi");
  // The relative target resolves against the link's own folder, so the file must appear as
  // elsewhere()/made-by-the-export.adi; force is false because nothing exists there yet.
  fs::create_symlink("made-by-the-export.adi", elsewhere() / "dangling.adi");
  struct Case {
    const char* name;
    fs::path given, written;
    bool force;
  };
  const std::vector<Case> cases = {
      {"a new file", elsewhere() / "new.adi", elsewhere() / "new.adi", false},
      {"a new file in the station's folder", station() / "log.adi", station() / "log.adi", false},
      {"an older export with --force", elsewhere() / "old.adi", elsewhere() / "old.adi", true},
      {"a link, to its file", elsewhere() / "link.adi", elsewhere() / "target.adi", true},
      {"a link to no file yet", elsewhere() / "dangling.adi", elsewhere() / "made-by-the-export.adi", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(exportTo(c.given, c.force).exported, 1);
    // <CALL:4>W1AW is the ADIF field for the fixture's one contact, four characters long.
    EXPECT_NE(readFile(c.written).find("<CALL:4>W1AW"), std::string::npos);
  }
  // Both links are still links afterwards, so the export wrote through them instead of putting a
  // file in their place.
  EXPECT_TRUE(fs::is_symlink(elsewhere() / "link.adi"));
  EXPECT_TRUE(fs::is_symlink(elsewhere() / "dangling.adi"));
}

// ---- Cabrillo ----

TEST(ExchangeHostileInput, CabrilloLinesAreTakenOnlyWhenTheirFieldsReadAsAContact) {
  struct Case {
    const char* name;
    std::string lines;  // from line 3 on
    std::vector<std::string> calls;
    // The line numbers of the lines refused, read from the log's problems and not from its
    // contacts.
    std::vector<int> refused;
  };
  std::string flood = "QSO:";
  for (int i = 0; i < 1000000; ++i) flood += " 14";
  const std::vector<Case> cases = {
      {"a whole line", "QSO: 14025 CW 2024-01-03 1234 W3DEMO 599 05 DL1ABC 599 14\n", {"DL1ABC"}, {}},
      {"the received exchange missing", "QSO: 14025 CW 2024-01-03 1234 W3DEMO 599 05 DL1ABC\n", {}, {3}},
      {"two lines joined by a lone CR",
       "QSO: 14025 CW 2024-01-03 1234 W3DEMO 599 05 DL1ABC 599 14\rQSO: 7025 CW 2024-01-03 1235 W3DEMO 599 05 CX2ABC 599 "
       "13\r\n",
       {"DL1ABC", "CX2ABC"},
       {}},
      {"a line of a million fields", flood + "\n", {}, {3}},
      {"a frequency that is neither kHz nor a band", "QSO: 14 CW 2024-01-03 1234 W3DEMO 599 05 DL1ABC 599 14\n", {}, {3}},
      {"a mode Cabrillo has not", "QSO: 14025 XX 2024-01-03 1234 W3DEMO 599 05 DL1ABC 599 14\n", {}, {3}},
      {"a report where the call sent stands", "QSO: 14025 CW 2024-01-03 1234 599 05 DL1ABC 599 14 W3DEMO\n", {}, {3}},
      {"a NUL in the call", "QSO: 14025 CW 2024-01-03 1234 W3DEMO 599 05 DL" + kNul + "ABC 599 14\n", {}, {3}},
      {"a band beyond our frequency field", "QSO: 10G PH 2024-01-03 1234 W3DEMO 59 FN20 W1AW 59 FN31\n", {"W1AW"}, {}},
      {"a portable call and the transmitter", "QSO: 3505 CW 2024-01-03 1234 W3DEMO 599 05 DL1ABC/P 599 14 1\n",
       {"DL1ABC/P"}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // END-OF-LOG is added after the case's lines, so each case is read inside a complete log.
    const CabrilloLog log = readCabrillo("START-OF-LOG: 3.0\nCONTEST: CQ-WW-CW\n" + c.lines + "END-OF-LOG:\n");
    std::vector<std::string> calls;
    for (const CabrilloQso& q : log.qsos) calls.push_back(q.theirCall);
    EXPECT_EQ(calls, c.calls);
    std::vector<int> refused;
    for (const LineProblem& p : log.problems) refused.push_back(p.line);
    EXPECT_EQ(refused, c.refused);
  }
}

TEST(ExchangeHostileInput, NothingOfARefusedCabrilloLineIsLogged) {
  testing::TempDir dir;
  writeFile(dir.path() / "ww.log",
            "START-OF-LOG: 3.0\nCONTEST: CQ-WW-CW\n"
            "QSO: 14025 CW 1991-11-30 1234 W3DEMO 599 05 DL1ABC\n"
            "QSO: 14025 CW 1991-11-30 1235 W3DEMO 599 05 G3ABC 599 14\n"
            "END-OF-LOG:\n");
  Station s;
  // importFile is given a file it must recognise as Cabrillo, not a parsed log.
  const ImportSummary sum = importFile(s.app, entities(), dir.path() / "ww.log");
  EXPECT_EQ(sum.added, 1);
  ASSERT_EQ(sum.problems.total(), 1);
  EXPECT_EQ(sum.problems[0].line, 3);
  // The reason given must quote 05, the last field the refused line holds.
  EXPECT_NE(sum.problems[0].why.find("05"), std::string::npos) << sum.problems[0].why;
  // Exactly one record is stored, so no part of the refused line reached the log.
  ASSERT_EQ(records(s.app).size(), 1u);
  EXPECT_EQ(records(s.app)[0].substr(1, 5), "G3ABC");
}

// ---- byte-order marks and control characters ----

TEST(ExchangeHostileInput, AByteOrderMarkIsSkippedBeforeEitherFormat) {
  // The UTF-8 byte-order mark.
  const std::string bom = "\xEF\xBB\xBF";
  // Each text must import exactly one contact with no problems, so the mark must be passed over
  // before the format is recognised.
  const std::pair<const char*, std::string> cases[] = {
      {"ADIF without a header", bom + "<CALL:5>DL1AB<QSO_DATE:8>19910305<TIME_ON:4>1200<EOR>\n"},
      {"ADIF with a header", bom + "made by hand <EOH>\n<CALL:5>DL1AB<QSO_DATE:8>19910305<TIME_ON:4>1200<EOR>\n"},
      {"Cabrillo", bom + "START-OF-LOG: 3.0\nQSO: 14025 CW 1991-03-05 1200 W3DEMO 599 DL1AB 599\nEND-OF-LOG:\n"},
  };
  for (const auto& [name, text] : cases) {
    SCOPED_TRACE(name);
    // A new folder and station for each case keeps the added count from carrying over.
    testing::TempDir dir;
    writeFile(dir.path() / "in.txt", text);
    Station s;
    const ImportSummary sum = importFile(s.app, entities(), dir.path() / "in.txt");
    EXPECT_EQ(sum.added, 1);
    EXPECT_TRUE(sum.problems.empty());
  }
}

TEST(ExchangeHostileInput, AdifValuesWithControlCharactersAreRefusedWithTheirLine) {
  const std::string text =
      "<EOH>\n"
      "<CALL:5>DL1AB<QSO_DATE:8>19910305<TIME_ON:4>1200<EOR>\n"
      "<CALL:5>G3" + kNul + "AB<QSO_DATE:8>19910305<TIME_ON:4>1201<EOR>\n"
      "<CALL:5>F6ABC<QSO_DATE:8>19910305<TIME_ON:4>1202<COMMENT:3>a" + kNul + "b<EOR>\n"
      "<CALL:5>I1ABC<QSO_DATE:8>19910305<TIME_ON:4>1203<APP_TALVO_QSLDATA:3>\x01xy<EOR>\n"
      "<CALL:5>OH2AB<QSO_DATE:8>19910305<TIME_ON:4>1204<COMMENT:6>a\r\nb\tc<EOR>\n";
  testing::TempDir dir;
  writeFile(dir.path() / "in.adi", text);
  Station s;
  const ImportSummary sum = importFile(s.app, entities(), dir.path() / "in.adi");
  EXPECT_EQ(sum.added, 2);  // a multi-line comment with a tab is text
  std::vector<int> lines;
  for (const LineProblem& p : sum.problems) {
    lines.push_back(p.line);
    EXPECT_NE(p.why.find("control characters"), std::string::npos) << p.why;
  }
  // The three refused records are listed by the lines they start on.
  EXPECT_EQ(lines, (std::vector<int>{3, 4, 5}));
}

// ---- many unreadable records ----

TEST(ExchangeHostileInput, AFloodOfUnreadableRecordsListsTheFirstAndCountsTheRest) {
  // Records no contact can be made of, on odd lines; fields that cannot be read at all, on
  // even lines: the list takes the first of both, in line order.
  std::string text = "<EOH>\n";
  const int pairs = 5000;
  for (int i = 0; i < pairs; ++i) text += "<CALL:5>DL1AB<QSO_DATE:8>19919999<TIME_ON:4>1200<EOR>\n<RST_SENT:x>\n";
  text += "<CALL:5>G3ABC<QSO_DATE:8>19910305<TIME_ON:4>1200<EOR>\n";
  testing::TempDir dir;
  writeFile(dir.path() / "in.adi", text);
  Station s;
  const ImportSummary sum = importFile(s.app, entities(), dir.path() / "in.adi");
  EXPECT_EQ(sum.added, 1);
  // 5000 pairs make 10000 problems, all counted even though not all are listed.
  EXPECT_EQ(sum.problems.total(), 2 * pairs);
  ASSERT_EQ(sum.problems.size(), LineProblems::kListed);
  // Listed entries run 2, 3, 4 and so on, taking both kinds of problem in order.
  for (std::size_t i = 0; i < sum.problems.size(); ++i) EXPECT_EQ(sum.problems[i].line, static_cast<int>(i) + 2);
  // The rest of the 10000, beyond the capped list, are only counted.
  EXPECT_EQ(sum.problems.notListed(), 2 * pairs - static_cast<long>(LineProblems::kListed));
}

// ---- the list of unmatched confirmations ----

TEST(ExchangeHostileInput, TheUnmatchedListGoesBesideTheFileOrElseIntoTheStationFolder) {
  // W1AW matches the contact logged below; ZZ9ZZ matches nothing and must go to the unmatched
  // list.
  const std::string confirmations =
      "<EOH>\n<CALL:4>W1AW<BAND:3>20m<MODE:3>SSB<QSO_DATE:8>19910305<TIME_ON:4>1200<QSL_RCVD:1>Y<EOR>\n"
      "<CALL:5>ZZ9ZZ<BAND:3>20m<MODE:3>SSB<QSO_DATE:8>19910305<TIME_ON:4>1200<QSL_RCVD:1>Y<EOR>\n";
  // A folder standing where a list would go takes the place of a folder that cannot be
  // written (which the tests, perhaps run by root, cannot make).
  auto block = [](const fs::path& path) { fs::create_directories(path / "in the way"); };
  for (const bool stationBlocked : {false, true}) {
    SCOPED_TRACE(stationBlocked ? "nowhere to write" : "beside the file blocked");
    Station s;
    testing::logContacts(s.app, {{"W1AW", "K", "CT", "05"}});
    s.app.ws.flush();
    testing::TempDir dir;
    const fs::path file = dir.path() / "lotw.adi";
    writeFile(file, confirmations);
    // A folder at the list path beside the file, so the list cannot be written there and must go
    // to the station folder.
    block(dir.path() / "lotw.adi.unmatched.txt");
    // When the station folder's list path is blocked as well, nowhere is left to write.
    if (stationBlocked) block(s.headless.dir() / "lotw.adi.unmatched.txt");
    // Read before confirming, so any change a failed confirmation makes to the log is caught.
    const std::string log = readFile(s.app.ws.hostPath(s.app.files.XQSO));
    if (stationBlocked) {
      try {
        confirmFile(s.app, file, dir.path() / "lotw.adi.unmatched.txt");
        ADD_FAILURE() << "confirmed without its list";
      } catch (const ExchangeError& e) {
        // The error must carry the system's words for writing to a folder (EISDIR).
        EXPECT_NE(std::string(e.what()).find(std::strerror(EISDIR)), std::string::npos) << e.what();
      }
      // Without its list the confirmation must not be applied: the log is unchanged.
      EXPECT_EQ(readFile(s.app.ws.hostPath(s.app.files.XQSO)), log);
    } else {
      const ConfirmSummary sum = confirmFile(s.app, file, dir.path() / "lotw.adi.unmatched.txt");
      EXPECT_EQ(sum.matched, 1);
      // The list lands in the station folder under the same name, because the path beside the file
      // was blocked.
      EXPECT_EQ(sum.unmatchedList, s.headless.dir() / "lotw.adi.unmatched.txt");
      EXPECT_NE(readFile(sum.unmatchedList).find("ZZ9ZZ"), std::string::npos);
    }
  }
}

// ---- faults in words ----

TEST(ExchangeHostileInput, AStoreFaultIsToldInTheSystemsWords) {
  const std::pair<int, const char*> cases[] = {{ENOSPC, "No space left on device"},
                                               {EACCES, "Permission denied"},
                                               {EROFS, "Read-only file system"}};
  // A write fault reads as its verb, the file name, then the system's text for the error number.
  for (const auto& [error, words] : cases)
    EXPECT_EQ(inWords(store::WriteFault("HAMQSO.DBF", error, "cannot write")),
              std::string("cannot write HAMQSO.DBF: ") + words);
  // A database fault has no error number: only the file name and its message.
  EXPECT_EQ(inWords(store::DatabaseFault("HAMQSO.DBF", "not a table")), "HAMQSO.DBF: not a table");
}

}  // namespace
}  // namespace talvo::exchange
