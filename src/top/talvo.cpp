#include "top/talvo.h"

#include <cctype>
#include <cmath>
#include <fstream>

#include "award/needed.h"
#include "data/abandon.h"
#include "data/layouts.h"
#include "data/settings_catalog.h"
#include "data/station_files.h"
#include "platform/keys.h"
#include "install/install.h"
#include "links/cluster_client.h"
#include "links/link_settings.h"
#include "links/station_links.h"
#include "quickcheck/quickcheck.h"
#include "rules/callsign.h"
#include "rules/rule_functions.h"
#include "rules/timeset.h"
#include "shell/command_line.h"
#include "shell/errors.h"
#include "shell/helpers.h"
#include "shell/printer.h"
#include "top/main_menu.h"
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

// One program per station: two programs writing one station's tables lose contacts, so the
// station is locked from here until the program ends (the kernel lets go of the lock however
// the program ends). A second program is told why and touches no file. A QuickCheck from
// the command line waits a moment for a program that is just ending.
constexpr int kQuickCheckLockWaitMillis = 1500;

store::Workspace::LockResult lockStation(App& app, bool quickCheck) {
  const auto taken = app.ws.lockStation(stationLockFile(app.DRIVE, app.USERSUFFIX),
                                        quickCheck ? kQuickCheckLockWaitMillis : 0);
  if (taken == store::Workspace::LockResult::InUse)
    endingScreen(app, {{10, "TALVO is already running for this station!"},
                       {13, "Leave the other TALVO first, then start TALVO again."}});
  return taken;
}

// Values another program left that cannot be read (letters in a date or a frequency) read
// as empty, so the station opens; the operator is told once how many records hold them, and
// their record numbers are listed in a text file beside the tables, to be fixed in the editor.
void reportUnreadableValues(App& app) {
  const std::string list = app.DRIVE + app.USERSUFFIX + "BAD.TXT";
  std::vector<std::string> lines;
  for (int area : {kAreaQso, kAreaCountry, kAreaOblast, kAreaDxprefix}) {
    app.ws.select(area);
    if (!app.ws.isOpen()) continue;
    for (std::uint32_t recno : app.ws.unreadableRecords())
      lines.push_back(app.ws.table().dosName() + " record " + std::to_string(recno));
  }
  app.ws.select(kAreaQso);
  if (lines.empty()) {
    app.ws.deleteFile(list);
    return;
  }
  std::ofstream out(app.ws.hostPath(list), std::ios::trunc);
  for (const std::string& line : lines) out << line << "\r\n";
  out.close();
  WARNING(app, std::to_string(lines.size()) + (lines.size() == 1 ? " record holds" : " records hold") +
                   " values TALVO cannot read: see " + list, 4);
}

// A GMT offset beyond a day (a damaged settings file, or one written by another program)
// would shift the clock by years and date every contact wrongly: no shift is made, and the
// operator is told, so the station setup can put it right.
constexpr double kMaxGmtOffsetHours = 24;

void checkGmtOffset(App& app) {
  const double gmt = app.settings.number("ZSET_GMT");
  if (std::isfinite(gmt) && std::fabs(gmt) <= kMaxGmtOffsetHours) return;
  app.settings.set("ZSET_GMT", store::Value(0.0));
  WARNING(app, "The GMT offset in the settings is out of range: the clock is not shifted.", 4);
}

// The contact table's state: a run that changed it leaves a dated backup of it at its end.
store::DbfTable::Fingerprint logState(App& app) {
  app.ws.select(kAreaQso);
  return app.ws.table().fingerprint();
}

// The station's live links serve the main menu's run: the screens find them in App::links,
// and the keyboard hands them the news of their sources, until the run ends.
class LinksInPlace {
 public:
  LinksInPlace(App& app, links::StationLinks& links) : app_(app) {
    app.links = &links;
    app.host.keyboard.setNewsHook([&links] { links.news(); });
    links.configure();
  }
  ~LinksInPlace() {
    app_.host.keyboard.setNewsHook({});
    app_.links = nullptr;
  }
  LinksInPlace(const LinksInPlace&) = delete;
  LinksInPlace& operator=(const LinksInPlace&) = delete;

