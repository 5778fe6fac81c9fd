// The country look-up of a station installed from the shipped tables (FINDDXPX: prefix root,
// up to six searches over the in-memory copy of DXPREFIX, the candidates' names, COUNTRY put
// on the first) over 100,000 callsigns, against the limit: a plain longest-prefix match of
// the same callsigns over the same current prefix elements held in a hash map. Also shown:
// one soft seek through the work area, and what the first look-up after a change of COUNTRY
// costs (the copy is rebuilt). Then the look-up by a contact's date of today, through the
// dated prefix table with its exact calls loaded, against the look-up through the prefix
// lists: it must stay within twice their time.
//
//   talvo_bench_finddxpx [count]      (default 100000)
//
// The callsigns are the era's forms of tests/rules/callsign_cases.csv with their suffix
// letters varied. Prints the raw figures, then: RATIO finddxpx <ours/limit> and
// RATIO finddxpx_dated <dated/lists>.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <unordered_map>
#include <vector>

#include "bench_size.h"
#include "data/layouts.h"
#include "rules/prefix_lookup.h"
#include "rules/today_prefixes.h"
#include "support/station.h"

namespace {

using Clock = std::chrono::steady_clock;

double seconds(Clock::time_point a, Clock::time_point b) { return std::chrono::duration<double>(b - a).count(); }

std::vector<std::string> baseCalls() {
  std::ifstream in(std::string(TALVO_SOURCE_DIR) + "/tests/rules/callsign_cases.csv");
  std::vector<std::string> calls;
  std::string line;
  bool header = true;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    if (header) {
      header = false;
      continue;
    }
    calls.push_back(line.substr(0, line.find(',')));
  }
  return calls;
}

// The base calls over and over, the letters after the last digit of plain calls replaced.
std::vector<std::string> callsigns(std::size_t count) {
  const std::vector<std::string> base = baseCalls();
  std::vector<std::string> calls;
  calls.reserve(count);
  std::uint32_t seed = 12345;
  auto next = [&seed] { return seed = seed * 1103515245u + 12345u, (seed >> 16) & 0x7fff; };
  for (std::size_t i = 0; i < count; ++i) {
    std::string call = base[i % base.size()];
    const std::size_t lastDigit = call.find_last_of("0123456789");
    if (call.find('/') == std::string::npos && lastDigit != std::string::npos)
      for (std::size_t k = lastDigit + 1; k < call.size(); ++k) call[k] = static_cast<char>('A' + next() % 26);
    calls.push_back(call);
  }
  return calls;
}

// The limit: each current element of DXPREFIX with its countries, in table order.
using ElementMap = std::unordered_map<std::string, std::vector<std::string>>;

ElementMap currentElements(talvo::App& app) {
  talvo::store::Workspace& ws = app.ws;
  ws.select(talvo::kAreaDxprefix);
  ElementMap elements;
  for (ws.goTop(); !ws.eof(); ws.skip())
    elements[std::string(talvo::store::trimRight(ws.fieldText("Testpfx")))].push_back(ws.fieldText("DCPFX"));
  return elements;
}

const std::vector<std::string>* longestPrefix(const ElementMap& elements, const std::string& call) {
  for (std::size_t length = std::min<std::size_t>(call.size(), 6); length >= 1; --length) {
    auto it = elements.find(call.substr(0, length));
    if (it != elements.end()) return &it->second;
  }
  return nullptr;
}

// The best of a few rounds: the machine is shared with builds, and the least disturbed
// round is the nearest to the work itself.
template <typename Work>
double bestSeconds(Work work) {
  double best = 1e9;
  for (int round = 0; round < 5; ++round) {
    const auto start = Clock::now();
    work();
    best = std::min(best, seconds(start, Clock::now()));
  }
  return best;
}

}  // namespace

