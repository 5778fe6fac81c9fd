/*
 * Draws a fixed screen through the screen services, waits for one key, clears the screen again and
 * returns 0. The argument list is not read.
 */
#include "shell/talvo.h"

#include "platform/keys.h"

namespace talvo {

int TALVO(App& app, const std::vector<std::string>&) {
  // Until the start-up and the main menu arrive, show what the screen services can draw.
  auto& screen = app.host.screen;
  screen.clear(0x17);
  const std::string title = "TALVO - The Complete DX Tracking System";
  // The column is 40 minus half the title's length, so the 39-character title starts at column 21.
  screen.write(1, 40 - static_cast<int>(title.size()) / 2, title, 0x1F);
  screen.put(4, 20, 0xDA, 0x1E);
  screen.fill(4, 21, 4, 58, 0xC4, 0x1E);
  screen.put(4, 59, 0xBF, 0x1E);
  screen.fill(5, 20, 9, 20, 0xB3, 0x1E);
  screen.fill(5, 59, 9, 59, 0xB3, 0x1E);
  screen.put(10, 20, 0xC0, 0x1E);
  screen.fill(10, 21, 10, 58, 0xC4, 0x1E);
  screen.put(10, 59, 0xD9, 0x1E);
  screen.write(6, 24, "Beam heading 272\xF8 to K", 0x1F);
  screen.write(8, 24, "Press any key to leave.", 0x4F);
  // The cursor is left one column past the end of the prompt.
  screen.setCursor(8, 48);
  screen.setCursorVisible(true);
  app.host.keyboard.waitKey();
  screen.clear(0x07);
  return 0;
}

}  // namespace talvo
