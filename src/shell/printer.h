// Printer control: connecting the output to the port of the settings or to a report file on
// disk (CHKPRN), the printer types with their control sequences and rule characters, the
// three print modes (SETPRN), and the output primitives reports print with: positioned
// text, line output, the form feed. Output waits in a buffer and goes to the printer a page
// at a time; a printer that does not take it goes to the printer-error handler, whose Abort
// abandons the print run.
#pragma once

#include <string>
#include <string_view>

namespace talvo {

class App;

// Below this many free bytes on the data drive no report is printed to disk.
inline constexpr unsigned long long kReportFileMinFreeBytes = 60000;

// Connects the printer output as ZPRINT_IO says, checks a printer on the first port for
// readiness, loads the type of ZPRINTER and sets normal print. False (after telling the
// operator why) when no report may be printed now.
bool CHKPRN(App& app);

// "EXPANDED" (39 columns), "NORMAL" (78) or "COMPRESSED" (130, 8 lines per inch): sends
// the mode's control sequences without moving the head counters. Other names do nothing.
void SETPRN(App& app, std::string_view mode);

// Loads the rule and grid characters, page lengths and control sequences of a printer
// type (1 Generic, 2 IBM Graphics, 3 Epson, 4 Epson FX-80, 5 HP LaserJet); any other
// value changes nothing.
void loadPrinterType(App& app, int type);

// Positioned output: the text at a printer row and column. A row above the head starts a
// new page first; a column left of the head returns the carriage on the same line.
void printAt(App& app, int row, int col, std::string_view text);
// Line output: a new line, then the text.
void printLine(App& app, std::string_view text);
// Bytes that take no room on the paper (control sequences): the head counters stay.
void printControl(App& app, std::string_view bytes);
// Form feed: the page is finished and the head is back at the top left.
void EJECT(App& app);

// Hands everything waiting to the printer, through the printer-error handler until it
// is taken or the operator aborts (Abandon).
void flushPrinter(App& app);
// The end of every print run: output back to the screen, normal print, everything sent,
// the port or file closed. After an abandoned run nothing more is asked of the operator.
// A report file that got no printed text is removed (its name is free for the next report);
// one that did is named on the message line.
void endPrintRun(App& app, bool abandoned);

// Start-up: reports printed to disk in earlier runs move to the folder reports/ beside the
// data files, named after the time they were printed, so the three report file names are
// free for this run and nothing printed before is lost. Empty ones are removed. A report
// that cannot be moved stays where it is (and keeps its name taken), and the operator is told.
void keepEarlierReports(App& app);

}  // namespace talvo
