// The QSL functions in a whole run of the program: from the main menu's "Q" through tagging
// to a label file.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "data/layouts.h"
#include "data/station_files.h"
#include "printer/printed_file.h"
#include "support/headless_app.h"
#include "support/station.h"
#include "support/temp_dir.h"
#include "top/talvo.h"

namespace talvo {
namespace {

namespace fs = std::filesystem;
using store::Value;
using testing::HeadlessApp;
using testing::HeadlessAppOptions;
using testing::LoggedContact;
using testing::Station;

TEST(QslProgram, TagAllUnconfirmedThenPrintTheirLabels) {
  testing::TempDir dir;
  {
    Station s("", testing::clockAt("1992-05-14 09:41:00"));
    s.app.settings.set("ZPRINT_IO", Value(6));
    s.app.settings.set("ZLABELS", Value(4));
    LoggedContact unconfirmed{.call = "DL1ABC", .precall = "DL", .band = 14.195, .mode = "SSB", .rst = "59"};
    LoggedContact confirmed = unconfirmed;
    confirmed.call = "G3XYZ";
    confirmed.precall = "G";
    confirmed.confirm = true;
    testing::logContacts(s.app, {unconfirmed, confirmed});
    saveSettings(s.app);
    s.app.ws.closeAll();
    fs::copy(s.headless.dir(), dir.path(), fs::copy_options::recursive | fs::copy_options::overwrite_existing);
  }
  HeadlessAppOptions options = testing::clockAt("1992-05-14 09:41:00");
  options.environment["TALVO_CALL"] = "W1HAM";
  options.drives['C'] = dir.path();
  {
    // Q: QSL menu; T, A: tag every unconfirmed contact; Q: its labels after one sample.
    HeadlessApp t("QTAQ{Enter}N{Enter}XX", options);
    try {
      TALVO(t.app, {});
    } catch (const platform::KeysExhausted&) {
    }
  }
  EXPECT_EQ(testing::renderPrinted(testing::readBytes(dir.path() / "REPORT1.PRN")),
            "\nXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXX\n\n\n"
            "DL1ABC       5 Mar 91  1200   14   SSB   59  Pse\n\n");
}

}  // namespace
}  // namespace talvo
