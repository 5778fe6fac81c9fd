// talvo-exchange run as an operator runs it: what it prints, where, and its exit status, for
// the targets and files careless hands give it.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>

#include "data/app.h"
#include "exchange/exchange_fixtures.h"
#include "support/temp_dir.h"

namespace talvo::exchange {
namespace {

namespace fs = std::filesystem;
using namespace fixtures;

// SetUp builds a demo station of 30 contacts in station/ inside the temporary folder. The folder
// itself is the scratch area, where the input files and export targets sit beside the station.
class ExchangeCommandLine : public ::testing::Test {
 protected:
  void SetUp() override { makeDemo(station(), 30); }
  fs::path station() const { return dir_.path() / "station"; }
  fs::path scratch() const { return dir_.path(); }
  CommandRun run(const std::string& args) { return exchangeCommand(args, scratch()); }

  testing::TempDir dir_;
};

// The target "-" means standard output. The summary line is checked to be absent from
// standardOutput and present in output, so the ADIF that is piped on carries no report text.
TEST_F(ExchangeCommandLine, ExportsToStandardOutputWithTheSummaryApart) {
  const CommandRun r = run("export " + quoted(station()) + " -");
  EXPECT_EQ(r.status, 0) << r.output;
  EXPECT_NE(r.standardOutput.find("<EOH>"), std::string::npos);
  EXPECT_NE(r.standardOutput.find("<CALL:"), std::string::npos);
  EXPECT_EQ(r.standardOutput.find("contacts were written"), std::string::npos);
  EXPECT_NE(r.output.find("30 contacts were written to standard output."), std::string::npos) << r.output;
}

// Each refused export must exit with 2 and give its reason. Afterwards all three targets are
// checked unchanged, and only then is the existing file replaced with --force, to show that the
// refusal came from the target and not from the station.
TEST_F(ExchangeCommandLine, RefusesATargetItMustNotWriteOverWithStatusTwo) {
  // A FIFO with no reader blocks whoever opens it for writing, so the command has to refuse it
  // before opening it, or this test would hang.
  ASSERT_EQ(::mkfifo((scratch() / "fifo").c_str(), 0600), 0);
  writeFile(scratch() / "old.adi", "an older export");
  // A copy of the log taken before the attempts, compared byte for byte once they are done.
  const std::string log = readFile(station() / "DEMQSO.DBF");
  struct Case {
    const char* name;
    std::string args;
    const char* says;
  };
  // The station's own log is refused even with --force; the existing file is refused only because
  // --force is missing.
  const Case cases[] = {
      {"the station's log", "--force " + quoted(station()) + " " + quoted(station() / "DEMQSO.DBF"),
       "is a file of the station"},
      {"a FIFO", quoted(station()) + " " + quoted(scratch() / "fifo"), "is a FIFO"},
      {"an existing file", quoted(station()) + " " + quoted(scratch() / "old.adi"), "add --force to replace it"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const CommandRun r = run("export " + c.args);
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.output.find(c.says), std::string::npos) << r.output;
  }
  EXPECT_EQ(readFile(station() / "DEMQSO.DBF"), log);
  EXPECT_TRUE(fs::is_fifo(scratch() / "fifo"));
  EXPECT_EQ(readFile(scratch() / "old.adi"), "an older export");

  const CommandRun forced = run("export --force " + quoted(station()) + " " + quoted(scratch() / "old.adi"));
  EXPECT_EQ(forced.status, 0) << forced.output;
  EXPECT_NE(readFile(scratch() / "old.adi").find("<EOH>"), std::string::npos);
}

// The version answer is exactly one line, with its newline and nothing else.
TEST_F(ExchangeCommandLine, SmallAnswersSayWhatTheyMean) {
  CommandRun r = run("--version");
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.output, std::string("talvo-exchange ") + kProgramVersion + "\n");

