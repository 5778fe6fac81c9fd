// The real program, run headless as an operator's script would run it.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace {

namespace fs = std::filesystem;

struct RunResult {
  int status = -1;
  std::string screens;  // every dump, "----" separated
};

class BinaryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("talvo_e2e_" + std::to_string(::getpid()) + "_" +
                                        ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }

  RunResult run(const std::string& keys, const std::string& env = "", const std::string& args = "") {
    std::ofstream(dir_ / "keys.txt") << keys;
    std::string command = "cd '" + dir_.string() + "' && env TALVO_KEYS=keys.txt TALVO_SCREEN=screen.txt " +
                          "TALVO_CLOCK='1991-02-28 21:15:30' " + env + " '" + TALVO_BINARY + "' " + args +
                          " >out.txt 2>&1";
    int raw = std::system(command.c_str());
    RunResult r;
    r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    std::ifstream in(dir_ / "screen.txt");
    std::stringstream text;
    text << in.rdbuf();
    r.screens = text.str();
    return r;
  }

  fs::path dir_;
};

TEST_F(BinaryTest, KeysRunningOutEndWithStatusThreeAndTheFinalScreen) {
  RunResult r = run("");
  EXPECT_EQ(r.status, 3);
  EXPECT_NE(r.screens.find("----\n"), std::string::npos);
}

TEST_F(BinaryTest, AnUnknownKeyNameStopsBeforeStarting) {
  RunResult r = run("{Nope}");
  EXPECT_EQ(r.status, 2);
}

}  // namespace
