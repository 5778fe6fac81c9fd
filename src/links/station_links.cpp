/*
 * Keeps the station's radio and WSJT-X links in step with the settings and serves the QSO form's
 * requests to them. configure compares the wanted LinkSettings with the applied ones and rebuilds
 * only the link whose settings changed. safePoint reconfigures and then writes the waiting WSJT-X
 * contacts, while news writes them only when setWaitingSafely has marked a safe wait. contactEntry
 * turns rig polling on while the form is open, and rig changes repaint row 23 only then. Readings
 * become form fills through fillOf, and rigStatus gives the text for both the form's row and the
 * status page.
 */
#include "links/station_links.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "data/app.h"
#include "rules/band_rules.h"
#include "shell/helpers.h"

namespace talvo::links {
namespace {

// Zero takes the plural: 1 gives "1 answer", 0 and 3 give "0 answers" and "3 answers".
std::string count(std::uint64_t n, const char* one, const char* many) {
  return std::to_string(n) + " " + (n == 1 ? one : many);
}

}  // namespace

// The link and the client refer to each other, and the client's clock lambda holds net by
// reference, so net must outlive the Rig.
StationLinks::Rig::Rig(platform::NetSources& net, const RigClient::Timing& timing)
    : link(net, client), client(link, [&net] { return net.now(); }, timing) {}

StationLinks::StationLinks(App& app) : app_(app) {}

StationLinks::~StationLinks() = default;

void StationLinks::configure() {
  const LinkSettings wanted =
      linkSettings(app_.settings, [this](const std::string& name) { return app_.host.env(name); }, app_.USERCALL);
  // The first call always goes on, because configured_ is still false.
  if (configured_ && wanted == applied_) return;
  if (!configured_ || wanted.rig != applied_.rig) {
    // The old Rig is destroyed before the new one is built, so at most one client exists at a
    // time.
    rig_.reset();
    if (wanted.rig) {
      rig_ = std::make_unique<Rig>(app_.host.net, RigClient::Timing{});
      rig_->client.setOnChange([this] {
        // The form's status row is painted only while contacts are being entered, so other screens
        // are never written over.
        if (entering_) showRigStatus();
      });
      rig_->client.start(*wanted.rig);
      // A rig rebuilt while the form is open polls at once.
      rig_->client.setPolling(entering_);
    }
  }
  if (!configured_ || wanted.wsjtx != applied_.wsjtx) {
    wsjtx_.reset();
    wsjtxProblem_.clear();
    if (wanted.wsjtx) {
      wsjtx_ = std::make_unique<WsjtxIntake>(app_);
      // On failure the reason stays in wsjtxProblem_ for statusLines and the intake is dropped.
      if (!wsjtx_->listen(*wanted.wsjtx, wanted.wsjtxSender, &wsjtxProblem_)) wsjtx_.reset();
    }
  }
  // This is recorded even when listening failed, so the same settings are not tried again until
  // they change.
  applied_ = wanted;
  configured_ = true;
}

void StationLinks::news() {
  if (waitingSafely_) writeWaiting();
}

void StationLinks::safePoint() {
  configure();
  writeWaiting();
}

// ---- the radio ----------------------------------------------------------------------

void StationLinks::contactEntry(bool open) {
  entering_ = open;
  // With the remembered text cleared, the next showRigStatus paints whatever the row holds.
  shownRigStatus_.clear();
  if (rig_) rig_->client.setPolling(open);
}

std::optional<LiveLinks::RigFill> StationLinks::formShown(bool newContact) {
  if (!rig_) return std::nullopt;
  // A form that is not a new contact gets no reading, only a repainted status row.
  std::optional<RigFill> fill = newContact ? askRig(false) : std::nullopt;
  shownRigStatus_.clear();  // the form was painted afresh
  showRigStatus();
  return fill;
}

std::optional<LiveLinks::RigFill> StationLinks::readRig() {
  if (!rig_) return std::nullopt;
  std::optional<RigFill> fill = askRig(true);
  showRigStatus();
  return fill;
}

// A fresh reading, waited for at most the time two answers may take. A new form does not wait
// for a radio that failed to answer last time (it is asked in the background, and its answer
// shows on the status row); the operator's own request always waits.
std::optional<LiveLinks::RigFill> StationLinks::askRig(bool evenAfterAFailure) {
  RigClient& rig = rig_->client;
  const RigReading::State before = rig.reading().state;
  rig.readNow();
  // The decision uses the state from before this request: a radio that was NoAnswer, Error,
  // Garbage or Off is waited for only when the caller insists.
  const bool wait = evenAfterAFailure || before == RigReading::State::Answering ||
                    before == RigReading::State::Connecting;
  platform::NetSources& net = app_.host.net;
  const RigClient::Timing timing;
  // The default Timing matches the one configure gives the Rig, so this deadline is two answer
  // times plus 100 more milliseconds.
  const std::int64_t until = net.now() + 2 * timing.answerMillis + 100;
  while (wait && rig.readingPending() && net.now() < until) net.wait(-1, until - net.now());
  return fillOf(rig.reading());
}

std::optional<LiveLinks::RigFill> StationLinks::fillOf(const RigReading& reading) const {
  // A radio that is not answering fills nothing, and the form keeps its fields.
  if (!reading.answering()) return std::nullopt;
  RigFill fill;
  // Only frequencies inside the logged bands, to the places the log keeps.
  const double mhz = keptFrequency(static_cast<double>(reading.hz) / 1e6);
  // Outside the logged bands only the frequency stays unset; the mode is still filled. For
  // example, 14074000 Hz becomes 14.074.
  if (bandFieldKeeps(mhz) && bandOf(mhz)) fill.mhz = mhz;
  fill.mode = logModeOfRig(reading.mode);
  return fill;
}

bool StationLinks::tuneRig(double mhz, std::string_view mode) {
  if (!rig_) return false;
  // The frequency is rounded to whole hertz (14.074 MHz gives 14074000 Hz), and the mode is
  // converted with the frequency in view.
  rig_->client.tune(std::llround(mhz * 1e6), rigModeOfLog(mode, mhz));
  return true;
}

std::string StationLinks::rigStatus() const {
  if (!rig_) return "";
  const RigReading& r = rig_->client.reading();
  const std::string where = applied_.rig ? applied_.rig->text() : "";
  switch (r.state) {
    case RigReading::State::Answering: {
      char text[64];
      // For example, hz 14074000 and mode USB give "Rig 14.07400 MHz USB".
      std::snprintf(text, sizeof text, "Rig %.5f MHz %s", static_cast<double>(r.hz) / 1e6, r.mode.c_str());
      return text;
    }
    case RigReading::State::Connecting: return "Rig: connecting to " + where;
    case RigReading::State::Error: return "Rig reports error " + std::to_string(r.code);
    case RigReading::State::Garbage: return "Rig answers what TALVO cannot read";
    case RigReading::State::NoAnswer:
    // Both states fall through to the "does not answer" line after the switch.
    case RigReading::State::Off: break;
  }
  return "Rig does not answer (" + where + ")";
}

// The status row is written only where the links wrote it last (or on a freshly painted
// form): a screen put over the form meanwhile keeps its row 23.
void StationLinks::showRigStatus() {
  platform::Screen& screen = app_.host.screen;
  constexpr int kWidth = platform::Screen::kCols - kRigCol;
  // The row's bytes are compared, with trailing spaces trimmed, against the last text written;
  // another screen's row 23 fails this test and is left alone.
  if (!shownRigStatus_.empty() && store::trimRight(screen.bytes(kRigRow, kRigCol, kWidth)) != shownRigStatus_) return;
  std::string text = rigStatus();
  text.resize(std::min<std::size_t>(text.size(), kWidth));
  // The whole tail of the row is blanked first, so a shorter text leaves no remnant of a longer
  // one.
  screen.fill(kRigRow, kRigCol, kRigRow, platform::Screen::kCols - 1, ' ', app_.forms.colours().standard);
  screen.write(kRigRow, kRigCol, text, app_.forms.colours().standard);
  shownRigStatus_ = text;
}

// ---- contacts from WSJT-X ----------------------------------------------------------

void StationLinks::writeWaiting() {
  if (!wsjtx_) return;
  if (const std::string text = wsjtx_->writeWaiting(); !text.empty()) notice(text);
}

void StationLinks::notice(const std::string& text) {
  const std::uint8_t attr = app_.forms.colours().standard;
  app_.host.screen.fill(kNoticeRow, 0, kNoticeRow, platform::Screen::kCols - 1, ' ', attr);
  // The text is cut to the screen's width and then centred on the notice row.
  app_.host.screen.write(kNoticeRow, 0, CENTER(text.substr(0, platform::Screen::kCols)), attr);
}

// ---- the status page ----------------------------------------------------------------

std::vector<std::string> StationLinks::statusLines() const {
  std::vector<std::string> lines;
  if (rig_) {
    std::string line = rigStatus();
    // The reason is added only for a radio that gives no answer.
    if (const RigReading& r = rig_->client.reading(); r.state == RigReading::State::NoAnswer && !r.why.empty())
      line += ": " + r.why;
    if (const std::uint64_t garbage = rig_->client.garbage(); garbage > 0)
      line += "; " + count(garbage, "answer", "answers") + " not understood";
    lines.push_back(line);
  } else {
    lines.push_back("Rig: not linked");
  }
  if (wsjtx_) {
    for (std::string& line : wsjtx_->statusLines()) lines.push_back(std::move(line));
  } else {
    lines.push_back(wsjtxProblem_.empty() ? "WSJT-X: not listening" : "WSJT-X: " + wsjtxProblem_);
  }
  // Problems found while reading the settings come last.
  for (const std::string& problem : applied_.problems) lines.push_back(problem);
  return lines;
}

}  // namespace talvo::links
