// Table store benchmark: synthetic QSO logs of 10,000, 100,000 and 1,000,000 contacts in the
// QSO layout, measured against the limit (a plain sequential read of the same .DBF file) and
// against SQLite holding the same rows with the same five keys as indexes.
//
//   talvo_bench [sizes...]        e.g. talvo_bench 10000 100000   (default: 10000 100000 1000000)
//
// Prints the raw figures, then one line per comparison: RATIO <name> <ours/theirs>.
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "bench_size.h"
#include "platform/drives.h"
#include "data/layouts.h"
#include "store/dbf_table.h"
#include "store/workspace.h"

namespace {

using talvo::store::Date;
using talvo::store::DbfTable;
using talvo::store::FieldDef;
using talvo::store::Value;
using Clock = std::chrono::steady_clock;

// Each of the five key expressions is built into the index file at the same position in
// kIndexFiles, and the SQLite indexes created in runSize list the same columns in the same order,
// with band2 in place of STR(Band,2).
const char* const kKeys[5] = {"(Precall+STR(Band,2)+Mode+Call)", "(Call+STR(Band,2)+Mode)", "(DTOS(Date)+Time+Call)",
                              "(Qzone+STR(Band,2)+Mode+Precall+Call)", "(Special+STR(Band,2)+Mode+Call)"};
const char* const kIndexFiles[5] = {"BPFX.IND", "BCALL.IND", "BDATE.IND", "BZONE.IND", "BSPCL.IND"};

double seconds(Clock::time_point a, Clock::time_point b) { return std::chrono::duration<double>(b - a).count(); }

// One generated contact held as the text the table and SQLite both get; `band` is already
// formatted to a fixed width and `date` is already in DTOS form.
struct Row {
  std::string call, precall, special, zone, date, time, band, mode;
  bool confirm;
};

// Realistic-looking contacts: prefixes of many countries, calls with a digit and a suffix,
// the HF bands with plausible frequencies, five modes, dates rising over the years.
class Generator {
 public:
  explicit Generator(unsigned seed) : rng_(seed) {}
  // `i` out of `n` sets only the date: day = julian(1980-01-01) + i*16000/n, so any run spreads
  // its dates over the same 16000 days. For n = 10000 and i = 5000 the date lies 8000 days after
  // the start. Every other field comes from the generator, so a given seed always gives the same
  // rows.
  Row next(long i, long n) {
    static const char* const kPrefixes[] = {"K", "W", "N", "VE", "JA", "UA", "UA9", "DL", "G", "F", "I", "EA", "VK", "ZL",
                                            "PY", "LU", "ZS", "SM", "OH", "LA", "OZ", "PA", "ON", "HB", "OE", "OK", "SP",
                                            "HA", "YU", "LZ", "YO", "SV", "4X", "CE9", "KH6", "KL7", "VP2", "FO", "3B8",
                                            "5B", "9A", "S5", "UR", "EU", "LY", "YL", "ES", "BY", "HL", "VU"};
    static const double kBands[] = {1.83, 3.795, 7.04, 10.12, 14.195, 18.1, 21.3, 24.95, 28.5, 50.125};
    static const char* const kModes[] = {"SSB ", "CW  ", "RTTY", "AM  ", "FM  "};
    Row r;
    const char* p = kPrefixes[rng_() % (sizeof kPrefixes / sizeof *kPrefixes)];
    r.precall = p;
    // A call is the prefix, one digit and one to three letters, e.g. "DL" + '3' + "AB"; the
    // longest possible is 7 characters, which fits the 12-character field.
    r.call = std::string(p) + static_cast<char>('0' + rng_() % 10);
    for (int k = 0, len = 1 + static_cast<int>(rng_() % 3); k < len; ++k) r.call += static_cast<char>('A' + rng_() % 26);
    // Only prefixes starting with 'U', or exactly "K", get a special value: the prefix plus one of
    // the letters A to T. All others leave it empty.
    r.special = (r.precall[0] == 'U' || r.precall == "K") ? std::string(r.precall) + static_cast<char>('A' + rng_() % 20) : "";
    int z = 1 + static_cast<int>(rng_() % 40);
    char buf[16];
    std::snprintf(buf, sizeof buf, "%02d", z);
    r.zone = buf;
    long day = Date::fromYmd(1980, 1, 1).julian() + i * 16000 / std::max(n, 1L);
    r.date = Date::fromJulian(day).dtos();
    std::snprintf(buf, sizeof buf, "%02d%02d", static_cast<int>(rng_() % 24), static_cast<int>(rng_() % 60));
    r.time = buf;
    // A band centre plus 0 to 0.049, printed in 6 columns: 1.83 + 0.049 becomes " 1.879". Every
    // sum stays below 100, so the text is always 6 characters, which the fixed offsets of the
    // plain read depend on.
    double f = kBands[rng_() % 10] + static_cast<double>(rng_() % 50) / 1000.0;
    std::snprintf(buf, sizeof buf, "%6.3f", f);
    r.band = buf;
    r.mode = kModes[rng_() % 5];
    r.confirm = rng_() % 3 == 0;
    return r;
  }
  // Exposes the engine so seek targets can draw numbers without building rows.
  std::mt19937& rng() { return rng_; }