  // The demo contacts dated before the --since date are counted and reported as left out, and the
  // run still exits with 0.
  r = run("export --since 1992-01-01 " + quoted(station()) + " " + quoted(scratch() / "since.adi"));
  EXPECT_EQ(r.status, 0) << r.output;
  EXPECT_NE(r.output.find("dated before 1992-01-01 were left out."), std::string::npos) << r.output;
}

TEST_F(ExchangeCommandLine, AFloodOfUnreadableRecordsPrintsTheFirstAndACount) {
  std::string text = "<EOH>\n";
  // The date 19919999 has no valid month or day, so each of these 3000 records is unreadable; the
  // G3ABC record after them is readable.
  for (int i = 0; i < 3000; ++i) text += "<CALL:5>DL1AB<QSO_DATE:8>19919999<TIME_ON:4>1200<EOR>\n";
  text += "<CALL:5>G3ABC<QSO_DATE:8>19910305<TIME_ON:4>1200<EOR>\n";
  writeFile(scratch() / "flood.adi", text);
  const CommandRun r = run("import " + quoted(station()) + " " + quoted(scratch() / "flood.adi"));
  EXPECT_EQ(r.status, 0) << r.output.substr(0, 2000);
  EXPECT_NE(r.output.find("3000 records could not be read:\n  line 2: "), std::string::npos);
  EXPECT_NE(r.output.find("  ... and 2980 more.\n"), std::string::npos);
  EXPECT_EQ(r.output.find("line 22:"), std::string::npos);
}

// ZZ9ZZ matches no contact, so an unmatched list is written. Its place beside the input is blocked
// by a folder of the same name, so the command must write it in the station folder and print that
// path.
TEST_F(ExchangeCommandLine, TheUnmatchedListIsWrittenWhereItCanBeAndSaysWhere) {
  const fs::path file = scratch() / "lotw.adi";
  writeFile(file, "<EOH><CALL:5>ZZ9ZZ<BAND:3>20m<MODE:3>SSB<QSO_DATE:8>19910305<TIME_ON:4>1200<QSL_RCVD:1>Y<EOR>\n");
  // Creating a folder under it makes lotw.adi.unmatched.txt a directory and not a file that could
  // be written.
  fs::create_directories(scratch() / "lotw.adi.unmatched.txt" / "in the way");
  const CommandRun r = run("confirm " + quoted(station()) + " " + quoted(file));
  EXPECT_EQ(r.status, 0) << r.output;
  EXPECT_NE(r.output.find("They are listed in " + (station() / "lotw.adi.unmatched.txt").string() + "."),
            std::string::npos)
      << r.output;
}

// G3ABC is imported first so that the confirmation has a contact to match. With eqsl it is kept in
// DEMEQSL.DBF apart from the log; "paper" is not one of the names the command takes, so it exits
// with 2.
TEST_F(ExchangeCommandLine, TheOperatorSaysWhoConfirmed) {
  writeFile(scratch() / "one.adi",
            "<EOH><CALL:5>G3ABC<QSO_DATE:8>19910305<TIME_ON:4>1200<FREQ:6>14.200<MODE:3>SSB<EOR>\n");
  ASSERT_EQ(run("import " + quoted(station()) + " " + quoted(scratch() / "one.adi")).status, 0);
  writeFile(scratch() / "cards.adi",
            "<EOH><CALL:5>G3ABC<BAND:3>20m<MODE:3>SSB<QSO_DATE:8>19910305<TIME_ON:4>1200<QSL_RCVD:1>Y<EOR>\n");
  CommandRun r = run("confirm --service eqsl " + quoted(station()) + " " + quoted(scratch() / "cards.adi"));
  EXPECT_EQ(r.status, 0) << r.output;
  EXPECT_NE(r.output.find("1 eQSL confirmations were recorded apart"), std::string::npos) << r.output;
  EXPECT_TRUE(fs::exists(station() / "DEMEQSL.DBF"));
  r = run("confirm --service paper " + quoted(station()) + " " + quoted(scratch() / "cards.adi"));
  EXPECT_EQ(r.status, 2);
  EXPECT_NE(r.output.find("--service takes lotw, eqsl or card"), std::string::npos) << r.output;
}

// The import's temporary log has a folder in its way, and the command exits with 1 after printing
// the system's words for EISDIR and not the bare error number in parentheses.
TEST_F(ExchangeCommandLine, AFaultOfTheLogIsToldInWords) {
  writeFile(scratch() / "one.adi", "<EOH><CALL:5>G3ABC<QSO_DATE:8>19910305<TIME_ON:4>1200<EOR>\n");
  // The new log cannot be written where it is made: a folder stands in the way.
  fs::create_directories(station() / "~SCRAP2.TMP" / "in the way");
  const CommandRun r = run("import " + quoted(station()) + " " + quoted(scratch() / "one.adi"));
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.output.find(std::strerror(EISDIR)), std::string::npos) << r.output;
  EXPECT_EQ(r.output.find("(" + std::to_string(EISDIR) + ")"), std::string::npos) << r.output;
}

}  // namespace
}  // namespace talvo::exchange
