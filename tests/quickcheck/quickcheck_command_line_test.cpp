// The real program asked for a QuickCheck on its command line: one argument, no title, no
// menu; the answer, then a clean end.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "data/layouts.h"
#include "data/station_files.h"
#include "support/station.h"
#include "support/temp_dir.h"

namespace talvo {
namespace {

namespace fs = std::filesystem;

// A station with two contacts, its files copied to `dir` as the program would find them.
void plantStationWithContacts(const fs::path& dir) {
  // Builds the station in-process with one confirmed and one unconfirmed contact, saves the
  // settings and closes every area before copying the whole directory over dir, so the binary
  // opens the files as they were written.
  testing::Station s;
  testing::logContacts(s.app, {{.call = "W1AW", .precall = "K", .mode = "CW", .confirm = true},
                               {.call = "K1ABC", .precall = "K", .mode = "CW", .confirm = false}});
  store::Workspace& ws = s.app.ws;
  saveSettings(s.app);
  ws.closeAll();
  fs::copy(s.headless.dir(), dir, fs::copy_options::recursive | fs::copy_options::overwrite_existing);
}

// status stays -1 unless the child exited normally; screens is the text the binary wrote to
// screen.txt.
struct BinaryRun {
  int status = -1;
  std::string screens;
};

// Writes the scripted keys, then runs the binary from dir through the shell with the keys file,
// screen file, station call, a fixed clock and the shipped tables given in the environment, and
// the look-up as its only argument; console output goes to out.txt.
BinaryRun runTalvo(const fs::path& dir, const std::string& argument, const std::string& keys) {
  std::ofstream(dir / "keys.txt") << keys;
  const std::string command = "cd '" + dir.string() +
                              "' && env TALVO_KEYS=keys.txt TALVO_SCREEN=screen.txt TALVO_CALL=W1HAM "
                              "TALVO_CLOCK='1991-02-28 21:15:30' TALVO_DRIVE_A='" TALVO_SHIPPED_DIR "' '" TALVO_BINARY
                              "' '" + argument + "' >out.txt 2>&1";
  const int raw = std::system(command.c_str());
  BinaryRun r;
  r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  std::stringstream text;
  text << std::ifstream(dir / "screen.txt").rdbuf();
  r.screens = text.str();
  // Removing screen.txt lets the next case in the same directory start without this run's screens.
  fs::remove(dir / "screen.txt");
  return r;
}

// A plain call gives the country page with the call in capitals; a star before a call start gives
// the call page, where the unconfirmed contact prints in small letters. Each run dumps one screen
// and answers Esc, must exit with status 0 and shows neither the main menu nor the closing
// message.
TEST(QuickCheckCommandLine, AnswersOneArgumentInCapitalsAndEndsWithoutTheMenu) {
  talvo::testing::TempDir temp;
  const fs::path dir = temp.path();
  plantStationWithContacts(dir);

  struct Case {
    const char* argument;
    const char* title;
    const char* line;
  } cases[] = {
      {"w1aw", "Check Country - United States of America   (K)", "  W1AW          05"},
      {"*k1", "Check Call - United States of America   (K)", "  k1abc         05"},
  };
  for (const Case& c : cases) {
    BinaryRun r = runTalvo(dir, c.argument, "{dump}{Esc}");
    EXPECT_EQ(r.status, 0) << c.argument << "\n" << r.screens;
    EXPECT_NE(r.screens.find(c.title), std::string::npos) << c.argument << "\n" << r.screens;
    EXPECT_NE(r.screens.find(c.line), std::string::npos) << c.argument;
    EXPECT_EQ(r.screens.find("Main Menu"), std::string::npos) << c.argument;
    EXPECT_EQ(r.screens.find("Thank you for using TALVO!"), std::string::npos) << c.argument;
  }
}

}  // namespace
}  // namespace talvo
