// Screen form services: colours, output at a position, entry fields and reads, light-bar
// menus, pick lists and hot keys, on top of the platform's screen and keyboard.
//
// A screen procedure uses them the way the old form language did:
//   forms.say(17, 5, "Enter call ...");
//   forms.get(18, 34, lookup, "@!");
//   forms.read();
//   choice = forms.menu(kMainMenu, choice);
#pragma once

#include <exception>
#include <optional>
#include <source_location>

#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "forms/colour.h"
#include "forms/entry.h"
#include "forms/menu.h"
#include "platform/platform.h"
#include "store/date.h"
#include "store/value.h"

namespace talvo::forms {

// What F1 hands to the help procedure: where the operator is.
struct HelpRequest {
  std::string procedure;  // innermost procedure in force ("" when none was declared)
  int line = 0;
  std::string field;      // name of the entry field being edited ("" outside reads)
};

class Forms {
 public:
  explicit Forms(platform::Platform& host);
  platform::Platform& host() { return host_; }

  // --- Colours -------------------------------------------------------------------
  // Selects a colour string; returns the previous colours as a string that selects them
  // again.
  std::string setColour(std::string_view colourString);
  const Colours& colours() const { return colours_; }

  // --- Output --------------------------------------------------------------------
  // Text in the standard colour; returns the column after it (where a SAY...GET field
  // would start one column further on).
  int say(int row, int col, std::string_view text);
  int sayValue(int row, int col, const store::Value& value, std::string_view picture = {});
  // The text centred on the row the way the menu messages are (see centreColumn).
  void sayCentred(int row, std::string_view text);
  void clear();  // whole screen, cursor to the top left
  void clearRect(int top, int left, int bottom, int right);
  // Eight frame characters from the top-left corner clockwise (corner, top, corner,
  // right side, corner, bottom, corner, left side) and an optional ninth to fill with.
  void box(int top, int left, int bottom, int right, std::string_view frame);
  platform::Screen::Image saveScreen() const { return host_.screen.save(); }
  void restoreScreen(const platform::Screen::Image& image) { host_.screen.restore(image); }
  void setCursor(bool visible) { host_.screen.setCursorVisible(visible); }
  bool cursorVisible() const { return host_.screen.cursorVisible(); }
  void moveCursor(int row, int col) { host_.screen.setCursor(row, col); }

  // --- Keys ----------------------------------------------------------------------
  // INKEY(n): waits up to n seconds for a key (0: no limit); 0 when none came.
  int inkey(double seconds) {
    return seconds > 0 ? host_.keyboard.waitKeyFor(seconds) : host_.keyboard.waitKey();
  }
  // Reads a line of text typed at the cursor (Backspace erases, Enter ends) of at most
  // maxLength characters; Esc gives back what was typed so far as well.
  std::string acceptLine(std::size_t maxLength);

  // --- Dates ---------------------------------------------------------------------
  void setDateFormat(store::DateFormat format) { dates_ = format; }
  const store::DateFormat& dateFormat() const { return dates_; }

  // --- Entry fields and reads --------------------------------------------------------
  // Adds a field to the pending read and shows it. The variable must outlive the read.
  void get(int row, int col, store::Value& variable, std::string_view picture = {}, Check check = {},
           std::string name = {});
  // A leading text and its field, which starts one column after the text.
  void sayGet(int row, int col, std::string_view label, store::Value& variable, std::string_view picture = {},
              Check check = {}, std::string name = {});
  // Edits the pending fields, then forgets them. Returns the key that ended the read,
  // which is also LASTKEY() afterwards: Esc, PgDn, PgUp, Ctrl-W, Up on the first field,
  // Down or Enter on the last.
  int read();
  // The same with the cursor shown while the operator types, hidden again after (the screens
  // keep it hidden between reads).
  int readWithCursor() {
    setCursor(true);
    const int key = read();
    setCursor(false);
    return key;
  }
  // A key the pending read hands to an action of the form (as the fields, forgotten when the
  // read ends). The action may change the fields' variables: afterwards every field shows
  // what its variable holds, the field being edited only when its own variable changed (so
  // what the operator is typing stays).
  void onKey(int key, std::function<void()> action) { pendingKeys_.push_back({key, std::move(action)}); }
  void clearGets() {
    pending_.clear();
    pendingKeys_.clear();
  }
  bool pendingGets() const { return !pending_.empty(); }
  int lastKey() const { return host_.keyboard.lastKey(); }  // LASTKEY()
  bool updated() const { return updated_; }                 // UPDATED(): a field changed in the last read
  bool insertMode() const { return insert_; }

