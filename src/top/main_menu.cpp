#include "top/main_menu.h"

#include <array>

#include "data/abandon.h"
#include "dxcc/dxcc_menu.h"
#include "edit/qso_menu.h"
#include "oblasts/oblast_menu.h"
#include "qsl/qsl_menu.h"
#include "quickcheck/quickcheck.h"
#include "shell/helpers.h"
#include "utility/util_menu.h"
#include "zones/zone_menu.h"

namespace talvo {
namespace {

// The eight choices of the program's first version keep their rows; the spots came after.
const std::array<forms::MenuItem, 9> kMainMenu = {{
    {7, 32, "C   QuickCheck", "List all QSOs with a given country, callsign, or oblast."},
    {8, 32, "E   Edit QSOs", "Add or modify QSO information in the database."},
    {9, 32, "Q   QSL Functions", "Edit unconfirmed QSOs and print QSL labels & reports."},
    {10, 32, "D   DXCC Functions", "Modify DXCC country information, print DXCC reports & submissions."},
    {11, 32, "Z   Zone Functions", "Print CQ zone reports and make Worked All Zones submissions."},
    {12, 32, "O   Oblast Functions", "Update and check Russian oblasts, generate R-O award submissions."},
    {13, 32, "U   Utilities", "Use TALVO utility functions."},
    {14, 32, "X   Exit TALVO", "Leave TALVO and return to DOS."},
    {16, 32, "S   DX Spots", "Show the DX cluster's spots, marked by what the log still needs."},
}};

constexpr int kExitChoice = 8;
constexpr int kSpotsChoice = 9;

// The QuickCheck entry of the main menu: the look-up text, or blanks when none was typed.
std::string readLookup(App& app) {
  app.forms.setMessages(false);
  app.forms.clearRect(21, 0, 21, 79);
  store::Value LOOKUP(std::string(12, ' '));
  app.forms.say(17, 5, "Enter call for country, -call or #nnn for oblast, *call for callsign");
  app.forms.get(18, 34, LOOKUP, "@!", {}, "LOOKUP");
  app.host.keyboard.clear();
  app.forms.readWithCursor();
  app.forms.setMessages(true, 21, true);
  return LOOKUP.text();
}

void runChoice(App& app, int choice, const SpotLinks& spots) {
  switch (choice) {
    case 1: {
      std::string lookup = readLookup(app);
      if (!store::trim(lookup).empty()) QUICKCHECK(app, lookup);
      break;
    }
    case 2: QSOMENU(app); break;
    case 3: QSLMENU(app); break;
    case 4: DXCCMENU(app); break;
    case 5: ZONEMENU(app); break;
    case 6: OBLMENU(app); break;
    case 7: UTILMENU(app); break;
    case kSpotsChoice: spotsScreen(app, spots); break;
    default: WARNING(app, "Invalid choice!", 2); break;
  }
}

}  // namespace

void mainMenu(App& app, const SpotLinks& spots) {
  forms::InProcedure in(app.forms, "TALVO");
  try {
    for (;;) {
      app.forms.clear();
      app.forms.say(1, 0, CENTER("TALVO Main Menu"));
      if (app.links) app.links->safePoint();
      app.host.keyboard.clear();
      {
        // Contacts that arrive while the menu waits are written at once.
        LiveLinks::SafeWait safe(app.links);
        app.MENUCHOICE = app.forms.menu(kMainMenu, app.MENUCHOICE);
      }
      if (app.MINIFILES && app.MENUCHOICE != 1) app.ws.deleteFile(app.files.XQSOSPCL);
      if (app.MENUCHOICE == kExitChoice) break;
      runChoice(app, app.MENUCHOICE, spots);
    }
  } catch (const Abandon&) {
    // An abandon no inner block caught ends the menu; the program then leaves normally.
  }
}

}  // namespace talvo