 private:
  App& app_;
};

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

// The DX-cluster link for the run of the main menu, with what the spots screen needs of it.
// The keyboard's news hook, the station links' first, lets the spots screen show spots as
// they come.
class ClusterInPlace {
 public:
  ClusterInPlace(App& app, links::StationLinks& links)
      : app_(app), links_(links), cluster_(app.host.net, [&app] { return app.host.clock.nowSeconds(); }) {
    follow();
    spots_.store = &cluster_.spots();
    spots_.status = [this] { return cluster_.status(); };
    spots_.opening = [this] { follow(); };
    spots_.onNews = &onNews_;
    app.host.keyboard.setNewsHook([this] {
      links_.news();
      if (onNews_) onNews_();
    });
  }
  ~ClusterInPlace() {
    links::StationLinks& links = links_;
    app_.host.keyboard.setNewsHook([&links] { links.news(); });
  }
  ClusterInPlace(const ClusterInPlace&) = delete;
  ClusterInPlace& operator=(const ClusterInPlace&) = delete;

  const SpotLinks& spots() const { return spots_; }

 private:
  // Where the settings (and TALVO_CLUSTER) say the link goes now.
  void follow() {
    const links::LinkSettings s = links::linkSettings(
        app_.settings, [this](const std::string& name) { return app_.host.env(name); }, app_.USERCALL);
    cluster_.configure(s.cluster, s.clusterCall, s.spotMinutes);
  }

  App& app_;
  links::StationLinks& links_;
  links::ClusterClient cluster_;
  std::function<void()> onNews_;
  SpotLinks spots_;
};

int run(App& app, const CommandLine& line) {
  configureForms(app);
  registerRuleFunctions(app);
  app.forms.setColour(app.colours.CLRMENU);
  app.USERCALL = app.host.env("TALVO_CALL");
  app.USERCALL = store::upperCase(app.USERCALL);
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
  const auto lock = lockStation(app, line.kind == CommandLine::Kind::QuickCheck);
  if (lock == store::Workspace::LockResult::InUse) return 2;
  // Scratch files a killed run left behind; only a station held by this run is sure to have
  // no other run (the program or talvo-exchange) working with them.
  if (lock == store::Workspace::LockResult::Taken) removeLeftoverScratch(app);
  // A settings file of an older version lacks the newer settings: they keep their defaults.
  setInstallationDefaults(app.settings, app.awards);
  DEFINENVR(app);
  checkGmtOffset(app);
  if (app.settings.number("ZSET_GMT") != 0) TIMESET(app, app.settings.number("ZSET_GMT"));
  app.LASTCALL = std::string(12, ' ');
  app.LASTDATE = app.today();
  app.LASTFREQ = "14.200";
  app.LASTMODE = "SSB ";
  app.applyDateOrder();

  app.forms.clear();
  app.forms.say(9, 0, CENTER("TALVO is checking files."));
  app.forms.say(12, 0, CENTER("Please wait a few moments..."));
  keepEarlierReports(app);
  openStationFiles(app);
  neededOf(app);  // the form, QuickCheck and the spots ask it what the log still needs

  if (line.kind == CommandLine::Kind::QuickCheck) {
    QUICKCHECK(app, line.COMMAND);
    app.forms.setCursor(true);
    leave(app);
    return 0;
  }
  reportUnreadableValues(app);
  const auto logAtStart = logState(app);
  links::StationLinks links(app);
  {
    LinksInPlace inPlace(app, links);
    ClusterInPlace cluster(app, links);
    showTitle(app);
    mainMenu(app, cluster.spots());
    links.safePoint();  // contacts that came as the operator left
  }
  if (!(logState(app) == logAtStart)) keepBackup(app, app.files.XQSO);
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