  // --- Menus and pick lists ----------------------------------------------------------
  // The message row of light-bar menus: on at row 21, centred, unless switched.
  void setMessages(bool on, int row = 21, bool centred = true);
  bool messagesOn() const { return messagesOn_; }
  // Light-bar menu; the highlight starts on `choice` (1-based; out of range means the
  // first). Returns the choice made, 0 for Esc. The caller keeps it for next time.
  int menu(std::span<const MenuItem> items, int choice);
  // A scrolling list in the window (top, left)-(bottom, right) in the current colours.
  // Returns the 1-based item chosen with Enter, 0 when the operator leaves with Esc.
  int pickList(int top, int left, int bottom, int right, const std::vector<std::string>& items, int start = 1);

  // --- Hot keys, warnings and the procedure in force ----------------------------------
  // F1 in reads, menus and pick lists.
  void setHelpHook(std::function<void(const HelpRequest&)> hook) { helpHook_ = std::move(hook); }
  // F2 in reads (the deletion toggle of the record editor). When the hook answers true the
  // read ends at once with F2 as its key, without the field's check. Returns the hook it
  // replaces, so a caller can put it back.
  std::function<bool()> setDeleteToggleHook(std::function<bool()> hook) {
    std::swap(hook, deleteToggleHook_);
    return hook;
  }
  // How the services tell the operator about input they cannot take (a date that is no
  // date). By default: the message on row 24, a low tone, up to 2 seconds.
  void setWarningHook(std::function<void(std::string_view)> hook) { warningHook_ = std::move(hook); }
  void warn(std::string_view message);

  HelpRequest helpRequest(std::string field = {}) const;
  void pushProcedure(std::string name, int line) {
    procedures_.push_back({std::move(name), line});
    faultSite_.reset();
  }
  void popProcedure() {
    if (!procedures_.empty()) procedures_.pop_back();
  }
  std::string procedure() const { return procedures_.empty() ? std::string() : procedures_.back().name; }
  // Where the fault now unwinding the procedures arose: the innermost procedure it left.
  struct FaultSite {
    std::string name;
    int line = 0;
  };
  void noteFaultSite() {
    if (!faultSite_ && !procedures_.empty()) faultSite_ = FaultSite{procedures_.back().name, procedures_.back().line};
  }
  std::optional<FaultSite> faultSite() const { return faultSite_; }

 private:
  struct ProcedureFrame {
    std::string name;
    int line;
  };

  struct FormKey {
    int key;
    std::function<void()> action;
  };
  void showField(EntryField& field, Attr attr);
  bool runFormKey(int key, EntryField& field);
  void placeCursor(EntryField& field);
  bool handleHotKey(int key, const std::string& field);
  enum class Leave { Stay, Next, Previous, End, Escape };
  Leave editField(EntryField& field, int& exitKey);
  void showMessage(const MenuItem& item);

  platform::Platform& host_;
  Colours colours_;
  store::DateFormat dates_;
  std::vector<EntryField> pending_;
  std::vector<FormKey> pendingKeys_;
  // The read under way: its fields and form keys (a check may run a read of its own).
  std::vector<EntryField>* readFields_ = nullptr;
  std::vector<FormKey>* readKeys_ = nullptr;
  bool updated_ = false;
  bool insert_ = false;
  bool messagesOn_ = true;
  int messageRow_ = 21;
  bool messageCentred_ = true;
  std::vector<ProcedureFrame> procedures_;
  std::optional<FaultSite> faultSite_;
  std::function<void(const HelpRequest&)> helpHook_;
  std::function<bool()> deleteToggleHook_;
  std::function<void(std::string_view)> warningHook_;
};

// "In procedure X" for the help procedure and the fatal-error screens, for as long as the
// guard lives. The line defaults to the line of the guard in our source. When the guard is
// left by an exception, the innermost procedure left that way is kept as the fault site.
class InProcedure {
 public:
  InProcedure(Forms& forms, std::string name, int line = std::source_location::current().line())
      : forms_(forms), exceptions_(std::uncaught_exceptions()) {
    forms_.pushProcedure(std::move(name), line);
  }
  ~InProcedure() {
    if (std::uncaught_exceptions() > exceptions_) forms_.noteFaultSite();
    forms_.popProcedure();
  }
  InProcedure(const InProcedure&) = delete;
  InProcedure& operator=(const InProcedure&) = delete;

 private:
  Forms& forms_;
  int exceptions_;
};

// The column at which a text of this length is centred on an 80-column row:
// 40 less half its length, never before column 0.
int centreColumn(std::size_t length);

}  // namespace talvo::forms
