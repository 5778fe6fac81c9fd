// Pick lists: a scrolling list of choices in a window.
#include <algorithm>
#include <cctype>

#include "forms/forms.h"
#include "platform/keys.h"

namespace talvo::forms {

namespace key = platform::key;

int Forms::pickList(int top, int left, int bottom, int right, const std::vector<std::string>& items, int start) {
  const int n = static_cast<int>(items.size());
  const int rows = bottom - top + 1;
  const int width = right - left + 1;
  if (n == 0 || rows <= 0 || width <= 0) return 0;

  int current = (start >= 1 && start <= n) ? start - 1 : 0;
  // Puts the starting item on the bottom row when it lies beyond the first screen; with 5 rows, 20
  // items and start 12, current is 11 and first is clamp(7, 0, 15) = 7. The upper bound stops a
  // short tail of the list leaving blank rows.
  int first = std::clamp(current - rows + 1, 0, std::max(0, n - rows));  // item on the top row
  auto draw = [&] {
    for (int r = 0; r < rows; ++r) {
      const int i = first + r;
      // Each line is cut and padded to exactly the window width so it overwrites what was there;
      // rows past the list's end draw as blanks.
      std::string line = i < n ? items[i].substr(0, width) : std::string();
      line.resize(width, ' ');
      host_.screen.write(top + r, left, line, i == current ? colours_.enhanced : colours_.standard);
    }
    host_.screen.setCursor(top + current - first, left);
  };

  for (;;) {
    // Scrolls the least needed to keep the current item visible after any move, including the page
    // keys below.
    if (current < first) first = current;
    if (current >= first + rows) first = current - rows + 1;
    draw();
    const int k = host_.keyboard.waitKey();
    switch (k) {
      case key::kEnter: return current + 1;
      case key::kEsc: return 0;
      case key::kF1: handleHotKey(k, {}); break;
      case key::kUp: current = std::max(0, current - 1); break;
      case key::kDown: current = std::min(n - 1, current + 1); break;
      case key::kPgUp:
        // Page moves shift both the item and the top row by a page, so the bar keeps its screen
        // row until the list's top stops it.
        current = std::max(0, current - rows);
        first = std::max(0, first - rows);
        break;
      case key::kPgDn:
        current = std::min(n - 1, current + rows);
        first = std::clamp(first + rows, 0, std::max(0, n - rows));
        break;
      case key::kHome:
      case key::kCtrlHome:
      case key::kCtrlPgUp: current = 0; break;
      case key::kEnd:
      case key::kCtrlPgDn: current = n - 1; break;
      default:
        // A letter moves to the next item that begins with it, round the end.
        if (k > 32 && k <= 255) {
          const int letter = std::toupper(k);
          // The search starts after the current item and wraps; the last step comes back to the
          // current item, so a lone match stays put. Only the very first character is compared,
          // blanks included.
          for (int step = 1; step <= n; ++step) {
            const int i = (current + step) % n;
            if (!items[i].empty() && std::toupper(static_cast<unsigned char>(items[i][0])) == letter) {
              current = i;
              break;
            }
          }
        }
        break;
    }
  }
}

}  // namespace talvo::forms
