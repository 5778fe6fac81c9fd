#include <gtest/gtest.h>

#include "shell/command_line.h"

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

}  // namespace
}  // namespace talvo
