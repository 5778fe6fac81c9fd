#include "qsl/labels.h"

#include <string>
#include <vector>

#include "data/abandon.h"
#include "data/app.h"
#include "data/layouts.h"
#include "data/station_files.h"
#include "edit/editor.h"
#include "edit/qso_checks.h"
#include "edit/record_buffer.h"
#include "platform/keys.h"
#include "rules/band_rules.h"
#include "rules/date_label.h"
#include "shell/helpers.h"
#include "shell/printer.h"
#include "shell/report.h"
#include "store/scope_guard.h"

namespace talvo {
namespace {

using store::Value;

constexpr const char* kLabelOrder = "(Precall+Call+STR(Band,2)+Mode)";

// The stock to load and the alignment sample of each format.
struct LabelFormat {
  const char* stock;
  int sampleLines;
  int sampleWidth;
  int sampleAdvance;
};

const LabelFormat kFormats[kLabelFormats] = {
    {"Ready printer with 3-1/2 x 15/16 one-wide labels.", 5, 31, 1},
    // The sample advances 9 lines; the label below is laid out to the same 9-line pitch.
    {"Ready printer with 4-3/4 x 1-1/4 expanded size labels.", 7, 44, 2},
    {"Ready printer with 4 x 2-15/16 multi-QSO size labels.", 16, 39, 2},
    {"Ready printer with 5 x 7/16 TALVO standard size labels.", 1, 47, 2},
    {"Ready printer with 5 x 7/16 TALVO standard size labels.", 1, 47, 2},
};


// The fields of one contact as the labels print them.
struct LabelContact {
  std::uint32_t recno;
  std::string Call, MANAGER, date, Time, Mode, RST;
  double Band;
  bool Confirm;

  std::string PSETNX() const { return Confirm ? "Tnx" : "Pse"; }
  // "2x" for a two-way contact in one of the five modes, two blanks otherwise.
  std::string MODE2X() const {
    for (const char* m : {"SSB ", "AM  ", "CW  ", "RTTY", "FM  "})
      if (Mode == m) return "2x";
    return "  ";
  }
};

LabelContact readContact(store::Workspace& ws) {
  LabelContact c;
  c.recno = ws.recno();
  c.Call = ws.fieldText("Call");
  c.MANAGER = std::string(store::trimRight(ws.fieldText("MANAGER")));
  c.date = DTOHAM(ws.field("Date").date());
  c.Time = ws.fieldText("Time");
  c.Mode = ws.fieldText("Mode");
  c.RST = ws.fieldText("RST");
  c.Band = ws.field("Band").number();
  c.Confirm = ws.field("Confirm").logical();
  return c;
}

class LabelPrinter {
 public:
  LabelPrinter(App& app, int format) : app_(app), format_(format) {
    signature_ = app.settings.text("ZSIGNATURE");
    LEN_SIG_ = static_cast<int>(store::trimRight(signature_).size());
    comments_ = app.settings.text("ZCOMMENTS");
  }

  void sample() {
    const LabelFormat& f = kFormats[format_ - 1];
    for (int i = 0; i < f.sampleLines; ++i) next(0, std::string(static_cast<std::size_t>(f.sampleWidth), 'X'));
    down(f.sampleAdvance, 0, "");
  }

