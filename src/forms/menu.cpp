// Light-bar menus.
#include <cctype>

#include "forms/forms.h"
#include "platform/keys.h"

namespace talvo::forms {

namespace key = platform::key;

namespace {

// Upper-cases the first non-blank character; an empty or all-blank text gives 0, which no typed
// key in the letter range can match.
char firstLetter(const std::string& text) {
  for (char c : text)
    if (c != ' ') return static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return 0;
}

}  // namespace

// Clears the whole message row first so a shorter message leaves no tail of the previous one; with
// messages off nothing is drawn at all.
void Forms::showMessage(const MenuItem& item) {
  if (!messagesOn_) return;
  host_.screen.fill(messageRow_, 0, messageRow_, platform::Screen::kCols - 1, ' ', colours_.standard);
  const int col = messageCentred_ ? centreColumn(item.message.size()) : 0;
  host_.screen.write(messageRow_, col, item.message, colours_.standard);
}

int Forms::menu(std::span<const MenuItem> items, int choice) {
  const int n = static_cast<int>(items.size());
  if (n == 0) return 0;
  for (const MenuItem& item : items) host_.screen.write(item.row, item.col, item.text, colours_.standard);
  // A starting choice outside 1..n starts on the first item.
  int current = (choice >= 1 && choice <= n) ? choice - 1 : 0;
  for (;;) {
    const MenuItem& item = items[current];
    host_.screen.write(item.row, item.col, item.text, colours_.enhanced);
    showMessage(item);
    host_.screen.setCursor(item.row, item.col);
    const int k = host_.keyboard.waitKey();
    int next = current;
    switch (k) {
      case key::kEnter:
        return current + 1;
      case key::kEsc:
        return 0;
      case key::kF1:
        // Continuing skips the unhighlight below, so the same item stays lit after the help.
        handleHotKey(k, {});
        continue;
      case key::kUp:
      case key::kLeft:
        // Adding n before subtracting keeps the operand non-negative: with n = 4, Up from item 0
        // gives (0 + 3) % 4 = 3, the last item.
        next = (current + n - 1) % n;
        break;
      case key::kDown:
      case key::kRight:
        next = (current + 1) % n;
        break;
      case key::kHome:
        next = 0;
        break;
      case key::kEnd:
        next = n - 1;
        break;
      default:
        // A letter selects at once: the first item whose first non-blank character matches is lit,
        // its message shown and its 1-based position returned; an unmatched key is ignored.
        if (k > 32 && k <= 255) {
          const char letter = static_cast<char>(std::toupper(k));
          for (int i = 0; i < n; ++i) {
            if (firstLetter(items[i].text) != letter) continue;
            host_.screen.write(item.row, item.col, item.text, colours_.standard);
            host_.screen.write(items[i].row, items[i].col, items[i].text, colours_.enhanced);
            showMessage(items[i]);
            return i + 1;
          }
        }
        continue;
    }
    // The old item is put back to the standard colour here because the loop's top lights only the
    // new one.
    host_.screen.write(item.row, item.col, item.text, colours_.standard);
    current = next;
  }
}

}  // namespace talvo::forms
