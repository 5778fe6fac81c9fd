/*
 * Plays the start-up title. The first two letters of the name each follow a group of tones, and
 * the remaining letters follow pauses, all at row 9, column 36. Then the subtitle climbs from row
 * 23 to row 11, and the notice and the station line stay for three seconds.
 */
#include "shell/title.h"

#include <initializer_list>

#include "shell/helpers.h"

namespace talvo {
namespace {

void pause(App& app, double seconds) { app.host.keyboard.waitKeyFor(seconds); }

void tones(App& app, int frequency, std::initializer_list<int> lengths) {
  for (int length : lengths) app.host.tone(frequency, length);
}

}  // namespace

void showTitle(App& app) {
  // A frequency of 0 is passed when sound is off, rather than skipping the calls, so the tone
  // lengths stay the same.
  const int cwTone = app.settings.yes("ZBEEP_ON") ? 750 : 0;
  app.forms.clear();
  pause(app, 0.5);
  tones(app, cwTone, {3, 1, 1});
  pause(app, 0.2);
  app.forms.say(9, 36, "T");
  tones(app, cwTone, {3, 1, 1, 3});
  app.forms.say(9, 36, "T A");
  for (const char* letters : {"T A L", "T A L V", "T A L V O"}) {
    pause(app, 0.4);
    app.forms.say(9, 36, letters);
  }
  pause(app, 0.4);
  for (int creep = 23; creep >= 11; --creep) {
    // Blanks the row the subtitle stood on one step earlier, so it leaves no trail; the
    // 31-character subtitle fills columns 25 to 55 exactly.
    app.forms.clearRect(creep + 1, 25, creep + 1, 55);
    app.forms.say(creep, 25, "The Complete DX Tracking System");
    pause(app, 0.05);
  }
  pause(app, 1);
  app.forms.say(17, 0, CENTER("Copyright (C) 1992 VORNE Software"));
  app.forms.say(18, 0, CENTER("All Rights Reserved"));
  app.forms.say(24, 1, app.USERCALL + " version " + app.VERSION);
  pause(app, 3);
  app.forms.clear();
}

}  // namespace talvo
