// How fast the "needed" answer is on a big log: a station installed from the shipped tables
// with a log of 1,000,000 contacts (default) that has the gaps of a real one, then
//   * the start: the classifier's first read of the whole log (goal: at most 1 s);
//   * 10,000 spots classified, their calls drawn from 2,500 calls of every country as a
//     cluster repeats its DX, against the plain way to ask "worked before?": a look-up of the
//     call in a hash map of the log's calls (goal: within 5x); both timed in five rounds, each
//     after a fresh classifier's read of the log, and the medians compared;
//   * for information, 10,000 spots of 10,000 different calls, each resolved afresh, and the
//     time to take in one changed contact.
//
// The log: calls of every country of the station's list, resolved as the program resolves
// them today (so each contact's country, zone and oblast are the ones a spot of that call
// gets), logged over the ten award bands and four modes, with gaps drawn once per country,
// band, mode category, zone and oblast: countries never worked, bands and modes missing,
// slots without a confirmation, zones missing on a band, oblasts never logged. The spots then
// get every mark in about the shares a seasoned DXer sees; the counts are printed.
//
//   talvo_bench_spots [contacts]     (TALVO_BENCH_SMALL=1: 2,000)
//
// Prints raw figures, then RATIO spots_start_vs_1s_<n> and spots_vs_hash_lookup_<n>.
#include <algorithm>
#include <array>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "award/band_step.h"
#include "award/needed.h"
#include "bench_size.h"
#include "data/layouts.h"
#include "data/station_files.h"
#include "support/station.h"

namespace {

using Clock = std::chrono::steady_clock;
using talvo::App;
using talvo::Need;
namespace store = talvo::store;

double seconds(Clock::time_point a, Clock::time_point b) { return std::chrono::duration<double>(b - a).count(); }

// The same sequence on every run.
class Draw {
 public:
  explicit Draw(std::uint32_t seed) : seed_(seed) {}
  std::uint32_t operator()(std::uint32_t below) {
    seed_ = seed_ * 1103515245u + 12345u;
    return ((seed_ >> 16) & 0x7fff) % below;
  }
  // Wider than 15 bits, for picking among many.
  std::uint32_t wide(std::uint32_t below) { return ((*this)(32768) << 15 | (*this)(32768)) % below; }

