/*
 * Updates the station's country information from a newer cty.csv or cty.dat. A form asks for the
 * file and whether every contact is to be checked again; a blank name takes Debian's
 * hamradio-files, and only when its version is newer than the station's. The file is read before
 * anything changes, so an unreadable file leaves the station as it was. updateCountries then runs;
 * when it does not take the file, its report is shown and, if the operator agrees, it runs again
 * with force set.
 */
#include "utility/country_file_screen.h"

#include <algorithm>

#include "data/app.h"
#include "data/layouts.h"
#include "forms/forms.h"
#include "platform/keys.h"
#include "rules/country_update.h"
#include "rules/today_prefixes.h"
#include "shell/helpers.h"
#include "shell/report.h"
#include "store/faults.h"

namespace talvo {
namespace {

using store::Value;

constexpr const char* kTitle = "Country File Update";
constexpr int kFileNameWidth = 40;
constexpr int kFirstRow = 3;
// Rows 3 to 21 give 19 lines a page.
constexpr int kLastRow = 21;

// Lines of text a screenful at a time, each page ended by a key.
void showLines(App& app, const std::vector<std::string>& lines) {
  forms::Forms& f = app.forms;
  std::size_t next = 0;
  // A do-while, so even an empty list shows one titled page and waits for a key.
  do {
    f.clear();
    f.say(1, 0, CENTER(kTitle));
    // Row and line advance together: 40 lines give pages of 19, 19 and 2.
    for (int row = kFirstRow; row <= kLastRow && next < lines.size(); ++row, ++next)
      f.say(row, 0, lines[next].substr(0, 79));
    pressAnyKey(app, "NOTE");
  } while (next < lines.size());
}

struct Request {
  std::string file;  // a DOS name, "" for Debian's files
  bool recheck = false;
};

// The form: which file, and whether every contact is to be checked again. False on Esc.
bool askRequest(App& app, Request& request) {
  forms::Forms& f = app.forms;
  f.clear();
  f.say(1, 0, CENTER(kTitle));
  f.say(5, 0, CENTER("The station's country file: version " + shownCountryFileVersion(app)));
  f.say(8, 0, CENTER("Name the newer country file (cty.csv or cty.dat)."));
  f.say(9, 0, CENTER("Left blank, Debian's hamradio-files is taken when it is newer."));
  // The 40 blanks set the width of the entry field.
  Value FILENAME(std::string(kFileNameWidth, ' '));
  Value RECHECK(false);
  f.sayGet(11, 10, "Filename", FILENAME, "@!", {}, "FILENAME");
  f.sayGet(13, 10, "Check every logged contact again by its date?", RECHECK, "@! Y", {}, "RECHECK");
  app.host.keyboard.clear();
  f.readWithCursor();
  if (f.lastKey() == platform::key::kEsc) return false;
  // Trimmed, so a field left blank gives "", which selects Debian's file.
  request.file = std::string(store::trim(FILENAME.text()));
  request.recheck = RECHECK.logical();
  return true;
}

// A yes/no question on row 22 below what is shown; no on Esc.
bool confirm(App& app, const std::string& question) {
  Value YESNO(false);
  app.forms.sayGet(22, 10, question, YESNO, "@! Y", {}, "YESNO");
  app.host.keyboard.clear();
  app.forms.readWithCursor();
  // Esc answers no, even when Y was typed first.
  return app.forms.lastKey() != platform::key::kEsc && YESNO.logical();
}

}  // namespace

void updateCountryFile(App& app) {
  forms::InProcedure in(app.forms, "UPDCTY");
  Request request;
  if (!askRequest(app, request)) return;
  std::filesystem::path path;
  if (request.file.empty()) {
    path = systemCountryFile();
    if (path.empty()) {
      WARNING(app, "No file named, and Debian's hamradio-files is not installed!", 3);
      return;
    }
  } else if (!app.ws.fileExists(request.file)) {
    WARNING(app, "File " + request.file + " was not found!", 3);
    return;
  } else {
    path = app.ws.hostPath(request.file);
  }

  pleaseWait(app, "TALVO is reading the country file.");
  CountryFile file;
  try {
    file = readCountryFile(path);
  } catch (const CountryFileError& e) {
    showLines(app, {"The country file cannot be taken in:", e.what(), "Nothing was changed."});
    return;
  }
  const std::string held = todayPrefixes(app).table().version();
  // Only for Debian's file: a station whose version is empty always takes it.
  if (request.file.empty() && !held.empty() && !(held < file.version)) {
    showLines(app, {"Debian's country file (version " + shownVersion(file.version) + ") is not newer than the",
                    "station's (version " + shownVersion(held) + "): nothing to do."});
    return;
  }

  CountryUpdateOptions options;
  options.recheck = request.recheck;
  // Drive A's directory, when there is one, goes to the update as the shipped files.
  if (auto disk = app.host.drives.directory('A')) options.shipped = *disk;
  pleaseWait(app, "TALVO is updating country information.");
  CountryUpdateReport report = updateCountries(app, file, options);
  // The first run does not take the file: its reasons are shown before the second run.
  if (!report.taken()) {
    showLines(app, report.lines());
    app.forms.clear();
    app.forms.say(1, 0, CENTER(kTitle));
    if (!confirm(app, "Take the file all the same?")) return;
    options.force = true;
    pleaseWait(app, "TALVO is updating country information.");
    report = updateCountries(app, file, options);
  }
  showLines(app, report.lines());
  // Leaves the log's work area selected for the caller.
  app.ws.select(kAreaQso);
}

}  // namespace talvo
