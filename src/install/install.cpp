#include "install/install.h"

#include <array>
#include <cctype>
#include <fstream>
#include <string>
#include <vector>

#include "data/app.h"
#include "data/layouts.h"
#include "data/settings_catalog.h"
#include "data/station_files.h"
#include "install/table_conversion.h"
#include "rules/callsign.h"
#include "rules/country_update.h"
#include "rules/prefix_lookup.h"
#include "rules/special_rules.h"
#include "shell/errors.h"
#include "shell/helpers.h"
#include "utility/setup.h"

namespace talvo {
namespace {

namespace fs = std::filesystem;
using store::Value;

// What converting the files of an earlier version takes besides the table conversion
// every old installation gets.
struct OldVersion {
  const char* version;       // the first three characters of its ZVERSION
  bool replaceTables;        // its prefix table and old index files predate the current ones
  bool replaceOblasts;       // its oblast table predates the current one
  bool convertOblasts;       // its contacts lack the oblast identifiers
  bool wazFrom16;            // its 160 m WAZ number was kept in ZWAZ16
};

constexpr std::array<OldVersion, 6> kOldVersions = {{
    {"1.2", true, true, true, true},
    {"1.3", false, true, true, true},
    {"1.5", false, false, false, true},
    {"1.6", false, false, false, true},
    {"1.7", false, false, false, false},
    {"1.8", false, false, false, false},
}};

const OldVersion* findOldVersion(const std::string& version) {
  for (const OldVersion& old : kOldVersions)
    if (version == old.version) return &old;
  return nullptr;
}

// The files a program disk carries onto the data drive: the layout templates and reference
// tables the installation works from, and the import templates.
constexpr std::array<const char*, 7> kShippedFiles = {"DXQ.DBF",   "DXC.DBF",   "DXO.DBF", "DXPX.DBF",
                                                      "DXCT6.DBF", "DXCT7.DBF", "DXNA.DBF"};
// Today's calls (the dated prefix table), on every program disk since there was one.
constexpr const char* kShippedToday = "DXTODAY.DBF";
constexpr const char* kProgramDisk = "A:TALDATA.EXE";

// Contacts moved in the first pass of a conversion short of disk space.
constexpr std::uint32_t kFirstPassRecords = 600;

constexpr const char* kPlaceProgramDisk = "Place your TALVO program disk in Drive A and repeat this installation!";
constexpr const char* kContactVorne = "Contact VORNE Software if you need assistance.";

class Installation {
 public:
  Installation(App& app, fs::path program) : app_(app), ws_(app.ws), program_(std::move(program)) {}

  int run() {
    setInstallationDefaults(app_.settings, app_.awards);
    app_.NEWHEADING = true;
    app_.forms.setColour(app_.colours.CLRSETUP);
    app_.DRIVE = store::upperCase(app_.DRIVE);

    const bool installed = checkDrive() && lockStation() && checkFiles();
    if (installed) {
      // The contacts as they were, before the conversion rewrites their table.
      if (oldFiles_ && ws_.fileExists(app_.files.XQSO)) keepBackup(app_, app_.files.XQSO);
      buildFiles();
      if (oldFiles_) newPrefixLists();
      buildIndexFiles();
      if (old_ && old_->convertOblasts) convertOblasts();
      app_.forms.clear();
      SETUPDX(app_);  // saves the settings file: from here on the station is installed
      ws_.closeAll();
      ws_.deleteFile(newStationMark());
      writeLauncher(launcherPath(), launcherScript(app_.USERCALL, dataFolder(), fs::absolute(program_)));
      complete();
    } else {
      failed();
    }
    app_.forms.setCursor(true);
    app_.forms.moveCursor(22, 0);
    ws_.closeAll();
    return installed ? 0 : kInstallFailedStatus;
  }

 private:
  // ---- screens ------------------------------------------------------------------------

  void pleaseWait(const char* message) {
    app_.forms.clear();
    app_.forms.say(9, 0, CENTER(message));
    app_.forms.say(12, 0, CENTER("Please wait a few moments..."));
  }

  // A screen of two lines that ends on a key; the installation has failed. An empty colour
  // keeps the colours in force.
  bool refuse(const std::string& colours, const char* problem, const char* advice) {
    if (!colours.empty()) app_.forms.setColour(colours);
    app_.forms.clear();
    app_.forms.say(10, 0, CENTER(problem));
    app_.forms.say(13, 0, CENTER(advice));
    pressAnyKey(app_, "ERROR");
    return false;
  }

  void complete() {
    app_.forms.setColour(app_.colours.CLRMONO);
    app_.forms.clear();
    app_.forms.say(1, 0, CENTER("TALVO installation is complete!"));
    app_.forms.say(11, 0, CENTER("Your command to start TALVO is : " + launcherName()));
  }

