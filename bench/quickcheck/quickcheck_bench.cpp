// How long the operator waits for a QuickCheck page on a big log: a station installed from
// the shipped tables with a synthetic log of 100,000 contacts (default), headless, each
// look-up run from the dispatch to the first page and its scroll prompt.
//
//   talvo_bench_quickcheck [contacts]
//
// Prints raw figures, one line each: QUICKCHECK <case> <runs> <mean ms> <max ms>, and the
// time the special index takes to build for the reduced index set.
#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench_size.h"
#include "data/layouts.h"
#include "data/station_files.h"
#include "platform/headless.h"
#include "quickcheck/quickcheck.h"
#include "support/station.h"

namespace {

using Clock = std::chrono::steady_clock;
using talvo::App;
namespace store = talvo::store;

double millis(Clock::time_point a, Clock::time_point b) {
  return std::chrono::duration<double, std::milli>(b - a).count();
}

struct Origin {
  const char* lead;  // callsign up to and including its digit
  const char* precall;
  const char* special;
  const char* zone;
};

// A DX station's mix: much of the own country, the rest spread over a few busy countries.
constexpr std::array<Origin, 10> kOrigins = {{
    {"W1", "K", "MA", "05"},
    {"K4", "K", "FL", "05"},
    {"N6", "K", "CA", "03"},
    {"VE3", "VE", "ONT", "04"},
    {"JA1", "JA", "", "25"},
    {"DL1", "DL", "", "14"},
    {"G3", "G", "", "14"},
    {"UA3", "UA", "UA3A", "16"},
    {"UA9", "UA9", "UA9M", "17"},
    {"UB5", "UB", "UB-A", "16"},
}};
constexpr std::array<double, 8> kFrequencies = {3.795, 7.040, 10.120, 14.195, 18.100, 21.300, 24.950, 28.500};
constexpr std::array<const char*, 3> kModes = {"SSB", "CW", "RTTY"};

void fillLog(App& app, int count) {
  store::Workspace& ws = app.ws;
  ws.select(talvo::kAreaQso);
  // Appending without the indexes and building them afterwards is how a big log arrives
  // (an import); the indexes are rebuilt from the table when reopened.
  ws.closeIndexes();
  std::uint32_t seed = 4242;
  auto next = [&seed] { return seed = seed * 1103515245u + 12345u, (seed >> 16) & 0x7fff; };
  for (int i = 0; i < count; ++i) {
    const Origin& o = kOrigins[next() % kOrigins.size()];
    std::string call = o.lead;
    for (int k = 0; k < 3; ++k) call += static_cast<char>('A' + next() % 26);
    ws.appendBlank();
    ws.replace({{"Call", store::Value(call)},
                {"Precall", store::Value(o.precall)},
                {"Special", store::Value(o.special)},
                {"Qzone", store::Value(o.zone)},
                {"Date", store::Value(store::Date::fromYmd(1960 + next() % 35, 1 + next() % 12, 1 + next() % 28))},
                {"Time", store::Value("1200")},
                {"Band", store::Value(kFrequencies[next() % kFrequencies.size()])},
                {"Mode", store::Value(kModes[next() % kModes.size()])},
                {"Confirm", store::Value(next() % 3 == 0)}});
  }
  for (const std::string* index : {&app.files.XQSOPFX, &app.files.XQSOCALL, &app.files.XQSODATE,
                                   &app.files.XQSOZONE, &app.files.XQSOSPCL})
    ws.deleteFile(*index);
  for (const auto& [file, key] : {std::pair{&app.files.XQSOPFX, talvo::kKeyQsoPrefix},
                                  std::pair{&app.files.XQSOCALL, talvo::kKeyQsoCall},
                                  std::pair{&app.files.XQSODATE, talvo::kKeyQsoDate},
                                  std::pair{&app.files.XQSOZONE, talvo::kKeyQsoZone},
                                  std::pair{&app.files.XQSOSPCL, talvo::kKeyQsoSpecial}})
    ws.indexOn(key, *file);
  talvo::reopenQsoIndexes(app);
}

struct Case {
  const char* name;
  const char* lookup;
  int escapes;  // keys the look-up takes to leave from its first page
};

// Every look-up ends at its first page: the first Esc leaves (or skips to the scroll prompt
// when the page is full, and the second leaves).
constexpr std::array<Case, 4> kCases = {{
    {"country_busy", "W1XYZ", 2},   // United States: tens of thousands of contacts
    {"country_none", "ZS9ABC", 1},  // a country without contacts
    {"callsign", "*W1A", 1},
    {"oblast", "-UA3ABC", 2},
}};
constexpr int kRuns = 50;

std::string keysFor(const Case& c, int runs) {
  std::string keys;
  for (int i = 0; i < runs * c.escapes; ++i) keys += "{Esc}";
  return keys;
}

void measure(App& app, const Case& c, int contacts) {
  double total = 0;
  double worst = 0;
  for (int i = 0; i < kRuns; ++i) {
    const auto start = Clock::now();
    talvo::QUICKCHECK(app, c.lookup);
    const double ms = millis(start, Clock::now());
    total += ms;
    worst = std::max(worst, ms);
  }
  // The page the last run left, so a figure can be told from a look-up that showed nothing.
  const std::string title(talvo::store::trim(app.host.screen.rowText(1)));
  const std::string first(talvo::store::trim(app.host.screen.rowText(c.lookup[0] == '-' ? 9 : 8)));
  std::printf("QUICKCHECK %-14s contacts %d runs %d mean_ms %.3f max_ms %.3f  [%s | %s]\n", c.name, contacts,
              kRuns, total / kRuns, worst, title.c_str(), first.c_str());
}

// The reduced index set keeps no special index: the first oblast look-up builds it.
void measureReducedOblast(App& app, int contacts) {
  app.MINIFILES = true;
  talvo::reopenQsoIndexes(app);
  app.ws.deleteFile(app.files.XQSOSPCL);
  const auto start = Clock::now();
  talvo::QUICKCHECK(app, "-UA3ABC");
  std::printf("QUICKCHECK %-14s contacts %d runs 1 ms %.3f (special index built)\n", "oblast_reduced", contacts,
              millis(start, Clock::now()));
}

}  // namespace

int main(int argc, char** argv) {
  const int contacts = static_cast<int>(talvo::bench::benchSize(argc, argv, 100000, 1000));
  std::string keys;
  for (const Case& c : kCases) keys += keysFor(c, kRuns);
  keys += "{Esc}{Esc}";  // the reduced index set's oblast look-up
  talvo::testing::Station s(keys);
  const auto start = Clock::now();
  fillLog(s.app, contacts);
  std::printf("QUICKCHECK %-14s contacts %d ms %.3f (log appended, five indexes built)\n", "setup", contacts,
              millis(start, Clock::now()));
  for (const Case& c : kCases) measure(s.app, c, contacts);
  measureReducedOblast(s.app, contacts);
  return 0;
}