  // One label: one contact, or up to seven of one call in the multi-contact format.
  void label(const std::vector<LabelContact>& qsos) {
    const LabelContact& q = qsos.front();
    switch (format_) {
      case 1:
        callAndManager(q, 0);
        next(0, "Date       UTC   MHz  2x   RST");
        next(0, q.date + "  " + q.Time + "  " + RNDFREQ(q.Band, 0) + "  " + q.Mode + " " + q.RST);
        next(20 - LEN_SIG_, q.PSETNX() + " QSL - " + signature_);
        next(0, "");
        break;
      case 2:
        callAndManager(q, 1);
        next(1, "Date        UTC    MHz      Mode      RST");
        next(0, rule(43));
        next(1, q.date + "   " + q.Time + "   " + RNDFREQ(q.Band, 3) + "   " + q.MODE2X() + " " + q.Mode + "   " + q.RST);
        next(1, comments_);
        next(30 - LEN_SIG_, q.PSETNX() + " QSL  -  " + signature_);
        down(2, 0, "");  // the same 9-line pitch as the alignment sample
        break;
      case 3: {
        callAndManager(q, 1);
        down(3, 1, "Date       UTC   MHz     Mode     RST");
        next(0, rule(39));
        for (const LabelContact& c : qsos)
          next(1, c.date + "  " + c.Time + "  " + RNDFREQ(c.Band, 3) + "  " + c.MODE2X() + " " + c.Mode + "  " + c.RST);
        down(9 - static_cast<int>(qsos.size()), 1, comments_);
        next(26 - LEN_SIG_, q.PSETNX() + " QSL  -  " + signature_);
        down(2, 0, "");
        break;
      }
      case 4:
        next(0, q.Call + q.date + "  " + q.Time + "  " + RNDFREQ(q.Band, 0) + "   " + q.Mode + "  " + q.RST + " " +
                    q.PSETNX());
        down(2, 0, "");
        break;
      default:
        next(1, q.Call + " " + q.date + "   " + q.Time + "   " + RNDFREQ(q.Band, 0) + "    " + q.RST + "  " + q.Mode);
        down(2, 0, "");
        break;
    }
  }

 private:
  void next(int col, const std::string& text) { down(1, col, text); }
  void down(int lines, int col, const std::string& text) {
    printAt(app_, app_.printer.row + lines, col < 0 ? 0 : col, text);
  }
  std::string rule(int n) const {
    std::string r;
    for (int i = 0; i < n; ++i) r += app_.HL;
    return r;
  }
  void callAndManager(const LabelContact& q, int col) {
    SETPRN(app_, "EXPANDED");
    next(col, q.Call);
    printControl(app_, "\r");
    next(col, q.MANAGER.empty() ? "" : "(via " + q.MANAGER + ")");
    printControl(app_, "\r");
    SETPRN(app_, "NORMAL");
  }