  void failed() {
    app_.forms.setColour(app_.colours.CLRMONO);
    app_.forms.clear();
    app_.forms.say(1, 0, CENTER("TALVO installation has failed!"));
    app_.forms.say(11, 0, CENTER("Follow the previous instructions and try again."));
    app_.forms.say(12, 0, CENTER(kContactVorne));
    BEEP(app_, "ERROR");
  }

  // ---- the drive ----------------------------------------------------------------------

  bool programDiskPresent() const { return ws_.fileExists(kProgramDisk); }

  bool driveExists() const { return app_.host.drives.driveExists(app_.DRIVE[0]); }

  // A drive letter from C: on, written as the letter and a colon.
  static bool hardDisk(const std::string& drive) {
    return drive.size() == 2 && drive[1] == ':' && drive[0] >= 'C' && drive[0] <= 'Z';
  }

  bool checkDrive() {
    const std::string& drive = app_.DRIVE;
    if (drive == "A:" || drive == "B:") {
      if (!programDiskPresent())
        return refuse(app_.colours.CLRFATAL, "TALVO must be installed from Drive A!", kPlaceProgramDisk);
      chooseFloppyDrives();
    } else if (!hardDisk(drive) || !driveExists()) {
      return refuse(app_.colours.CLRFATAL, "An invalid drive letter was specified!", kPlaceProgramDisk);
    } else if (!programDiskPresent()) {
      // A hard disk is installed from the program disk too: the shipped files come from it.
      return refuse(app_.colours.CLRFATAL, "TALVO must be installed from Drive A!", kPlaceProgramDisk);
    }
    if (!driveExists())
      return refuse(app_.colours.CLRFATAL, "An invalid drive letter was specified!", kPlaceProgramDisk);
    return true;
  }

  void chooseFloppyDrives() {
    struct DriveType {
      forms::MenuItem item;
      const char* dataDrive;
    };
    static const std::array<DriveType, 3> kDriveTypes = {{
        {{9, 26, "1    Two 5-1/4 inch drives", "Program on A:, data on B:, 1000 QSOs capacity."}, "B:"},
        {{10, 26, "2    One 3-1/2 inch drive", "Program and data on B:, 1000 QSOs capacity on 720K disks."}, "A:"},
        {{11, 26, "3    Two 3-1/2 inch drives", "Program on A:, data on B:, 3000 QSOs capacity on 720K disks."}, "B:"},
    }};
    std::vector<forms::MenuItem> items;
    for (const DriveType& t : kDriveTypes) items.push_back(t.item);
    int choice = 1;
    for (;;) {
      app_.forms.clear();
      app_.forms.say(1, 0, CENTER("TALVO Installation"));
      app_.forms.say(6, 0, CENTER("What type of floppy drives are available?"));
      choice = app_.forms.menu(items, choice);
      if (choice > 0) break;
      WARNING(app_, "Invalid choice!", 2);
      choice = 1;
    }
    app_.DRIVE = kDriveTypes[static_cast<std::size_t>(choice - 1)].dataDrive;
  }

  // ---- the station lock ---------------------------------------------------------------

  // An installation over a station a program is running on would change its files under it.
  bool lockStation() {
    if (ws_.lockStation(stationLockFile(app_.DRIVE, app_.USERSUFFIX)) != store::Workspace::LockResult::InUse)
      return true;
    return refuse(app_.colours.CLRFATAL, "TALVO is already running for this station!",
                  "Leave the other TALVO first, then repeat this installation!");
  }

  // ---- the files ----------------------------------------------------------------------

  // Marks a new installation begun and not finished: the settings file is written last, so a
  // station without one whose tables were made by a new installation that was cut short
  // (a crash, a power cut) is installed anew by the next INSTALL, half-made tables and all.
  std::string newStationMark() const { return app_.DRIVE + app_.USERSUFFIX + "NEW.TMP"; }

