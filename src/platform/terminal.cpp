// The ncurses backend. The terminal is put in raw mode so Ctrl-C arrives as a key (the
// break key must not stop the program), and it is restored on every way out: normal end,
// fatal screens, SIGTERM, SIGHUP and crash signals.
#ifndef _XOPEN_SOURCE_EXTENDED
#define _XOPEN_SOURCE_EXTENDED 1
#endif
#include <ncursesw/curses.h>

#include <csignal>
#include <cstdio>
#include <clocale>
#include <cstdlib>
#include <ctime>
#include <unistd.h>

#include <algorithm>
#include <array>

#include "platform/keys.h"
#include "platform/net_sources.h"
#include "platform/platform.h"

namespace talvo::platform {
namespace {

volatile std::sig_atomic_t gCursesActive = 0;

void restoreTerminal() {
  if (gCursesActive) {
    gCursesActive = 0;
    curs_set(1);
    endwin();
  }
}

void onFatalSignal(int sig) {
  restoreTerminal();
  std::signal(sig, SIG_DFL);
  std::raise(sig);
}

void installSignalHandlers() {
  for (int sig : {SIGTERM, SIGHUP, SIGSEGV, SIGABRT, SIGBUS, SIGFPE, SIGILL, SIGQUIT}) std::signal(sig, onFatalSignal);
  // Ctrl-C is a key in raw mode; should a signal still arrive, it does not stop the program.
  std::signal(SIGINT, SIG_IGN);
  std::atexit(restoreTerminal);
}

// DOS colour numbers (N B G BG R RB GR W) to curses colours.
const short kCursesColour[8] = {COLOR_BLACK, COLOR_BLUE, COLOR_GREEN, COLOR_CYAN,
                                COLOR_RED,   COLOR_MAGENTA, COLOR_YELLOW, COLOR_WHITE};

class TerminalBackend : public Backend {
 public:
  TerminalBackend() {
    colour_ = has_colors();
    if (colour_) {
      start_color();
      brightColours_ = COLORS >= 16;
      // Pair 1 + fg + 16*bg for every foreground (0-15) and background (0-7).
      for (int bg = 0; bg < 8; ++bg)
        for (int fg = 0; fg < 16; ++fg) {
          short cf = kCursesColour[fg & 7];
          if ((fg & 8) && brightColours_) cf = static_cast<short>(cf + 8);
          init_pair(static_cast<short>(1 + fg + 16 * bg), cf, kCursesColour[bg]);
        }
    }
    last_.fill(Cell{0, 0xFF});  // forces the first present to draw everything
  }

  void present(const Screen& screen) override {
    // A window made smaller than the screen would silently lose rows (the message row first):
    // one line asks for the size until the window is large enough, then everything is drawn.
    if (tooSmall()) {
      erase();
      mvaddstr(0, 0, terminalTooSmallNotice(COLS, LINES).c_str());
      curs_set(0);
      refresh();
      return;
    }
    for (int r = 0; r < Screen::kRows; ++r)
      for (int c = 0; c < Screen::kCols; ++c) {
        const Cell& cell = screen.at(r, c);
        Cell& old = last_[r * Screen::kCols + c];
        if (cell == old) continue;
        old = cell;
        draw(r, c, cell);
      }
    if (screen.cursorVisible()) {
      curs_set(screen.insertCursor() ? 2 : 1);
      move(screen.cursorRow(), screen.cursorCol());
    } else {
      curs_set(0);
    }
    refresh();
  }

  // Keys ncurses has already read come first; otherwise one poll over the keyboard and the
  // network sources, which are served as they become ready, and the screen is shown again
  // with whatever they changed on it.
  int waitKey(double timeoutSeconds, const Screen& screen) override {
    std::int64_t deadline = timeoutSeconds < 0 ? -1 : monotonicMillis() + static_cast<std::int64_t>(timeoutSeconds * 1000);
    for (;;) {
      timeout(0);
      wint_t ch = 0;
      const int rc = get_wch(&ch);
      if (rc != ERR) {
        if (rc == KEY_CODE_YES && ch == KEY_RESIZE) {
          clearok(stdscr, TRUE);
          last_.fill(Cell{0, 0xFF});
          present(screen);
          continue;
        }
        // Keys typed while only the notice shows would act on a screen the operator cannot see.
        if (tooSmall()) continue;
        const int k = rc == KEY_CODE_YES ? mapFunctionKey(ch) : mapCharacter(ch);
        if (k != key::kNone) return k;
        continue;
      }
      if (net_->news()) return key::kNews;
      std::int64_t waitMs = -1;
      if (deadline >= 0) waitMs = std::max<std::int64_t>(0, deadline - monotonicMillis());
      const bool keyboardReady = net_->wait(STDIN_FILENO, waitMs);
      // What the sources changed shows now, unless a key waits: it is read first, and the
      // screen is shown again before the next wait anyway.
      if (!keyboardReady && !net_->empty()) present(screen);
      if (net_->news()) return key::kNews;
      if (!keyboardReady && deadline >= 0 && monotonicMillis() >= deadline) return key::kNone;
    }
  }

