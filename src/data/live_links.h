// What the screens ask of the station's live links (the radio, contacts arriving from a
// digital-mode program, the spot cluster), without knowing how they work: the links live
// further up (links/) and are put in place by the start-up; without them (installation, the
// log exchange, most tests) App::links is null and every screen behaves as it always has.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace talvo {

class LiveLinks {
 protected:
  virtual void setWaitingSafely(bool safe) = 0;

 public:
  virtual ~LiveLinks() = default;

  // What the radio is tuned to, in the log's terms.
  struct RigFill {
    double mhz = 0;    // kHz precision; only a frequency the log can hold (0: leave it)
    std::string mode;  // the log's mode ("" : leave it)
  };

  // A radio is linked (it may still not answer).
  virtual bool rigLinked() const = 0;
  // The entry of contacts begins (true) or ends: the radio is read every so often meanwhile.
  virtual void contactEntry(bool open) = 0;
  // The QSO form is about to be read: its status row shows the radio. For a new contact the
  // radio is read now (waiting at most its time-out, not at all when it is known not to
  // answer) and what it is tuned to comes back.
  virtual std::optional<RigFill> formShown(bool newContact) = 0;
  // The operator asks the radio again; nothing when it does not answer.
  virtual std::optional<RigFill> readRig() = 0;
  // Tunes the radio to a frequency (MHz) and a log mode; false when no radio is linked.
  virtual bool tuneRig(double mhz, std::string_view mode) = 0;

  // Nothing is half done: the links follow changed settings, and contacts that waited in
  // memory are written now (each with its one-line notice).
  virtual void safePoint() = 0;
  // While one lives, the links know that a state holds (and that it ends with it).
  template <void (LiveLinks::*Set)(bool)>
  class While {
   public:
    explicit While(LiveLinks* links) : links_(links) {
      if (links_) (links_->*Set)(true);
    }
    ~While() {
      if (links_) (links_->*Set)(false);
    }
    While(const While&) = delete;
    While& operator=(const While&) = delete;

   private:
    LiveLinks* links_;
  };
  // The program waits at a safe point (the main menu): contacts that arrive are written at once.
  using SafeWait = While<&LiveLinks::setWaitingSafely>;
  // Contacts are being entered: the radio is read every so often.
  using Entry = While<&LiveLinks::contactEntry>;

  // How each link stands and what it counted, a line each, for the status page.
  virtual std::vector<std::string> statusLines() const = 0;
};

}  // namespace talvo
