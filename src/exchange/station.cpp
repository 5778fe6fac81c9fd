/*
 * Finds the station in a folder and opens it without a screen. chooseStation picks the
 * settings-file suffix from the folder's .MEM files, and the callsign from TALVO_CALL or from the
 * station's launcher. OpenStation::open then builds a headless platform with the folder as drive
 * C, creates the App, takes the station lock, and only then loads settings and opens the station
 * tables. When the lock is in use, /proc tells another talvo-exchange apart from TALVO. The
 * destructor closes every work area the App opened.
 */
#include "exchange/station.h"

#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cctype>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <tuple>
#include <utility>
#include <vector>

#include "data/layouts.h"
#include "data/settings_catalog.h"
#include "data/station_files.h"
#include "platform/headless.h"
#include "rules/callsign.h"
#include "rules/rule_functions.h"
#include "store/value.h"

namespace talvo::exchange {

namespace fs = std::filesystem;

namespace {

bool usableSuffix(const std::string& s) {
  // One to three letters or digits: "ABC.MEM" gives "ABC".
  if (s.empty() || s.size() > 3) return false;
  for (char c : s)
    if (!std::isalnum(static_cast<unsigned char>(c))) return false;
  return true;
}

// The callsign the station's launcher <suffix>LOG sets, or "".
std::string launcherCall(const fs::path& folder, const std::string& suffix) {
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator(folder, ec)) {
    // The comparison is on the upper-cased name, so suffix "K1" matches a file "k1log".
    if (store::upperCase(entry.path().filename().string()) != suffix + "LOG") continue;
    std::ifstream in(entry.path());
    for (std::string line; std::getline(in, line);) {
      const std::string key = "TALVO_CALL='";
      // Only a line that starts exactly with the key counts. The first such line decides, and a
      // value without its closing quote gives "".
      if (line.rfind(key, 0) != 0) continue;
      const std::size_t end = line.find('\'', key.size());
      if (end == std::string::npos) return "";
      return store::upperCase(line.substr(key.size(), end - key.size()));
    }
  }
  return "";
}


// The program a process runs, as the system names it ("" when it does not tell).
std::string programOf(const std::string& pid) {
  std::error_code ec;
  const fs::path exe = fs::read_symlink("/proc/" + pid + "/exe", ec);
  // Failing the exe link, comm gives the short name.
  if (!ec) return exe.string();
  std::ifstream comm("/proc/" + pid + "/comm");
  std::string name;
  std::getline(comm, name);
  return name;
}

// Is the lock on the station's folder held by another talvo-exchange (this same program)
// rather than by TALVO? The system's table of locks names the process holding a lock on the
// folder; when it cannot tell, the holder is taken for TALVO, as before.
bool heldByAnExchange(const fs::path& folder) {
  struct stat st;
  // When stat fails, the holder is taken for TALVO.
  if (::stat(folder.c_str(), &st) != 0) return false;
  char device[64];
  // Major and minor in hex and the inode in decimal, in the form the lock lines use.
  std::snprintf(device, sizeof device, "%02x:%02x:%lu", major(st.st_dev), minor(st.st_dev),
                static_cast<unsigned long>(st.st_ino));
  std::ifstream locks("/proc/locks");
  const std::string self = programOf(std::to_string(::getpid()));
  for (std::string line; std::getline(locks, line);) {
    std::istringstream fields(line);
    std::vector<std::string> w;
    for (std::string f; fields >> f;) w.push_back(f);
    // "1: FLOCK  ADVISORY  WRITE 10187 fe:00:10953785 0 EOF" (a waiter's line has "->").
    if (w.size() < 6 || w[1] != "FLOCK" || w[5] != device) continue;
    // The first lock on the folder decides; an unknown own program name counts as TALVO.
    return !self.empty() && programOf(w[4]) == self;
  }
  return false;
}

}  // namespace

bool chooseStation(const fs::path& folder, const std::string& envCall, StationChoice* out, std::string* error) {
  std::error_code ec;
  if (!fs::is_directory(folder, ec)) {
    *error = "There is no folder " + folder.string() + ".";
    return false;
  }
  std::vector<std::string> suffixes;
  for (const auto& entry : fs::directory_iterator(folder, ec)) {
    const std::string name = store::upperCase(entry.path().filename().string());
    // At least one letter before ".MEM".
    if (name.size() < 5 || name.substr(name.size() - 4) != ".MEM") continue;
    const std::string suffix = name.substr(0, name.size() - 4);
    if (usableSuffix(suffix) && entry.is_regular_file(ec)) suffixes.push_back(suffix);
  }
  if (suffixes.empty()) {
    *error = "No TALVO station is installed in " + folder.string() + " (no settings file).";
    return false;
  }
  const std::string wanted = envCall.empty() ? "" : SUFFIX(store::upperCase(envCall));
  std::string chosen;
  // With one station, an unset or matching TALVO_CALL chooses it. Otherwise only an exact match
  // does, so {ABC, XYZ} with TALVO_CALL unset ends in the error below.
  if (suffixes.size() == 1 && (wanted.empty() || wanted == suffixes[0])) {
    chosen = suffixes[0];
  } else {
    for (const std::string& s : suffixes)
      if (s == wanted) chosen = s;
  }
  if (chosen.empty()) {
    std::string list;
    for (const std::string& s : suffixes) list += (list.empty() ? "" : ", ") + s;
    *error = wanted.empty() ? "Several stations share " + folder.string() + " (" + list +
                                  "): set TALVO_CALL to the station's callsign."
                            : "TALVO_CALL names no station of " + folder.string() + " (there are: " + list + ").";
    return false;
  }
  out->suffix = chosen;
  // The callsign from TALVO_CALL is upper-cased; without it the launcher's callsign is used, which
  // may be "".
  out->call = !wanted.empty() ? store::upperCase(envCall) : launcherCall(folder, chosen);
  return true;
}

std::unique_ptr<OpenStation> OpenStation::open(const fs::path& folder, const std::string& envCall, Status* status,
                                               std::string* error) {
  std::unique_ptr<OpenStation> s(new OpenStation());
  if (!chooseStation(folder, envCall, &s->choice_, error)) {
    *status = Status::NotFound;
    return nullptr;
  }
  platform::HeadlessOptions options;
  options.clockStart = platform::hostLocalTimeText();
  platform::Drives::Config drives;
  // The folder is made absolute so the station's files resolve the same from any working
  // directory.
  drives.directories['C'] = fs::absolute(folder);
  s->host_ = platform::makeHeadlessPlatform(options, drives);
  s->app_ = std::make_unique<App>(*s->host_);
  App& app = *s->app_;
  registerRuleFunctions(app);
  app.USERCALL = s->choice_.call;
  app.USERSUFFIX = s->choice_.suffix;
  app.DRIVE.clear();
  app.DISKNUM = 0;
  // When the lock is in use, returning drops `s`, and its destructor closes what the App opened.
  if (app.ws.lockStation(app.USERSUFFIX + ".MEM") == store::Workspace::LockResult::InUse) {
    *status = Status::InUse;
    *error = heldByAnExchange(fs::absolute(folder)) ? kStationInUseByExchange : kStationInUse;
    return nullptr;
  }
  setInstallationDefaults(app.settings, app.awards);
  DEFINENVR(app);
  app.applyDateOrder();
  // Not start-up's openStationFiles: reports the program printed to disk stay for the
  // operator to print.
  openStationTables(app);
  *status = Status::Opened;
  return s;
}

OpenStation::~OpenStation() {
  // app_ is null when the station was never chosen.
  if (app_) app_->ws.closeAll();
}

}  // namespace talvo::exchange
