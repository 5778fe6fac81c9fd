/*
 * Sets up the station's files at start-up and keeps the open tables and indexes in the shape the
 * menus expect. DEFINENVR decides whether the disk is tight (MINIFILES), derives the file names
 * and restores any saved settings. openStationFiles then clears the scratch files and opens the
 * four tables in their fixed work areas, building any missing index file. On a tight disk only
 * QSO's prefix and call indexes are kept. The helpers here restore that reduced set after a menu
 * has used a temporary third index.
 */
#include "data/station_files.h"

#include <filesystem>
#include <string_view>

#include "data/layouts.h"
#include "store/backup.h"

namespace talvo {

void DEFINENVR(App& app) {
  // Free space below kMiniFilesThreshold selects the reduced index set; the choice is made once
  // here and read by every function below.
  app.MINIFILES = app.host.drives.freeBytes(app.DISKNUM) < kMiniFilesThreshold;
  if (app.DRIVE == "B:") app.host.drives.setDefaultDrive('B');
  app.files = FileNames::derive(app.DRIVE, app.USERSUFFIX);
  // Must follow derive, because the settings file's name comes from it. Without a saved file, the
  // settings keep what they already held.
  if (app.ws.fileExists(app.files.MEMFILE)) restoreSettings(app);
}

// Only variables matching "Z*" are written to the settings file.
void saveSettings(App& app) { app.ws.saveMemory(app.files.MEMFILE, app.settings.variables(), "Z*"); }

void restoreSettings(App& app) { app.ws.restoreMemory(app.files.MEMFILE, app.settings.variables()); }

namespace {

// Opens a table's single index file, or builds it from its key when it is missing.
void openOrBuildIndex(App& app, const std::string& file, const char* key) {
  if (app.ws.fileExists(file)) {
    app.ws.openIndexes({file}, {key});
  } else {
    app.ws.indexOn(key, file);
  }
  app.ws.goTop();
}

void buildIfMissing(App& app, const std::string& file, const char* key) {
  if (!app.ws.fileExists(file)) app.ws.indexOn(key, file);
}

}  // namespace

void reopenQsoIndexes(App& app) {
  const FileNames& f = app.files;
  app.ws.select(kAreaQso);
  if (app.MINIFILES) {
    // Files and keys are listed in order-number sequence, so position 1 is the prefix index and
    // position 2 the call index, matching kOrderPrefix and kOrderCall.
    app.ws.openIndexes({f.XQSOPFX, f.XQSOCALL}, {kKeyQsoPrefix, kKeyQsoCall});
  } else {
    app.ws.openIndexes({f.XQSOPFX, f.XQSOCALL, f.XQSODATE, f.XQSOZONE, f.XQSOSPCL},
                       {kKeyQsoPrefix, kKeyQsoCall, kKeyQsoDate, kKeyQsoZone, kKeyQsoSpecial});
  }
  app.ws.goTop();
}

namespace {

bool endsWith(std::string_view name, std::string_view end, bool anyCase) {
  if (name.size() < end.size()) return false;
  const std::string_view tail = name.substr(name.size() - end.size());
  return anyCase ? store::upperCase(tail) == store::upperCase(end) : tail == end;
}

bool isScratchName(std::string_view name) {
  // Matches names starting with "~" and ending in ".TMP" in any case, such as "~SCRAP.TMP". Also
  // matches names ending in ".~tmp" or ".~pk", but only in exactly that lower case. A "~" name of
  // five characters or fewer is not matched.
  return (name.size() > 5 && name.front() == '~' && endsWith(name, ".TMP", true)) || endsWith(name, ".~tmp", false) ||
         endsWith(name, ".~pk", false);
}

}  // namespace

void removeLeftoverScratch(App& app) {
  const std::filesystem::path settingsFile = app.ws.hostPath(app.DRIVE + app.USERSUFFIX + ".MEM");
  for (const std::filesystem::path& where : {settingsFile.parent_path(), store::backupFolder(settingsFile)}) {
    // Passing an error code makes a missing folder yield no entries instead of throwing.
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(where, ec)) {
      std::error_code kept;  // a scratch file that cannot be removed is left; it harms nothing
      if (entry.is_regular_file(kept) && isScratchName(entry.path().filename().string()))
        std::filesystem::remove(entry.path(), kept);
    }
  }
}

void restoreQsoAfterMenu(App& app, const std::string& menuIndex) {
  store::Workspace& ws = app.ws;
  ws.select(kAreaQso);
  ws.setFilter("");
  // On the reduced set a menu's own index sits in order 3. Reopening the two standard indexes
  // drops it from the area before its file is deleted.
  if (app.MINIFILES) {
    reopenQsoIndexes(app);
    ws.goTop();
    ws.deleteFile(menuIndex);
  } else {
    ws.setOrder(kOrderPrefix);
  }
}

void openStationFiles(App& app) {
  const FileNames& f = app.files;
  for (const std::string* scratch : {&f.XSCRAP, &f.XSCRAP2})
    app.ws.deleteFile(*scratch);
  openStationTables(app);
}

void openStationTables(App& app) {
  const FileNames& f = app.files;
  app.ws.select(kAreaDxprefix);
  app.ws.use(f.XDXPX, "DXPREFIX");
  openOrBuildIndex(app, f.XDXPXI, kKeyDxprefix);
  // Unless ZRECDEL is "Y", records flagged Deletecall stay hidden from look-ups.
  if (!app.settings.yes("ZRECDEL")) app.ws.setFilter(kDxprefixLiveFilter);

  app.ws.select(kAreaOblast);
  app.ws.use(f.XOBL, "OBLAST");
  openOrBuildIndex(app, f.XOBLI, kKeyOblast);

  app.ws.select(kAreaCountry);
  app.ws.use(f.XCTY, "COUNTRY");
  openOrBuildIndex(app, f.XCTYPFX, kKeyCountry);

  // QSO is opened last, so it is the selected area when this function returns.
  app.ws.select(kAreaQso);
  app.ws.use(f.XQSO, "QSO");
  buildIfMissing(app, f.XQSOPFX, kKeyQsoPrefix);
  buildIfMissing(app, f.XQSOCALL, kKeyQsoCall);
  if (!app.MINIFILES) {
    buildIfMissing(app, f.XQSOZONE, kKeyQsoZone);
    buildIfMissing(app, f.XQSOSPCL, kKeyQsoSpecial);
    buildIfMissing(app, f.XQSODATE, kKeyQsoDate);
  }
  reopenQsoIndexes(app);
  // On a tight disk any such index files left from an earlier run are not reopened and would not
  // follow changes to QSO, so they are removed.
  if (app.MINIFILES) {
    for (const std::string* temporary : {&f.XQSODATE, &f.XQSOZONE, &f.XQSOSPCL}) app.ws.deleteFile(*temporary);
  }
}

}  // namespace talvo
