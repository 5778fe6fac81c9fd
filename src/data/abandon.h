// Leaving to the innermost recovery block: Esc during a print run, a printer-fault Abort,
// a refused award printout. Recovery blocks catch it; RAII guards restore what they changed.
#pragma once

#include <stdexcept>

namespace talvo {

struct Abandon : std::runtime_error {
  Abandon() : std::runtime_error("operation abandoned") {}
};

}  // namespace talvo
