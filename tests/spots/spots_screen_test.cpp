// The spots screen over a fixture log: the whole screen as a golden file (colours by mark,
// monochrome too), the needed-only and by-band keys, Enter opening the QSO form with the
// spot's call, frequency and mode and tuning the radio, and the tone of a new country.
#include "spots/spots_screen.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "award/needed.h"
#include "data/live_links.h"
#include "links/cluster_spots.h"
#include "platform/keys.h"
#include "platform/net_sources.h"
#include "support/golden.h"
#include "support/screen_spy.h"
#include "support/station.h"

namespace talvo {
namespace {

using links::ClusterLine;
using links::readClusterLine;
using links::SpotStore;
using testing::LoggedContact;
using testing::Station;

// A radio that only remembers where it was told to go.
class TunedRadio final : public LiveLinks {
 public:
  // Each tuneRig call appends the frequency and mode as one string; std::to_string prints six
  // decimals, so 14.025 MHz in CW becomes "14.025000 CW", the form the Enter test compares
  // against.
  std::vector<std::string> tuned;
  // Reports a linked rig while every other hook does nothing or returns nothing, so the tuned list
  // is the only trace the screen leaves on this radio.
  bool rigLinked() const override { return true; }
  void contactEntry(bool) override {}
  std::optional<RigFill> formShown(bool) override { return std::nullopt; }
  std::optional<RigFill> readRig() override { return std::nullopt; }
  bool tuneRig(double mhz, std::string_view mode) override {
    tuned.push_back(std::to_string(mhz) + " " + std::string(mode));
    return true;
  }
  void safePoint() override {}
  std::vector<std::string> statusLines() const override { return {}; }

 protected:
  void setWaitingSafely(bool) override {}
};

// A source of the key wait that, each time it is served, hands the next spot to the list
// and raises news, as the cluster link does.
class SpotFeeder final : public platform::NetSource {
 public:
  SpotFeeder(platform::NetSources& net, std::vector<std::function<void()>> steps)
      : NetSource(net), steps_(std::move(steps)) {}
  // Due at once (0) while steps remain, kNever after the last one has been served.
  std::int64_t wakeAt() const override { return next_ < steps_.size() ? 0 : platform::kNever; }
  // Must only be served while a step remains, since next_ indexes steps_ unchecked.
  void wake() override {
    // The step adds its spot to the store before news is raised, so whatever reacts to the news
    // already finds the new spot there.
    steps_[next_++]();
    net_.raiseNews();
  }

 private:
  std::vector<std::function<void()>> steps_;
  std::size_t next_ = 0;
};

// Every contact gets the same date; only call, prefix, zone, band, mode and confirmation differ
// between them.
LoggedContact contact(const char* call, const char* precall, const char* zone, double band, const char* mode,
                      bool confirm) {
  return {.call = call, .precall = precall, .zone = zone, .band = band, .mode = mode, .confirm = confirm,
          .date = store::Date::fromYmd(2024, 6, 1)};
}

struct SpotRow {
  const char* line;  // as a node sends it
  // How far before the clock the spot was seen: 14 minutes puts it 840 seconds before now, that is
  // 11:56:30 on the fixed clock.
  int minutesAgo;
};

// Newest last: the screen shows them the other way round.
const std::vector<SpotRow> kSpots = {
    {"DX de DL8LAS-    14025.0  DL5AA        CW 22 dB 25 WPM CQ             1201Z", 14},
    {"DX de G4ABC:      14250.0  DL5AA        up 5                           1203Z IO91", 13},
    {"DX de W3LPL:      21025.0  DL5AA        599                            1205Z", 12},
    {"DX de OH2BH:      14080.0  DL5AA        rtty contest                   1206Z", 10},
    {"DX de K1TTT:      14200.0  VE7ABC       BC here                        1207Z", 8},
    {"DX de VE3NEA-#:   14025.0  UA3YAA       CW 18 dB 30 WPM                1208Z", 6},
    {"DX de N1MM:       14195.0  K2ABC        ny                             1209Z", 3},
    {"DX de JA1YAA:      7005.0  VK2ABC       long path                      1210Z", 1},
};

class SpotsScreenTest : public ::testing::Test {
 protected:
  // The keys are typed into the screen in order; once they run out, the next key wait throws
  // KeysExhausted.
  explicit SpotsScreenTest(const std::string& keys = "", bool colour = true)
      : s(keys, options(colour)), app(s.app) {
    testing::logContacts(app, {contact("DL1ABC", "DL", "14", 14.025, "CW", true),
                               contact("DL2XYZ", "DL", "14", 7.150, "SSB", false),
                               contact("VE3ABC", "VE", "04", 14.200, "SSB", true),
                               contact("UA3ZAA", "UA1", "16", 14.025, "CW", true),
                               contact("K1ABC", "K", "05", 14.200, "SSB", true)});
    app.needed.reset();
    neededOf(app);
    const std::int64_t now = app.host.clock.nowSeconds();
    for (const SpotRow& r : kSpots) {
      ClusterLine line = readClusterLine(r.line);
      // The time parsed from the node's line is replaced, so the spots' ages follow the fixed
      // clock rather than the Z times in the lines.
      line.spot.seen = now - r.minutesAgo * 60;
      store.add(line.spot, now);
    }
    links.store = &store;
    links.status = [] { return std::string("Cluster 127.0.0.1:7300: logged in as W1HAM"); };
    links.onNews = &onNews;
    // The hook calls onNews only once something has set it; links.onNews points at this member, so
    // any news raised before that is dropped.
    app.host.keyboard.setNewsHook([this] {
      if (onNews) onNews();
    });
  }

  static testing::HeadlessAppOptions options(bool colour) {
    // Fixed clock, so the golden files and the spots' ages do not change from run to run.
    testing::HeadlessAppOptions o = testing::clockAt("2026-01-01 12:10:30");
    o.colour = colour;
    return o;
  }

