#include "utility/import_files.h"

#include <array>
#include <exception>
#include <functional>
#include <string>
#include <vector>

#include "data/abandon.h"
#include "data/app.h"
#include "data/layouts.h"
#include "data/station_files.h"
#include "edit/logged_contacts.h"
#include "edit/qso_checks.h"
#include "platform/keys.h"
#include "qsl/labels.h"
#include "qsl/tag_needed.h"
#include "rules/prefix_lookup.h"
#include "rules/special_rules.h"
#include "shell/helpers.h"
#include "shell/report.h"
#include "shell/errors.h"
#include "store/backup.h"
#include "store/scope_guard.h"
#include "utility/contest_lines.h"

namespace talvo {
namespace {

using store::fitted;
using store::Value;

constexpr int kProgressEvery = 25;
constexpr const char* kDefaultFileName = "C:\\TALVO\\FILENAME.RES";
constexpr int kFileNameWidth = 36;
constexpr const char* kYesNo = "@! Y";
// Imported, and in none of the categories the operator chose.
constexpr const char* kImportedNotNeeded = "(Tagmode .AND. .NOT.Tagflag)";

// The index files of the working copy of the log while the needed contacts are chosen, in
// the order of the station's own (prefix, call, date, zone, special identifier).
constexpr std::array<const char*, 5> kWorkingIndexes = {"~IMPPFX.TMP", "~IMPCALL.TMP", "~IMPDATE.TMP",
                                                        "~IMPZONE.TMP", "~IMPSPCL.TMP"};

const std::array<forms::MenuItem, 3> kVersionMenu = {{
    {9, 31, "5   CT version 5.x", ""},
    {10, 31, "6   CT version 6.x", ""},
    {11, 31, "7   CT version 7.x", ""},
}};

const std::array<forms::MenuItem, kContestEntries> kContestMenu = {{
    {7, 25, "1   CQ World Wide Contest", ""},
    {8, 25, "2   ARRL DX Contest (W/VE side)", ""},
    {9, 25, "3   ARRL DX Contest (DX side)", ""},
    {10, 25, "4   ARRL November Sweepstakes", ""},
    {11, 25, "5   CQ WPX Prefix Test", ""},
    {12, 25, "6   Worked All Europe Contest", ""},
    {13, 25, "7   ARRL VHF QSO Party", ""},
}};

// What the status screen reports.
struct ImportCounts {
  std::size_t converted = 0;
  std::size_t undeterminedCountry = 0;
  std::size_t undeterminedZone = 0;
  std::size_t undeterminedOblast = 0;
  // Beyond the conversion itself: lines left out, and contacts kept with a gap.
  std::size_t duplicates = 0;
  std::size_t blankCalls = 0;
  std::size_t controlCharacters = 0;
  std::size_t unknownBand = 0;
  std::size_t unreadableDate = 0;
};

// What the operator chose before the file is read.
struct ImportChoices {
  ConversionRules rules;
  std::string fileName;   // as typed, trailing blanks removed
  std::string shortName;  // after the last "\"
};

void readWithCursor(App& app) {
  app.host.keyboard.clear();
  app.forms.readWithCursor();
}

// "Aborted!" centred on row 11, the warning sound, the type-ahead emptied, two seconds; then
// the import is abandoned.
[[noreturn]] void abortImport(App& app) {
  app.forms.clear();
  app.forms.say(11, 0, CENTER("Aborted!"));
  BEEP(app, "WARNING");
  app.host.keyboard.clear();
  app.host.keyboard.waitKeyFor(2);
  throw Abandon();
}

// The failure screen of an import that cannot start.
void importFailed(App& app, const std::string& reason) {
  app.forms.clear();
  app.forms.say(1, 0, CENTER("CT/NA import has failed!"));
  app.forms.say(11, 0, CENTER(reason));
  pressAnyKey(app, "ERROR");
}

// The message on row 9 and "Please wait a few minutes..." on row 12.
void pleaseWaitMinutes(App& app, std::string_view message) {
  app.forms.clear();
  app.forms.say(9, 0, CENTER(message));
  app.forms.say(12, 0, CENTER("Please wait a few minutes..."));
}

// ---- the screens before the file is read -------------------------------------------------

bool backupConfirmed(App& app) {
  forms::Forms& f = app.forms;
  f.clear();
  f.say(10, 18, "It is important to backup TALVO QSOs before");
  f.say(11, 18, "a contest file import.  Have you done so?");
  Value yesNo(false);
  f.sayGet(14, 36, "<Y/N>", yesNo, kYesNo, {}, "YESNO");
  readWithCursor(app);
  if (yesNo.logical()) return true;
  f.clear();
  f.say(11, 0, CENTER("Please backup all QSOs before contest import!"));
  pressAnyKey(app, "ERROR");
  return false;
}

// The CT version and contest menus; false when the contest cannot be imported.
bool chooseCtContest(App& app, ConversionRules& rules) {
  forms::Forms& f = app.forms;
  f.setMessages(false);
  f.clear();
  f.say(1, 0, CENTER("Which version of CT was used?"));
  app.host.keyboard.clear();
  const int version = f.menu(kVersionMenu, 1) + 4;  // Esc (0) counts as an older version
  rules.source = version >= 7 ? ContestSource::Ct7 : ContestSource::CtOld;

  f.clear();
  f.say(1, 0, CENTER("Which contest is to be imported?"));
  app.host.keyboard.clear();
  const int contest = f.menu(kContestMenu, 1);
  if (contest == 0) abortImport(app);
  if (contest == kVhfContest) {
    f.clear();
    f.say(11, 0, CENTER("TALVO does not support QSOs above 54MHz and cannot import this contest."));
    pressAnyKey(app, "WARNING");
    return false;
  }
  rules.flags = flagsOfContest(contest);
  return true;
}

void readImportForm(App& app, ImportChoices& choices) {
  forms::Forms& f = app.forms;
  ConversionRules& rules = choices.rules;
  f.clear();
  f.say(1, 0, CENTER("Import Information"));
  Value fileName(PAD(kDefaultFileName, kFileNameWidth, ' '));
  Value tagQsl(true);
  Value importMode("SSB ");
  f.sayGet(9, 17, "Filename", fileName, "@!", {}, "FILENAME");
  if (!rules.qslOnly) f.sayGet(11, 17, "Tag QSOs for QSL labels? ", tagQsl, kYesNo, {}, "TAGQSL");
  // CT before version 7 keeps no mode; a Sweepstakes log has no report to tell it by.
  if (rules.flags.sweepstakes && rules.source == ContestSource::CtOld)
    f.sayGet(13, 17, "Contest operating mode?  ", importMode, "!!!!", [&app, &importMode] { return VALIDMOD(app, importMode); },
             "IMP_MODE");
  readWithCursor(app);
  if (f.lastKey() == platform::key::kEsc) abortImport(app);
  choices.fileName = std::string(store::trimRight(fileName.text()));
  const std::size_t slash = choices.fileName.rfind('\\');
  choices.shortName = slash == std::string::npos ? choices.fileName : choices.fileName.substr(slash + 1);
  rules.printQsl = tagQsl.logical();
  rules.operatingMode = importMode.text();
}

// ---- the contacts ---------------------------------------------------------------------

const std::string& templateOf(const App& app, ContestSource source) {
  switch (source) {
    case ContestSource::CtOld: return app.files.XCTQSO6;
    case ContestSource::Ct7: return app.files.XCTQSO7;
    case ContestSource::Na: break;
  }
  return app.files.XNAQSO;
}

// Where the columns of one source stand in the template's records.
struct TemplateFields {
  int date, time, band, mode, call, rst, exchange;
  int MANAGER, QSLDATA, Precall, Qzone, COMMENTS;

