/*
 * Drives rigctld over a StreamPort. Requests wait in queue_, and sendNext puts one at a time in
 * flight; received splits its answer into lines for takeLine, and the closing "RPRT n" goes to
 * finish, which publishes the outcome and sends the next request. A reading is a "+f" then "+m"
 * pair: next_ collects the frequency and mode, and only the mode's answer, with a frequency in
 * hand, makes an Answering reading. The answer deadline, retry and poll are kept as times and
 * acted on by wake, whenever the caller's loop reaches wakeAt. Each failure goes through
 * dropConnection, which closes, clears and schedules a retry.
 */
#include "links/rig_client.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>

#include "rules/mode_table.h"

namespace talvo::links {
namespace {

using platform::kNever;

// An answer longer than this is no answer of rigctld's to one request.
constexpr std::size_t kMaxAnswer = 4096;

std::string upper(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return out;
}

std::string_view trimmed(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r')) text.remove_suffix(1);
  return text;
}

// "RPRT -11" -> -11; nullopt when the rest is not a whole number.
std::optional<int> reportCode(std::string_view rest) {
  rest = trimmed(rest);
  const bool negative = !rest.empty() && rest.front() == '-';
  if (negative) rest.remove_prefix(1);
  // At most six digits, so the value stays far inside int: 999999 at most.
  if (rest.empty() || rest.size() > 6) return std::nullopt;
  int value = 0;
  for (char c : rest) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + (c - '0');
  }
  return negative ? -value : value;
}

// A frequency in hertz as rigctld writes it: "14025000", or "14025000.000000" by older ones.
std::optional<std::int64_t> hertz(std::string_view text) {
  const std::string t(trimmed(text));
  // Requiring a leading digit rejects signs, blanks and words such as "nan" before strtod sees
  // them.
  if (t.empty() || t.size() > 20 || !std::isdigit(static_cast<unsigned char>(t[0]))) return std::nullopt;
  char* end = nullptr;
  const double value = std::strtod(t.c_str(), &end);
  // The whole text must be a number; "14025000.000000" rounds to 14025000.
  if (*end != '\0' || !std::isfinite(value) || value <= 0 || value > 1e12) return std::nullopt;
  return std::llround(value);
}

// A mode name rigctld could have sent, and that may be sent back to it in a command.
bool modeName(std::string_view text) {
  // Letters and digits only, so a mode cannot carry a space or line end into a "+M" command.
  if (text.empty() || text.size() > 12) return false;
  return std::all_of(text.begin(), text.end(), [](char c) { return std::isalnum(static_cast<unsigned char>(c)); });
}

RigReading inState(RigReading::State state) {
  RigReading r;
  r.state = state;
  return r;
}

}  // namespace

RigClient::RigClient(platform::StreamPort& port, std::function<std::int64_t()> now, Timing timing)
    : port_(port), now_(std::move(now)), timing_(timing) {}

void RigClient::start(const platform::HostPort& peer) {
  // Restarting first clears everything, so any old queue, answer and timers are gone before the
  // new peer.
  stop();
  peer_ = peer;
  retryPause_ = timing_.firstRetryMillis;
  setReading(inState(RigReading::State::Connecting));
  connectNow();
}

void RigClient::stop() {
  peer_.reset();
  port_.close();
  queue_.clear();
  inFlight_.reset();
  lines_.clear();
  // Every timer is set to kNever, so wakeAt has nothing to wake for.
  answerDeadline_ = retryAt_ = nextPoll_ = kNever;
  readingPending_ = false;
  setReading(RigReading{});
}

void RigClient::connectNow() {
  // Cleared before connecting so that a refusal reported at once through closed sets a fresh retry
  // time that nothing overwrites.
  retryAt_ = kNever;
  port_.connect(*peer_);  // a refusal comes back through closed(), maybe at once
}

void RigClient::setPolling(bool on) {
  polling_ = on;
  // The first poll comes one pollMillis from now; turning polling off stops the timer.
  nextPoll_ = on ? now_() + timing_.pollMillis : kNever;
}

void RigClient::readNow() {
  if (!peer_) return;
  if (port_.isConnected()) {
    readingPending_ = true;
    queueReading();
  } else if (port_.isOpen()) {
    readingPending_ = true;  // asked as soon as the connection is made
  } else if (now_() >= retryAt_) {
    readingPending_ = true;
    connectNow();
  }
}