 private:
  std::mt19937 rng_;
};

// resize pads with spaces and also truncates, so the result is always exactly n characters.
std::string pad(std::string s, std::size_t n) {
  s.resize(n, ' ');
  return s;
}

// Builds one record of 119 bytes in table order. A leading space comes first, then call at offset
// 1, precall at 13, special at 18, zone at 23, date at 25, time at 33, band at 37, mode at 43 and
// the confirm flag at 53. The plain sequential read in runSize decodes these same offsets.
std::string rawRecord(const Row& r) {
  std::string raw = " " + pad(r.call, 12) + pad(r.precall, 5) + pad(r.special, 5) + pad(r.zone, 2) + r.date +
                    pad(r.time, 4) + r.band + r.mode + "59 59 " + (r.confirm ? "T" : "F") + "FF" + pad("", 10) +
                    pad("", 25) + pad("", 25) + "FFF";
  return raw;
}

// SQLITE_DONE and SQLITE_ROW count as success so this also guards sqlite3_step; any other code
// ends the whole benchmark.
void check(int rc, sqlite3* db, const char* what) {
  if (rc != SQLITE_OK && rc != SQLITE_DONE && rc != SQLITE_ROW) {
    std::fprintf(stderr, "sqlite %s: %s\n", what, sqlite3_errmsg(db));
    std::exit(1);
  }
}

void exec(sqlite3* db, const char* sql) { check(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), db, sql); }

// One row into SQLite's copy of the log, with the same values the table gets.
void insertRow(sqlite3* db, sqlite3_stmt* ins, const Row& r) {
  // band2 gets the text strFunction gives for width 2, so SQLite orders on the same band text the
  // STR(Band,2) keys use. SQLITE_TRANSIENT matters because pad returns temporaries that die after
  // each bind.
  const double band = std::strtod(r.band.c_str(), nullptr);
  sqlite3_bind_text(ins, 1, pad(r.call, 12).c_str(), -1, SQLITE_TRANSIENT);
  sqlite3_bind_text(ins, 2, pad(r.precall, 5).c_str(), -1, SQLITE_TRANSIENT);
  sqlite3_bind_text(ins, 3, pad(r.special, 5).c_str(), -1, SQLITE_TRANSIENT);
  sqlite3_bind_text(ins, 4, r.zone.c_str(), -1, SQLITE_TRANSIENT);
  sqlite3_bind_text(ins, 5, r.date.c_str(), -1, SQLITE_TRANSIENT);
  sqlite3_bind_text(ins, 6, r.time.c_str(), -1, SQLITE_TRANSIENT);
  sqlite3_bind_double(ins, 7, band);
  sqlite3_bind_text(ins, 8, talvo::store::strFunction(band, 2).c_str(), -1, SQLITE_TRANSIENT);
  sqlite3_bind_text(ins, 9, r.mode.c_str(), -1, SQLITE_TRANSIENT);
  sqlite3_bind_int(ins, 10, r.confirm ? 1 : 0);
  check(sqlite3_step(ins), db, "insert");
  // Reset lets the one prepared statement be stepped again for the next row; the bindings are
  // overwritten on the next call.
  sqlite3_reset(ins);
}

