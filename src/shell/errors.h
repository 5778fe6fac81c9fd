// Faults the operator cannot correct from a form, each shown on its own full screen before
// the program ends, and the help box of F1.
#pragma once

#include <stdexcept>
#include <string>

#include "data/app.h"
#include "store/faults.h"

namespace talvo {

// Which fatal handler shows a fault, with the texts it shows.
struct FatalFault {
  enum class Handler { EXPR_ERROR, UNDEF_ERRO, MISC_ERROR, OPEN_ERROR, DB_ERROR };
  Handler handler = Handler::MISC_ERROR;
  std::string NAME;      // procedure where the fault arose
  int LINE = 0;
  std::string INFO;      // short description
  std::string extra;     // the undefined name, or the file name of an open error
  int osError = 0;       // the operating system's error number of an open error
};

// The handler class and texts of a store fault, raised in the given procedure.
FatalFault classifyFault(const store::StoreFault& fault, const std::string& procedure, int line);
FatalFault classifyFault(const std::exception& fault, const std::string& procedure, int line);

// The fatal screen: title, advice, fault line, the FATAL sound, "Press any key to
// continue..." and a key. The caller then ends the program with a non-zero status.
void showFatal(App& app, const FatalFault& fault);
// The common advice of the expression, undefined-name and miscellaneous handlers.
void ERROR_MSG(App& app);

// A dated backup of a table (store::backupTable). A backup that cannot be written costs
// nothing already saved: the operator is told why on row 24 and the work goes on. True when
// the copy was made.
bool keepBackup(App& app, const std::string& dosName);

// F1: the help box chosen by the procedure the operator is in. F1 inside help does nothing.
void HELP(App& app, const std::string& procedure, int line, const std::string& field);

// Exit status of a run ended by a fatal fault.
constexpr int kFatalExitStatus = 1;

}  // namespace talvo