  TemplateFields(const store::DbfTable& t, const ContestColumns& c)
      : date(t.fieldIndex(c.date)),
        time(t.fieldIndex(c.time)),
        band(t.fieldIndex(c.band)),
        mode(*c.mode ? t.fieldIndex(c.mode) : -1),
        call(t.fieldIndex(c.call)),
        rst(t.fieldIndex(c.rst)),
        exchange(t.fieldIndex(c.exchange)),
        MANAGER(t.fieldIndex("MANAGER")),
        QSLDATA(t.fieldIndex("QSLDATA")),
        Precall(t.fieldIndex("Precall")),
        Qzone(t.fieldIndex("Qzone")),
        COMMENTS(t.fieldIndex("COMMENTS")) {}
};

ContestLine cutLine(const store::DbfTable& t, const char* record, const TemplateFields& f) {
  auto text = [&](int field) { return field < 0 ? std::string() : std::string(t.text(record, field)); };
  ContestLine line;
  line.date = text(f.date);
  line.time = text(f.time);
  line.band = text(f.band);
  line.mode = text(f.mode);
  line.call = text(f.call);
  line.rst = text(f.rst);
  line.exchange = text(f.exchange);
  line.MANAGER = text(f.MANAGER);
  line.QSLDATA = text(f.QSLDATA);
  line.Precall = text(f.Precall);
  line.Qzone = text(f.Qzone);
  line.COMMENTS = text(f.COMMENTS);
  return line;
}

// The file cut into the template's columns in the scratch table XSCRAP (work area 9), then
// every line converted. A line naming no station, or holding control characters, is left out
// and counted. XSCRAP is gone afterwards: the needed-QSO orderings use its name.
std::vector<ImportedQso> readContestFile(App& app, const ImportChoices& choices, ImportCounts& n) {
  store::Workspace& ws = app.ws;
  const FileNames& files = app.files;
  ws.select(kAreaScratch);
  ws.use(templateOf(app, choices.rules.source), "TEMPLATE");
  ws.copyStructure(files.XSCRAP);
  ws.use(files.XSCRAP, "SCRAP");
  ws.appendSdf(choices.fileName);
  const store::DbfTable& lines = ws.table();
  const TemplateFields fields(lines, columnsOf(choices.rules.source));
  std::vector<ImportedQso> contacts;
  contacts.reserve(lines.recordCount());
  for (std::uint32_t r = 1; r <= lines.recordCount(); ++r) {
    const ContestLine line = cutLine(lines, lines.record(r), fields);
    if (holdsControlCharacters(line)) {
      ++n.controlCharacters;
      continue;
    }
    if (contestCall(line.call).empty()) {
      ++n.blankCalls;
      continue;
    }
    contacts.push_back(convertContestLine(line, choices.rules));
  }
  ws.closeArea();
  ws.deleteFile(files.XSCRAP);
  ws.select(kAreaQso);
  return contacts;
}

// Leaves out a contact already in the log with the same call, date and time (the QSO form's
// duplicate check), and the second of two such contacts in the file.
void dropDuplicates(App& app, std::vector<ImportedQso>& contacts, ImportCounts& n) {
  app.ws.select(kAreaQso);
  LoggedContacts logged = LoggedContacts::read(app.ws.table());
  std::vector<ImportedQso> fresh;
  fresh.reserve(contacts.size());
  for (ImportedQso& q : contacts) {
    if (logged.contains(q.Date, q.Time, q.Call)) {
      ++n.duplicates;
      continue;
    }
    logged.add(q.Date, q.Time, q.Call);
    fresh.push_back(std::move(q));
  }
  contacts = std::move(fresh);
}

void countGaps(const std::vector<ImportedQso>& contacts, ImportCounts& n) {
  n.converted = contacts.size();
  for (const ImportedQso& q : contacts) {
    if (q.Band == 0) ++n.unknownBand;
    if (q.dateUnreadable) ++n.unreadableDate;
  }
}

void appendContacts(store::Workspace& ws, const std::vector<ImportedQso>& contacts) {
  for (const ImportedQso& q : contacts) {
    ws.appendBlank();
    ws.replace({{"Call", Value(q.Call)},         {"Precall", Value(q.Precall)}, {"Special", Value(q.Special)},
                {"Qzone", Value(q.Qzone)},       {"Date", Value(q.Date)},       {"Time", Value(q.Time)},
                {"Band", Value(q.Band)},         {"Mode", Value(q.Mode)},       {"RST", Value(q.RST)},
                {"RSTRX", Value(q.RSTRX)},       {"Confirm", Value(q.Confirm)}, {"Printqsl", Value(q.Printqsl)},
                {"Sentqsl", Value(q.Sentqsl)},   {"MANAGER", Value(q.MANAGER)}, {"QSLDATA", Value(q.QSLDATA)},
                {"COMMENTS", Value(q.COMMENTS)}, {"Tagflag", Value(q.Tagflag)}, {"Tagmode", Value(q.Tagmode)},
                {"Tagband", Value(q.Tagband)}});
  }
}

// Country, special identifier and zone of one contact, as far as its call and the contest's
// exchange tell them.
void resolveContact(App& app, ImportedQso& q, const ContestFlags& flags, ImportCounts& n) {
  const CountryCandidates found = FINDDXPX(app, q.Call, q.Date);
  std::string prefix = found.prefix;
  std::string special;
  std::string zone;
  if (prefix != "?" && found.MATCHES <= 1) {
    app.ws.select(kAreaCountry);  // on the country found
    const std::string zones(store::trim(app.ws.fieldText("CZONES")));
    if (zones.size() > 2 || prefix.front() == 'U' || prefix == "KH6" || prefix == "KL7") {
      special = FINDSPCL(app, prefix, q.Call);
      if (prefix == "K" && store::trim(special).empty() && flags.exchangeIsState) {
        const std::string state = FINDSTATE(app, q.exchange);
        if (!state.empty()) special = fitted(state, 5);
      }
      if (prefix.front() == 'U' && special == "?    ") ++n.undeterminedOblast;
      zone = FINDSPZONE(app, special, prefix);
    } else {
      special = "";
      zone = zones;
    }
  } else {
    ++n.undeterminedCountry;
    prefix = special = "?";
    zone = "? ";
  }
  // No zone follows from the call (a country of several zones without a rule for them
  // gives none at all): the exchange of a zone contest, or "?" for the operator to fill.
  // Today's country file knows the zone of many calls the rules leave open.
  if ((zone == "? " || store::trim(zone).empty()) && !found.zone.empty() && prefix != "?") zone = found.zone;
  if (zone == "? " || store::trim(zone).empty()) {
    const std::string fromExchange = flags.exchangeIsZone ? zoneOfExchange(q.exchange) : "";
    if (fromExchange.empty()) {
      ++n.undeterminedZone;
      zone = "? ";
    } else {
      zone = fromExchange;
    }
  }
  q.Precall = fitted(prefix, 5);
  q.Special = fitted(special, 5);
  q.Qzone = fitted(zone, 2);
}

void resolveContacts(App& app, std::vector<ImportedQso>& contacts, const ImportChoices& choices, ImportCounts& n) {
  app.forms.clear();
  app.forms.say(9, 0, CENTER("TALVO is determining countries for CT/NA QSOs"));
  const std::string comment = importComment(choices.rules.source, choices.shortName);
  const std::string total = std::to_string(contacts.size());
  for (std::size_t i = 0; i < contacts.size(); ++i) {
    resolveContact(app, contacts[i], choices.rules.flags, n);
    contacts[i].COMMENTS = comment;
    const std::size_t recno = i + 1;
    if (recno % kProgressEvery == 0) {
      CHECK_ESC(app);
      app.forms.clearRect(12, 0, 12, platform::Screen::kCols - 1);
      app.forms.say(12, 0, CENTER("Processing QSO #" + std::to_string(recno) + " of " + total));
    }
  }
  app.ws.select(kAreaQso);
}

void showStatus(App& app, const ImportCounts& n) {
  forms::Forms& f = app.forms;
  f.clear();
  f.say(1, 0, CENTER("CT/NA Import Status"));
  f.say(7, 10, countText(n.converted, 5) + " QSOs were converted.");
  f.say(10, 10, countText(n.undeterminedCountry, 5) + " QSOs are of undetermined DXCC country and marked as [?].");
  f.say(12, 10, countText(n.undeterminedZone, 5) + " QSOs are of undetermined CQ zone and marked as [?].");
  f.say(14, 10, countText(n.undeterminedOblast, 5) + " QSOs are of undetermined Russian oblast and marked as [?].");
  // What the file held besides: each line only when it has something to say.
  const struct {
    int row;
    std::size_t count;
    const char* text;
  } extras[] = {
      {16, n.duplicates, " QSOs were skipped: already in the log or twice in the file."},
      {17, n.blankCalls, " lines without a callsign were skipped."},
      {18, n.unknownBand, " QSOs are of band unknown and kept with band 0."},
      {19, n.unreadableDate, " QSOs have no readable date and are kept without one."},
      {20, n.controlCharacters, " lines holding control characters were skipped."},
  };
  for (const auto& e : extras)
    if (e.count > 0) f.say(e.row, 10, countText(e.count, 5) + e.text);
  pressAnyKey(app, "");
}

// ---- the import's own state, put back however it ends ------------------------------------

// TAGNEED keeps QSO's permanent indexes open behind its orderings. Over the working copy of
// the log those are scratch files of their own, so the log's index files are not rebuilt for
// another table (and rebuilt back after an abort); and the copy has the reduced set, the
// prefix and call indexes only: the others would be built and kept current for nothing.
class WorkingIndexSet {
 public:
  explicit WorkingIndexSet(App& app) : app_(app), kept_(app.files), keptMiniFiles_(app.MINIFILES) {
    FileNames& f = app.files;
    std::string* names[] = {&f.XQSOPFX, &f.XQSOCALL, &f.XQSODATE, &f.XQSOZONE, &f.XQSOSPCL};
    for (std::size_t i = 0; i < kWorkingIndexes.size(); ++i) *names[i] = app.DRIVE + kWorkingIndexes[i];
    app.MINIFILES = true;
  }
  ~WorkingIndexSet() {
    app_.files = kept_;
    app_.MINIFILES = keptMiniFiles_;
  }
  WorkingIndexSet(const WorkingIndexSet&) = delete;
  WorkingIndexSet& operator=(const WorkingIndexSet&) = delete;

