#include "shell/talvo.h"

#include <cctype>

#include "data/abandon.h"
#include "data/layouts.h"
#include "data/settings_catalog.h"
#include "data/station_files.h"
#include "platform/keys.h"
#include "install/install.h"
#include "quickcheck/quickcheck.h"
#include "rules/callsign.h"
#include "rules/rule_functions.h"
#include "rules/timeset.h"
#include "shell/command_line.h"
#include "shell/errors.h"
#include "shell/helpers.h"
#include "shell/main_menu.h"
#include "shell/title.h"

namespace talvo {
namespace {

// A station callsign whose suffix can name files: one to three letters or digits.
bool usableSuffix(const std::string& suffix) {
  if (suffix.empty() || suffix.size() > 3) return false;
  for (char c : suffix)
    if (!std::isalnum(static_cast<unsigned char>(c))) return false;
  return true;
}

// A message on the fatal colours, the ERROR sound and up to four seconds for a key.
void endingScreen(App& app, std::initializer_list<std::pair<int, std::string>> lines) {
  app.forms.setColour(app.colours.CLRFATAL);
  app.forms.clear();
  for (const auto& [row, text] : lines) app.forms.say(row, 0, CENTER(text));
  app.forms.moveCursor(22, 0);
  BEEP(app, "ERROR");
  app.host.keyboard.clear();
  app.forms.inkey(4);
}

// Start-up step 6: the settings file on the current drive, else on B:.
bool findStation(App& app) {
  const std::string mem = app.USERSUFFIX + ".MEM";
  if (app.ws.fileExists(mem)) {
    app.DISKNUM = 0;
    app.DRIVE.clear();
    return true;
  }
  if (app.host.drives.driveExists('B') && app.ws.fileExists("B:" + mem)) {
    app.DISKNUM = 2;
    app.DRIVE = "B:";
    return true;
  }
  return false;
}

void configureForms(App& app) {
  app.forms.setMessages(true, 21, true);
  app.forms.setCursor(false);
  app.forms.setHelpHook([&app](const forms::HelpRequest& r) { HELP(app, r.procedure, r.line, r.field); });
  app.forms.setWarningHook([&app](std::string_view message) { WARNING(app, message, 2); });
}

void leave(App& app) {
  if (app.settings.number("ZSET_GMT") != 0) TIMESET(app, -app.settings.number("ZSET_GMT"));
  app.forms.setColour(app.colours.CLRMONO);
  app.forms.clear();
}

int run(App& app, const CommandLine& line) {
  configureForms(app);
  registerRuleFunctions(app);
  app.forms.setColour(app.colours.CLRMENU);
  app.USERCALL = app.host.env("TALVO_CALL");
  for (char& c : app.USERCALL) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  app.USERSUFFIX = SUFFIX(app.USERCALL);

  if (!usableSuffix(app.USERSUFFIX)) {
    endingScreen(app, {{10, "TALVO does not know the station callsign!"},
                       {13, "Set TALVO_CALL to the station's callsign, e.g. TALVO_CALL=W1ABC"}});
    return 2;
  }
  if (line.kind == CommandLine::Kind::Install) {
    app.INSTALL = true;
    app.DRIVE = line.DRIVE;
    return INSTALLDX(app);
  }
  if (!findStation(app)) {
    endingScreen(app, {{11, "TALVO has not yet been installed!"}});
    return 2;
  }
  // A settings file of an older version lacks the newer settings: they keep their defaults.
  setInstallationDefaults(app.settings, app.awards);
  DEFINENVR(app);
  if (app.settings.number("ZSET_GMT") != 0) TIMESET(app, app.settings.number("ZSET_GMT"));
  app.LASTCALL = std::string(12, ' ');
  app.LASTDATE = app.today();
  app.LASTFREQ = "14.200";
  app.LASTMODE = "SSB ";
  app.applyDateOrder();

  app.forms.clear();
  app.forms.say(9, 0, CENTER("TALVO is checking files."));
  app.forms.say(12, 0, CENTER("Please wait a few moments..."));
  openStationFiles(app);

  if (line.kind == CommandLine::Kind::QuickCheck) {
    QUICKCHECK(app, line.COMMAND);
    app.forms.setCursor(true);
    leave(app);
    return 0;
  }
  showTitle(app);
  mainMenu(app);
  leave(app);
  app.forms.say(11, 0, CENTER("Thank you for using TALVO!"));
  app.forms.moveCursor(20, 0);
  app.forms.setCursor(true);
  return 0;
}

}  // namespace

int TALVO(App& app, const std::vector<std::string>& args) {
  forms::InProcedure in(app.forms, "TALVO");
  try {
    return run(app, parseCommandLine(args));
  } catch (const platform::KeysExhausted&) {
    throw;
  } catch (const Abandon&) {
    leave(app);
    return 0;
  } catch (const std::exception& fault) {
    auto site = app.forms.faultSite();
    showFatal(app, classifyFault(fault, site ? site->name : "TALVO", site ? site->line : 0));
    return kFatalExitStatus;
  }
}

}  // namespace talvo
