// The one recoverable fault: a printer that stops taking output in the middle of a print
// run. The operator puts it right and continues, or abandons the run.
#pragma once

#include <string>

namespace talvo {

class App;

// The "Printer Error!" screen. C or c: the saved screen comes back and the result is true
// (the interrupted output is sent again). A or a: the printer is detached and Abandon
// leaves to the print run's recovery block. Other keys are ignored. NAME and LINE say
// where printing stopped; they are not shown.
bool PRINT_ERRO(App& app, const std::string& NAME, int LINE);

}  // namespace talvo
