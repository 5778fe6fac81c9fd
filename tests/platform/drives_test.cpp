#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/drives.h"
#include "support/temp_dir.h"

namespace talvo::platform {
namespace {

namespace fs = std::filesystem;

class DrivesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    root_ = dir_.path();
    fs::create_directories(root_ / "c");
    fs::create_directories(root_ / "b");
    std::ofstream(root_ / "b" / "hamqso.dbf") << "x";
  }

  Drives drives() {
    Drives::Config config;
    config.directories['C'] = root_ / "c";
    config.directories['B'] = root_ / "b";
    return Drives(config);
  }
  talvo::testing::TempDir dir_;
  fs::path root_;
};

TEST_F(DrivesTest, ResolvesDosNamesCaseInsensitivelyOnTheirDrive) {
  Drives d = drives();
  EXPECT_EQ(*d.resolve("B:HAMQSO.DBF"), root_ / "b" / "hamqso.dbf");
  EXPECT_EQ(*d.resolve("HAM.MEM"), root_ / "c" / "HAM.MEM");  // new file, name as written
  EXPECT_FALSE(d.resolve("Q:HAM.MEM"));                       // no such drive
  d.setDefaultDrive('b');
  EXPECT_EQ(*d.resolve("hamQSO.dbf"), root_ / "b" / "hamqso.dbf");
  EXPECT_EQ(d.driveOf("C:X"), 'C');
}

TEST_F(DrivesTest, NamesCannotLeaveTheirDrive) {
  Drives d = drives();
  for (const char* name : {"C:../b/hamqso.dbf", "..\\x", "C:\\LOGS\\..\\..\\x", "C:.\\x", "", "C:\\"})
    EXPECT_FALSE(d.resolve(name)) << name;
}

// A file typed with its folders, as for a contest-log import, is found below its drive's
// directory in any letter case (the form takes the name in capitals).
TEST_F(DrivesTest, FoldersBelowTheDriveAreFoundInAnyCase) {
  fs::create_directories(root_ / "c" / "Logs");
  std::ofstream(root_ / "c" / "Logs" / "cqww.res") << "x";
  Drives d = drives();
  EXPECT_EQ(*d.resolve("C:\\LOGS\\CQWW.RES"), root_ / "c" / "Logs" / "cqww.res");
  EXPECT_EQ(*d.resolve("LOGS/NEW.RES"), root_ / "c" / "Logs" / "NEW.RES");
  EXPECT_EQ(*d.resolve("C:\\TALVO\\FILENAME.RES"), root_ / "c" / "TALVO" / "FILENAME.RES");
}

TEST_F(DrivesTest, FreeBytesHonourTheOverrideAndMissingDrives) {
  Drives d = drives();
  EXPECT_GT(d.freeBytes(0), 0u);
  EXPECT_EQ(d.freeBytes(1), 0u);  // A: not mapped here
  d.setFreeBytesOverride(999999);
  EXPECT_EQ(d.freeBytes(2), 999999u);
}

}  // namespace
}  // namespace talvo::platform
