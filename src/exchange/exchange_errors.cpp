#include "exchange/exchange_errors.h"

#include <cstring>

#include "store/faults.h"

namespace talvo::exchange {

std::string inWords(const store::StoreFault& fault) {
  const auto* open = dynamic_cast<const store::OpenFault*>(&fault);
  if (!open || open->osError() == 0) return fault.info();
  // The store names the cause by its number, "(28)", for the fatal screens; an operator
  // reads the system's words for it.
  std::string text = fault.info();
  const std::string number = " (" + std::to_string(open->osError()) + ")";
  if (text.size() >= number.size() && text.compare(text.size() - number.size(), number.size(), number) == 0)
    text.resize(text.size() - number.size());
  return text + ": " + std::strerror(open->osError());
}

}  // namespace talvo::exchange