  App& app_;
  int format_;
  std::string signature_, comments_;
  int LEN_SIG_;
};

bool askMoreSamples(App& app, bool last) {
  forms::Forms& f = app.forms;
  f.clear();
  f.say(6, 0, CENTER("Check the alignment of your sample label."));
  const std::string prompt = "More samples? <Y/N> ";
  Value yesNo(last);
  const int col = static_cast<int>(CENTER(prompt + "Y").size()) - static_cast<int>(prompt.size()) - 1;
  f.sayGet(12, col, prompt, yesNo, "@! Y", {}, "YESNO");
  f.readWithCursor();
  return yesNo.logical();
}

void aborted(App& app) {
  app.forms.clear();
  app.forms.say(11, 0, CENTER("Aborted!"));
  BEEP(app, "WARNING");
  app.forms.inkey(2);
}

// Steps 3 to 10: everything after the printer check that the clean-up must follow.
void printLabels(App& app, int format) {
  store::Workspace& ws = app.ws;
  forms::Forms& f = app.forms;
  ws.closeIndexes();
  if (app.MINIFILES) ws.deleteFile(app.files.XQSODATE);
  ws.setFilter("Printqsl");
  const std::size_t labelTotal = ws.count();
  if (labelTotal == 0) {
    f.clear();
    f.say(11, 0, CENTER("No labels have been tagged!"));
    BEEP(app, "WARNING");
    f.inkey(2);
    return;
  }
  f.clear();
  f.say(9, 0, CENTER(kFormats[format - 1].stock));
  f.say(12, 0, CENTER(std::string(format == 3 ? "Approximately " : "") + std::to_string(labelTotal) +
                      " labels will be required."));
  f.say(22, 0, "Press any key to continue...");
  app.host.keyboard.clear();
  if (f.inkey(0) == platform::key::kEsc) {
    aborted(app);
    return;
  }
  LabelPrinter printer(app, format);
  bool more = true;
  while (more) {
    app.printer.DEV_PRINT = true;
    printer.sample();
    flushPrinter(app);
    app.printer.DEV_PRINT = false;
    more = askMoreSamples(app, more);
  }
  pleaseWait(app, "TALVO is printing QSL labels.");
  ws.indexOn(kLabelOrder, app.files.XSCRAP);
  ws.goTop();
  app.printer.DEV_PRINT = true;
  {
    while (!ws.eof()) {
      CHECK_ESC(app);
      std::vector<LabelContact> qsos{readContact(ws)};
      ws.skip();
      if (format == 3)
        while (!ws.eof() && qsos.size() < kContactsPerLabel && ws.fieldText("Call") == qsos.front().Call) {
          qsos.push_back(readContact(ws));
          ws.skip();
        }
      const std::uint32_t next = ws.recno();
      const bool atEnd = ws.eof();
      printer.label(qsos);
      // Sent only once the printer has taken the label: a write fault goes to the
      // printer-error screen first, and its Abort leaves these contacts unsent.
      flushPrinter(app);
      for (const LabelContact& q : qsos) {
        ws.goTo(q.recno);
        ws.replace("Sentqsl", Value(true));
      }
      if (atEnd) break;
      ws.goTo(next);
    }
  }
}

}  // namespace

void PRLABELS(App& app) {
  forms::InProcedure in(app.forms, "PRLABELS");
  const int format = static_cast<int>(app.settings.number("ZLABELS"));
  if (format < 1 || format > kLabelFormats) {
    // No layout to print with: nothing may be marked as sent.
    WARNING(app, "QSL label format " + std::to_string(format) + " is unknown: choose 1 to 5 in the setup.", 2);
    return;
  }
  if (!CHKPRN(app)) return;
  store::Workspace& ws = app.ws;
  const int table = ws.selected();
  pleaseWait(app, "TALVO is analyzing your QSL label request.");
  bool abandoned = true;  // until every label is printed
  // Step 11, however the run ended. The permanent indexes belong to QSO: a label run from
  // the scratch table must not open them on that table.
  store::OnExit cleanUp([&] {
    endPrintRun(app, abandoned);
    ws.select(kAreaScratch);
    ws.closeArea();
    ws.select(kAreaQso);
    ws.setFilter("");
    if (table == kAreaQso) reopenQsoIndexes(app);
    ws.goTop();
    ws.deleteFile(app.files.XSCRAP);
    ws.deleteFile(app.files.XSCRAP2);
  });
  try {
    printLabels(app, format);
    abandoned = false;
  } catch (const Abandon&) {
    // Esc or the printer-error Abort; what printed before stays sent
  }
}

void QLABEL(App& app) {
  forms::Forms& f = app.forms;
  RecordBuffer& m = app.buffer;
  f.say(8, 20, "Callsign");
  f.get(9, 20, m.CALL, "@!", [&app] { return VALIDFILL(app, app.buffer.CALL); }, "CALL");
  f.say(12, 20, "Date        Time    Freq      Mode    RST");
  f.get(13, 20, m.DATE, {}, [&app] { return VALDATE2(app, app.buffer.DATE); }, "DATE");
  f.get(13, 32, m.TIME, "@R 9999Z", [&app] { return VALIDTIM(app, app.buffer.TIME); }, "TIME");
  f.get(13, 40, m.BAND, kBandPicture, [&app] { return VALIDBND(app, app.buffer.BAND); }, "BAND");
  f.get(13, 50, m.MODE, kModePicture, [&app] { return VALIDMOD(app, app.buffer.MODE); }, "MODE");
  f.get(13, 58, m.RST, kReportPicture, [&app] { return VALIDRST(app, app.buffer.RST); }, "RST");
}

void MLABELS(App& app) {
  forms::InProcedure in(app.forms, "MLABELS");
  store::Workspace& ws = app.ws;
  // The scratch table has the structure of the contacts, so the labels read it like QSO.
  ws.select(kAreaQso);
  ws.copyStructure(app.files.XSCRAP2);
  ws.select(kAreaScratch);
  ws.use(app.files.XSCRAP2, "LABEL");
  // PRLABELS closes the table; when it refused to start (no printer, no label format), or
  // the labels were never printed, it is closed here.
  store::OnExit dropLabels([&] {
    ws.select(kAreaScratch);
    ws.closeArea();
    ws.select(kAreaQso);
    ws.deleteFile(app.files.XSCRAP2);
  });
  CLEARAMEM(app);
  CLEDIT(app, true, "QSL Label Input Screen", QLABEL);
  pleaseWait(app, "TALVO is organizing your QSL Labels.");
  ws.select(kAreaScratch);
  // Every manual label answers a card received: "Tnx".
  ws.replaceAll("Printqsl", Value(true));
  ws.replaceAll("Confirm", Value(true));
  PRLABELS(app);
}

}  // namespace talvo
