// The DXCC statistics (CHKCTY as the statistics screen runs it) and the whole DXCC reference
// report printed to disk, on a station installed from the shipped tables with a synthetic
// log, against the limits of the issue:
//   * a plain sequential read of the QSO table decoding the same five fields (goal: the
//     statistics within 3x, the reference report within 5x);
//   * SQLite computing the same per-country, per-band, per-mode worked/confirmed aggregate
//     from an indexed table (goal: the statistics faster).
// The merged walk (the route tagging takes) is timed too, for information.
//
//   talvo_bench_dxcc [contacts]     (default 100,000 and 1,000,000; TALVO_BENCH_SMALL=1: 1,000)
//
// Prints raw figures, then RATIO lines: dxcc_stat_vs_plain_read_<n>, dxcc_stat_vs_sqlite_<n>,
// dxcc_reference_vs_plain_read_<n>.
#include <sqlite3.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "bench_size.h"
#include "plain_read.h"
#include "data/layouts.h"
#include "data/station_files.h"
#include "dxcc/dxcc_reports.h"
#include "dxcc/dxcc_status.h"
#include "rules/band_rules.h"
#include "support/station.h"

namespace {

using Clock = std::chrono::steady_clock;
using talvo::App;
namespace store = talvo::store;

double seconds(Clock::time_point a, Clock::time_point b) { return std::chrono::duration<double>(b - a).count(); }

struct Contact {
  std::string precall;
  double band;
  const char* mode;
  int date;  // YYYYMMDD
  bool confirm;
};

// Calls under every country of the shipped list in turn, one in a hundred of unknown country,
// ten bands, five modes, dates 1960-2024, a third confirmed.
std::vector<Contact> makeLog(App& app, long count) {
  std::vector<std::string> prefixes;
  app.ws.select(talvo::kAreaCountry);
  for (app.ws.goTop(); !app.ws.eof(); app.ws.skip()) prefixes.push_back(app.ws.fieldText("Prefix"));
  const double bands[] = {1.83, 3.795, 7.01, 10.11, 14.025, 18.1, 21.2, 24.9, 28.5, 50.1};
  const char* modes[] = {"SSB", "CW", "RTTY", "FM", "SSTV"};
  std::uint32_t seed = 4711;
  auto next = [&seed] { return seed = seed * 1103515245u + 12345u, (seed >> 16) & 0x7fff; };
  std::vector<Contact> log;
  log.reserve(static_cast<std::size_t>(count));
  for (long i = 0; i < count; ++i) {
    Contact c;
    c.precall = i % 100 == 99 ? "?" : prefixes[static_cast<std::size_t>(next()) % prefixes.size()];
    c.band = bands[next() % 10];
    c.mode = modes[next() % 5];
    c.date = (1960 + static_cast<int>(next() % 65)) * 10000 + (1 + static_cast<int>(next() % 12)) * 100 +
             1 + static_cast<int>(next() % 28);
    c.confirm = next() % 3 == 0;
    log.push_back(c);
  }
  return log;
}

std::string padded(std::string text, std::size_t width) {
  text.resize(width, ' ');
  return text;
}

// The log arrives as a big import does: appended from a fixed-column text file with the
// indexes closed, then indexed once.
void fillLog(App& app, const std::vector<Contact>& log, const std::filesystem::path& dir) {
  const std::filesystem::path sdf = dir / "BENCH.TXT";
  {
    std::FILE* out = std::fopen(sdf.c_str(), "wb");
    char band[16];
    for (const Contact& c : log) {
      std::snprintf(band, sizeof band, "%6.3f", c.band);
      std::string line = padded(std::string(talvo::store::trimRight(c.precall)) + "1ABC", 12) +
                         padded(c.precall, 5) + padded("", 5) + "05" + std::to_string(c.date) + "1234" + band +
                         padded(c.mode, 4) + "599579" + (c.confirm ? "T" : "F") + "FF" + padded("", 60) + "FFF\r\n";
      std::fwrite(line.data(), 1, line.size(), out);
    }
    std::fclose(out);
  }
  store::Workspace& ws = app.ws;
  ws.select(talvo::kAreaQso);
  ws.closeIndexes();
  ws.appendSdf("BENCH.TXT");
  std::filesystem::remove(sdf);
  talvo::reopenQsoIndexes(app);
  ws.flush();
}

int modeCategory(const char* mode, int date) {
  const std::string m = mode;
  if (m == "SSB" || m == "AM" || m == "FM") return 0;
  if (m == "CW") return date >= 19750101 ? 1 : -1;
  if (m == "RTTY") return 2;
  return -1;
}

// SQLite's time for the aggregate, from a table indexed on exactly what it groups by.
double sqliteAggregate(const std::vector<Contact>& log, const std::filesystem::path& dir, long& groups) {
  sqlite3* db = nullptr;
  const std::filesystem::path file = dir / "bench.sqlite";
  std::filesystem::remove(file);
  sqlite3_open(file.c_str(), &db);
  sqlite3_exec(db, "PRAGMA synchronous=OFF; PRAGMA journal_mode=OFF;", nullptr, nullptr, nullptr);
  sqlite3_exec(db, "CREATE TABLE qso(precall TEXT, bandcode TEXT, modecat INT, confirm INT, fiveband INT)", nullptr,
               nullptr, nullptr);
  sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
  sqlite3_stmt* ins = nullptr;
  sqlite3_prepare_v2(db, "INSERT INTO qso VALUES(?,?,?,?,?)", -1, &ins, nullptr);
  for (const Contact& c : log) {
    const std::string code = talvo::RNDFREQ(c.band, -1);
    sqlite3_bind_text(ins, 1, c.precall.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(ins, 2, code.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_int(ins, 3, modeCategory(c.mode, c.date));
    sqlite3_bind_int(ins, 4, c.confirm);
    sqlite3_bind_int(ins, 5, c.date >= 19690101 && code != "10");
    sqlite3_step(ins);
    sqlite3_reset(ins);
  }
  sqlite3_finalize(ins);
  sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
  sqlite3_exec(db, "CREATE INDEX igroup ON qso(precall, bandcode, modecat, confirm, fiveband)", nullptr, nullptr,
               nullptr);
  const auto t0 = Clock::now();
  sqlite3_stmt* q = nullptr;
  sqlite3_prepare_v2(db,
                     "SELECT precall, bandcode, modecat, MAX(confirm), MAX(confirm*fiveband) FROM qso INDEXED BY igroup "
                     "GROUP BY precall, bandcode, modecat",
                     -1, &q, nullptr);
  groups = 0;
  while (sqlite3_step(q) == SQLITE_ROW) ++groups;
  sqlite3_finalize(q);
  const double s = seconds(t0, Clock::now());
  sqlite3_close(db);
  std::filesystem::remove(file);
  return s;
}

void run(long count) {
  talvo::testing::Station station;
  App& app = station.app;
  const std::vector<Contact> log = makeLog(app, count);
  const auto fillStart = Clock::now();
  fillLog(app, log, station.headless.dir());
  std::printf("contacts %ld (log built and indexed in %.3f s)\n", count, seconds(fillStart, Clock::now()));
  const std::string size = count % 1000000 == 0 ? std::to_string(count / 1000000) + "m"
                           : count % 1000 == 0  ? std::to_string(count / 1000) + "k"
                                                : std::to_string(count);

  app.ws.select(talvo::kAreaQso);
  // The limit: the five fields the statistics read.
  const double plain = talvo::bench::plainRead(app.ws.table(), station.headless.dir() / "HAMQSO.DBF",
                                               {"Precall", "Band", "Mode", "Date", "Confirm"});

  auto timeStatus = [&](talvo::StatusRoute route, talvo::DxccTally& t) {
    app.ws.select(talvo::kAreaQso);
    app.ws.setOrder(talvo::kOrderPrefix);
    const auto t0 = Clock::now();
    talvo::CHKCTY(app, t, nullptr, false, route);
    return seconds(t0, Clock::now());
  };
  talvo::DxccTally fast, walked;
  const double stat = timeStatus(talvo::StatusRoute::Best, fast);
  const double walk = timeStatus(talvo::StatusRoute::Walk, walked);
  if (!(fast == walked)) std::fprintf(stderr, "warning: the two routes disagree\n");

  long groups = 0;
  const double sqlite = sqliteAggregate(log, station.headless.dir(), groups);

  app.settings.set("ZPRINT_IO", store::Value(6));
  app.settings.set("ZPRINTER", store::Value(1));
  const std::filesystem::path report = station.headless.dir() / "REPORT1.PRN";
  std::filesystem::remove(report);
  const auto r0 = Clock::now();
  talvo::PRDREF(app);
  const double reference = seconds(r0, Clock::now());
  const auto reportBytes = std::filesystem::exists(report) ? std::filesystem::file_size(report) : 0;

  std::printf("  plain read %.4f s   statistics %.4f s (%ld countries worked)   merged walk %.4f s\n", plain, stat,
              fast.WKDTOT, walk);
  std::printf("  sqlite aggregate %.4f s (%ld groups)   reference report %.4f s (%llu bytes)\n", sqlite, groups, reference,
              static_cast<unsigned long long>(reportBytes));
  std::printf("RATIO dxcc_stat_vs_plain_read_%s %.3f\n", size.c_str(), stat / plain);
  std::printf("RATIO dxcc_stat_vs_sqlite_%s %.3f\n", size.c_str(), stat / sqlite);
  std::printf("RATIO dxcc_reference_vs_plain_read_%s %.3f\n", size.c_str(), reference / plain);
  std::printf("RATIO dxcc_walk_vs_plain_read_%s %.3f\n", size.c_str(), walk / plain);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc > 1 || talvo::bench::smallRun()) {
    run(talvo::bench::benchSize(argc, argv, 100000, 1000));
  } else {
    run(100000);
    run(1000000);
  }
  return 0;
}