// VmHWM is the peak resident set in kB. atol skips the spaces after the tag and stops at " kB".
// Where the line is absent, the result is 0.
long peakRssKb() {
  std::ifstream in("/proc/self/status");
  std::string line;
  while (std::getline(in, line))
    if (line.rfind("VmHWM:", 0) == 0) return std::atol(line.c_str() + 6);
  return 0;
}

// Maps drive letter C to `dir`, so the workspace opens its files there by bare name.
std::unique_ptr<talvo::platform::Drives> drivesFor(const std::filesystem::path& dir) {
  talvo::platform::Drives::Config config;
  config.directories['C'] = dir;
  return std::make_unique<talvo::platform::Drives>(config);
}

// (e): a fresh process opens the table with its five indexes, walks it in prefix order,
// seeks and appends, and reports its peak resident memory.
int rssChild(const std::filesystem::path& dir) {
  auto drives = drivesFor(dir);
  talvo::store::Workspace ws(*drives);
  ws.use("BQSO.DBF", "QSO");
  ws.openIndexes({kIndexFiles[0], kIndexFiles[1], kIndexFiles[2], kIndexFiles[3], kIndexFiles[4]});
  long sum = 0;
  int precall = ws.fieldIndex("Precall"), date = ws.fieldIndex("Date");
  // The sum only keeps the reads in use; the parent discards it.
  for (ws.goTop(); !ws.eof(); ws.skip()) sum += static_cast<long>(ws.field(precall).text().size() + ws.field(date).date().julian());
  ws.setOrder(2);
  for (int i = 0; i < 10000; ++i) ws.seek(Value(std::string(1, static_cast<char>('A' + i % 26))));
  for (int i = 0; i < 100; ++i) {
    ws.appendBlank();
    ws.replace({{"Call", Value("RSS" + std::to_string(i))}, {"Band", Value(14.2)}});
  }
  // The parent reads exactly these two numbers from this process's output.
  std::printf("%ld %ld\n", peakRssKb(), sum % 7);
  return 0;
}

// All times are in seconds; the three comments mark the figures that are divided into time per
// operation.
struct Figures {
  long n = 0;
  double buildOurs = 0, buildSqlite = 0;
  double passOurs = 0, passPlain = 0, passSqlite = 0;
  double seekOurs = 0, seekSqlite = 0;  // per seek
  double appendOurs = 0, appendSqlite = 0, appendSqliteNosync = 0;  // per append
  double appendSaved = 0;  // per append put on the disk as one save
  long rssKb = 0;
  double tableBytes = 0;
};

