#include "shell/printer.h"

#include <array>
#include <cctype>
#include <filesystem>
#include <system_error>

#include "data/abandon.h"
#include "data/app.h"
#include "shell/helpers.h"
#include "shell/print_error.h"

namespace talvo {
namespace {

using namespace std::string_view_literals;

// Output goes to the printer in pieces of about this size, and at every page end.
constexpr std::size_t kFlushBytes = 16384;

// Where reports printed to disk in earlier runs are kept, beside the data files.
constexpr const char* kEarlierReportsFolder = "reports";
constexpr double kReportMessageSeconds = 2;

struct PrinterType {
  bool boxDrawing;
  int linesLo;
  int linesHi;
  PrinterControl control;
};

// ESC is CHR(27); every piece is its own literal so that no escape runs into the next byte.
const PrinterControl kIbm = {
    std::string("\x1b" "W" "\0"sv),           std::string("\x1b" "I" "\0" "\x1b" "7"sv),
    std::string("\x1b" "X" "\x01" "\0"sv),    std::string("\x12"sv),
    std::string("\x1b" "\x0f"sv),             std::string("\x1b" "W" "\x01"sv),
    std::string("\x1b" "A" "\x0c" "\x1b" "2"sv), std::string("\x1b" "0"sv),
};
const PrinterControl kEpson = {
    std::string("\x1b" "@" "\x1b" "W" "\0"sv), std::string("\x1b" "x" "\0" "\x1b" "t" "\x01"sv),
    std::string("\x1b" "l" "\0"sv),            std::string("\x1b" "P"sv),
    std::string("\x1b" "\x0f"sv),              std::string("\x1b" "W" "\x01"sv),
    std::string("\x1b" "2"sv),                 std::string("\x1b" "0"sv),
};
const PrinterControl kLaserJet = {
    "\x1b" "E",      "\x1b" "(10U",   "\x1b" "9",     "\x1b" "(s10H",
    "\x1b" "(s16.6H", "\x1b" "(s3B", "\x1b" "&l6D", "\x1b" "&l8D",
};

const PrinterType& printerType(int type) {
  static const std::array<PrinterType, 5> kTypes = {{
      {false, 57, 57, PrinterControl{}},  // 1 Generic
      {true, 62, 84, kIbm},               // 2 IBM Graphics
      {true, 62, 84, kEpson},             // 3 Epson (newer)
      {false, 62, 84, kEpson},            // 4 Epson FX-80
      {true, 57, 77, kLaserJet},          // 5 HP LaserJet
  }};
  return kTypes[static_cast<std::size_t>(type - 1)];
}

std::string chr(int code) { return std::string(1, static_cast<char>(code)); }

// A full-screen message that waits for a key, as the disk-file checks show them.
void blockingMessage(App& app, int firstRow, std::string_view first, int secondRow, std::string_view second,
                     std::string_view sound) {
  app.forms.clear();
  app.forms.say(firstRow, 0, CENTER(first));
  if (!second.empty()) app.forms.say(secondRow, 0, CENTER(second));
  pressAnyKey(app, sound);
}

std::unique_ptr<platform::PrinterSink> openTarget(App& app, bool fresh) {
  const PrinterState& p = app.printer;
  if (p.target.empty()) return nullptr;
  if (p.targetIsFile) {
    // A report file is created new; after a printer error it is added to.
    return platform::PrinterPorts::openFile(app.ws.hostPath(p.target).string(), !fresh);
  }
  if (p.standIn) return p.standIn(p.target);
  return app.host.printers.open(p.target);
}

// A report file that got no printed text (a run stopped before its first line, or that
// found nothing to print) is removed with its mode sequences: it must not take one of the
// three report file names.
void dropUnprintedReportFile(App& app) {
  PrinterState& p = app.printer;
  if (!p.targetIsFile || p.printed) return;
  const std::string file = p.target;
  p.detach();
  app.ws.deleteFile(file);
}

// Directs the output to a port or file and opens it; false when it cannot be opened now
// (the first output then goes to the printer-error handler).
bool connect(App& app, std::string target, bool isFile) {
  PrinterState& p = app.printer;
  p.detach();
  p.target = std::move(target);
  p.targetIsFile = isFile;
  p.row = 0;
  p.col = 0;
  p.sink = openTarget(app, true);
  return p.sink != nullptr;
}

int driveNumberOf(App& app, std::string_view dosName) {
  const char letter = static_cast<char>(std::toupper(static_cast<unsigned char>(app.host.drives.driveOf(dosName))));
  return letter - 'A' + 1;
}

bool connectReportFile(App& app) {
  const FileNames& f = app.files;
  bool allowed = true;
  const std::string* chosen = nullptr;
  for (const std::string* name : {&f.XSPOOL1, &f.XSPOOL2, &f.XSPOOL3}) {
    if (!app.ws.fileExists(*name)) {
      chosen = name;
      break;
    }
  }
  if (chosen) {
    connect(app, *chosen, true);
  } else {
    allowed = false;
    blockingMessage(app, 9, "You have already printed three reports to disk!", 12,
                    "To print more, you must exit TALVO, print the three files, then restart TALVO.", "WARNING");
  }
  if (app.ws.freeBytes(driveNumberOf(app, f.XSPOOL1)) < kReportFileMinFreeBytes) {
    dropUnprintedReportFile(app);
    allowed = false;
    blockingMessage(app, 11, "You are nearly out of disk space and cannot print to a file.", 0, "", "ERROR");
  }
  return allowed;
}

void reconnect(App& app) {
  PrinterState& p = app.printer;
  p.sink.reset();
  p.sink = openTarget(app, false);
}

void queue(App& app, std::string_view bytes) {
  PrinterState& p = app.printer;
  p.pending.append(bytes);
  if (p.pending.size() >= kFlushBytes) flushPrinter(app);
}

}  // namespace

void loadPrinterType(App& app, int type) {
  if (type < 1 || type > 5) return;
  const PrinterType& t = printerType(type);
  PrinterState& p = app.printer;
  if (t.boxDrawing) {
    app.VL = chr(179);
    app.HL = chr(196);
    p.grid = {chr(197), chr(194), chr(193), chr(180), chr(195), chr(191), chr(217), chr(218), chr(192)};
  } else {
    app.VL = "|";
    app.HL = "-";
    p.grid = PrinterGrid{};
  }
  p.LINES_LO = t.linesLo;
  p.LINES_HI = t.linesHi;
  p.control = t.control;
}

bool CHKPRN(App& app) {
  // A run that connected the printer and stopped without printing (an eligibility check)
  // left its report file open and empty.
  dropUnprintedReportFile(app);
  app.printer.detach();
  bool allowed = true;
  const int port = static_cast<int>(app.settings.number("ZPRINT_IO"));
  switch (port) {
    case 1:
      allowed = connect(app, "LPT1", false);
      break;
    case 2:
      connect(app, "LPT2", false);
      break;
    case 3:
      connect(app, "COM1", false);
      break;
    case 4:
      connect(app, "COM2", false);
      break;
    case 5:
      // The first parallel port without the readiness test; TALVO_PRN may name it apart.
      connect(app, "PRN", false);
      break;
    case 6:
      allowed = connectReportFile(app);
      break;
    default:
      // No port is configured at all: printing would go nowhere.
      allowed = false;
      break;
  }
  if (!allowed && port != 6) {
    app.printer.detach();
    WARNING(app, "The printer is not ready.  Please correct.", 2);
  }
  loadPrinterType(app, static_cast<int>(app.settings.number("ZPRINTER")));
  if (allowed) SETPRN(app, "NORMAL");
  return allowed;
}

void SETPRN(App& app, std::string_view mode) {
  PrinterState& p = app.printer;
  p.PRN_ROW = p.row;
  p.PRN_COL = p.col;
  const PrinterControl& c = p.control;
  std::string sequence;
  if (mode == "EXPANDED") {
    p.CHARS_WIDE = 39;
    app.LINES_LONG = p.LINES_LO;
    sequence = c.PRN_RESET + c.PRN_PC8 + c.PRN_MARGIN + c.PRN_6LPI + c.PRN_10CPI + c.PRN_2XWIDE;
  } else if (mode == "NORMAL") {
    p.CHARS_WIDE = 78;
    app.LINES_LONG = p.LINES_LO;
    sequence = c.PRN_RESET + c.PRN_PC8 + c.PRN_MARGIN + c.PRN_6LPI + c.PRN_10CPI;
  } else if (mode == "COMPRESSED") {
    p.CHARS_WIDE = 130;
    app.LINES_LONG = p.LINES_HI;
    sequence = c.PRN_RESET + c.PRN_PC8 + c.PRN_MARGIN + c.PRN_8LPI + c.PRN_17CPI;
  } else {
    return;
  }
  printControl(app, sequence);
  p.row = p.PRN_ROW;
  p.col = p.PRN_COL;
}

void printAt(App& app, int row, int col, std::string_view text) {
  PrinterState& p = app.printer;
  p.printed = true;
  if (row < p.row) EJECT(app);
  std::string bytes;
  if (row > p.row) {
    for (int i = p.row; i < row; ++i) bytes += "\r\n";
    p.row = row;
    p.col = 0;
  }
  if (col < p.col) {
    bytes += '\r';
    p.col = 0;
  }
  bytes.append(static_cast<std::size_t>(col - p.col), ' ');
  bytes += text;
  p.col = col + static_cast<int>(text.size());
  queue(app, bytes);
}

void printLine(App& app, std::string_view text) {
  PrinterState& p = app.printer;
  p.printed = true;
  ++p.row;
  p.col = static_cast<int>(text.size());
  queue(app, "\r\n" + std::string(text));
}

void printControl(App& app, std::string_view bytes) { queue(app, bytes); }

void EJECT(App& app) {
  PrinterState& p = app.printer;
  p.printed = true;
  p.row = 0;
  p.col = 0;
  p.pending += '\f';
  flushPrinter(app);
}

void flushPrinter(App& app) {
  PrinterState& p = app.printer;
  while (!p.flushPending()) {
    // Whatever was left half-written goes again, on a fresh connection, once the
    // operator has put the printer right.
    p.sink.reset();
    PRINT_ERRO(app, app.forms.procedure(), 0);
    reconnect(app);
  }
}

void endPrintRun(App& app, bool abandoned) {
  PrinterState& p = app.printer;
  p.DEV_PRINT = false;
  dropUnprintedReportFile(app);
  try {
    SETPRN(app, "NORMAL");
    if (abandoned) {
      // The run is over already; a printer that no longer answers is not reported again.
      p.flushPending();
    } else {
      flushPrinter(app);
    }
  } catch (const Abandon&) {
    // Aborted at the printer-error screen: the printer is detached already.
  }
  const bool closedCleanly = !p.sink || p.sink->close();
  const std::string reportFile = p.targetIsFile ? p.target : "";
  p.detach();
  if (!closedCleanly) {
    if (!abandoned) WARNING(app, "The printer did not take the whole report.", 2);
  } else if (!reportFile.empty()) {
    // Without a printer the report is only found where the operator is told it is.
    showMessage(app, "The report was written to " + reportFile + ".", kReportMessageSeconds);
  }
}

void keepEarlierReports(App& app) {
  const FileNames& f = app.files;
  for (const std::string* name : {&f.XSPOOL1, &f.XSPOOL2, &f.XSPOOL3}) {
    if (!app.ws.fileExists(*name)) continue;
    const std::filesystem::path file = app.ws.hostPath(*name);
    std::error_code ec;
    if (std::filesystem::file_size(file, ec) == 0 && !ec) {
      app.ws.deleteFile(*name);
      continue;
    }
    platform::PrinterPorts::keepReportFile(file, file.parent_path() / kEarlierReportsFolder, ec);
    if (ec) WARNING(app, *name + " stays: " + kEarlierReportsFolder + "/ cannot take it (" + ec.message() + ").", 4);
  }
}

}  // namespace talvo
