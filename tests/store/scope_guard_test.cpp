// The clean-up guards: when each runs, and which fault reaches the caller when the block, the
// clean-up or both fail.
#include "store/scope_guard.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

namespace talvo::store {
namespace {

enum class Guard { OnExit, OnFailure };

struct Case {
  Guard guard;
  bool blockFails;
  bool cleanUpFails;
  bool cleanUpRuns;
  const char* reaches;  // the fault the caller sees, "" for none
};

std::string run(const Case& c, bool& ran) {
  auto cleanUp = [&] {
    ran = true;
    if (c.cleanUpFails) throw std::runtime_error("clean-up");
  };
  auto block = [&] {
    if (c.blockFails) throw std::runtime_error("block");
  };
  try {
    if (c.guard == Guard::OnExit) {
      OnExit guard(cleanUp);
      block();
    } else {
      OnFailure guard(cleanUp);
      block();
    }
  } catch (const std::runtime_error& e) {
    return e.what();
  }
  return "";
}

TEST(ScopeGuard, RunsOnTheRightWaysOutAndTheFirstFaultWins) {
  const Case cases[] = {
      {Guard::OnExit, false, false, true, ""},
      {Guard::OnExit, false, true, true, "clean-up"},
      {Guard::OnExit, true, false, true, "block"},
      {Guard::OnExit, true, true, true, "block"},
      {Guard::OnFailure, false, false, false, ""},
      {Guard::OnFailure, false, true, false, ""},
      {Guard::OnFailure, true, false, true, "block"},
      {Guard::OnFailure, true, true, true, "block"},
  };
  for (const Case& c : cases) {
    bool ran = false;
    const std::string reached = run(c, ran);
    SCOPED_TRACE(std::string(c.guard == Guard::OnExit ? "OnExit" : "OnFailure") + (c.blockFails ? ", block fails" : "") +
                 (c.cleanUpFails ? ", clean-up fails" : ""));
    EXPECT_EQ(ran, c.cleanUpRuns);
    EXPECT_EQ(reached, c.reaches);
  }
}

// A guard set up while another fault is already on its way out (in a destructor that runs
// during unwinding) still hands the fault of its own clean-up to its own block.
TEST(ScopeGuard, CountsOnlyFaultsOfItsOwnBlock) {
  std::string seenInside;
  struct Unwinding {
    std::string& seen;
    ~Unwinding() {
      try {
        OnExit guard([] { throw std::runtime_error("clean-up"); });
      } catch (const std::runtime_error& e) {
        seen = e.what();
      }
    }
  };
  try {
    Unwinding u{seenInside};
    throw std::runtime_error("outer");
  } catch (const std::runtime_error&) {
  }
  EXPECT_EQ(seenInside, "clean-up");
}

}  // namespace
}  // namespace talvo::store
