// How fast the "needed" answer is on a big log: a station installed from the shipped tables
// with a synthetic log of 1,000,000 contacts (default), then
//   * the start: the classifier's first read of the whole log (goal: at most 1 s);
//   * 10,000 spots classified, their calls drawn from 2,500 calls of the log as a cluster
//     repeats its DX, against the plain way to ask "worked before?": a look-up of the call in
//     a hash map of the log's calls (goal: within 5x);
//   * for information, 10,000 spots of 10,000 different calls, each resolved afresh, and the
//     time to take in one changed contact.
//
//   talvo_bench_spots [contacts]     (TALVO_BENCH_SMALL=1: 2,000)
//
// Prints raw figures, then RATIO spots_start_vs_1s_<n> and spots_vs_hash_lookup_<n>.
#include <chrono>
#include <cstdio>
#include <string>
#include <unordered_map>
#include <vector>

#include "award/needed.h"
#include "bench_size.h"
#include "data/layouts.h"
#include "support/station.h"

namespace {

using Clock = std::chrono::steady_clock;
using talvo::App;
namespace store = talvo::store;

double seconds(Clock::time_point a, Clock::time_point b) { return std::chrono::duration<double>(b - a).count(); }

struct SpotQuestion {
  std::string call;
  double mhz;
  const char* mode;
};

std::vector<std::string> logCalls(App& app) {
  std::vector<std::string> calls;
  app.ws.select(talvo::kAreaQso);
  const store::DbfTable& t = app.ws.table();
  const int call = t.fieldIndex("Call");
  for (std::uint32_t r = 1; r <= t.recordCount(); ++r)
    calls.emplace_back(store::trimRight(t.text(t.record(r), call)));
  return calls;
}

std::vector<SpotQuestion> spotsOf(const std::vector<std::string>& calls, std::size_t distinct, std::size_t count) {
  const double bands[] = {1.83, 3.52, 7.01, 10.11, 14.025, 14.2, 18.1, 21.2, 24.9, 28.5, 50.1, 144.3};
  const char* modes[] = {"CW", "SSB", "RTTY", "FT8"};
  std::uint32_t seed = 99;
  auto next = [&seed] { return seed = seed * 1103515245u + 12345u, (seed >> 16) & 0x7fff; };
  std::vector<SpotQuestion> spots;
  for (std::size_t i = 0; i < count; ++i) {
    const std::size_t pick = distinct >= count ? i : next() % distinct;
    spots.push_back({calls[(pick * 7919) % calls.size()], bands[next() % 12], modes[next() % 4]});
  }
  return spots;
}

double classifyAll(talvo::NeededClassifier& c, const std::vector<SpotQuestion>& spots, const store::Date& today,
                   long& marked) {
  const auto t0 = Clock::now();
  for (const SpotQuestion& s : spots) marked += c.classifySpot(s.call, today, s.mhz, s.mode).mark != talvo::Need::None;
  return seconds(t0, Clock::now());
}

}  // namespace

int main(int argc, char** argv) {
  const long contacts = talvo::bench::benchSize(argc, argv, 1000000, 2000);
  const std::size_t kSpots = talvo::bench::smallRun() ? 500 : 10000;
  talvo::testing::Station s;
  App& app = s.app;
  std::printf("filling a log of %ld contacts...\n", contacts);
  talvo::testing::fillSyntheticLog(app, static_cast<std::size_t>(contacts));
  const std::vector<std::string> calls = logCalls(app);

  app.needed.reset();
  talvo::NeededClassifier& classifier = talvo::neededOf(app);
  auto t0 = Clock::now();
  classifier.refresh();
  const double start = seconds(t0, Clock::now());
  std::printf("start (first read of the log): %.3f s\n", start);

  std::unordered_map<std::string, int> worked;
  for (const std::string& c : calls) ++worked[c];
  const std::vector<SpotQuestion> stream = spotsOf(calls, kSpots / 4, kSpots);
  const std::vector<SpotQuestion> fresh = spotsOf(calls, kSpots, kSpots);

  const store::Date today = app.today();
  long marked = 0;
  const double cold = classifyAll(classifier, fresh, today, marked);
  app.needed.reset();  // a classifier that has resolved nothing yet
  talvo::NeededClassifier& again = talvo::neededOf(app);
  again.refresh();
  const double spots = classifyAll(again, stream, today, marked);

  long hits = 0;
  t0 = Clock::now();
  for (const SpotQuestion& q : stream) {
    const auto it = worked.find(q.call);
    hits += it == worked.end() ? 0 : it->second;
  }
  const double hash = seconds(t0, Clock::now());

  // One contact confirmed: the next answer takes it in.
  app.ws.select(talvo::kAreaQso);
  app.ws.goTo(static_cast<std::uint32_t>(contacts / 2));
  app.ws.replace("Confirm", store::Value(true));
  t0 = Clock::now();
  marked += again.classifySpot(stream[0].call, today, stream[0].mhz, stream[0].mode).mark != talvo::Need::None;
  const double change = seconds(t0, Clock::now());

  std::printf("spots: %zu (%zu calls) %.3f ms, %.2f us each; %ld marked\n", stream.size(), kSpots / 4, spots * 1e3,
              spots * 1e6 / static_cast<double>(stream.size()), marked);
  std::printf("spots of %zu different calls, each resolved afresh: %.3f ms, %.2f us each\n", fresh.size(), cold * 1e3,
              cold * 1e6 / static_cast<double>(fresh.size()));
  std::printf("hash-map look-ups of the calls: %.3f ms, %.3f us each (%ld)\n", hash * 1e3,
              hash * 1e6 / static_cast<double>(stream.size()), hits);
  std::printf("one changed contact taken in: %.3f ms\n", change * 1e3);
  std::printf("RATIO spots_start_vs_1s_%ld %.3f\n", contacts, start / 1.0);
  std::printf("RATIO spots_vs_hash_lookup_%ld %.2f\n", contacts, spots / hash);
  return 0;
}
