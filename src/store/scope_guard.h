// Clean-up that runs however a block is left, written once where the block begins instead of
// on every way out:
//
//   OnFailure removeTemporary([&] { std::filesystem::remove(tmp, ec); });  // only on a fault
//   OnExit reopen([&] { ws.use(XQSO, "QSO"); });                           // on every way out
//
// Leaving normally, a fault of the clean-up goes to the caller like any other. Leaving by an
// exception, that exception says what went wrong first: a fault of the clean-up on the way
// out is dropped, since it could only hide it.
#pragma once

#include <exception>
#include <utility>

namespace talvo::store {

// Runs `cleanUp` now: its fault is dropped when an exception thrown since `uncaughtAtStart`
// (std::uncaught_exceptions() when the guarded block began) is already leaving.
template <class F>
void runCleanUp(int uncaughtAtStart, F&& cleanUp) {
  if (std::uncaught_exceptions() <= uncaughtAtStart) {
    cleanUp();
    return;
  }
  try {
    cleanUp();
  } catch (...) {
    // The exception already leaving is the one to report.
  }
}

template <class F>
class OnExit {
 public:
  explicit OnExit(F cleanUp) : cleanUp_(std::move(cleanUp)) {}
  ~OnExit() noexcept(false) { runCleanUp(uncaught_, cleanUp_); }
  OnExit(const OnExit&) = delete;
  OnExit& operator=(const OnExit&) = delete;

 private:
  F cleanUp_;
  int uncaught_ = std::uncaught_exceptions();
};

template <class F>
class OnFailure {
 public:
  explicit OnFailure(F cleanUp) : cleanUp_(std::move(cleanUp)) {}
  ~OnFailure() {
    if (std::uncaught_exceptions() > uncaught_) runCleanUp(uncaught_, cleanUp_);
  }
  OnFailure(const OnFailure&) = delete;
  OnFailure& operator=(const OnFailure&) = delete;

 private:
  F cleanUp_;
  int uncaught_ = std::uncaught_exceptions();
};

}  // namespace talvo::store
