// The zone statistics (CHKZONES for all 33 categories, as WAZSTAT runs it) on a synthetic log
// of a station installed from the shipped tables, measured against
//   * the limit: a plain sequential read of the QSO table decoding the five fields the pass
//     needs (Qzone, Band, Mode, Date, Confirm);
//   * SQLite computing the same aggregate (what each zone and band has seen) from a table of
//     the same rows, the band index even handed to it precomputed;
//   * the ordered walk in zone order (for information: it is the route that prints and tags).
//
//   talvo_bench_zones [count]      (default 1,000,000; TALVO_BENCH_SMALL=1: 1,000)
//
// Prints the raw figures, then RATIO lines: ours over the plain read (goal: 3 or less) and
// ours over SQLite (goal: below 1).
#include <sqlite3.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "award/band_step.h"
#include "bench_size.h"
#include "plain_read.h"
#include "data/layouts.h"
#include "data/station_files.h"
#include "support/station.h"
#include "zones/zone_status.h"

namespace {

using Clock = std::chrono::steady_clock;
using talvo::store::Date;
using talvo::store::Value;

double since(Clock::time_point t0) { return std::chrono::duration<double>(Clock::now() - t0).count(); }

struct Row {
  std::string zone, mode, date;
  double band;
  bool confirm;
};

Row makeRow(std::uint32_t& seed) {
  auto next = [&seed] { return seed = seed * 1103515245u + 12345u, (seed >> 16) & 0x7fff; };
  static const double bands[] = {1.83, 3.795, 7.01, 10.11, 14.025, 18.1, 21.2, 24.9, 28.5, 50.1, 0};
  static const char* modes[] = {"SSB ", "CW  ", "RTTY", "AM  ", "FM  ", "SSTV"};
  Row r;
  const unsigned z = next() % 45;
  r.zone = z < 40 ? std::string(1, static_cast<char>('0' + (z + 1) / 10)) + static_cast<char>('0' + (z + 1) % 10)
                  : (z < 43 ? "? " : "  ");
  r.band = bands[next() % 11];
  r.mode = modes[next() % 6];
  r.date = Date::fromYmd(1965 + static_cast<int>(next() % 60), 1 + next() % 12, 1 + next() % 28).dtos();
  r.confirm = next() % 3 == 0;
  return r;
}

// Writes the log straight into the station's QSO file (raw records), then reopens it with
// its indexes.
std::vector<Row> fillLog(talvo::App& app, long count) {
  talvo::store::Workspace& ws = app.ws;
  const std::filesystem::path path = ws.hostPath(app.files.XQSO);
  ws.select(talvo::kAreaQso);
  ws.closeArea();
  std::filesystem::remove(path);
  std::vector<Row> rows;
  rows.reserve(static_cast<std::size_t>(count));
  {
    auto table = talvo::store::DbfTable::create(path, app.files.XQSO, talvo::qsoLayout(), {});
    const int fZone = table->fieldIndex("Qzone"), fBand = table->fieldIndex("Band"), fMode = table->fieldIndex("Mode"),
              fDate = table->fieldIndex("Date"), fConfirm = table->fieldIndex("Confirm"),
              fCall = table->fieldIndex("Call"), fPrecall = table->fieldIndex("Precall");
    auto put = [&](std::string& rec, int field, const Value& v) {
      const std::string bytes = table->encode(field, v);
      rec.replace(static_cast<std::size_t>(table->fields()[static_cast<std::size_t>(field)].offset), bytes.size(), bytes);
    };
    std::uint32_t seed = 4711;
    std::string block;
    std::uint32_t inBlock = 0;
    for (long i = 0; i < count; ++i) {
      Row r = makeRow(seed);
      std::string rec(table->blankRecord(), static_cast<std::size_t>(table->recordLength()));
      put(rec, fCall, Value("K" + std::to_string(i % 100000)));
      put(rec, fPrecall, Value("K"));
      put(rec, fZone, Value(r.zone));
      put(rec, fBand, Value(r.band));
      put(rec, fMode, Value(r.mode));
      put(rec, fDate, Value(*Date::fromDtos(r.date)));
      put(rec, fConfirm, Value(r.confirm));
      block += rec;
      rows.push_back(std::move(r));
      if (++inBlock == 8192) {
        table->appendRecords(block, inBlock);
        block.clear();
        inBlock = 0;
      }
    }
    table->appendRecords(block, inBlock);
  }
  ws.use(app.files.XQSO, "QSO");
  talvo::reopenQsoIndexes(app);
  return rows;
}


void check(int rc, sqlite3* db, const char* what) {
  if (rc != SQLITE_OK && rc != SQLITE_DONE && rc != SQLITE_ROW) std::fprintf(stderr, "sqlite %s: %s\n", what, sqlite3_errmsg(db));
}

// SQLite: the same rows, then the grouping the statistics need; the zones worked and
// confirmed overall and the Five Band pairs are folded from it as a check.
double sqliteAggregate(const std::vector<Row>& rows, const std::filesystem::path& file, long& mixedConfirmed,
                       long& fiveConfirmed) {
  std::filesystem::remove(file);
  sqlite3* db = nullptr;
  sqlite3_open(file.c_str(), &db);
  check(sqlite3_exec(db, "CREATE TABLE qso(qzone TEXT, bandi INTEGER, mode TEXT, date TEXT, confirm INTEGER)", nullptr,
                     nullptr, nullptr),
        db, "create");
  check(sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr), db, "begin");
  sqlite3_stmt* ins = nullptr;
  sqlite3_prepare_v2(db, "INSERT INTO qso VALUES(?,?,?,?,?)", -1, &ins, nullptr);
  for (const Row& r : rows) {
    sqlite3_bind_text(ins, 1, r.zone.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_int(ins, 2, talvo::awardBandOf(r.band));
    sqlite3_bind_text(ins, 3, r.mode.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(ins, 4, r.date.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_int(ins, 5, r.confirm ? 1 : 0);
    check(sqlite3_step(ins), db, "insert");
    sqlite3_reset(ins);
  }
  sqlite3_finalize(ins);
  check(sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr), db, "commit");

  const auto t0 = Clock::now();
  sqlite3_stmt* q = nullptr;
  check(sqlite3_prepare_v2(db,
                           "SELECT qzone, bandi, mode, MAX(confirm), MAX(date>='19730101'), "
                           "MAX(confirm AND date>='19730101'), MAX(date>='19790101'), MAX(confirm AND date>='19790101'), "
                           "MAX(date>='19910101'), MAX(confirm AND date>='19910101'), MAX(confirm AND date>='19750101') "
                           "FROM qso WHERE qzone BETWEEN '01' AND '40' AND bandi BETWEEN 0 AND 8 "
                           "GROUP BY qzone, bandi, mode",
                           -1, &q, nullptr),
        db, "prepare");
  std::map<std::string, std::pair<bool, std::array<bool, 9>>> zones;  // confirmed, Five Band confirmed per band
  while (sqlite3_step(q) == SQLITE_ROW) {
    const std::string zone(reinterpret_cast<const char*>(sqlite3_column_text(q, 0)));
    const int band = sqlite3_column_int(q, 1);
    auto& z = zones[zone];
    if (sqlite3_column_int(q, 3)) z.first = true;
    if (sqlite3_column_int(q, 7) && (band == 1 || band == 2 || band == 4 || band == 6 || band == 8))
      z.second[static_cast<std::size_t>(band)] = true;
  }
  sqlite3_finalize(q);
  const double seconds = since(t0);
  mixedConfirmed = fiveConfirmed = 0;
  for (const auto& [zone, z] : zones) {
    mixedConfirmed += z.first;
    for (bool b : z.second) fiveConfirmed += b;
  }
  sqlite3_close(db);
  return seconds;
}

}  // namespace

int main(int argc, char** argv) {
  const long count = talvo::bench::benchSize(argc, argv, 1000000, 1000);
  talvo::testing::Station station;
  talvo::App& app = station.app;
  auto t0 = Clock::now();
  const std::vector<Row> rows = fillLog(app, count);
  std::printf("contacts %ld (log built and indexed in %.3f s)\n", count, since(t0));

  // The limit: the five fields the statistics read.
  app.ws.select(talvo::kAreaQso);
  const std::filesystem::path file = app.ws.hostPath(app.files.XQSO);
  const std::vector<const char*> fields = {"Qzone", "Band", "Mode", "Date", "Confirm"};
  talvo::bench::plainRead(app.ws.table(), file, fields);  // warms the file cache for both
  const double plain = talvo::bench::plainRead(app.ws.table(), file, fields);

  talvo::WazTally tally;
  app.ws.select(talvo::kAreaQso);
  t0 = Clock::now();
  talvo::CHKZONES(app, tally, nullptr, false);
  const double ours = since(t0);

  talvo::WazTally walked;
  t0 = Clock::now();
  talvo::CHKZONES(app, walked, nullptr, false, talvo::ZoneRoute::Walk);
  const double walk = since(t0);

  long mixed = 0, five = 0;
  const double sqlite = sqliteAggregate(rows, station.headless.dir() / "bench_zones.sqlite", mixed, five);

  std::printf("plain read %.3f s, statistics %.3f s, ordered walk %.3f s, SQLite aggregate %.3f s\n", plain, ours, walk,
              sqlite);
  std::printf("Mixed %ld/%ld, Five Band %ld/%ld (SQLite: %ld confirmed, %ld Five Band)\n", tally.WKDTOT[0],
              tally.CFMTOT[0], tally.WKDTOT[talvo::kWaz5b], tally.CFMTOT[talvo::kWaz5b], mixed, five);
  if (!(tally == walked) || tally.CFMTOT[0] != mixed || tally.CFMTOT[talvo::kWaz5b] != five)
    std::fprintf(stderr, "warning: the routes disagree\n");
  std::printf("RATIO zones_statistics_vs_plain_read %.3f\n", ours / plain);
  std::printf("RATIO zones_statistics_vs_sqlite %.3f\n", ours / sqlite);
  return 0;
}
