/*
 * Carries out the form services that touch the screen and keyboard directly: colours, text output,
 * line input, boxes, warnings and F1 help. All drawing goes through host_.screen in the standard
 * colour, and all input through host_.keyboard. Warnings and help go to the hooks set in the
 * header when there are any. helpRequest reads the procedure stack that InProcedure pushes and
 * pops.
 */
#include "forms/forms.h"

#include "platform/keys.h"

namespace talvo::forms {

int centreColumn(std::size_t length) {
  // A length of 10 gives 35. Any length of 81 or more reaches 0 through integer halving and the
  // clamp.
  const int col = 40 - static_cast<int>(length / 2);
  return col < 0 ? 0 : col;
}

Forms::Forms(platform::Platform& host) : host_(host) {}

std::string Forms::setColour(std::string_view colourString) {
  std::string previous = colours_.text();
  colours_.apply(colourString);
  return previous;
}

int Forms::say(int row, int col, std::string_view text) {
  int end = host_.screen.write(row, col, text, colours_.standard);
  // The cursor is clamped to the last column, so text that ends at the right edge leaves it on the
  // screen.
  host_.screen.setCursor(row, end > platform::Screen::kCols - 1 ? platform::Screen::kCols - 1 : end);
  return end;
}

int Forms::sayValue(int row, int col, const store::Value& value, std::string_view picture) {
  return say(row, col, transform(value, picture, dates_));
}

void Forms::sayCentred(int row, std::string_view text) { say(row, centreColumn(text.size()), text); }

std::string Forms::acceptLine(std::size_t maxLength) {
  std::string line;
  // Echo starts at the cursor as it stands at the call, and stays on that row.
  const int row = host_.screen.cursorRow();
  const int col = host_.screen.cursorCol();
  for (;;) {
    host_.screen.setCursor(row, col + static_cast<int>(line.size()));
    int k = host_.keyboard.waitKey();
    if (k == platform::key::kEnter || k == platform::key::kEsc) return line;
    if (k == platform::key::kBksp && !line.empty()) {
      line.pop_back();
      host_.screen.put(row, col + static_cast<int>(line.size()), ' ', colours_.standard);
    } else if (k >= ' ' && k < 256 && k != 127 && line.size() < maxLength) {
      host_.screen.put(row, col + static_cast<int>(line.size()), static_cast<std::uint8_t>(k), colours_.standard);
      line += static_cast<char>(k);
    }
  }
}

void Forms::clear() {
  host_.screen.clear(colours_.standard);
  host_.screen.setCursor(0, 0);
}

void Forms::clearRect(int top, int left, int bottom, int right) {
  host_.screen.fill(top, left, bottom, right, ' ', colours_.standard);
}

void Forms::box(int top, int left, int bottom, int right, std::string_view frame) {
  // With fewer than eight frame characters, or an inverted rectangle, nothing is drawn.
  if (frame.size() < 8 || bottom < top || right < left) return;
  auto ch = [&](int i) { return static_cast<std::uint8_t>(frame[i]); };
  platform::Screen& s = host_.screen;
  const Attr a = colours_.standard;
  for (int c = left + 1; c < right; ++c) {
    s.put(top, c, ch(1), a);
    s.put(bottom, c, ch(5), a);
  }
  for (int r = top + 1; r < bottom; ++r) {
    s.put(r, right, ch(3), a);
    s.put(r, left, ch(7), a);
  }
  s.put(top, left, ch(0), a);
  s.put(top, right, ch(2), a);
  s.put(bottom, right, ch(4), a);
  s.put(bottom, left, ch(6), a);
  // The fill covers only the inside, and only when there is a ninth character and the box has room
  // inside it.
  if (frame.size() > 8 && bottom - top > 1 && right - left > 1) s.fill(top + 1, left + 1, bottom - 1, right - 1, ch(8), a);
}

void Forms::warn(std::string_view message) {
  // A hook replaces the whole default, tone and wait included.
  if (warningHook_) {
    warningHook_(message);
    return;
  }
  say(24, 1, message);
  host_.tone(220, 3);
  // Keys already typed are discarded first so they cannot cut the message short. Afterwards row 24
  // is blanked from column 1.
  host_.keyboard.clear();
  host_.keyboard.waitKeyFor(2);
  host_.screen.fill(24, 1, 24, platform::Screen::kCols - 1, ' ', colours_.standard);
}

HelpRequest Forms::helpRequest(std::string field) const {
  HelpRequest request;
  if (!procedures_.empty()) {
    request.procedure = procedures_.back().name;
    request.line = procedures_.back().line;
  }
  request.field = std::move(field);
  return request;
}

bool Forms::handleHotKey(int key, const std::string& field) {
  if (key == platform::key::kF1) {
    // F1 counts as handled even when no help hook is set, so the caller never treats it as typing.
    if (helpHook_) helpHook_(helpRequest(field));
    return true;
  }
  return false;
}

void Forms::setMessages(bool on, int row, bool centred) {
  messagesOn_ = on;
  messageRow_ = row;
  messageCentred_ = centred;
}

}  // namespace talvo::forms
