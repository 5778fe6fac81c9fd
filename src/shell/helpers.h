// The small routines every screen shares so all of them look and sound alike: centring,
// named sounds, the bottom-line warning, padding, the Esc check of long printing runs,
// typing a correction into a field on the operator's behalf, counting a character.
#pragma once

#include <functional>
#include <span>
#include <string>
#include <string_view>

#include "forms/menu.h"

namespace talvo {

class App;

// The text led by enough blanks to centre it on an 80-column row (shown at column 0).
std::string CENTER(std::string_view text);

// The text trimmed on both sides and filled on the right with `pad` to `length`; a longer
// trimmed text comes back whole.
std::string PAD(std::string_view text, int length, char pad);

// A count right-aligned in `width` places; a wider one is shown whole, never as asterisks.
std::string countText(long n, int width);

// How many times `ch` occurs in the text.
int COUNT(char ch, std::string_view text);

// Plays a named sound: "FATAL", "ERROR", "WARNING" always; "NOTE", "ENTRY", "SAVE" only
// when ZBEEP_ON is "Y"; any other name is silent. Pauses end early at a key, which is
// consumed.
void BEEP(App& app, std::string_view name);

// The message on row 24 from column 1, a warning sound, then up to `seconds` for a key
// (consumed); row 24 is cleared again from column 1.
void WARNING(App& app, std::string_view message, double seconds);

// The message on row 24 from column 1, without a sound, for up to `seconds` or until a key
// (consumed); row 24 is cleared again from column 1. For what the operator is told, not warned of.
void showMessage(App& app, std::string_view message, double seconds);

// The ending of blocking messages: cursor to row 22, the sound, the type-ahead emptied, a
// blank line and "Press any key to continue...", then one key.
void pressAnyKey(App& app, std::string_view sound);

// Called once per record or line of a long run: a key other than Esc is swallowed; Esc
// shows "Aborted!", finishes a started printer page and throws Abandon to the innermost
// recovery block.
void CHECK_ESC(App& app);

// From inside a field check: replaces the type-ahead with keys that delete the field's
// characters, type `text` and leave the field again the way it was left (PgDn becomes
// Down, so a fill never ends the form). Returns the check's verdict, which a PgDn exit
// turns to false.
bool KBDSTUFF(App& app, bool valid, std::string_view text);

// A subsystem's light-bar menu until its Exit line is chosen: before each showing `ready`
// puts the tables as the menu expects them, the screen is cleared with the title centred on
// row 1, and the line chosen is run (the highlight stays on it). `leave`, when given, puts
// back what the menu changed, on every way out (an abandon or fault goes on after it).
void subsystemMenu(App& app, std::string_view title, std::span<const forms::MenuItem> items, int exitChoice,
                   const std::function<void()>& ready, const std::function<void(int)>& run,
                   const std::function<void()>& leave = {});

}  // namespace talvo