 private:
  std::uint32_t seed_;
};

// A number in [0, 1) fixed by a text and a salt: a gap is where it lies under the gap's share.
double chance(std::string_view text, std::uint64_t salt) {
  std::uint64_t h = 0xCBF29CE484222325ull ^ (salt * 0x9E3779B97F4A7C15ull);
  for (unsigned char c : text) h = (h ^ c) * 0x100000001B3ull;
  h ^= h >> 33;
  h *= 0xFF51AFD7ED558CCDull;
  h ^= h >> 33;
  return static_cast<double>(h >> 11) / 9007199254740992.0;
}

// The log's gaps, as shares: a few countries never worked; the low, WARC and 6 m bands and
// the digital modes missing more often than 20 m and phone; some slots never confirmed; a
// zone missing on a band now and then (its contacts logged without one); oblasts never logged.
namespace gaps {
constexpr double kNeverWorked = 0.04;
constexpr std::array<double, 10> kBandMissing = {0.35, 0.12, 0.04, 0.15, 0.0, 0.12, 0.03, 0.15, 0.06, 0.45};
constexpr std::array<double, talvo::kCategories> kModeMissing = {0.04, 0.05, 0.12};
constexpr double kNeverConfirmed = 0.03, kBandUnconfirmed = 0.07, kModeUnconfirmed = 0.05;
constexpr double kZoneMissingOnBand = 0.06, kOblastNeverLogged = 0.25;

bool worked(const std::string& prefix) { return chance(prefix, 1) >= kNeverWorked; }
bool band(const std::string& prefix, int b) { return chance(prefix, 10 + b) >= kBandMissing[b]; }
bool mode(const std::string& prefix, int c) { return c >= 0 && chance(prefix, 30 + c) >= kModeMissing[c]; }
bool confirmed(const std::string& prefix, int b, int c) {
  return chance(prefix, 2) >= kNeverConfirmed && chance(prefix, 40 + b) >= kBandUnconfirmed &&
         chance(prefix, 60 + c) >= kModeUnconfirmed;
}
bool zone(const std::string& zone, int b) { return chance(zone, 70 + b) >= kZoneMissingOnBand; }
bool oblast(const std::string& oblast) { return chance(oblast, 3) >= kOblastNeverLogged; }
}  // namespace gaps

// A call of the pool, with what the program makes of it today.
struct PoolCall {
  std::string call, prefix, zone, oblast;
};

// The countries of the station's list that count today: their prefixes, trimmed.
std::vector<std::string> livePrefixes(App& app) {
  std::vector<std::string> prefixes;
  app.ws.select(talvo::kAreaCountry);
  for (app.ws.goTop(); !app.ws.eof(); app.ws.skip())
    if (!app.ws.field("Deleted").logical()) prefixes.emplace_back(store::trim(app.ws.fieldText("Prefix")));
  return prefixes;
}

// A call under a prefix: the prefix up to any "/", a digit unless it ends in one, 1-3 letters.
std::string callUnder(std::string_view prefix, Draw& draw) {
  std::string call(prefix.substr(0, prefix.find('/')));
  if (call.empty() || call.back() < '0' || call.back() > '9') call += static_cast<char>('0' + draw(10));
  for (std::uint32_t k = 0, n = 1 + draw(3); k < n; ++k) call += static_cast<char>('A' + draw(26));
  return call;
}

// `perCountry` calls of every country, each resolved as a spot of it today would be; calls
// that name no country today are left out.
std::vector<PoolCall> callPool(App& app, std::size_t perCountry) {
  Draw draw(4711);
  talvo::NeededClassifier& resolve = talvo::neededOf(app);
  const store::Date today = app.today();
  std::unordered_set<std::string> seen;
  std::vector<PoolCall> pool;
  for (const std::string& prefix : livePrefixes(app)) {
    for (std::size_t k = 0; k < perCountry; ++k) {
      std::string call = callUnder(prefix, draw);
      if (!seen.insert(call).second) continue;
      const talvo::NeedAnswer a = resolve.classifySpot(call, today, 14.025, "CW");
      if (a.prefix == "?" || a.deleted) continue;
      pool.push_back({std::move(call), a.prefix, a.zone, a.oblast});
    }
  }
  app.needed.reset();
  return pool;
}

constexpr std::array<double, 10> kBandMhz = {1.83, 3.795, 7.01, 10.11, 14.025, 18.1, 21.2, 24.9, 28.5, 50.1};
constexpr std::array<const char*, 4> kModes = {"SSB", "CW", "RTTY", "FT8"};

// One contact of the gapped log with a call of the pool; false when the call's country has no
// band and mode left to log it on (drawn again).
bool logOne(App& app, const PoolCall& c, Draw& draw) {
  if (!gaps::worked(c.prefix)) return false;
  const store::Date date = store::Date::fromYmd(1990 + static_cast<int>(draw(35)), 1 + draw(12), 1 + draw(28));
  for (int attempt = 0; attempt < 40; ++attempt) {
    const int b = static_cast<int>(draw(10));
    const char* mode = kModes[draw(4)];
    const int category = talvo::neededModeCategory(app, mode, date);
    if (!gaps::band(c.prefix, b) || !gaps::mode(c.prefix, category)) continue;
    const bool confirm = gaps::confirmed(c.prefix, b, category) && draw(5) < 2;
    const std::string zone = !c.zone.empty() && gaps::zone(c.zone, b) ? c.zone : "";
    const std::string special = !c.oblast.empty() && gaps::oblast(c.oblast) ? c.oblast : "";
    app.ws.appendBlank();
    app.ws.replace({{"Call", store::Value(c.call)},
                    {"Precall", store::Value(c.prefix)},
                    {"Qzone", store::Value(zone)},
                    {"Special", store::Value(special)},
                    {"Band", store::Value(kBandMhz[static_cast<std::size_t>(b)])},
                    {"Mode", store::Value(mode)},
                    {"Date", store::Value(date)},
                    {"Time", store::Value("1234")},
                    {"RST", store::Value("599")},
                    {"RSTRX", store::Value("579")},
                    {"Confirm", store::Value(confirm)},
                    {"QSLDATA", store::Value("via bureau")}});
    return true;
  }
  return false;
}

// Logs `count` contacts of the pool's calls (appended with QSO's indexes closed, rebuilt
// once) and returns how often each call was logged: the hash map the plain look-up asks.
std::unordered_map<std::string, int> fillGappedLog(App& app, const std::vector<PoolCall>& pool, std::size_t count) {
  std::unordered_map<std::string, int> worked;
  Draw draw(1234);
  app.ws.select(talvo::kAreaQso);
  app.ws.closeIndexes();
  for (std::size_t logged = 0; logged < count;) {
    const PoolCall& c = pool[draw.wide(static_cast<std::uint32_t>(pool.size()))];
    if (!logOne(app, c, draw)) continue;
    ++worked[c.call];
    ++logged;
  }
  talvo::reopenQsoIndexes(app);
  return worked;
}

struct SpotQuestion {
  std::string call;
  double mhz;
  const char* mode;
};

// `count` spots of `distinct` calls of the pool (all different when there are as many calls
// as spots), on the award bands, 20 m twice, and 2 m.
std::vector<SpotQuestion> spotsOf(const std::vector<PoolCall>& pool, std::size_t distinct, std::size_t count) {
  const double bands[] = {1.83, 3.52, 7.01, 10.11, 14.025, 14.2, 18.1, 21.2, 24.9, 28.5, 50.1, 144.3};
  Draw draw(99);
  std::vector<SpotQuestion> spots;
  for (std::size_t i = 0; i < count; ++i) {
    const std::size_t pick = distinct >= count ? i : draw(static_cast<std::uint32_t>(distinct));
    spots.push_back({pool[(pick * 7919) % pool.size()].call, bands[draw(12)], kModes[draw(4)]});
  }
  return spots;
}

using MarkCounts = std::array<long, 7>;  // by Need

double median(std::vector<double> values) {
  std::nth_element(values.begin(), values.begin() + static_cast<long>(values.size() / 2), values.end());
  return values[values.size() / 2];
}

double classifyAll(talvo::NeededClassifier& c, const std::vector<SpotQuestion>& spots, const store::Date& today,
                   MarkCounts& marks) {
  const auto t0 = Clock::now();
  for (const SpotQuestion& s : spots) ++marks[static_cast<std::size_t>(c.classifySpot(s.call, today, s.mhz, s.mode).mark)];
  return seconds(t0, Clock::now());
}

void printMarks(const char* what, const MarkCounts& marks) {
  long all = 0;
  for (long n : marks) all += n;
  std::printf("%s:", what);
  for (Need need : {Need::NEW, Need::BAND, Need::MODE, Need::QSL, Need::ZONE, Need::OBL, Need::None}) {
    const long n = marks[static_cast<std::size_t>(need)];
    const std::string_view word = need == Need::None ? std::string_view("none") : talvo::needWord(need);
    std::printf(" %.*s %ld (%.1f%%)", static_cast<int>(word.size()), word.data(), n,
                all ? 100.0 * static_cast<double>(n) / static_cast<double>(all) : 0.0);
  }
  std::printf("\n");
}

}  // namespace

