// The contest-log import in a whole run of the program: from the main menu's "U" through a
// small CT 7 file to QuickCheck finding the contact imported.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "data/layouts.h"
#include "data/station_files.h"
#include "platform/backend.h"
#include "support/headless_app.h"
#include "support/screen_spy.h"
#include "support/station.h"
#include "support/temp_dir.h"
#include "top/talvo.h"

namespace talvo {
namespace {

namespace fs = std::filesystem;

TEST(ImportProgram, ACt7FileImportedFromTheUtilitiesMenuIsFoundByQuickCheck) {
  testing::TempDir dir;
  {
    testing::Station s("", testing::clockAt("1993-12-01 12:00:00"));
    saveSettings(s.app);
    s.app.ws.closeAll();
    fs::copy(s.headless.dir(), dir.path(), fs::copy_options::recursive | fs::copy_options::overwrite_existing);
  }
  // The installation puts the layouts beside the station's tables.
  for (const char* layout : {"DXCT6.DBF", "DXCT7.DBF", "DXNA.DBF"})
    fs::copy_file(fs::path(TALVO_SHIPPED_DIR) / layout, dir.path() / layout, fs::copy_options::overwrite_existing);
  // CT 7, CQ World Wide: date, time, serial, band, mode, call, report, zone.
  std::ofstream(dir.path() / "CQWW.RES", std::ios::binary)
      << "11/27/93 1405   123  20CW   DL1ABC         599 14   \r\n"
      << "11/27/93 1406   124  20CW   JA1XYZ         599 25   \r\n";

  testing::HeadlessAppOptions options = testing::clockAt("1993-12-01 12:00:00");
  options.environment["TALVO_CALL"] = "W1HAM";
  options.drives['C'] = dir.path();
  // U: Utilities; 3: Import from CT; backup done; CT 7; CQ World Wide; the file's name over
  // the form's, labels yes; the status screen; all unconfirmed QSOs needed; X back to the
  // main menu; C: QuickCheck of the callsign DL1ABC.
  std::string keys = "U3Y{Enter}71CQWW.RES";
  for (int i = 0; i < 21 - 8; ++i) keys += "{Del}";
  keys += "{Enter}{Enter}{Enter}AXC*DL1ABC{Enter}";
  testing::HeadlessApp t(keys, options);
  try {
    TALVO(t.app, {});
  } catch (const platform::KeysExhausted&) {
  }
  // The contact's country and line: the call in small letters (no card yet), the zone and
  // the comment of the import.
  EXPECT_TRUE(testing::RowContains(t.screen(), 1, "Check Call - Germany   (DL)")) << testing::screenText(t.screen());
  EXPECT_TRUE(testing::RowContains(t.screen(), 8, "dl1abc        14          14.000 CW    27/11/93  from CT file CQWW.RES"))
      << testing::screenText(t.screen());
}

}  // namespace
}  // namespace talvo