  // A long printout asks for Esc on every line; asking the terminal (and redrawing) at most
  // every few hundredths of a second keeps the run as fast as the work itself while an Esc
  // still stops it at once to the operator's eye.
  int pollKey(const Screen& screen) override {
    const std::int64_t now = monotonicMillis();
    if (now - lastPollMillis_ < kPollIntervalMillis) return key::kNone;
    lastPollMillis_ = now;
    present(screen);
    return waitKey(0, screen);
  }

  void flushInput() override { flushinp(); }

  void tone(int frequency, int eighteenths) override {
    // A terminal can only ring its bell: it rings for warnings and errors (tones of three
    // eighteenths or more) and keeps quiet for the short clicks. A click it cannot sound
    // takes no time either: the QSO form's fills click one after another, and waiting out
    // each click would hold the chain back long enough for the operator's next keys to
    // arrive, only to be dropped when the next fill empties the type-ahead. Silence
    // (frequency 0) is a pause and is waited out.
    const bool bell = frequency > 0 && eighteenths >= 3;
    if (bell) beep();
    if (bell || frequency == 0) napms(static_cast<int>(eighteenths * 1000 / 18.2));
  }

  std::int64_t hostLocalMillis() override {
    timespec ts{};
    clock_gettime(CLOCK_REALTIME, &ts);
    std::tm local{};
    localtime_r(&ts.tv_sec, &local);
    return (static_cast<std::int64_t>(ts.tv_sec) + local.tm_gmtoff) * 1000 + ts.tv_nsec / 1000000;
  }

  bool hasColour() const override { return colour_; }

  // The terminal's own screen comes back when curses ends; what the program left on its last
  // screen (the farewell, or a fatal fault's report) is written there too, as it would stay
  // on a DOS screen above the prompt, and the prompt starts on a line of its own below it.
  //
  // A terminal without an alternate screen (vt100, a console) keeps what curses drew instead:
  // there the last screen is drawn once more, and ending curses leaves the cursor on the
  // bottom row, below it; writing the rows again would scroll a copy under the old screen.
  void shutdown(const Screen& finalScreen) override {
    if (!gCursesActive) return;
    const bool keepsScreen = !hasAlternateScreen();
    if (keepsScreen && !tooSmall()) {
      present(finalScreen);
      curs_set(1);
      move(Screen::kRows - 1, 0);
      refresh();
    }
    restoreTerminal();
    if (!keepsScreen) {
      std::fputs(lastScreenText(finalScreen).c_str(), stdout);
    } else if (!finalScreen.rowText(Screen::kRows - 1).empty()) {
      std::fputs("\n", stdout);
    }
    std::fflush(stdout);
  }

 private:
  static std::int64_t monotonicMillis() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<std::int64_t>(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
  }

  void draw(int row, int col, const Cell& cell) {
    int fg = cell.attr & 0x0F;
    int bg = (cell.attr >> 4) & 0x07;
    attr_t attrs = A_NORMAL;
    short pair = 0;
    if (colour_) {
      pair = static_cast<short>(1 + fg + 16 * bg);
      if ((fg & 8) && !brightColours_) attrs |= A_BOLD;
    } else {
      if (bg > fg) attrs |= A_REVERSE;
      if (fg & 8) attrs |= A_BOLD;
    }
    wchar_t text[2] = {static_cast<wchar_t>(cp437ToUnicode(cell.ch)), 0};
    cchar_t cc;
    setcchar(&cc, text, attrs, pair, nullptr);
    // The bottom-right cell would scroll a terminal of exactly 25 rows; ins_wch avoids it.
    if (row == Screen::kRows - 1 && col == Screen::kCols - 1 && LINES == Screen::kRows && COLS == Screen::kCols) {
      mvins_wch(row, col, &cc);
    } else {
      mvadd_wch(row, col, &cc);
    }
  }