Figures runSize(long n, const std::filesystem::path& dir, const char* self) {
  Figures f;
  f.n = n;
  // Wiping the directory first means each size starts from empty files, including when
  // TALVO_BENCH_DIR points at a directory that is reused.
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  auto drives = drivesFor(dir);
  // Kept only to draw the seek targets from calls that really are in the table.
  std::vector<std::string> calls;
  calls.reserve(static_cast<std::size_t>(n));

  // --- data: the same rows into the .DBF file and into SQLite
  {
    auto table = DbfTable::create(dir / "BQSO.DBF", "BQSO.DBF", talvo::qsoLayout(), {});
    Generator gen(42);
    std::string block;
    std::uint32_t inBlock = 0;
    sqlite3* db = nullptr;
    sqlite3_open((dir / "bqso.sqlite").c_str(), &db);
    exec(db,
         "CREATE TABLE qso(call TEXT, precall TEXT, special TEXT, qzone TEXT, date TEXT, time TEXT, band REAL,"
         " band2 TEXT, mode TEXT, rst TEXT, rstrx TEXT, confirm INTEGER, printqsl INTEGER, sentqsl INTEGER,"
         " manager TEXT, qsldata TEXT, comments TEXT, tagflag INTEGER, tagmode INTEGER, tagband INTEGER)");
    // One transaction around every insert, so loading SQLite costs no per-row commit.
    exec(db, "BEGIN");
    sqlite3_stmt* ins = nullptr;
    sqlite3_prepare_v2(db, "INSERT INTO qso VALUES(?,?,?,?,?,?,?,?,?,'59','59',?,0,0,'','','',0,0,0)", -1, &ins, nullptr);
    for (long i = 0; i < n; ++i) {
      Row r = gen.next(i, n);
      calls.push_back(r.call);
      block += rawRecord(r);
      // Records go to the table in blocks of 8192. The call after the loop writes whatever
      // remains, fewer than 8192 records.
      if (++inBlock == 8192) {
        table->appendRecords(block, inBlock);
        block.clear();
        inBlock = 0;
      }
      insertRow(db, ins, r);
    }
    table->appendRecords(block, inBlock);
    sqlite3_finalize(ins);
    exec(db, "COMMIT");
    sqlite3_close(db);
    f.tableBytes = static_cast<double>(std::filesystem::file_size(dir / "BQSO.DBF"));
  }

  talvo::store::Workspace ws(*drives);
  ws.use("BQSO.DBF", "QSO");
  sqlite3* db = nullptr;
  sqlite3_open((dir / "bqso.sqlite").c_str(), &db);

  // --- (b) building the five indexes
  auto t0 = Clock::now();
  // Builds each index file in turn. The files are opened afterwards as one set, whose list order
  // sets the numbers setOrder uses: 1 for the prefix key, 2 for the call key.
  for (int k = 0; k < 5; ++k) ws.indexOn(kKeys[k], kIndexFiles[k]);
  auto t1 = Clock::now();
  f.buildOurs = seconds(t0, t1);
  t0 = Clock::now();
  exec(db, "CREATE INDEX ipfx ON qso(precall, band2, mode, call)");
  exec(db, "CREATE INDEX icall ON qso(call, band2, mode)");
  exec(db, "CREATE INDEX idate ON qso(date, time, call)");
  exec(db, "CREATE INDEX izone ON qso(qzone, band2, mode, precall, call)");
  exec(db, "CREATE INDEX ispcl ON qso(special, band2, mode, call)");
  t1 = Clock::now();
  f.buildSqlite = seconds(t0, t1);
  ws.openIndexes({kIndexFiles[0], kIndexFiles[1], kIndexFiles[2], kIndexFiles[3], kIndexFiles[4]});

  // --- (c) a full pass in prefix order reading Precall, Band, Mode, Date, Confirm
  const int fPrecall = ws.fieldIndex("Precall"), fBand = ws.fieldIndex("Band"), fMode = ws.fieldIndex("Mode"),
            fDate = ws.fieldIndex("Date"), fConfirm = ws.fieldIndex("Confirm");
  // Each pass sums the same five fields, so the three totals should agree. This both checks the
  // passes and keeps their reads from being dropped.
  double sinkOurs = 0, sinkPlain = 0, sinkSqlite = 0;
  t0 = Clock::now();
  ws.setOrder(1);
  for (ws.goTop(); !ws.eof(); ws.skip()) {
    Value p = ws.field(fPrecall), b = ws.field(fBand), m = ws.field(fMode), d = ws.field(fDate), c = ws.field(fConfirm);
    sinkOurs += static_cast<double>(p.text().size() + m.text().size()) + b.number() + static_cast<double>(d.date().julian()) +
                (c.logical() ? 1 : 0);
  }
  t1 = Clock::now();
  f.passOurs = seconds(t0, t1);

  // The limit: the same five fields decoded from one sequential read of the file.
  t0 = Clock::now();
  {
    std::FILE* in = std::fopen((dir / "BQSO.DBF").c_str(), "rb");
    std::vector<char> buffer(1 << 20);
    // Reading starts at a fixed header offset and takes fixed 119-byte records. Both must match
    // what DbfTable::create wrote for the QSO layout, or the fields come out shifted.
    std::fseek(in, 642, SEEK_SET);
    // A record can straddle two 1 MiB reads. The tail that does not fill a whole record stays in
    // carry and is completed by the next read.
    std::string carry;
    const std::size_t recordLength = 119;
    std::size_t got;
    long records = 0;
    while ((got = std::fread(buffer.data(), 1, buffer.size(), in)) > 0) {
      carry.append(buffer.data(), got);
      std::size_t pos = 0;
      // Stopping at n records leaves any bytes after the last record undecoded.
      for (; pos + recordLength <= carry.size() && records < n; pos += recordLength, ++records) {
        const char* rec = carry.data() + pos;
        std::string precall(rec + 13, 5), mode(rec + 43, 4);
        double band = 0;
        const char* bs = rec + 37;
        while (*bs == ' ') ++bs;
        std::from_chars(bs, rec + 43, band);
        auto date = Date::fromDtos(std::string_view(rec + 25, 8));
        bool confirm = rec[53] == 'T';
        sinkPlain += static_cast<double>(precall.size() + mode.size()) + band +
                     static_cast<double>(date ? date->julian() : 0) + (confirm ? 1 : 0);
      }
      carry.erase(0, pos);
    }
    std::fclose(in);
  }
  t1 = Clock::now();
  f.passPlain = seconds(t0, t1);

  t0 = Clock::now();
  {
    sqlite3_stmt* q = nullptr;
    // INDEXED BY forces the ipfx index. If that index is missing, prepare fails rather than
    // falling back to a table scan.
    sqlite3_prepare_v2(db, "SELECT precall, band, mode, date, confirm FROM qso INDEXED BY ipfx ORDER BY precall, band2, mode, call",
                       -1, &q, nullptr);
    while (sqlite3_step(q) == SQLITE_ROW) {
      std::string precall(reinterpret_cast<const char*>(sqlite3_column_text(q, 0)));
      double band = sqlite3_column_double(q, 1);
      std::string mode(reinterpret_cast<const char*>(sqlite3_column_text(q, 2)));
      auto date = Date::fromDtos(reinterpret_cast<const char*>(sqlite3_column_text(q, 3)));
      bool confirm = sqlite3_column_int(q, 4) != 0;
      sinkSqlite += static_cast<double>(precall.size() + mode.size()) + band +
                    static_cast<double>(date ? date->julian() : 0) + (confirm ? 1 : 0);
    }
    sqlite3_finalize(q);
  }
  t1 = Clock::now();
  f.passSqlite = seconds(t0, t1);
  // The allowed difference is 0.1% of the plain sum; a mismatch only warns, and the figures are
  // still reported.
  if (std::fabs(sinkOurs - sinkPlain) > 1e-3 * std::fabs(sinkPlain) || std::fabs(sinkOurs - sinkSqlite) > 1e-3 * std::fabs(sinkPlain))
    std::fprintf(stderr, "warning: the passes read different data (%f %f %f)\n", sinkOurs, sinkPlain, sinkSqlite);

  // --- (d) 100,000 soft seeks on the callsign index
  const int kSeeks = 100000;
  std::vector<std::string> targets;
  Generator pick(7);
  for (int i = 0; i < kSeeks; ++i) {
    const std::string& c = calls[pick.rng()() % calls.size()];
    // The target length runs from 2 to the whole call: for "DL3AB" (size 5) it is 2 + r%4, so from
    // "DL" to "DL3AB".
    targets.push_back(c.substr(0, 2 + pick.rng()() % (c.size() - 1)));  // often shorter than the key: soft
  }
  ws.setOrder(2);
  long foundOurs = 0, foundSqlite = 0;
  t0 = Clock::now();
  // The seek counts as found when it returns true, which the SQLite side reproduces by a prefix
  // match on the first row.
  for (const std::string& key : targets) foundOurs += ws.seek(Value(key)) ? 1 : 0;
  t1 = Clock::now();
  f.seekOurs = seconds(t0, t1) / kSeeks;
  t0 = Clock::now();
  {
    sqlite3_stmt* q = nullptr;
    sqlite3_prepare_v2(db, "SELECT rowid, call FROM qso WHERE call >= ? ORDER BY call, band2, mode LIMIT 1", -1, &q, nullptr);
    for (const std::string& key : targets) {
      sqlite3_bind_text(q, 1, key.c_str(), -1, SQLITE_TRANSIENT);
      if (sqlite3_step(q) == SQLITE_ROW &&
          std::strncmp(reinterpret_cast<const char*>(sqlite3_column_text(q, 1)), key.c_str(), key.size()) == 0)
        ++foundSqlite;
      // Reset before the next bind keeps the prepared statement reusable.
      sqlite3_reset(q);
    }
    sqlite3_finalize(q);
  }
  t1 = Clock::now();
  f.seekSqlite = seconds(t0, t1) / kSeeks;
  if (foundOurs != foundSqlite) std::fprintf(stderr, "warning: seeks found %ld vs %ld\n", foundOurs, foundSqlite);

  // --- (a) appending one QSO with the five indexes open
  const int kAppends = 2000;
  Generator more(99);
  // Rows continue the log: i counts on from n, so their dates follow those already in the table,
  // and one generator serves both the plain and the saved appends.
  auto appendOne = [&](long i, long total) {
    Row r = more.next(n + i, n + total);
    ws.appendBlank();
    ws.replace({{"Call", Value(r.call)},
                {"Precall", Value(r.precall)},
                {"Special", Value(r.special)},
                {"Qzone", Value(r.zone)},
                {"Date", Value(*Date::fromDtos(r.date))},
                {"Time", Value(r.time)},
                {"Band", Value(std::strtod(r.band.c_str(), nullptr))},
                {"Mode", Value(r.mode)},
                {"Confirm", Value(r.confirm)}});
  };
  t0 = Clock::now();
  for (int i = 0; i < kAppends; ++i) appendOne(i, kAppends);
  // The flush falls inside the timed span, so appendOurs includes writing out what the 2000
  // appends left pending.
  ws.flush();
  t1 = Clock::now();
  f.appendOurs = seconds(t0, t1) / kAppends;
  // The same appends, each one saved as the program saves a contact typed on the form: the
  // table goes to the disk (the records, then the header that counts them) before the next.
  const int kSaves = talvo::bench::smallRun() ? 20 : 200;
  t0 = Clock::now();
  for (int i = 0; i < kSaves; ++i) {
    appendOne(kAppends + i, kAppends + kSaves);
    // Syncing after every append is what makes the figure a per-save cost. Subtracting appendOurs
    // gives the cost of the flush alone, as main prints.
    ws.syncTables();
  }
  t1 = Clock::now();
  f.appendSaved = seconds(t0, t1) / kSaves;
  // Each insert is its own BEGIN/COMMIT, matching one saved contact per commit. Different seeds
  // give rows different from the table's appends.
  auto sqliteAppends = [&](int count, unsigned seed) {
    sqlite3_stmt* ins = nullptr;
    sqlite3_prepare_v2(db, "INSERT INTO qso VALUES(?,?,?,?,?,?,?,?,?,'59','59',?,0,0,'','','',0,0,0)", -1, &ins, nullptr);
    Generator g(seed);
    auto s0 = Clock::now();
    for (int i = 0; i < count; ++i) {
      Row r = g.next(n + i, n + count);
      exec(db, "BEGIN");
      insertRow(db, ins, r);
      exec(db, "COMMIT");
    }
    auto s1 = Clock::now();
    sqlite3_finalize(ins);
    return seconds(s0, s1) / count;
  };
  f.appendSqlite = sqliteAppends(200, 5);  // default settings: a synchronous commit per transaction
  // The setting stays for the rest of the connection, so it must come after the default-settings
  // run.
  exec(db, "PRAGMA synchronous=OFF");
  f.appendSqliteNosync = sqliteAppends(kAppends, 6);
  sqlite3_close(db);
  // Closing first means the child opens the table and its indexes fresh, with nothing shared with
  // this process.
  ws.closeAll();

  // --- (e) peak resident memory of a process holding the table and its indexes open
  std::string command = std::string("'") + self + "' --rss-child '" + dir.string() + "'";
  if (std::FILE* p = popen(command.c_str(), "r")) {
    long kb = 0, dummy = 0;
    // If the child fails or prints something else, rssKb stays 0.
    if (std::fscanf(p, "%ld %ld", &kb, &dummy) == 2) f.rssKb = kb;
    pclose(p);
  }
  return f;
}

}  // namespace

