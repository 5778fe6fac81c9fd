// The radio, through Hamlib's rigctld and its TCP protocol (never the library itself: its
// interface changes between versions, and a radio that hangs must not hang the screen).
//
// A state machine fed the connection's events and the time: it asks the frequency ("+f")
// and the mode ("+m") with extended responses, so every answer ends with "RPRT n"; one
// request is under way at a time, each with a time-out; a connection that fails, drops or
// goes silent is closed and made again after a growing pause. Tuning the radio is two
// requests ("+F hz", "+M mode 0") queued before the next reading.
//
//   RigClient rig(link, [&] { return net.now(); });   // link: the StreamPort it talks through
//   rig.start(*HostPort::parse("127.0.0.1:4532"));
//   rig.setPolling(true);                              // while the QSO form is open
//   if (rig.reading().answering()) ... rig.reading().hz, rig.reading().mode
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "platform/net_sources.h"

namespace talvo::links {

struct RigReading {
  enum class State {
    Off,         // no rig linked
    Connecting,  // linked, no answer yet
    Answering,   // hz and mode are the radio's
    NoAnswer,    // refused, dropped or silent: why says which
    Error,       // rigctld answered RPRT with a negative code
    Garbage,     // rigctld answered something that is not its protocol
  };
  State state = State::Off;
  std::int64_t hz = 0;
  std::string mode;  // as the radio names it: USB, CW, PKTUSB ...
  int code = 0;      // the RPRT code of an Error
  std::string why;   // of a NoAnswer

  bool answering() const { return state == State::Answering; }
};

class RigClient : public platform::StreamListener {
 public:
  struct Timing {
    std::int64_t pollMillis = 750;      // between two readings while polling
    std::int64_t answerMillis = 300;    // one request's time-out
    std::int64_t firstRetryMillis = 1000;
    std::int64_t maxRetryMillis = 30000;
  };

  RigClient(platform::StreamPort& port, std::function<std::int64_t()> now, Timing timing);
  RigClient(platform::StreamPort& port, std::function<std::int64_t()> now) : RigClient(port, std::move(now), Timing{}) {}

  void start(const platform::HostPort& peer);
  void stop();
  bool started() const { return peer_.has_value(); }

  // Read the radio every pollMillis while on.
  void setPolling(bool on);
  // Asks for a fresh reading now (connecting first when the time for a new attempt has come).
  void readNow();
  // A reading asked for has not come in yet (and has not failed).
  bool readingPending() const { return readingPending_; }
  // Sets the radio's frequency and mode (a mode as rigctld names it; empty: leave it).
  void tune(std::int64_t hz, const std::string& mode);

  const RigReading& reading() const { return reading_; }
  // Answers that were not rigctld's protocol, since the start.
  std::uint64_t garbage() const { return garbage_; }
  // Called whenever the reading changes.
  void setOnChange(std::function<void()> onChange) { onChange_ = std::move(onChange); }

  // platform::StreamListener
  void connected() override;
  void received(std::string_view bytes) override;
  void closed(std::string_view why) override;
  std::int64_t wakeAt() const override;
  void wake() override;
  bool awaitingPeer() const override;

 private:
  enum class Ask { Frequency, Mode, SetFrequency, SetMode };
  struct Request {
    Ask ask;
    std::string line;
  };

  void connectNow();
  void queueReading();
  void sendNext();
  void finish(int code);
  void takeLine(std::string_view line);
  void dropConnection(RigReading::State state, const std::string& why);
  void noteGarbage();
  void setReading(const RigReading& reading);

  platform::StreamPort& port_;
  std::function<std::int64_t()> now_;
  Timing timing_;
  std::function<void()> onChange_;
  std::optional<platform::HostPort> peer_;

  RigReading reading_;
  RigReading next_;  // the reading being put together from the frequency and mode answers
  bool haveFrequency_ = false;
  bool answerHadValue_ = false;  // the answer under way carried what was asked
  std::deque<Request> queue_;
  std::optional<Request> inFlight_;
  std::int64_t answerDeadline_ = platform::kNever;
  std::string lines_;  // of the answer under way
  bool polling_ = false;
  bool readingPending_ = false;
  std::int64_t nextPoll_ = platform::kNever;
  std::int64_t retryAt_ = platform::kNever;
  std::int64_t retryPause_ = 0;
  std::uint64_t garbage_ = 0;
};

// ---- the radio's modes and the log's ----

// The log's mode for a mode of the radio: USB and LSB are SSB, CW and CWR are CW, RTTY and
// RTTYR are RTTY, AM and FM (and their narrow and synchronous kinds) are themselves, the
// data modes (PKTUSB, PKTLSB, PKTFM ...) are the log's digital mode. "" for a mode the log has
// no name for.
std::string logModeOfRig(std::string_view rigMode);
// The mode the log uses for a contact the radio made in one of its data modes (FT8).
std::string digitalLogMode();
// The radio's mode for a log mode at a frequency: SSB is the sideband of the convention
// (lower below 10 MHz, except 60 m), the digital modes of the mode table are upper-sideband
// data; "" when the radio has no such mode (SSTV, FAX ...).
std::string rigModeOfLog(std::string_view logMode, double mhz);

}  // namespace talvo::links
