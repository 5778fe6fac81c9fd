// One entry field: a variable edited in place through a picture. The field keeps an edit
// buffer (what the operator sees) and writes it back to the variable when it is left.
// It knows nothing of the screen; the read draws it and feeds it keys.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "forms/picture.h"
#include "store/date.h"
#include "store/value.h"

namespace talvo::forms {

// A field check: runs when the field is left (LASTKEY() tells how); false keeps the
// cursor in the field. It reads the variable, which already holds the edited value.
using Check = std::function<bool()>;

class EntryField {
 public:
  EntryField(store::Value& variable, int row, int col, std::string_view picture, Check check, std::string name);

  // Fills the buffer from the variable and puts the cursor on the first editable place.
  // Entering the field also remembers the value that Ctrl-U and Esc go back to.
  void load(const store::DateFormat& dates, bool entering);

  enum class Assign { Unchanged, Changed, Invalid };
  // Writes the buffer to the variable. Invalid (a date that is no date) leaves the
  // variable alone.
  Assign assign(const store::DateFormat& dates);
  // Ctrl-U: the variable and the buffer go back to the value the field was entered with.
  void undo(const store::DateFormat& dates);

  // Editing keys. Typing a character the template refuses does nothing; typing past the
  // last place keeps the cursor there and refuses more until the cursor moves.
  void type(char c, bool insert);
  void del();
  void backspace();
  void left();
  void right();
  void home();
  void end();

  std::string visibleText() const;  // the part of the buffer on screen (@S scrolls)
  int cursorOffset() const { return pos_ - offset_; }
  int width() const;                // columns on screen
  const std::string& buffer() const { return buffer_; }

  int row() const { return row_; }
  int col() const { return col_; }
  const std::string& name() const { return name_; }
  const Check& check() const { return check_; }
  store::Value& variable() { return *variable_; }

 private:
  bool editable(int i) const;
  int firstEditable() const;
  int lastEditable() const;
  int nextEditable(int from) const;  // first editable after `from`, or -1
  int prevEditable(int from) const;  // last editable before `from`, or -1
  int segmentEnd(int i) const;       // last editable place of the run holding i
  void moveTo(int pos);
  void deleteAt(int pos);
  void typeDecimalPoint();
  bool floatPoint(int dot);  // @F: the point after more digits than its places; false: not so
  void clearNumber();
  void scrollToCursor();
  std::string bufferFromValue(const store::Value& value, const store::DateFormat& dates) const;

  store::Value* variable_;
  int row_;
  int col_;
  Picture picture_;
  Check check_;
  std::string name_;

  std::string tmpl_;  // one template character per buffer place (literals as themselves)
  std::string buffer_;
  store::Value original_;
  int pos_ = 0;
  int offset_ = 0;          // first buffer place on screen
  bool full_ = false;       // the last place was typed; more typing is refused
  bool clearPending_ = false;  // numbers: the first typed character starts a new number
};

}  // namespace talvo::forms