int main(int argc, char** argv) {
  // The child mode needs exactly two arguments. Any other use treats every argument as a record
  // count parsed with atol.
  if (argc == 3 && std::string(argv[1]) == "--rss-child") return rssChild(argv[2]);
  std::vector<long> sizes;
  for (int i = 1; i < argc; ++i) sizes.push_back(std::atol(argv[i]));
  if (sizes.empty()) sizes = talvo::bench::smallRun() ? std::vector<long>{2000} : std::vector<long>{10000, 100000, 1000000};
  // TALVO_BENCH_DIR keeps the files of the last size there for inspection.
  const char* keep = std::getenv("TALVO_BENCH_DIR");
  // Without the variable, a per-process directory under the temp path keeps concurrent runs apart,
  // and it is removed at the end.
  std::filesystem::path dir =
      keep ? std::filesystem::path(keep) : std::filesystem::temp_directory_path() / ("talvo_bench_" + std::to_string(::getpid()));
  std::vector<Figures> all;
  for (long n : sizes) {
    // Every size reuses the same directory, which runSize wipes first, so only the files of the
    // last size remain.
    Figures f = runSize(n, dir, argv[0]);
    all.push_back(f);
    std::printf("records %ld (table %.1f MB)\n", n, f.tableBytes / 1e6);
    std::printf("  (b) build 5 indexes     ours %8.3f s   sqlite %8.3f s\n", f.buildOurs, f.buildSqlite);
    std::printf("  (c) pass in prefix order ours %8.3f s   plain read %8.3f s   sqlite %8.3f s\n", f.passOurs, f.passPlain,
                f.passSqlite);
    std::printf("  (d) soft seek            ours %8.2f us  sqlite %8.2f us\n", f.seekOurs * 1e6, f.seekSqlite * 1e6);
    std::printf("  (a) append, 5 indexes    ours %8.2f us  sqlite %8.2f us  (sqlite synchronous=OFF %8.2f us)\n",
                f.appendOurs * 1e6, f.appendSqlite * 1e6, f.appendSqliteNosync * 1e6);
    std::printf("      each saved to disk   ours %8.2f us  (the flush of a save %8.2f us)\n", f.appendSaved * 1e6,
                (f.appendSaved - f.appendOurs) * 1e6);
    std::printf("  (e) peak resident memory %8.1f MB (table file %.1f MB)\n", f.rssKb / 1024.0, f.tableBytes / 1e6);
    std::fflush(stdout);
  }
  if (!keep) std::filesystem::remove_all(dir);
  for (const Figures& f : all) {
    std::string s = std::to_string(f.n);
    std::printf("RATIO build_vs_sqlite_%s %.3f\n", s.c_str(), f.buildOurs / f.buildSqlite);
    std::printf("RATIO pass_vs_plain_read_%s %.3f\n", s.c_str(), f.passOurs / f.passPlain);
    std::printf("RATIO pass_vs_sqlite_%s %.3f\n", s.c_str(), f.passOurs / f.passSqlite);
    std::printf("RATIO seek_vs_sqlite_%s %.3f\n", s.c_str(), f.seekOurs / f.seekSqlite);
    std::printf("RATIO append_vs_sqlite_%s %.3f\n", s.c_str(), f.appendOurs / f.appendSqlite);
    std::printf("RATIO append_vs_sqlite_nosync_%s %.3f\n", s.c_str(), f.appendOurs / f.appendSqliteNosync);
    std::printf("RATIO append_saved_vs_append_%s %.3f\n", s.c_str(), f.appendSaved / f.appendOurs);
    std::printf("RATIO append_saved_vs_sqlite_%s %.3f\n", s.c_str(), f.appendSaved / f.appendSqlite);
    // Peak resident memory in bytes over the table file's size, e.g. 4096 kB against a
    // 4,194,304-byte table gives 1.000.
    std::printf("RATIO rss_vs_table_%s %.3f\n", s.c_str(), f.rssKb * 1024.0 / f.tableBytes);
  }
  // Growth is compared only between the last and first sizes given, in argument order, not between
  // the largest and smallest.
  if (all.size() > 1)
    std::printf("RATIO append_growth_%ld_vs_%ld %.3f\n", all.back().n, all.front().n,
                all.back().appendOurs / all.front().appendOurs);
  return 0;
}
