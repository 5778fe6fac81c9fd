/*
 * Builds and shows the screens of faults that end the program. classifyFault maps a store fault,
 * by its dynamic type, or any std::exception to a FatalFault. showFatal flushes the tables, then
 * shows either a cause screen for an open error the operator can put right (full disk, read-only,
 * no permission) or the handler's own advice, followed by the fault line, and waits for a key.
 * keepBackup turns a failed backup into a warning on row 24, and HELP shows the F1 box chosen by
 * the procedure's name.
 */
#include "shell/errors.h"

#include <cerrno>
#include <cstring>
#include <initializer_list>

#include "platform/keys.h"
#include "platform/screen.h"
#include "shell/helpers.h"
#include "store/backup.h"

namespace talvo {
namespace {

// One advice text at a fixed screen row; the caller of showLines chooses the column.
struct Line {
  int row;
  const char* text;
};

// faultRow is the row where showFatal writes the "Procedure ... line ..." text, below the last
// advice row.
struct HandlerScreen {
  const char* title;
  std::initializer_list<Line> advice;  // empty: ERROR_MSG's text
  int faultRow;
};

// MISC_ERROR, and any value the switch does not name, falls through to the miscellaneous screen.
const HandlerScreen& screenOf(FatalFault::Handler handler) {
  static const HandlerScreen kExpr{"Fatal Expression Error!", {}, 16};
  static const HandlerScreen kUndef{"Fatal Undefined Error!", {}, 16};
  static const HandlerScreen kMisc{"Fatal Miscellaneous Error!", {}, 16};
  static const HandlerScreen kOpen{"Fatal Open Error!",
                                   {{4, "Check that a CONFIG.SYS file exists in the root directory of"},
                                    {5, "your hard disk or DOS floppy and is similar to the example in"},
                                    {6, "your manual under TALVO Installation.  Your FILES= number may"},
                                    {7, "be too small."},
                                    {9, "Otherwise, you may have a missing or damaged file.  BACKUP ALLFILES"},
                                    {10, "on floppy or in your \\TALVO directory, and then reinstall TALVO."},
                                    {14, "If unsuccessful, report the following message to VORNE Software :"}},
                                   16};
  // The database advice ends on row 9, so its fault line comes up at row 12 rather than 16.
  static const HandlerScreen kDb{"Fatal Database Error!",
                                 {{6, "You may have a damaged data file.  BACKUP ALL FILES on floppy,"},
                                  {7, "or in your \\TALVO directory, and then reinstall TALVO."},
                                  {9, "Otherwise, report the following message to VORNE Software :"}},
                                 12};
  switch (handler) {
    case FatalFault::Handler::EXPR_ERROR: return kExpr;
    case FatalFault::Handler::UNDEF_ERRO: return kUndef;
    case FatalFault::Handler::OPEN_ERROR: return kOpen;
    case FatalFault::Handler::DB_ERROR: return kDb;
    case FatalFault::Handler::MISC_ERROR: break;
  }
  return kMisc;
}

void showLines(App& app, int col, std::initializer_list<Line> lines) {
  for (const Line& line : lines) app.forms.say(line.row, col, line.text);
}

// A disk that is full, read-only or forbidden is no broken installation: the operator can
// put it right, so the screen says so first, in those words, in place of the advice written
// for missing and damaged files. "{file}" stands for the file's name.
struct CauseScreen {
  const char* title;
  const char* cause;   // before the folder's path
  const char* remedy;  // after it
};

// Only these error numbers get an operator screen; any other returns null, and the handler's
// advice is shown. store::noRoomLeft decides which numbers count as a full disk.
const CauseScreen* causeScreenOf(int osError) {
  static const CauseScreen kFull{
      "The Disk Is Full!",
      "TALVO could not write {file}: the disk that holds the station's files has no room left.",
      "Every contact TALVO showed as saved before this message is safe.  Make room on that disk "
      "(delete or move files you do not need), then start TALVO again.  While the disk is full, "
      "TALVO still opens the station to look at the log, but cannot save anything new."};
  static const CauseScreen kReadOnly{
      "The Station's Disk Is Read-Only!",
      "TALVO could not write {file}: the disk that holds the station's files is mounted for "
      "reading only.",
      "Nothing saved is lost.  Mount that disk for writing again, or copy the station's folder "
      "to a disk that can be written and start TALVO there."};
  static const CauseScreen kForbidden{
      "TALVO May Not Use The Station's Files!",
      "The system does not let TALVO read and write {file} in the station's folder "
      "(permission denied).",
      "Nothing saved is lost.  Start TALVO as the user who owns the station's files, or give "
      "that user the right to read and write the folder and every file in it (for example "
      "chmod -R u+rw on the folder), then start TALVO again."};
  if (store::noRoomLeft(osError)) return &kFull;
  if (osError == EROFS) return &kReadOnly;
  if (osError == EACCES || osError == EPERM) return &kForbidden;
  return nullptr;
}

constexpr int kAdviceColumn = 2;
constexpr double kBackupWarningSeconds = 4;
// The paragraph width keeps a margin of kAdviceColumn on both sides; with 80 columns it would be
// 76.
constexpr std::size_t kAdviceWidth = platform::Screen::kCols - 2 * kAdviceColumn;

// Shows a paragraph word by word from `row`, as many rows as it takes; returns the next row.
int showParagraph(App& app, int row, std::string_view text) {
  // Words are split at single spaces. A word longer than the width goes on a row of its own
  // unbroken. Consecutive spaces give empty words, which add no blank.
  std::string line;
  std::size_t at = 0;
  while (at < text.size()) {
    std::size_t end = text.find(' ', at);
    if (end == std::string_view::npos) end = text.size();
    const std::string_view word = text.substr(at, end - at);
    // A row is flushed only when the next word would pass the width. For example, 70 characters,
    // one blank and a 6-letter word make 77 and exceed 76, so the word starts the next row.
    if (!line.empty() && line.size() + 1 + word.size() > kAdviceWidth) {
      app.forms.say(row++, kAdviceColumn, line);
      line.clear();
    }
    if (!line.empty() && !word.empty()) line += ' ';
    line += word;
    // This steps past the space; after the last word, at becomes size + 1 and the loop ends.
    at = end + 1;
  }
  if (!line.empty()) app.forms.say(row++, kAdviceColumn, line);
  return row;
}

// Only the first "{file}" is replaced; each cause text holds one.
std::string withFile(std::string text, const std::string& file) {
  const std::string mark = "{file}";
  if (auto at = text.find(mark); at != std::string::npos) text.replace(at, mark.size(), file);
  return text;
}

// The folder of the station's file as the host names it, cut at the front to fit a row.
std::string folderOf(App& app, const std::string& dosName) {
  std::string folder;
  try {
    folder = app.ws.hostPath(dosName).parent_path().string();
  } catch (const store::StoreFault&) {
    return {};
  }
  // The room is four less than the width because the folder is indented four columns. A longer
  // path keeps its tail: "..." plus the last room - 3 characters, exactly room in all.
  const std::size_t room = kAdviceWidth - 4;
  if (folder.size() > room) folder = "..." + folder.substr(folder.size() - (room - 3));
  return folder;
}

// The title is on row 1 and the cause paragraph starts at row 4. The folder, indented, is on the
// next row, then one blank row, then the remedy.
void showCause(App& app, const CauseScreen& screen, const FatalFault& fault) {
  app.forms.say(1, 0, CENTER(screen.title));
  int row = showParagraph(app, 4, withFile(screen.cause, fault.extra));
  if (const std::string folder = folderOf(app, fault.extra); !folder.empty())
    app.forms.say(row++, kAdviceColumn + 4, folder);
  showParagraph(app, row + 1, screen.remedy);
}

}  // namespace

// A fault that names its own procedure keeps its own line number as well; otherwise both come from
// the caller.
FatalFault classifyFault(const store::StoreFault& fault, const std::string& procedure, int line) {
  FatalFault f;
  f.NAME = fault.procedure().empty() ? procedure : fault.procedure();
  f.LINE = fault.procedure().empty() ? line : fault.line();
  // The first cast that succeeds chooses the handler. Any other store fault is miscellaneous, with
  // its own info text.
  if (auto* open = dynamic_cast<const store::OpenFault*>(&fault)) {
    f.handler = FatalFault::Handler::OPEN_ERROR;
    f.INFO = "Open error";
    // extra and osError are set only here; showFatal reads osError only for OPEN_ERROR faults.
    f.extra = open->dosName();
    f.osError = open->osError();
  } else if (auto* db = dynamic_cast<const store::DatabaseFault*>(&fault)) {
    f.handler = FatalFault::Handler::DB_ERROR;
    f.INFO = db->dosName() + ": " + db->description();
  } else if (auto* undef = dynamic_cast<const store::UndefinedFault*>(&fault)) {
    f.handler = FatalFault::Handler::UNDEF_ERRO;
    f.INFO = "Undefined identifier";
    // The undefined name is kept apart in extra; showFatal appends it to the fault line.
    f.extra = undef->name();
  } else if (auto* expr = dynamic_cast<const store::ExpressionFault*>(&fault)) {
    f.handler = FatalFault::Handler::EXPR_ERROR;
    f.INFO = expr->description() + " in " + expr->text();
  } else {
    f.handler = FatalFault::Handler::MISC_ERROR;
    f.INFO = fault.info();
  }
  return f;
}

// A non-store exception keeps the default MISC_ERROR handler, and its what() text becomes the
// description.
FatalFault classifyFault(const std::exception& fault, const std::string& procedure, int line) {
  if (auto* storeFault = dynamic_cast<const store::StoreFault*>(&fault)) return classifyFault(*storeFault, procedure, line);
  FatalFault f;
  f.NAME = procedure;
  f.LINE = line;
  f.INFO = fault.what();
  return f;
}

// The advice fills rows 4 to 14, above the fault line at row 16 of the expression, undefined and
// miscellaneous screens.
void ERROR_MSG(App& app) {
  showLines(app, 2,
            {{4, "This error is usually caused by memory resident software running"},
             {5, "on your computer.  Try exiting from menu programs and removing"},
             {6, "\"pop-up\" programs from memory before you run TALVO."},
             {8, "Adding the following line to AUTOEXEC.BAT may improve compatibility."},
             {14, "If unsuccessful, report the following message to VORNE Software :"}});
  app.forms.say(10, 8, "SET KORVAL=E000;V016;R048");
}

void showFatal(App& app, const FatalFault& fault) {
  // What was written goes to the disk as far as the disk takes it; a table that refuses is
  // not asked again, so the key wait below cannot raise the fault once more.
  try {
    app.ws.syncTables();
  } catch (const store::StoreFault&) {
  }
  // The handler screen is chosen even when a cause screen replaces its advice, because its
  // faultRow still places the fault line; an open error's is row 16.
  const HandlerScreen& screen = screenOf(fault.handler);
  app.forms.setColour(app.colours.CLRFATAL);
  app.forms.clear();
  // Only open errors carry an operating-system error number, so only they can get a cause screen.
  const CauseScreen* operatorCause =
      fault.handler == FatalFault::Handler::OPEN_ERROR ? causeScreenOf(fault.osError) : nullptr;
  if (operatorCause) {
    showCause(app, *operatorCause, fault);
  } else {
    app.forms.say(1, 0, CENTER(screen.title));
    if (screen.advice.size() == 0) {
      ERROR_MSG(app);
    } else {
      showLines(app, 2, screen.advice);
    }
  }
  std::string line = "Procedure " + fault.NAME + " line " + std::to_string(fault.LINE) + ", " + fault.INFO;
  if (fault.handler == FatalFault::Handler::UNDEF_ERRO) line += " " + fault.extra;
  // The error number alone tells the operator nothing: the system's own words for it (a
  // missing file, a full disk, no permission) follow on the same line, or on the next one
  // when the line has no room left for them.
  std::string cause;
  if (fault.handler == FatalFault::Handler::OPEN_ERROR) {
    line += " " + fault.extra + " (" + std::to_string(fault.osError) + ")";
    cause = std::strerror(fault.osError);
  }
  // The fault line starts at column 8, so kRoom is what is left of the row from there.
  constexpr std::size_t kRoom = platform::Screen::kCols - 8;
  // The system's text joins the line only when it fits after a blank. Otherwise it is written
  // alone on the next row.
  if (!cause.empty() && line.size() + 1 + cause.size() <= kRoom) {
    line += " " + cause;
    cause.clear();
  }
  app.forms.say(screen.faultRow, 8, line);
  if (!cause.empty()) app.forms.say(screen.faultRow + 1, 8, cause);
  pressAnyKey(app, "FATAL");
}

// An open fault is explained from its error number: a full disk or read-only disk in plain words,
// otherwise the system's text. Any other store fault uses its own info.
bool keepBackup(App& app, const std::string& dosName) {
  try {
    store::backupTable(app.ws, dosName);
    return true;
  } catch (const store::StoreFault& fault) {
    std::string why = fault.info();
    if (auto* open = dynamic_cast<const store::OpenFault*>(&fault)) {
      const int error = open->osError();
      why = store::noRoomLeft(error) ? "the disk is full"
            : error == EROFS          ? "the disk is read-only"
                                      : std::strerror(error);
    }
    // The warning waits up to kBackupWarningSeconds for a key, then clears row 24, and the caller
    // goes on.
    WARNING(app, "No backup of " + dosName + " was made: " + why + ".", kBackupWarningSeconds);
    return false;
  }
}

// The line and field arguments are not used; only the procedure chooses the box.
void HELP(App& app, const std::string& procedure, int, const std::string&) {
  // InProcedure below names the current procedure "HELP". So F1 pressed while the box is up calls
  // HELP again, which returns at once.
  if (procedure == "HELP") return;
  forms::InProcedure in(app.forms, "HELP");
  auto saved = app.forms.saveScreen();
  std::string previous = app.forms.setColour(app.colours.CLRHELP);
  app.forms.box(5, 15, 19, 64, App::BOX_LINES);
  app.forms.say(19, 33, " Press any key ");
  // A menu is "TALVO" or any procedure whose name ends in "MENU"; the size check keeps compare
  // within shorter names.
  const bool isMenu = procedure == "TALVO" ||
                      (procedure.size() >= 4 && procedure.compare(procedure.size() - 4, 4, "MENU") == 0);
  if (isMenu) {
    showLines(app, 24,
              {{8, "Use the arrow keys to highlight"},
               {9, "your selection and press Enter,"},
               {10, "or press the key corresponding"},
               {11, "to the first letter of a selection."},
               {13, "Descriptions of each selection"},
               {14, "appear on the bottom center of"},
               {15, "the screen as they are highlighted."}});
  } else if (procedure == "CLEDIT") {
    app.forms.say(6, 34, "Editing Keys");
    showLines(app, 20,
              {{8, "<u,d arrow>..Move between fields"},
               {9, "<Enter>......Lookup field automatically"},
               {10, "<Page Down>..Next record"},
               {11, "<Page Up>....Last record"},
               {12, "<Delete>.....Delete a character"},
               {13, "<Insert>.....Toggle INSERT mode"},
               {14, "<Control-U>..Restore field to original"},
               {15, "<F2>.........Mark for deletion/restoration"},
               {16, "<Esc>........Quit, do not save this screen"},
               {17, "<Control-W>..Exit and save all"}});
  } else {
    app.forms.say(11, 28, "No other help is available.");
    app.forms.say(12, 28, "Please consult your manual.");
  }
  // Keys typed before F1 are dropped, so they cannot close the box the moment it appears.
  app.host.keyboard.clear();
  // F1 while help is shown calls help again, which does nothing: the box stays up.
  const bool cursor = app.forms.cursorVisible();
  app.forms.setCursor(false);
  // inkey(0) waits for a key. The loop goes round again on F1, so only some other key closes the
  // box.
  while (app.forms.inkey(0) == platform::key::kF1) {
  }
  // The cursor, colour and screen are put back as they were before the box was drawn.
  app.forms.setCursor(cursor);
  app.forms.setColour(previous);
  app.forms.restoreScreen(saved);
}

}  // namespace talvo