  static bool hasAlternateScreen() {
    const char* enter = tigetstr(const_cast<char*>("smcup"));
    return enter != nullptr && enter != reinterpret_cast<const char*>(-1) && *enter != '\0';
  }

  static bool tooSmall() { return LINES < Screen::kRows || COLS < Screen::kCols; }

  static int mapFunctionKey(wint_t ch) {
    switch (ch) {
      case KEY_UP: return key::kUp;
      case KEY_DOWN: return key::kDown;
      case KEY_LEFT: return key::kLeft;
      case KEY_RIGHT: return key::kRight;
      case KEY_PPAGE: return key::kPgUp;
      case KEY_NPAGE: return key::kPgDn;
      case KEY_HOME: return key::kHome;
      case KEY_END: return key::kEnd;
      case KEY_IC: return key::kIns;
      case KEY_DC: return key::kDel;
      case KEY_BACKSPACE: return key::kBksp;
      case KEY_ENTER: return key::kEnter;
      case KEY_BTAB: return key::kTab;
      default: break;
    }
    if (ch >= static_cast<wint_t>(KEY_F(1)) && ch <= static_cast<wint_t>(KEY_F(10))) {
      int n = static_cast<int>(ch - KEY_F(0));
      return n == 1 ? key::kF1 : 1 - n;  // F2 -1 ... F10 -9
    }
    return key::kNone;
  }

  static int mapCharacter(wint_t ch) {
    if (ch == '\n' || ch == '\r') return key::kEnter;
    if (ch == 127) return key::kBksp;
    if (ch < 128) return static_cast<int>(ch);
    // Typed characters outside ASCII reach the program as their code-page-437 byte.
    for (int b = 128; b < 256; ++b)
      if (cp437ToUnicode(static_cast<std::uint8_t>(b)) == static_cast<char32_t>(ch)) return b;
    return key::kNone;
  }

  static constexpr std::int64_t kPollIntervalMillis = 30;

  bool colour_ = false;
  bool brightColours_ = false;
  std::int64_t lastPollMillis_ = -kPollIntervalMillis;
  std::array<Cell, Screen::kRows * Screen::kCols> last_;
};

}  // namespace

std::string lastScreenText(const Screen& screen) {
  int last = Screen::kRows - 1;
  while (last >= 0 && screen.rowText(last).empty()) --last;
  std::string text;
  for (int r = 0; r <= last; ++r) text += screen.rowText(r) + "\n";
  return text;
}

std::string terminalTooSmallNotice(int cols, int rows) {
  if (cols >= Screen::kCols && rows >= Screen::kRows) return "";
  std::string notice = "TALVO needs 80x25: please enlarge the window (now " + std::to_string(cols) + "x" +
                       std::to_string(rows) + ").";
  if (cols >= 0 && notice.size() > static_cast<std::size_t>(cols)) notice.resize(static_cast<std::size_t>(cols));
  return notice;
}

std::unique_ptr<Platform> makeTerminalPlatform(Drives::Config drives, std::string* error) {
  if (!isatty(STDIN_FILENO) || !isatty(STDOUT_FILENO)) {
    if (error) *error = "TALVO needs a terminal (or TALVO_KEYS for a headless run).";
    return nullptr;
  }
  std::setlocale(LC_ALL, "");
  setenv("ESCDELAY", "25", 0);
  if (!initscr()) {
    if (error) *error = "TALVO cannot use this terminal (is TERM set?).";
    return nullptr;
  }
  gCursesActive = 1;
  installSignalHandlers();
  if (LINES < Screen::kRows || COLS < Screen::kCols) {
    int rows = LINES, cols = COLS;
    restoreTerminal();
    if (error)
      *error = "TALVO needs a terminal of at least 80 columns by 25 rows; this one has " + std::to_string(cols) +
               " by " + std::to_string(rows) + ". Enlarge the window and start TALVO again.";
    return nullptr;
  }
  raw();
  noecho();
  nonl();
  keypad(stdscr, TRUE);
  intrflush(stdscr, FALSE);
  leaveok(stdscr, FALSE);
  curs_set(0);
  auto backend = std::make_unique<TerminalBackend>();
  return std::make_unique<Platform>(std::move(backend), std::move(drives), processEnvironment(),
                                    PrinterPorts::targetsFromEnvironment());
}

}  // namespace talvo::platform