  // Runs the screen until it waits for a key the test did not type.
  const platform::Screen& shown() {
    // KeysExhausted is the expected way out, thrown at the first key wait after the typed keys; a
    // normal return means the screen closed itself, which counts as a failure.
    try {
      spotsScreen(app, links);
      ADD_FAILURE() << "the screen was left";
    } catch (const platform::KeysExhausted&) {
    }
    return app.host.screen;
  }

  Station s;
  App& app;
  SpotStore store;
  SpotLinks links;
  std::function<void()> onNews;
};

TEST_F(SpotsScreenTest, NewestFirstMarkedAndColouredByMark) {
  EXPECT_TRUE(testing::MatchesGolden(shown(), "spots_screen", true));
}

class SpotsScreenMonochrome : public SpotsScreenTest {
 protected:
  SpotsScreenMonochrome() : SpotsScreenTest("", false) {}
};

TEST_F(SpotsScreenMonochrome, NeededSpotsStandOut) {
  EXPECT_TRUE(testing::MatchesGolden(shown(), "spots_screen_mono", true));
}

class SpotsScreenKeys : public SpotsScreenTest {
 protected:
  SpotsScreenKeys() : SpotsScreenTest("NB") {}
};

TEST_F(SpotsScreenKeys, NeededOnlyByBand) {
  const platform::Screen& screen = shown();
  EXPECT_TRUE(testing::RowContains(screen, 3, "By band, needed only"));
  // With "NB" typed, the rows from row 6 onward are read, the first 12 columns from column 11, and
  // each is compared only on the length of the expected call; the blank row after the six shows
  // nothing else was listed.
  const std::vector<std::string> calls = {"VK2ABC", "UA3YAA", "DL5AA", "VE7ABC", "DL5AA", "DL5AA"};
  for (std::size_t i = 0; i < calls.size(); ++i)
    EXPECT_EQ(testing::textAt(screen, 6 + static_cast<int>(i), 11, 12).substr(0, calls[i].size()), calls[i]) << i;
  EXPECT_TRUE(testing::RowIsBlank(screen, 6 + static_cast<int>(calls.size())));
}

class SpotsScreenEnter : public SpotsScreenTest {
 protected:
  // Newest first, the rows are VK2ABC (1 minute), K2ABC (3) and UA3YAA (6), so two Downs select
  // UA3YAA on 14025.0 in CW, which the form is expected to show.
  SpotsScreenEnter() : SpotsScreenTest("{Down}{Down}{Enter}") {}
};

TEST_F(SpotsScreenEnter, OpensTheQsoFormWithTheSpotAndTunesTheRadio) {
  TunedRadio radio;
  app.links = &radio;
  const platform::Screen& screen = shown();
  // Cleared before radio goes out of scope at the end of the test, so the fixture's app keeps no
  // pointer to it.
  app.links = nullptr;
  EXPECT_TRUE(testing::RowContains(screen, 1, "QSO Input Screen"));
  EXPECT_TRUE(testing::TextAt(screen, 7, 31, "UA3YAA"));
  EXPECT_TRUE(testing::TextAt(screen, 10, 31, "14.025"));
  EXPECT_TRUE(testing::TextAt(screen, 11, 31, "CW"));
  EXPECT_EQ(radio.tuned, std::vector<std::string>{"14.025000 CW"});
}

TEST_F(SpotsScreenTest, ANewCountrySoundsOnceWhenItComes) {
  // Turns the tone on; without this setting the count of 660 tones below would not be expected to
  // be 1.
  app.settings.set("ZBEEP_ON", store::Value("Y"));
  const std::int64_t now = app.host.clock.nowSeconds();
  auto hear = [this, now](const char* line) {
    return [this, now, line] {
      links::Spot spot = readClusterLine(line).spot;
      spot.seen = now;
      store.add(spot, now);
    };
  };
  // The feeder serves one line per wake: 3D2AB, the same call again on another frequency, then
  // DL5AA, whose country is already in the log; only the first is expected to sound.
  SpotFeeder feeder(app.host.net, {hear("DX de W1AW: 14010.0 3D2AB cq 1210Z"),
                                   hear("DX de W1AW: 14011.0 3D2AB cq 1210Z"),     // heard again
                                   hear("DX de W1AW: 21200.0 DL5AA cq 1210Z")});  // not new
  const platform::Screen& screen = shown();
  const auto& tones = s.headless.tones();
  EXPECT_EQ(std::count_if(tones.begin(), tones.end(), [](const auto& t) { return t.first == 660; }), 1);
  // DL5AA, fed last, is newest and takes the top row; 3D2AB sits one row below it with NEW in
  // column 49.
  EXPECT_TRUE(testing::TextAt(screen, 6, 11, "DL5AA"));
  EXPECT_TRUE(testing::TextAt(screen, 7, 11, "3D2AB"));
  EXPECT_TRUE(testing::TextAt(screen, 7, 49, "NEW"));
}

TEST(SpotsScreenWithoutCluster, SaysSoAndLeavesOnEsc) {
  // The first screen leaves on Esc and is not checked; the second gets no keys, so it waits and
  // throws, and its screen is the one checked.
  Station s("{Esc}");
  // Empty links give the screen no store and no status to show.
  spotsScreen(s.app, {});
  Station t;
  try {
    spotsScreen(t.app, {});
  } catch (const platform::KeysExhausted&) {
  }
  EXPECT_TRUE(testing::RowContains(t.app.host.screen, 2, "No DX cluster is set up."));
  EXPECT_TRUE(testing::RowContains(t.app.host.screen, 11, "No spots yet."));
}

}  // namespace
}  // namespace talvo