int main(int argc, char** argv) {
  const auto count = static_cast<std::size_t>(talvo::bench::benchSize(argc, argv, 100000, 2000));
  const std::vector<std::string> calls = callsigns(count);
  talvo::testing::Station station;
  talvo::App& app = station.app;
  const ElementMap elements = currentElements(app);

  std::size_t ours = 0, limit = 0;
  const double oursSeconds = bestSeconds([&] {
    ours = 0;
    for (const std::string& call : calls) ours += static_cast<std::size_t>(talvo::FINDDXPX(app, call).MATCHES);
  });
  const talvo::store::Date today = talvo::store::Date::fromYmd(2026, 3, 1);
  std::size_t dated = 0;
  const std::size_t exactCalls = static_cast<std::size_t>(std::count_if(
      talvo::todayPrefixes(app).table().rows.begin(), talvo::todayPrefixes(app).table().rows.end(),
      [](const talvo::TodayRow& r) { return r.kind == 'X'; }));
  const double datedSeconds = bestSeconds([&] {
    dated = 0;
    for (const std::string& call : calls) dated += static_cast<std::size_t>(talvo::FINDDXPX(app, call, today).MATCHES);
  });
  const double limitSeconds = bestSeconds([&] {
    limit = 0;
    for (const std::string& call : calls)
      if (const auto* countries = longestPrefix(elements, call)) limit += countries->size();
  });
  // For scale: one soft seek of each call's first six characters in DXPREFIX, nothing else.
  std::vector<std::string> keys;
  for (const std::string& call : calls) keys.push_back((call + "      ").substr(0, 6));
  app.ws.select(talvo::kAreaDxprefix);
  std::size_t hits = 0;
  const double seekSeconds = bestSeconds([&] {
    hits = 0;
    for (const std::string& key : keys) hits += app.ws.seek(talvo::store::Value(key)) ? 1 : 0;
  });

  // For scale: the first look-up after a change of COUNTRY pays for rebuilding the copy of
  // the tables it answers from. A NAME rewritten, with and without a look-up after it.
  constexpr int kChanges = 200;
  app.ws.select(talvo::kAreaCountry);
  app.ws.goTop();
  const std::string name = app.ws.fieldText("NAME");
  const double changeSeconds = bestSeconds([&] {
    for (int i = 0; i < kChanges; ++i) {
      app.ws.select(talvo::kAreaCountry);
      app.ws.goTop();
      app.ws.replace("NAME", talvo::store::Value(name));
    }
  });
  const double changeAndLookUpSeconds = bestSeconds([&] {
    for (int i = 0; i < kChanges; ++i) {
      app.ws.select(talvo::kAreaCountry);
      app.ws.goTop();
      app.ws.replace("NAME", talvo::store::Value(name));
      talvo::FINDDXPX(app, calls[static_cast<std::size_t>(i) % calls.size()]);
    }
  });

  const double perCall = 1e6 / static_cast<double>(count);
  std::printf("callsigns %zu, current prefix elements %zu, best of 5 rounds\n", calls.size(), elements.size());
  std::printf("finddxpx    %.3f s  %.2f us per call  (%zu candidates)\n", oursSeconds, oursSeconds * perCall, ours);
  std::printf("limit       %.3f s  %.2f us per call  (%zu candidates)\n", limitSeconds, limitSeconds * perCall, limit);
  std::printf("one seek    %.3f s  %.2f us per call  (%zu found)\n", seekSeconds, seekSeconds * perCall, hits);
  std::printf("rebuilt     %.1f us for the first look-up after a change of COUNTRY\n",
              (changeAndLookUpSeconds - changeSeconds) * 1e6 / kChanges);
  std::printf("dated       %.3f s  %.2f us per call  (%zu candidates, %zu exact calls loaded)\n", datedSeconds,
              datedSeconds * perCall, dated, exactCalls);
  std::printf("RATIO finddxpx %.2f\n", oursSeconds / limitSeconds);
  std::printf("RATIO finddxpx_dated %.2f\n", datedSeconds / oursSeconds);
  return 0;
}