  bool checkFiles() {
    pleaseWait("TALVO is checking files.");
    app_.DISKNUM = 0;  // the free space is measured on the current drive
    DEFINENVR(app_);
    const FileNames& f = app_.files;
    const bool settingsFile = ws_.fileExists(f.MEMFILE);
    const bool unfinishedNewStation = !settingsFile && ws_.fileExists(newStationMark());
    if (!settingsFile && (unfinishedNewStation || !ws_.fileExists(f.XQSO))) {
      std::ofstream(ws_.hostPath(newStationMark())) << "A new installation of this station has begun.\r\n";
      bringShippedFiles();
      return true;
    }
    oldFiles_ = true;
    if (settingsFile) {
      oldVersion_ = app_.settings.text("ZVERSION").substr(0, 3);
      old_ = findOldVersion(oldVersion_);
      if (!old_) {
        deleteOldIndexFiles();
        removeObsoleteSettings();
        return refuse(app_.colours.CLRFATAL, "Your old TALVO data files are from an incompatable version!",
                      kContactVorne);
      }
    } else {
      // Contacts without their settings file: nothing tells their version, so they are
      // taken for the current one.
      oldVersion_ = app_.VERSION.substr(0, 3);
    }
    // Checked before anything is deleted or replaced, so that a failure leaves the old
    // files exactly as they were.
    for (const std::string* table : {&f.XQSO, &f.XCTY, &f.XDXPX}) {
      if (ws_.fileExists(*table)) continue;
      return refuse("", "Some old TALVO data files are missing!",
                    "You must find and restore ALL old data files in order to use them.");
    }
    bringShippedFiles();
    if (settingsFile) {
      deleteOldIndexFiles();
      upgradeFrom(*old_);
    }
    removeObsoleteSettings();
    return true;
  }

  // The data drive's folder is the program disk itself (one floppy drive for both).
  bool dataOnProgramDisk() const {
    auto data = app_.host.drives.directory(app_.DRIVE[0]);
    auto disk = app_.host.drives.directory('A');
    std::error_code ec;
    return data && disk && (*data == *disk || fs::equivalent(*data, *disk, ec));
  }

  void bringShippedFiles() {
    if (dataOnProgramDisk()) return;
    for (const char* name : kShippedFiles) ws_.copyFile(std::string("A:") + name, app_.DRIVE + name);
    if (ws_.fileExists(std::string("A:") + kShippedToday)) ws_.copyFile(std::string("A:") + kShippedToday, app_.DRIVE + kShippedToday);
  }

  void deleteOldIndexFiles() {
    const FileNames& f = app_.files;
    ws_.deleteFile(app_.DRIVE + "DXCT.DBF");
    for (const std::string* index : {&f.XQSOPFX, &f.XQSOCALL, &f.XQSOZONE, &f.XQSOSPCL, &f.XQSODATE, &f.XCTYPFX,
                                     &f.XOBLI, &f.XDXPXI})
      ws_.deleteFile(*index);
  }

  void upgradeFrom(const OldVersion& old) {
    const FileNames& f = app_.files;
    if (old.wazFrom16 && app_.settings.has("ZWAZ16")) app_.settings.set("ZWAZ160", *app_.settings.find("ZWAZ16"));
    if (old.replaceTables) {
      for (const char* ending : {"PFX.NDX", "CALL.NDX", "CTY.NDX"}) ws_.deleteFile(app_.DRIVE + app_.USERSUFFIX + ending);
      ws_.copyFile(f.XDXPXRAW, f.XDXPX);
    }
    if (old.replaceOblasts) ws_.copyFile(f.XOBLRAW, f.XOBL);
  }

  void removeObsoleteSettings() {
    for (const std::string& name : obsoleteSettings()) app_.settings.release(name);
  }

  void buildFiles() {
    const FileNames& f = app_.files;
    pleaseWait("TALVO is building files.");
    if (!oldFiles_) {
      ws_.copyFile(f.XQSORAW, f.XQSO);
      ws_.copyFile(f.XCTYRAW, f.XCTY);
      ws_.copyFile(f.XOBLRAW, f.XOBL);
      ws_.copyFile(f.XDXPXRAW, f.XDXPX);
      if (ws_.fileExists(f.todayRaw)) ws_.copyFile(f.todayRaw, f.today);
      return;
    }
    // An old station without an oblast table gets the shipped one, as a new station does.
    if (!ws_.fileExists(f.XOBL)) ws_.copyFile(f.XOBLRAW, f.XOBL);
    convertTable(app_, f.XQSO, f.XQSORAW, app_.MINIFILES ? kFirstPassRecords : 0);
    convertTable(app_, f.XCTY, f.XCTYRAW);
    convertTable(app_, f.XOBL, f.XOBLRAW);
    convertTable(app_, f.XDXPX, f.XDXPXRAW);
  }

  void newPrefixLists() {
    app_.forms.clear();
    app_.forms.say(1, 0, CENTER("TALVO Installation"));
    app_.forms.say(8, 1, CENTER("Prefix Lists are used by TALVO to determine DXCC Country from callsign."));
    app_.forms.say(11, 1, CENTER("Should the latest Prefix Lists be installed?  <Y/N>"));
    Value install(true);
    if (oldVersion_ < "1.6") {
      // Lists older than these no longer fit the current prefix table: no choice is offered.
      app_.forms.say(13, 39, "Yes");
    } else {
      app_.forms.get(13, 40, install, "Y");
      app_.forms.setCursor(true);
      app_.forms.read();
    }
    if (install.logical()) updateCountryPrefixLists();
  }