  // Builds the set for the table in work area 1 (the tagging opens it as it opens the log's).
  void build() {
    store::Workspace& ws = app_.ws;
    ws.select(kAreaQso);
    ws.indexOn(kKeyQsoPrefix, app_.files.XQSOPFX);
    ws.indexOn(kKeyQsoCall, app_.files.XQSOCALL);
  }

 private:
  App& app_;
  FileNames kept_;
  bool keptMiniFiles_;
};

class ContestImport {
 public:
  ContestImport(App& app, bool qslOnly, bool ct) : app_(app), ws_(app.ws), qslOnly_(qslOnly), ct_(ct) {}

  void run();
  // The end of every import, however it ended: the look-ups as before, the scratch files
  // gone and the log open in its work area with its indexes.
  void end();

 private:
  void printLabelsOnly(const std::vector<ImportedQso>& contacts);
  void addNeededContacts(const std::vector<ImportedQso>& contacts, const ImportCounts& n);
  void openWorkingLog(const std::vector<ImportedQso>& contacts);
  void replaceLog();

  App& app_;
  store::Workspace& ws_;
  bool qslOnly_;
  bool ct_;
  bool keptTryHard_ = true;
  bool lookUpsChanged_ = false;
  bool logClosed_ = false;
};

void ContestImport::run() {
  if (!backupConfirmed(app_)) return;
  ImportChoices choices;
  choices.rules.qslOnly = qslOnly_;
  if (ct_) {
    if (!chooseCtContest(app_, choices.rules)) return;
  } else {
    choices.rules.source = ContestSource::Na;
    choices.rules.flags = kNaFlags;
  }
  // Imported contacts never resolve to old callsign forms or deleted countries, and the
  // look-up spares its second pass.
  keptTryHard_ = app_.TRY_HARD;
  lookUpsChanged_ = true;
  app_.TRY_HARD = false;
  ws_.select(kAreaDxprefix);
  ws_.setFilter(kDxprefixLiveFilter);
  ws_.select(kAreaQso);

  readImportForm(app_, choices);
  const std::string& layout = templateOf(app_, choices.rules.source);
  if (!ws_.fileExists(choices.fileName)) {
    importFailed(app_, "File " + choices.fileName + " was not found!");
    return;
  }
  if (!ws_.fileExists(layout)) {
    importFailed(app_, "File " + layout + " was not found!");
    return;
  }

  pleaseWaitMinutes(app_, "TALVO is converting CT/NA data.");
  ImportCounts n;
  std::vector<ImportedQso> contacts = readContestFile(app_, choices, n);
  if (qslOnly_) {
    printLabelsOnly(contacts);
    return;
  }
  dropDuplicates(app_, contacts, n);
  countGaps(contacts, n);
  resolveContacts(app_, contacts, choices, n);
  addNeededContacts(contacts, n);
}

// Labels for every contact of the file, from a scratch table; the log is not touched.
void ContestImport::printLabelsOnly(const std::vector<ImportedQso>& contacts) {
  ws_.select(kAreaQso);
  ws_.copyStructure(app_.files.XSCRAP2);
  ws_.select(kAreaScratch);
  ws_.use(app_.files.XSCRAP2, "LABEL");
  appendContacts(ws_, contacts);
  PRLABELS(app_);
}

// The needed contacts are chosen on a working copy of the log with the converted contacts
// added; the log itself changes only in the last step, all at once.
void ContestImport::addNeededContacts(const std::vector<ImportedQso>& contacts, const ImportCounts& n) {
  app_.forms.clearRect(12, 0, 12, platform::Screen::kCols - 1);
  app_.forms.say(12, 0, CENTER("Please wait a few minutes..."));
  openWorkingLog(contacts);
  showStatus(app_, n);
  std::string needType;
  {
    WorkingIndexSet workingIndexes(app_);
    workingIndexes.build();
    needType = TAGNEED(app_, false);
  }
  pleaseWait(app_, "TALVO is adding CT/NA QSOs for " + needType + " needed.");
  ws_.select(kAreaQso);
  ws_.closeIndexes();
  ws_.setFilter("");
  // Removed with the unneeded imported contacts: those marked for deletion before.
  ws_.deleteAll(kImportedNotNeeded);
  ws_.pack();
  replaceLog();
  BEEP(app_, "SAVE");
}

// XSCRAP2 in QSO's place (work area 1, alias QSO, no indexes): the log as it stands, no
// contact marked as imported, then the converted contacts so marked.
void ContestImport::openWorkingLog(const std::vector<ImportedQso>& contacts) {
  const FileNames& f = app_.files;
  ws_.select(kAreaQso);
  ws_.closeArea();
  logClosed_ = true;
  ws_.copyFile(f.XQSO, f.XSCRAP2);
  ws_.use(f.XSCRAP2, "QSO");
  ws_.replaceAll("Tagmode", Value(false), "Tagmode");
  appendContacts(ws_, contacts);
  ws_.goTop();
}

// The working copy becomes the log in one replacement of the file: a failure before or
// during it leaves the log as it was.
void ContestImport::replaceLog() {
  const FileNames& f = app_.files;
  ws_.select(kAreaQso);
  ws_.closeArea();
  keepBackup(app_, f.XQSO);
  ws_.copyFile(f.XSCRAP2, f.XQSO);
}

void ContestImport::end() {
  const FileNames& f = app_.files;
  // Each step is tried whatever became of the one before, so a step that fails (a disk
  // that refuses writes) leaves no scratch file behind; the first failure is reported.
  std::exception_ptr failure;
  auto attempt = [&failure](const std::function<void()>& step) {
    try {
      step();
    } catch (...) {
      if (!failure) failure = std::current_exception();
    }
  };
  if (lookUpsChanged_) {
    app_.TRY_HARD = keptTryHard_;
    attempt([&] {
      if (hidesOldForms(app_)) return;
      ws_.select(kAreaDxprefix);
      ws_.setFilter("");
    });
  }
  attempt([&] {
    ws_.select(kAreaScratch);
    ws_.closeArea();
  });
  attempt([&] {
    ws_.select(kAreaQso);
    if (logClosed_) ws_.closeArea();
  });
  attempt([&] { ws_.deleteFile(f.XSCRAP); });
  attempt([&] { ws_.deleteFile(f.XSCRAP2); });
  for (const char* name : kWorkingIndexes) attempt([&] { ws_.deleteFile(app_.DRIVE + name); });
  attempt([&] {
    ws_.select(kAreaQso);
    if (logClosed_) {
      ws_.use(f.XQSO, "QSO");
      logClosed_ = false;
    }
    ws_.setFilter("");
    reopenQsoIndexes(app_);
  });
  if (failure) std::rethrow_exception(failure);
}

}  // namespace

void IMPFILES(App& app, bool& qslOnly, bool& ct) {
  forms::InProcedure in(app.forms, "IMPFILES");
  ContestImport import(app, qslOnly, ct);
  store::OnExit finish([&] { import.end(); });
  try {
    import.run();
  } catch (const Abandon&) {
    // "Aborted!" (or the reason) was shown; nothing was added to the log.
  }
}

}  // namespace talvo