void RigClient::tune(std::int64_t hz, const std::string& mode) {
  // Ignored without a peer, for a frequency of zero or less, or for a mode that is not letters and
  // digits.
  if (!peer_ || hz <= 0 || (!mode.empty() && !modeName(mode))) return;
  // Readings queued before the tuning would only show where the radio was.
  std::erase_if(queue_, [](const Request& r) { return r.ask == Ask::Frequency || r.ask == Ask::Mode; });
  // Sent as "+F 14025000" and, if a mode is given, "+M CW 0"; the reading queued after them shows
  // where the radio ended up.
  queue_.push_back({Ask::SetFrequency, "+F " + std::to_string(hz) + "\n"});
  if (!mode.empty()) queue_.push_back({Ask::SetMode, "+M " + mode + " 0\n"});
  readingPending_ = true;
  queueReading();
}

void RigClient::queueReading() {
  const auto asksReading = [](const Request& r) { return r.ask == Ask::Frequency || r.ask == Ask::Mode; };
  // At most one reading pair is queued or under way, so polling and readNow never stack them.
  if (std::any_of(queue_.begin(), queue_.end(), asksReading) || (inFlight_ && asksReading(*inFlight_))) return;
  queue_.push_back({Ask::Frequency, "+f\n"});
  queue_.push_back({Ask::Mode, "+m\n"});
  sendNext();
}

void RigClient::sendNext() {
  // Nothing goes out before the connection is made; connected calls this again then.
  if (inFlight_ || queue_.empty() || !port_.isConnected()) return;
  inFlight_ = queue_.front();
  queue_.pop_front();
  lines_.clear();
  answerHadValue_ = false;
  // A new "+f" forgets the last frequency, so a failed one cannot pair an old hz with the next
  // mode.
  if (inFlight_->ask == Ask::Frequency) haveFrequency_ = false;
  answerDeadline_ = now_() + timing_.answerMillis;
  port_.send(inFlight_->line);
}

void RigClient::connected() {
  // Tune requests queued while the connection was being made go out first, before this reading.
  if (polling_ || readingPending_) queueReading();
  sendNext();
}

void RigClient::received(std::string_view bytes) {
  if (!inFlight_) {
    noteGarbage();  // nothing was asked
    return;
  }
  lines_.append(bytes);
  // An answer that grows past 4096 bytes without ending counts as garbage and drops the
  // connection.
  if (lines_.size() > kMaxAnswer) {
    ++garbage_;
    dropConnection(RigReading::State::Garbage, "");
    return;
  }
  // The loop stops once nothing is in flight; finish has by then judged any bytes left after the
  // answer.
  for (std::size_t end; inFlight_ && (end = lines_.find('\n')) != std::string::npos;) {
    const std::string line = lines_.substr(0, end);
    lines_.erase(0, end + 1);
    takeLine(line);
  }
}

void RigClient::takeLine(std::string_view line) {
  line = trimmed(line);
  if (line.substr(0, 5) == "RPRT ") {
    const std::optional<int> code = reportCode(line.substr(5));
    // A positive code is outside the protocol and drops the link; 0 is success, and a negative
    // code is rigctld's error, reported as Error.
    if (!code || *code > 0) {
      ++garbage_;
      dropConnection(RigReading::State::Garbage, "");
      return;
    }
    finish(*code);
    return;
  }
  const std::size_t colon = line.find(':');
  if (colon == std::string_view::npos) {
    ++garbage_;  // every line of an extended answer names what it holds
    return;
  }
  const std::string key = upper(trimmed(line.substr(0, colon)));
  const std::string_view value = trimmed(line.substr(colon + 1));
  // A line with any other key, or with a value that does not read, is passed over without being
  // counted.
  if (inFlight_->ask == Ask::Frequency && key == "FREQUENCY") {
    if (const auto hz = hertz(value)) {
      next_.hz = *hz;
      haveFrequency_ = answerHadValue_ = true;
    }
  } else if (inFlight_->ask == Ask::Mode && key == "MODE" && modeName(value)) {
    // Upper-cased, so "usb" is kept as "USB".
    next_.mode = upper(value);
    answerHadValue_ = true;
  }
}

void RigClient::finish(int code) {
  const Ask ask = inFlight_->ask;
  inFlight_.reset();
  answerDeadline_ = kNever;
  if (!lines_.empty()) noteGarbage();  // more after the end of the answer
  lines_.clear();
  // A successful set request matches no branch and leaves the reading as it was; a frequency
  // answer only fills next_ and waits for the mode.
  if (code < 0) {
    RigReading error = inState(RigReading::State::Error);
    error.code = code;
    setReading(error);
    readingPending_ = false;
  } else if ((ask == Ask::Frequency || ask == Ask::Mode) && !answerHadValue_) {
    noteGarbage();
    readingPending_ = false;
  } else if (ask == Ask::Mode && haveFrequency_) {
    RigReading answer = inState(RigReading::State::Answering);
    answer.hz = next_.hz;
    answer.mode = next_.mode;
    setReading(answer);
    readingPending_ = false;
    // Only a complete reading resets the retry pause, so a link that connects but never answers
    // keeps lengthening it.
    retryPause_ = timing_.firstRetryMillis;
  }
  // The poll counts from the end of the mode answer, so pollMillis lies between readings, not
  // between their starts.
  if (ask == Ask::Mode && polling_) nextPoll_ = now_() + timing_.pollMillis;
  sendNext();
}

