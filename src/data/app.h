// The one object every procedure receives: the host services, the form services, the
// program-wide variables and the printer state. Created by main (or a test) over a
// terminal or headless platform.
#pragma once

#include <memory>
#include <string>

#include "data/award_constants.h"
#include "data/colours.h"
#include "data/needed_answers.h"
#include "data/file_names.h"
#include "data/live_links.h"
#include "data/printer_state.h"
#include "data/record_buffer.h"
#include "data/settings.h"
#include "forms/forms.h"
#include "platform/platform.h"
#include "store/date.h"
#include "store/expression.h"
#include "store/workspace.h"

namespace talvo {

// The program version, shown on the title and by "talvo --version", stored in ZVERSION.
inline constexpr const char* kProgramVersion = "1.86";

class PrefixSnapshot;
class TodayPrefixes;

// What key, filter and condition texts may read besides fields: the settings and the
// program-wide values (award start dates such as stdatobl).
class ProgramVariables : public store::VariableSource {
 public:
  explicit ProgramVariables(const class App& app) : app_(app) {}
  const store::Value* lookup(std::string_view upperName) const override;

 private:
  const class App& app_;
  mutable store::Value scratch_;
};

class App {
 public:
  explicit App(platform::Platform& host);
  ~App();
  App(const App&) = delete;
  App& operator=(const App&) = delete;

  platform::Platform& host;
  forms::Forms forms;
  store::Workspace ws;                 // work areas 1 QSO, 2 COUNTRY, 3 OBLAST, 4 DXPREFIX, 9 scratch
  store::FunctionRegistry functions;   // RNDFREQ, MODE2FONE, ... for key and filter texts

  // Station and start-up
  std::string USERCALL;      // station callsign, upper case, from TALVO_CALL
  bool INSTALL = false;      // the command line asked for an installation
  std::string DRIVE;         // "" (current drive) or "B:"
  int DISKNUM = 0;           // 0 or 2
  bool MINIFILES = false;    // reduced index set
  std::string USERSUFFIX;
  const std::string VERSION{kProgramVersion};
  FileNames files;           // MEMFILE and the X... names

  Settings settings;         // every Z... setting, by name
  ColourSet colours;
  AwardConstants awards;

  RecordBuffer buffer;       // the M-> twins of the QSO, COUNTRY and OBLAST fields

  // Entry carry-over values
  std::string LASTCALL = std::string(12, ' ');
  store::Date LASTDATE;
  std::string LASTFREQ = "14.200";
  std::string LASTMODE = "SSB ";
  bool APPENDFLAG = false;

  // Look-ups and screens
  bool TRY_HARD = true;
  // The country look-up's in-memory copy of the prefix table, built and checked by the
  // look-up itself (rules/prefix_snapshot.h); held here so each station has its own.
  std::shared_ptr<PrefixSnapshot> prefixSnapshot;
  // What the log still needs of a contact (award/needed.h), for the screens below the awards.
  std::shared_ptr<NeededAnswers> needed;
  // The dated prefix table of today's calls, read on first use (rules/today_prefixes.h).
  std::shared_ptr<TodayPrefixes> todayPrefixes;
  bool NEWHEADING = false;
  int MENUCHOICE = 1;

  // The radio, contacts from other programs, spots: set by the start-up for the run of the
  // main menu (null otherwise).
  LiveLinks* links = nullptr;

  // Printing
  PrinterState printer;      // DEV_PRINT and the printer head
  std::string HL = "-";
  std::string VL = "|";
  int LINES_LONG = 62;

  // The single-line frame for the help box, and the degree sign.
  static constexpr const char* BOX_LINES = "\xDA\xC4\xBF\xB3\xD9\xC4\xC0\xB3 ";
  static constexpr char DEGREE = '\xF8';

  // Today on the program's clock (GMT while the program runs).
  store::Date today() const;
  // The date order of screens and DTOC(): day/month/year unless ZINTDATE is "N".
  void applyDateOrder();

 private:
  ProgramVariables variables_{*this};
};

}  // namespace talvo
