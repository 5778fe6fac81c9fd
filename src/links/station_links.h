// The station's live links for one run of the program: the radio through rigctld, the
// contacts WSJT-X logs, as the settings (and the environment's overrides) say. The start-up
// makes one, puts it in App::links and gives the keyboard its news hook; the screens below
// reach it only through LiveLinks.
//
// Contacts from WSJT-X are never written while a screen is at work: they wait in memory and
// are written at the next safe point (the main menu, the moment between two contacts on the
// QSO form), each with a one-line notice on row 22 ("FT8 K1ABC 14.074 logged"). The radio's
// state stands on row 23 of the QSO form.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "data/live_links.h"
#include "links/link_settings.h"
#include "links/rig_client.h"
#include "links/wsjtx_intake.h"
#include "platform/net_sources.h"

namespace talvo {
class App;
}

namespace talvo::links {

class StationLinks final : public LiveLinks {
 public:
  // Rows of the screen the links write on.
  static constexpr int kNoticeRow = 22;
  static constexpr int kRigRow = 23;
  static constexpr int kRigCol = 20;

  explicit StationLinks(App& app);
  ~StationLinks() override;

  // The links as the settings and the environment say now; a link whose place did not change
  // is left as it is.
  void configure();
  // The keyboard's news hook.
  void news();

  const LinkSettings& settings() const { return applied_; }
  const RigClient* rig() const { return rig_ ? &rig_->client : nullptr; }
  const WsjtxIntake* wsjtx() const { return wsjtx_.get(); }

  // LiveLinks
  bool rigLinked() const override { return rig_ != nullptr; }
  void contactEntry(bool open) override;
  std::optional<RigFill> formShown(bool newContact) override;
  std::optional<RigFill> readRig() override;
  bool tuneRig(double mhz, std::string_view mode) override;
  void safePoint() override;
  std::vector<std::string> statusLines() const override;

 protected:
  void setWaitingSafely(bool safe) override { waitingSafely_ = safe; }

 private:
  struct Rig {
    Rig(platform::NetSources& net, const RigClient::Timing& timing);
    platform::StreamLink link;
    RigClient client;
  };

  void writeWaiting();
  std::optional<RigFill> askRig(bool evenAfterAFailure);
  std::optional<RigFill> fillOf(const RigReading& reading) const;
  void showRigStatus();
  std::string rigStatus() const;
  void notice(const std::string& text);

  App& app_;
  LinkSettings applied_;
  bool configured_ = false;
  bool entering_ = false;       // contacts are being entered (the QSO form is up)
  bool waitingSafely_ = false;  // the program waits at a safe point

  std::unique_ptr<Rig> rig_;
  std::string shownRigStatus_;  // what row 23 holds, as the links last wrote it

  std::unique_ptr<WsjtxIntake> wsjtx_;
  std::string wsjtxProblem_;  // why it could not listen
};

}  // namespace talvo::links
