#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>

#include "data/layouts.h"
#include "shell/errors.h"
#include "store/file_io.h"
#include "support/headless_app.h"
#include "support/screen_spy.h"

namespace talvo {
namespace {

using testing::HeadlessApp;
using testing::RowContains;

// Every fault class reaches its own screen with the fault line where the operator reads it.
TEST(FatalScreens, ShowTitleAdviceAndFaultLineByClass) {
  struct Case {
    std::function<void()> raise;
    const char* title;
    int adviceRow;
    const char* advice;
    int faultRow;
    const char* faultLine;
  } cases[] = {
      {[] { throw store::ExpressionFault("Band+1", "type mismatch"); }, "Fatal Expression Error!", 10,
       "        SET KORVAL=E000;V016;R048", 16, "        Procedure QSOMENU line 7, type mismatch in Band+1"},
      {[] { throw store::UndefinedFault("ZNOSUCH"); }, "Fatal Undefined Error!", 6,
       "  \"pop-up\" programs from memory before you run TALVO.", 16,
       "        Procedure QSOMENU line 7, Undefined identifier ZNOSUCH"},
      {[] { throw std::runtime_error("out of memory"); }, "Fatal Miscellaneous Error!", 14,
       "  If unsuccessful, report the following message to VORNE Software :", 16,
       "        Procedure QSOMENU line 7, out of memory"},
      {[] { throw store::OpenFault("B:HAMQSO.DBF", ENOENT, "cannot open"); }, "Fatal Open Error!", 7,
       "  be too small.", 16, "        Procedure QSOMENU line 7, Open error B:HAMQSO.DBF (2)"},
      {[] { throw store::DatabaseFault("HAMCTY.DBF", "record count beyond the file"); }, "Fatal Database Error!", 9,
       "  Otherwise, report the following message to VORNE Software :", 12,
       "        Procedure QSOMENU line 7, HAMCTY.DBF: record count beyond the file"},
  };
  for (const Case& c : cases) {
    HeadlessApp t("{Enter}");
    try {
      c.raise();
    } catch (const std::exception& e) {
      showFatal(t.app, classifyFault(e, "QSOMENU", 7));
    }
    EXPECT_TRUE(RowContains(t.screen(), 1, c.title)) << c.title;
    EXPECT_EQ(t.screen().rowText(c.adviceRow), c.advice) << c.title;
    EXPECT_EQ(t.screen().rowText(c.faultRow), c.faultLine) << c.title;
    EXPECT_EQ(t.screen().rowText(23), "Press any key to continue...");
    EXPECT_EQ(t.tones(), (std::vector<std::pair<int, int>>{{220, 10}, {440, 10}, {880, 10}}));
  }
}

// A cause too long for the fault line goes on the line below it.
TEST(FatalScreens, TheSystemsWordsForAnOpenErrorFollowTheFaultLine) {
  HeadlessApp t("{Enter}");
  showFatal(t.app, classifyFault(store::WriteFault("B:HAMQSO.DBF", 28, "cannot write"), "QSOMENU", 7));
  EXPECT_EQ(t.screen().rowText(16), "        Procedure QSOMENU line 7, Open error B:HAMQSO.DBF (28)");
  EXPECT_EQ(t.screen().rowText(17), "        No space left on device");
}

// A full disk, a read-only disk and a refused permission are no broken installation: the
// screen names the cause first, in words the operator can act on, then the station's folder
// and what to do; the fault line keeps the error number and the system's words.
TEST(FatalScreens, AFullReadOnlyOrForbiddenDiskIsNamedFirst) {
  struct Case {
    int error;
    const char* title;
    const char* cause;  // the start of row 4
    const char* words;  // the system's words, on the fault line or below it
  } cases[] = {
      {ENOSPC, "The Disk Is Full!", "TALVO could not write HAMQSO.DBF: the disk that holds the station's files",
       "No space left on device"},
      {EDQUOT, "The Disk Is Full!", "TALVO could not write HAMQSO.DBF: the disk that holds the station's files",
       "Disk quota exceeded"},
      {EROFS, "The Station's Disk Is Read-Only!", "TALVO could not write HAMQSO.DBF: the disk that holds the station's",
       "Read-only file system"},
      {EACCES, "TALVO May Not Use The Station's Files!", "The system does not let TALVO read and write HAMQSO.DBF in",
       "Permission denied"},
      {EPERM, "TALVO May Not Use The Station's Files!", "The system does not let TALVO read and write HAMQSO.DBF in",
       "Operation not permitted"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.title);
    HeadlessApp t("{Enter}");
    showFatal(t.app, classifyFault(store::WriteFault("HAMQSO.DBF", c.error, "cannot write"), "REPLAMEM", 3));
    EXPECT_TRUE(RowContains(t.screen(), 1, c.title));
    EXPECT_EQ(t.screen().rowText(4).rfind(std::string("  ") + c.cause, 0), 0u) << t.screen().rowText(4);
    std::string all;
    for (int row = 0; row < 25; ++row) all += t.screen().rowText(row) + "\n";
    EXPECT_NE(all.find(t.dir().filename().string()), std::string::npos) << all;  // the folder
    EXPECT_EQ(all.find("CONFIG.SYS"), std::string::npos) << all;
    EXPECT_EQ(t.screen().rowText(16).rfind("        Procedure REPLAMEM line 3, Open error HAMQSO.DBF (", 0), 0u);
    EXPECT_NE(all.find(c.words), std::string::npos) << all;
    EXPECT_EQ(t.screen().rowText(23), "Press any key to continue...");
    EXPECT_EQ(t.tones(), (std::vector<std::pair<int, int>>{{220, 10}, {440, 10}, {880, 10}}));
  }
}

// A dated backup that cannot be written is a warning on row 24 naming the cause; the caller
// goes on. One that can be written says nothing.
TEST(DatedBackups, ACopyThatCannotBeWrittenIsAWarning) {
  struct Case {
    int error;  // 0: the disk takes the copy
    const char* warning;
  } cases[] = {
      {0, ""},
      {ENOSPC, "No backup of HAMQSO.DBF was made: the disk is full."},
      {EROFS, "No backup of HAMQSO.DBF was made: the disk is read-only."},
      {EACCES, "No backup of HAMQSO.DBF was made: Permission denied."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.warning);
    HeadlessApp t("{timed}{dump}");
    t.app.ws.createTable("HAMQSO.DBF", qsoLayout());
    store::FaultInjector disk;
    t.app.ws.setFaultInjector(&disk);
    if (c.error != 0) disk.refuseWrites(c.error);
    EXPECT_EQ(keepBackup(t.app, "HAMQSO.DBF"), c.error == 0);
    const auto& dumps = t.backend().dumps();
    if (c.error == 0) {
      EXPECT_TRUE(dumps.empty());
      EXPECT_TRUE(std::filesystem::exists(t.dir() / "backup"));
    } else {
      ASSERT_EQ(dumps.size(), 1u);
      EXPECT_NE(dumps[0].find(c.warning), std::string::npos) << dumps[0];
    }
  }
}

}  // namespace
}  // namespace talvo