int main(int argc, char** argv) {
  const long contacts = talvo::bench::benchSize(argc, argv, 1000000, 2000);
  const std::size_t kSpots = talvo::bench::smallRun() ? 500 : 10000;
  talvo::testing::Station s;
  App& app = s.app;
  // About five contacts a call, as a big log has them.
  const std::size_t perCountry = std::clamp<std::size_t>(static_cast<std::size_t>(contacts) / 5 / 340, 8, 600);
  std::printf("resolving %zu calls of each country...\n", perCountry);
  const std::vector<PoolCall> pool = callPool(app, perCountry);
  std::printf("filling a log of %ld contacts with %zu calls...\n", contacts, pool.size());
  const std::unordered_map<std::string, int> worked = fillGappedLog(app, pool, static_cast<std::size_t>(contacts));

  app.needed.reset();
  talvo::NeededClassifier& classifier = talvo::neededOf(app);
  auto t0 = Clock::now();
  classifier.refresh();
  const double start = seconds(t0, Clock::now());
  std::printf("start (first read of the log): %.3f s\n", start);

  const std::vector<SpotQuestion> stream = spotsOf(pool, kSpots / 4, kSpots);
  const std::vector<SpotQuestion> fresh = spotsOf(pool, kSpots, kSpots);

  const store::Date today = app.today();
  MarkCounts freshMarks{}, marks{};
  const double cold = classifyAll(classifier, fresh, today, freshMarks);

  // The stream against the hash map in turns: each round a classifier that has resolved
  // nothing yet, after its read of the log has left the caches cold for both sides alike.
  constexpr int kRounds = 5;
  std::vector<double> spotRounds, hashRounds;
  long hits = 0;
  for (int round = 0; round < kRounds; ++round) {
    app.needed.reset();
    talvo::NeededClassifier& unused = talvo::neededOf(app);
    unused.refresh();
    t0 = Clock::now();
    for (const SpotQuestion& q : stream) {
      const auto it = worked.find(q.call);
      hits += it == worked.end() ? 0 : it->second;
    }
    hashRounds.push_back(seconds(t0, Clock::now()));
    MarkCounts counted{};
    spotRounds.push_back(classifyAll(unused, stream, today, counted));
    marks = counted;
  }
  const double spots = median(spotRounds), hash = median(hashRounds);
  talvo::NeededClassifier& again = talvo::neededOf(app);

  // One contact confirmed: the next answer takes it in.
  app.ws.select(talvo::kAreaQso);
  app.ws.goTo(static_cast<std::uint32_t>(contacts / 2));
  app.ws.replace("Confirm", store::Value(true));
  t0 = Clock::now();
  again.classifySpot(stream[0].call, today, stream[0].mhz, stream[0].mode);
  const double change = seconds(t0, Clock::now());

  std::printf("spots: %zu (%zu calls) %.3f ms, %.2f us each (median of %d rounds)\n", stream.size(), kSpots / 4, spots * 1e3,
              spots * 1e6 / static_cast<double>(stream.size()), kRounds);
  printMarks("  marks", marks);
  std::printf("spots of %zu different calls, each resolved afresh: %.3f ms, %.2f us each\n", fresh.size(), cold * 1e3,
              cold * 1e6 / static_cast<double>(fresh.size()));
  printMarks("  marks", freshMarks);
  std::printf("hash-map look-ups of the calls: %.3f ms, %.3f us each (median of the same rounds; %ld)\n", hash * 1e3,
              hash * 1e6 / static_cast<double>(stream.size()), hits);
  std::printf("one changed contact taken in: %.3f ms\n", change * 1e3);
  std::printf("RATIO spots_start_vs_1s_%ld %.3f\n", contacts, start / 1.0);
  std::printf("RATIO spots_vs_hash_lookup_%ld %.2f\n", contacts, spots / hash);
  return 0;
}
