/*
 * Tests turning program arguments into a run kind, a command and a drive, and answering Unix-style
 * options before any run starts. Also checks that the usage text names every run, variable and
 * exit status within 80 columns. The last test runs the built binary through a shell pipe with no
 * terminal and checks its exit status and output.
 */
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <string>

#include "data/app.h"
#include "shell/command_line.h"
#include "support/temp_dir.h"

namespace talvo {
namespace {

TEST(CommandLine, ChoosesTheRunByItsArguments) {
  using K = CommandLine::Kind;
  struct Case {
    std::vector<std::string> args;
    K kind;
    std::string command, drive;
  } cases[] = {
      {{}, K::Normal, "", ""},
      {{"w1aw"}, K::QuickCheck, "W1AW", ""},
      {{"-ua3abc"}, K::QuickCheck, "-UA3ABC", ""},
      {{"install", "b:"}, K::Install, "install", "B:"},
      {{"INSTALL", "C:"}, K::Install, "INSTALL", "C:"},
      {{"install"}, K::QuickCheck, "INSTALL", ""},  // one argument is always a QuickCheck
      {{"W1AW", "B:"}, K::Normal, "W1AW", ""},      // second argument ignored
  };
  for (const auto& c : cases) {
    CommandLine line = parseCommandLine(c.args);
    EXPECT_EQ(line.kind, c.kind) << (c.args.empty() ? "" : c.args[0]);
    EXPECT_EQ(line.COMMAND, c.command);
    EXPECT_EQ(line.DRIVE, c.drive);
  }
}

TEST(CommandLine, UnixOptionsAreAnsweredAndCallsignsStayQuickChecks) {
  struct Case {
    std::vector<std::string> args;
    bool answered;
    int status;
    bool toStandardError;
    const char* begins;
  } cases[] = {
      {{"--help"}, true, 0, false, "Usage: talvo"},
      {{"--version"}, true, 0, false, "TALVO 1.86\n"},
      {{"--help", "C:"}, true, 0, false, "Usage: talvo"},
      {{"--frobnicate"}, true, 2, true, "talvo: unknown option --frobnicate\nUsage: talvo"},
      {{"-ua3abc"}, false, 0, false, ""},  // an oblast QuickCheck
      {{"-"}, false, 0, false, ""},
      {{"W1AW"}, false, 0, false, ""},
      {{}, false, 0, false, ""},
  };
  for (const auto& c : cases) {
    const std::string what = c.args.empty() ? "(none)" : c.args[0];
    // Only arguments starting with "--" are answered here. "-ua3abc" and "-" fall through as
    // QuickChecks. An unknown "--" option gives status 2 on standard error, with the usage text
    // after the message.
    auto answer = answerOption(c.args);
    ASSERT_EQ(answer.has_value(), c.answered) << what;
    if (!answer) continue;
    EXPECT_EQ(answer->status, c.status) << what;
    EXPECT_EQ(answer->toStandardError, c.toStandardError) << what;
    // rfind with position 0 only matches at the start, so this tests for a prefix.
    EXPECT_EQ(answer->text.rfind(c.begins, 0), 0u) << what << ": " << answer->text;
  }
  // The version line must follow kProgramVersion, not a fixed string.
  EXPECT_EQ(answerOption({"--version"})->text, std::string("TALVO ") + kProgramVersion + "\n");
}

TEST(CommandLine, UsageNamesTheRunsTheEnvironmentAndTheExitStatuses) {
  const std::string usage = usageText();
  for (const char* part : {"talvo CALL", "*CALL", "#nnn", "talvo INSTALL C:", "--help", "--version", "TALVO_CALL",
                           "TALVO_DRIVE_A", "TALVO_LPT1", "VIDEO=MONO", "TALVO_KEYS", "Exit status: 0 normal end",
                           "1 a fatal fault", "2 TALVO could not", "3 a headless"})
    EXPECT_NE(usage.find(part), std::string::npos) << part;
  // Every line fits an 80-column terminal.
  std::size_t start = 0;
  // Measures the bytes between one newline and the next.
  for (std::size_t end; (end = usage.find('\n', start)) != std::string::npos; start = end + 1)
    EXPECT_LE(end - start, 80u) << usage.substr(start, end - start);
}

// The real program answers without a terminal, a station or TALVO_CALL: its output goes to
// a pipe here, where a normal run would refuse to start.
TEST(CommandLine, TheProgramAnswersHelpAndVersionWithoutATerminal) {
  talvo::testing::TempDir dir;
  struct Case {
    const char* args;
    int status;
    const char* output;
  } cases[] = {
      {"--help", 0, "Usage: talvo"},
      {"--version", 0, "TALVO 1.86"},
      {"--nonsense", 2, "talvo: unknown option --nonsense"},
  };
  for (const auto& c : cases) {
    // Runs in an empty folder with TALVO_CALL and TALVO_KEYS unset. Standard error is merged into
    // the captured output and input comes from /dev/null, so there is no terminal.
    const std::string command = "cd '" + dir.path().string() + "' && env -u TALVO_CALL -u TALVO_KEYS '" +
                                TALVO_BINARY + "' " + c.args + " 2>&1 </dev/null";
    FILE* pipe = popen(command.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    std::string output;
    char buffer[512];
    while (std::size_t n = std::fread(buffer, 1, sizeof buffer, pipe)) output.append(buffer, n);
    const int raw = pclose(pipe);
    // A run ended by a signal counts as -1, so it never matches an expected status.
    EXPECT_EQ(WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, c.status) << c.args;
    EXPECT_EQ(output.rfind(c.output, 0), 0u) << c.args << ": " << output;
  }
}

}  // namespace
}  // namespace talvo
