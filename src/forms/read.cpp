// Entry fields and the read that edits them.
#include "forms/forms.h"
#include "platform/keys.h"

namespace talvo::forms {

namespace key = platform::key;

// The field is only queued and drawn here; it is edited when read() runs.
void Forms::get(int row, int col, store::Value& variable, std::string_view picture, Check check, std::string name) {
  pending_.emplace_back(variable, row, col, picture, std::move(check), std::move(name));
  pending_.back().load(dates_, true);
  showField(pending_.back(), colours_.unselected);
}

// The field starts one column after the column say returns for the label's end.
void Forms::sayGet(int row, int col, std::string_view label, store::Value& variable, std::string_view picture,
                   Check check, std::string name) {
  const int end = say(row, col, label);
  get(row, end + 1, variable, picture, std::move(check), std::move(name));
}

void Forms::showField(EntryField& field, Attr attr) {
  host_.screen.write(field.row(), field.col(), field.visibleText(), attr);
}

void Forms::placeCursor(EntryField& field) {
  int col = field.col() + field.cursorOffset();
  // An offset past the screen's edge puts the cursor on the last column.
  host_.screen.setCursor(field.row(), col < platform::Screen::kCols ? col : platform::Screen::kCols - 1);
}

int Forms::read() {
  // Taken out first, so a check may lay out and read fields of its own.
  std::vector<EntryField> fields = std::move(pending_);
  std::vector<FormKey> keys = std::move(pendingKeys_);
  pending_.clear();
  pendingKeys_.clear();
  updated_ = false;
  // With nothing queued the last key is returned unchanged and the cursor is not touched.
  if (fields.empty()) return host_.keyboard.lastKey();
  struct Current {
    Forms& forms;
    std::vector<EntryField>* fields;
    std::vector<FormKey>* keys;
    ~Current() {
      forms.readFields_ = fields;
      forms.readKeys_ = keys;
    }
  } outer{*this, readFields_, readKeys_};
  readFields_ = &fields;
  readKeys_ = &keys;

  const bool cursorWasVisible = host_.screen.cursorVisible();
  host_.screen.setCursorVisible(true);
  host_.screen.setInsertCursor(insert_);

  int exitKey = key::kEnter;
  size_t i = 0;
  for (;;) {
    EntryField& field = fields[i];
    // Reloaded on each entry because a check or form key may have changed the variable since.
    field.load(dates_, true);
    Leave leave = editField(field, exitKey);
    showField(field, colours_.unselected);
    // Next on the last field, Previous on the first, End and Escape all end the read; Up on the
    // first field ends it with exitKey set to Up.
    if (leave == Leave::Next && i + 1 < fields.size()) {
      ++i;
    } else if (leave == Leave::Previous && i > 0) {
      --i;
    } else {
      break;
    }
  }
  host_.screen.setCursorVisible(cursorWasVisible);
  // Stored so a later read with no fields returns the same key.
  host_.keyboard.setLastKey(exitKey);
  return exitKey;
}

// Edits one field until it is left with a key that leaves and its check accepts.
Forms::Leave Forms::editField(EntryField& field, int& exitKey) {
  for (;;) {
    showField(field, colours_.enhanced);
    placeCursor(field);
    const int k = host_.keyboard.waitKey();
    Leave leave = Leave::Stay;
    switch (k) {
      case key::kF1:
        handleHotKey(k, field.name());
        continue;
      case key::kF2:
        // F2 ends the read only when the hook is set and returns true, and then the edit is not
        // assigned or checked.
        if (deleteToggleHook_ && deleteToggleHook_()) {
          exitKey = k;
          return Leave::End;
        }
        continue;
      case key::kEsc:
        // Escape puts back the value from before the edit and leaves without the assignment or
        // check.
        field.undo(dates_);
        exitKey = k;
        return Leave::Escape;
      case key::kEnter:
      case key::kDown:
      case key::kTab:
        leave = Leave::Next;
        break;
      case key::kUp:
        leave = Leave::Previous;
        break;
      case key::kPgDn:
      case key::kPgUp:
      case key::kCtrlW:
        leave = Leave::End;
        break;
      case key::kIns:
        insert_ = !insert_;
        host_.screen.setInsertCursor(insert_);
        continue;
      case key::kDel: field.del(); continue;
      case key::kBksp: field.backspace(); continue;
      case key::kLeft: field.left(); continue;
      case key::kRight: field.right(); continue;
      case key::kHome: field.home(); continue;
      case key::kEnd: field.end(); continue;
      case key::kCtrlU: field.undo(dates_); continue;
      default:
        // Form keys come before typing, so a form key in the printable range never types.
        if (runFormKey(k, field)) continue;
        if (k >= 32 && k <= 255 && k != 127) field.type(static_cast<char>(k), insert_);
        continue;
    }

    // Leaving: the edited value goes to the variable, then the check has its say.
    EntryField::Assign assigned = field.assign(dates_);
    if (assigned == EntryField::Assign::Invalid) {
      // What was typed stays for the operator to mend.
      warn("Invalid date");
      // The typed text is kept and the cursor goes home; the field is not left.
      field.home();
      continue;
    }
    if (assigned == EntryField::Assign::Changed) updated_ = true;
    field.load(dates_, false);
    // A field without a check is always accepted; the reload before it shows the assigned value as
    // the variable holds it.
    bool accepted = !field.check() || field.check()();
    // The check may have changed the variable (fills); show what it holds now.
    field.load(dates_, false);
    // A refused field stays in edit showing what the variable now holds.
    if (!accepted) continue;
    exitKey = k;
    return leave;
  }
}

// Runs the first form key bound to this key, snapshotting every field's variable so any change
// marks the read updated. It returns false outside a read or when no key matches.
bool Forms::runFormKey(int key, EntryField& field) {
  if (!readKeys_ || !readFields_) return false;
  for (const FormKey& formKey : *readKeys_) {
    if (formKey.key != key) continue;
    std::vector<store::Value> before;
    for (EntryField& f : *readFields_) before.push_back(f.variable());
    formKey.action();
    for (std::size_t i = 0; i < readFields_->size(); ++i) {
      EntryField& f = (*readFields_)[i];
      const bool changed = !(f.variable() == before[i]);
      if (changed) updated_ = true;
      // The current field is reloaded only when the action changed its variable, so unassigned
      // typing in it survives; editField's loop redraws it lit.
      if (&f == &field && !changed) continue;
      f.load(dates_, false);
      if (&f != &field) showField(f, colours_.unselected);
    }
    return true;
  }
  return false;
}

}  // namespace talvo::forms