void RigClient::noteGarbage() {
  ++garbage_;
  setReading(inState(RigReading::State::Garbage));
}

void RigClient::closed(std::string_view why) { dropConnection(RigReading::State::NoAnswer, std::string(why)); }

// The connection is given up: a late answer could no longer be told from the next one's.
void RigClient::dropConnection(RigReading::State state, const std::string& why) {
  port_.close();
  queue_.clear();
  inFlight_.reset();
  lines_.clear();
  answerDeadline_ = kNever;
  readingPending_ = false;
  RigReading failed = inState(state);
  failed.why = why;
  setReading(failed);
  // After stop there is no peer, so no retry is scheduled.
  if (!peer_) return;
  // With the default timing, the pauses run 1000, 2000, 4000 ms and so on, up to 30000 ms.
  retryAt_ = now_() + retryPause_;
  retryPause_ = std::min(retryPause_ * 2, timing_.maxRetryMillis);
}

std::int64_t RigClient::wakeAt() const {
  // The earliest of the timers that apply: the answer deadline, the retry while unconnected, the
  // poll while connected.
  std::int64_t at = inFlight_ ? answerDeadline_ : kNever;
  if (peer_ && !port_.isOpen()) at = std::min(at, retryAt_);
  if (polling_ && port_.isConnected()) at = std::min(at, nextPoll_);
  return at;
}

void RigClient::wake() {
  const std::int64_t now = now_();
  // One action per call, the deadline first; the caller's loop comes back for the rest at the next
  // wakeAt.
  if (inFlight_ && now >= answerDeadline_) {
    dropConnection(RigReading::State::NoAnswer, "no answer in time");
    return;
  }
  if (peer_ && !port_.isOpen() && now >= retryAt_) {
    connectNow();
    return;
  }
  if (polling_ && port_.isConnected() && now >= nextPoll_) {
    nextPoll_ = now + timing_.pollMillis;
    queueReading();
  }
}

// True while a request is out, or while one is ready to send on an open connection.
bool RigClient::awaitingPeer() const { return inFlight_.has_value() || (!queue_.empty() && port_.isConnected()); }

void RigClient::setReading(const RigReading& reading) {
  const bool same = reading.state == reading_.state && reading.hz == reading_.hz && reading.mode == reading_.mode &&
                    reading.code == reading_.code && reading.why == reading_.why;
  // Every field is compared, so onChange fires only when the reading really changes, not on each
  // identical poll.
  if (same) return;
  reading_ = reading;
  if (onChange_) onChange_();
}

// ---- modes ----------------------------------------------------------------------------

std::string digitalLogMode() {
  // The one place the log's mode for the radio's data modes is named: FT8, the digital mode
  // most contacts are made in today, as the mode table stores it.
  return storedModeOfName("FT8").value_or("RTTY");
}

std::string logModeOfRig(std::string_view rigMode) {
  // Trimmed and upper-cased first, so " usb" maps to SSB too; every mode that starts with "PKT"
  // maps to the digital log mode.
  const std::string m = upper(trimmed(rigMode));
  if (m == "USB" || m == "LSB") return "SSB";
  if (m == "CW" || m == "CWR") return "CW";
  if (m == "RTTY" || m == "RTTYR") return "RTTY";
  if (m == "AM" || m == "AMS" || m == "SAM" || m == "SAL" || m == "SAH" || m == "AMN") return "AM";
  if (m == "FM" || m == "FMN" || m == "WFM") return "FM";
  if (m.rfind("PKT", 0) == 0) return digitalLogMode();
  return "";
}

std::string rigModeOfLog(std::string_view logMode, double mhz) {
  const std::string m = upper(trimmed(logMode));
  // 7.1 MHz gives LSB, 5.357 MHz (60 m) and 14.2 MHz give USB.
  if (m == "SSB") return mhz < 10 && !(mhz >= 5 && mhz < 6) ? "LSB" : "USB";
  if (m == "USB" || m == "LSB" || m == "CW" || m == "RTTY" || m == "AM" || m == "FM") return m;
  // Any other digital mode of the table goes out as upper-sideband data.
  if (modeGroup(m) == ModeGroup::kDigital) return "PKTUSB";
  return "";
}

}  // namespace talvo::links