  // Every country of the station's table that the shipped table also has takes the shipped
  // prefix list; countries only one of the tables has are left alone.
  void updateCountryPrefixLists() {
    const FileNames& f = app_.files;
    pleaseWait("TALVO is updating country information.");
    ws_.select(kAreaCountry);
    ws_.use(f.XCTY, "COUNTRY");
    ws_.indexOn(kKeyCountry, f.XCTYPFX);
    ws_.select(kAreaDxprefix);
    ws_.use(f.XCTYRAW, "RAWCOUNTRY");
    ws_.setRelation("Prefix", "COUNTRY");
    for (ws_.goTop(); !ws_.eof(); ws_.skip()) {
      const Value list = ws_.field("PRELIST");
      ws_.select("COUNTRY");
      if (!ws_.eof()) ws_.replace("PRELIST", list);
      ws_.select("RAWCOUNTRY");
    }
    ws_.clearRelation();
    // The countries since the station's tables were made, and today's calls beside them.
    if (auto disk = app_.host.drives.directory('A')) {
      ws_.select(kAreaCountry);
      takeShippedCountries(app_, *disk);
    }
    ws_.closeAll();
  }

  void buildIndexFiles() {
    const FileNames& f = app_.files;
    pleaseWait("TALVO is building index files.");
    // A short disk keeps no copy of the shipped reference tables; the program disk keeps
    // its own.
    if (app_.MINIFILES && !dataOnProgramDisk()) {
      ws_.deleteFile(f.XCTYRAW);
      ws_.deleteFile(f.XOBLRAW);
    }
    ws_.closeAll();
    ws_.select(kAreaQso);
    ws_.use(f.XQSO, "QSO");
    ws_.indexOn(kKeyQsoPrefix, f.XQSOPFX);
    ws_.indexOn(kKeyQsoCall, f.XQSOCALL);
    if (!app_.MINIFILES) {
      ws_.indexOn(kKeyQsoDate, f.XQSODATE);
      ws_.indexOn(kKeyQsoZone, f.XQSOZONE);
      ws_.indexOn(kKeyQsoSpecial, f.XQSOSPCL);
    }
    ws_.select(kAreaCountry);
    ws_.use(f.XCTY, "COUNTRY");
    ws_.indexOn(kKeyCountry, f.XCTYPFX);
    ws_.select(kAreaDxprefix);
    ws_.use(f.XDXPX, "DXPREFIX");
    BUILDPFX(app_);
    ws_.select(kAreaOblast);
    ws_.use(f.XOBL, "OBLAST");
    ws_.indexOn(kKeyOblast, f.XOBLI);
    // The index files of the index set follow every change from here on.
    reopenQsoIndexes(app_);
  }

  // Contacts of versions that kept no oblasts: confirmed ones count as QSL sent, and every
  // Soviet contact gets its oblast and, where its zone is unknown, the oblast's zone.
  void convertOblasts() {
    pleaseWait("TALVO is updating oblast information.");
    ws_.select(kAreaQso);
    ws_.setOrder(kOrderRecord);
    ws_.replaceAll("Sentqsl", Value(true), "Confirm");
    ws_.setFilter("LEFT(Precall,1)=\"U\"");
    for (ws_.goTop(); !ws_.eof(); ws_.skip()) {
      const std::string oblast = FINDOBL(app_, ws_.fieldText("Call"));
      const std::string zone = ws_.fieldText("OZONE");  // OBLAST stands on the oblast found
      ws_.select(kAreaQso);
      ws_.replace("Special", Value(oblast));
      if (oblast != "?    " && store::trim(ws_.fieldText("Qzone")) == "?") ws_.replace("Qzone", Value(zone));
    }
    ws_.setFilter("");
    ws_.setOrder(kOrderPrefix);
  }

  // ---- the launcher -------------------------------------------------------------------

  std::string launcherName() const { return SUFFIX(app_.USERCALL) + "LOG"; }

  fs::path dataFolder() const { return fs::absolute(*app_.host.drives.directory(app_.DRIVE[0])).lexically_normal(); }

  fs::path launcherPath() const { return dataFolder() / launcherName(); }

  App& app_;
  store::Workspace& ws_;
  fs::path program_;
  bool oldFiles_ = false;
  std::string oldVersion_;
  const OldVersion* old_ = nullptr;
};

}  // namespace

int INSTALLDX(App& app, const std::filesystem::path& program) {
  forms::InProcedure in(app.forms, "INSTALLDX");
  return Installation(app, program).run();
}

}  // namespace talvo
