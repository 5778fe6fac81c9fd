/*
 * Shows a full-screen printer error over whatever was displayed and waits until the operator
 * presses C or A. Continuing restores the saved screen and the earlier colour; aborting detaches
 * the printer, restores the colour and throws Abandon.
 */
#include "shell/print_error.h"

#include "data/abandon.h"
#include "data/app.h"
#include "shell/helpers.h"

namespace talvo {

bool PRINT_ERRO(App& app, const std::string&, int) {
  forms::Forms& forms = app.forms;
  const platform::Screen::Image saved = forms.saveScreen();
  const std::string previous = forms.setColour(app.colours.CLRFATAL);
  forms.clear();
  forms.say(1, 0, CENTER("Printer Error!"));
  forms.say(11, 0, CENTER("The printer is not ready.  Correct the problem"));
  forms.say(13, 0, CENTER("and press C to Continue, or A to Abort printing."));
  BEEP(app, "ERROR");
  for (;;) {
    const int key = forms.inkey(0);
    if (key == 'A' || key == 'a') {
      app.printer.detach();
      forms.setColour(previous);
      throw Abandon();
    }
    if (key == 'C' || key == 'c') break;
  }
  forms.setColour(previous);
  forms.restoreScreen(saved);
  // The message line is blanked after the restore, and the cursor is left at its start.
  forms.clearRect(24, 0, 24, 79);
  forms.moveCursor(24, 0);
  return true;
}

}  // namespace talvo
