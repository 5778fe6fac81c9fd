// How the log exchange fails. Both leave the station's files as they were.
#pragma once

#include <stdexcept>
#include <string>

namespace talvo::store {
class StoreFault;
}

namespace talvo::exchange {

// A file that cannot be read or written at all; nothing of the log has changed.
class ExchangeError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// A request the exchange will not carry out (a target that must not be written over);
// nothing was touched.
class ExchangeRefusal : public ExchangeError {
 public:
  using ExchangeError::ExchangeError;
};

// A store fault as an operator reads it: the file and the system's own words for the cause
// ("cannot write HAMQSO.DBF: No space left on device"), never a bare error number.
std::string inWords(const store::StoreFault& fault);

}  // namespace talvo::exchange
