#include "shell/errors.h"

#include <cstring>
#include <initializer_list>

#include "platform/keys.h"
#include "platform/screen.h"
#include "shell/helpers.h"

namespace talvo {
namespace {

struct Line {
  int row;
  const char* text;
};

struct HandlerScreen {
  const char* title;
  std::initializer_list<Line> advice;  // empty: ERROR_MSG's text
  int faultRow;
};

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

}  // namespace

FatalFault classifyFault(const store::StoreFault& fault, const std::string& procedure, int line) {
  FatalFault f;
  f.NAME = fault.procedure().empty() ? procedure : fault.procedure();
  f.LINE = fault.procedure().empty() ? line : fault.line();
  if (auto* open = dynamic_cast<const store::OpenFault*>(&fault)) {
    f.handler = FatalFault::Handler::OPEN_ERROR;
    f.INFO = "Open error";
    f.extra = open->dosName();
    f.osError = open->osError();
  } else if (auto* db = dynamic_cast<const store::DatabaseFault*>(&fault)) {
    f.handler = FatalFault::Handler::DB_ERROR;
    f.INFO = db->dosName() + ": " + db->description();
  } else if (auto* undef = dynamic_cast<const store::UndefinedFault*>(&fault)) {
    f.handler = FatalFault::Handler::UNDEF_ERRO;
    f.INFO = "Undefined identifier";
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

FatalFault classifyFault(const std::exception& fault, const std::string& procedure, int line) {
  if (auto* storeFault = dynamic_cast<const store::StoreFault*>(&fault)) return classifyFault(*storeFault, procedure, line);
  FatalFault f;
  f.NAME = procedure;
  f.LINE = line;
  f.INFO = fault.what();
  return f;
}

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
  const HandlerScreen& screen = screenOf(fault.handler);
  app.forms.setColour(app.colours.CLRFATAL);
  app.forms.clear();
  app.forms.say(1, 0, CENTER(screen.title));
  if (screen.advice.size() == 0) {
    ERROR_MSG(app);
  } else {
    showLines(app, 2, screen.advice);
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
  constexpr std::size_t kRoom = platform::Screen::kCols - 8;
  if (!cause.empty() && line.size() + 1 + cause.size() <= kRoom) {
    line += " " + cause;
    cause.clear();
  }
  app.forms.say(screen.faultRow, 8, line);
  if (!cause.empty()) app.forms.say(screen.faultRow + 1, 8, cause);
  pressAnyKey(app, "FATAL");
}

void HELP(App& app, const std::string& procedure, int, const std::string&) {
  if (procedure == "HELP") return;
  forms::InProcedure in(app.forms, "HELP");
  auto saved = app.forms.saveScreen();
  std::string previous = app.forms.setColour(app.colours.CLRHELP);
  app.forms.box(5, 15, 19, 64, App::BOX_LINES);
  app.forms.say(19, 33, " Press any key ");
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
  app.host.keyboard.clear();
  // F1 while help is shown calls help again, which does nothing: the box stays up.
  const bool cursor = app.forms.cursorVisible();
  app.forms.setCursor(false);
  while (app.forms.inkey(0) == platform::key::kF1) {
  }
  app.forms.setCursor(cursor);
  app.forms.setColour(previous);
  app.forms.restoreScreen(saved);
}

}  // namespace talvo
