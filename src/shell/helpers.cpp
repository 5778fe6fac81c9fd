#include "shell/helpers.h"

#include <array>

#include "data/abandon.h"
#include "data/app.h"
#include "platform/keys.h"
#include "store/scope_guard.h"
#include "store/value.h"

namespace talvo {

namespace key = platform::key;

std::string CENTER(std::string_view text) {
  return std::string(forms::centreColumn(text.size()), ' ') + std::string(text);
}

std::string PAD(std::string_view text, int length, char pad) {
  std::string out(store::trim(text));
  if (static_cast<int>(out.size()) < length) out.append(length - out.size(), pad);
  return out;
}

std::string countText(long n, int width) {
  std::string digits = std::to_string(n);
  return static_cast<int>(digits.size()) < width ? store::blanks(width - static_cast<int>(digits.size())) + digits
                                                 : digits;
}

int COUNT(char ch, std::string_view text) {
  int n = 0;
  for (char c : text) n += c == ch;
  return n;
}

namespace {

struct Tone {
  int frequency;
  int eighteenths;
};

struct Sound {
  std::string_view name;
  bool always;                 // false: only with ZBEEP_ON "Y"
  std::array<Tone, 3> tones;   // frequency 0 ends the list
  double pauseSeconds;
};

constexpr std::array<Sound, 6> kSounds = {{
    {"FATAL", true, {{{220, 10}, {440, 10}, {880, 10}}}, 0},
    {"ERROR", true, {{{220, 10}, {440, 10}, {0, 0}}}, 0},
    {"WARNING", true, {{{220, 3}, {0, 0}, {0, 0}}}, 0.5},
    {"NOTE", false, {{{660, 2}, {0, 0}, {0, 0}}}, 0.5},
    {"ENTRY", false, {{{880, 1}, {0, 0}, {0, 0}}}, 0},
    {"SAVE", false, {{{880, 1}, {770, 1}, {0, 0}}}, 0},
}};

void clearWarningRow(App& app) {
  app.host.screen.fill(24, 1, 24, platform::Screen::kCols - 1, ' ', app.forms.colours().standard);
}

}  // namespace

void BEEP(App& app, std::string_view name) {
  for (const Sound& sound : kSounds) {
    if (sound.name != name) continue;
    if (!sound.always && !app.settings.yes("ZBEEP_ON")) return;
    for (const Tone& tone : sound.tones)
      if (tone.frequency) app.host.tone(tone.frequency, tone.eighteenths);
    if (sound.pauseSeconds > 0) app.host.keyboard.waitKeyFor(sound.pauseSeconds);
    return;
  }
}

void WARNING(App& app, std::string_view message, double seconds) {
  app.forms.say(24, 1, message);
  BEEP(app, "WARNING");
  app.host.keyboard.clear();
  app.host.keyboard.waitKeyFor(seconds);
  clearWarningRow(app);
}

void showMessage(App& app, std::string_view message, double seconds) {
  app.forms.say(24, 1, message);
  app.forms.inkey(seconds);
  clearWarningRow(app);
}

void pressAnyKey(App& app, std::string_view sound) {
  app.forms.moveCursor(22, 0);
  BEEP(app, sound);
  app.host.keyboard.clear();
  app.forms.say(23, 0, "Press any key to continue...");
  app.forms.moveCursor(23, 28);
  app.forms.inkey(0);
}

void CHECK_ESC(App& app) {
  if (app.host.keyboard.pollKey() != key::kEsc) return;
  app.printer.DEV_PRINT = false;
  app.forms.clear();
  app.forms.say(11, 0, CENTER("Aborted!"));
  BEEP(app, "WARNING");
  app.host.keyboard.clear();
  app.host.keyboard.waitKeyFor(2);
  if (!app.printer.atTopLeft()) {
    // Finish the page the printer was on, so the next run starts on a fresh sheet. The
    // run is being abandoned either way, so a printer that no longer answers is not
    // reported a second time here.
    app.printer.send("\r\n\f");
    app.printer.row = 0;
    app.printer.col = 0;
  }
  throw Abandon();
}

void subsystemMenu(App& app, std::string_view title, std::span<const forms::MenuItem> items, int exitChoice,
                   const std::function<void()>& ready, const std::function<void(int)>& run,
                   const std::function<void()>& leave) {
  store::OnExit leaving([&] {
    if (leave) leave();
  });
  for (int menuChoice = 1;;) {
    app.forms.setMessages(true, 21, true);
    ready();
    app.forms.clear();
    app.forms.say(1, 0, CENTER(title));
    app.host.keyboard.clear();
    menuChoice = app.forms.menu(items, menuChoice);
    if (menuChoice == exitChoice) break;
    run(menuChoice);
  }
}

bool KBDSTUFF(App& app, bool valid, std::string_view text) {
  platform::Keyboard& keyboard = app.host.keyboard;
  const int exitKey = keyboard.lastKey();
  // The sound comes first: the warning sound's pause ends at a key and would otherwise
  // swallow the first of the keys queued below.
  if (store::trim(text) == "?") {
    BEEP(app, "WARNING");
  } else if (!text.empty()) {
    BEEP(app, "ENTRY");
  }
  // The replacement is typed, so a control character in it would act as a key (Enter,
  // Esc, ...); it goes in as a blank instead.
  std::string typing(text.size(), static_cast<char>(key::kDel));
  for (char c : text) typing += static_cast<unsigned char>(c) < 32 ? ' ' : c;
  keyboard.clear();
  if (exitKey != key::kPgDn) {
    keyboard.stuff(typing);
    if (exitKey != key::kNone) keyboard.push(exitKey);
  } else if (valid) {
    valid = false;
    keyboard.push(key::kDown);
  } else {
    keyboard.stuff(typing);
    keyboard.push(key::kDown);
  }
  return valid;
}

}  // namespace talvo
