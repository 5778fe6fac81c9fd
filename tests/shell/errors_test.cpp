#include <gtest/gtest.h>

#include "shell/errors.h"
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
      {[] { throw store::OpenFault("B:HAMQSO.DBF", 13, "cannot open"); }, "Fatal Open Error!", 7, "  be too small.",
       16, "        Procedure QSOMENU line 7, Open error B:HAMQSO.DBF (13) Permission denied"},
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

}  // namespace
}  // namespace talvo
