// The QSO list by country (PRQSOS, full list) of a station installed from the shipped tables
// with a synthetic log, printed to disk (REPORT1.PRN), on the generic printer and on a
// compressed one.
//
//   talvo_bench_qso_list [count]      (default 100000)
//
// The log: calls under every country prefix of the shipped list in turn, one contact in a
// hundred of unknown country, ten bands, three modes, a third confirmed. Prints the raw
// figures: contacts, seconds, bytes and pages of the report.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "data/layouts.h"
#include "data/station_files.h"
#include "qso_list/qso_list.h"
#include "support/station.h"

namespace {

using Clock = std::chrono::steady_clock;
using talvo::store::Value;

std::vector<std::string> countryPrefixes(talvo::App& app) {
  std::vector<std::string> prefixes;
  app.ws.select(talvo::kAreaCountry);
  for (app.ws.goTop(); !app.ws.eof(); app.ws.skip()) prefixes.push_back(app.ws.fieldText("Prefix"));
  return prefixes;
}

// Appends the log with QSO's indexes closed, then has them rebuilt once.
void fillLog(talvo::App& app, std::size_t count) {
  const std::vector<std::string> prefixes = countryPrefixes(app);
  const double bands[] = {1.83, 3.795, 7.01, 10.11, 14.025, 18.1, 21.2, 24.9, 28.5, 50.1};
  const char* modes[] = {"SSB", "CW", "RTTY"};
  talvo::store::Workspace& ws = app.ws;
  ws.select(talvo::kAreaQso);
  ws.closeIndexes();
  std::uint32_t seed = 4711;
  auto next = [&seed] { return seed = seed * 1103515245u + 12345u, (seed >> 16) & 0x7fff; };
  for (std::size_t i = 0; i < count; ++i) {
    const bool unknown = i % 100 == 99;
    const std::string prefix = unknown ? "?" : prefixes[i % prefixes.size()];
    std::string call = std::string(talvo::store::trimRight(prefix)) + std::to_string(next() % 10);
    for (int k = 0; k < 3; ++k) call += static_cast<char>('A' + next() % 26);
    if (unknown) call = "XX" + call.substr(1);
    ws.appendBlank();
    ws.replace({{"Call", Value(call)},
                {"Precall", Value(prefix)},
                {"Band", Value(bands[next() % 10])},
                {"Mode", Value(modes[next() % 3])},
                {"Date", Value(talvo::store::Date::fromYmd(1980 + static_cast<int>(next() % 45), 1 + next() % 12,
                                                           1 + next() % 28))},
                {"Time", Value("1234")},
                {"RST", Value("599")},
                {"RSTRX", Value("579")},
                {"Confirm", Value(next() % 3 == 0)},
                {"Sentqsl", Value(next() % 2 == 0)},
                {"QSLDATA", Value("via bureau")}});
  }
  talvo::reopenQsoIndexes(app);
}

int pagesOf(const std::string& bytes) {
  int pages = 0;
  for (char c : bytes) pages += c == '\f';
  return pages;
}

}  // namespace

int main(int argc, char** argv) {
  const std::size_t count = argc > 1 ? std::strtoul(argv[1], nullptr, 10) : 100000;
  talvo::testing::Station station;
  talvo::App& app = station.app;
  const auto fillStart = Clock::now();
  fillLog(app, count);
  std::printf("contacts %zu (log built and indexed in %.3f s)\n", count,
              std::chrono::duration<double>(Clock::now() - fillStart).count());
  app.settings.set("ZPRINT_IO", Value(6));
  for (int type : {1, 3}) {
    const std::filesystem::path report = station.headless.dir() / "REPORT1.PRN";
    std::filesystem::remove(report);
    app.settings.set("ZPRINTER", Value(type));
    const auto start = Clock::now();
    talvo::PRQSOS(app, false);
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    std::FILE* f = std::fopen(report.c_str(), "rb");
    std::string bytes;
    if (f) {
      char buffer[65536];
      for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, f)) > 0;) bytes.append(buffer, n);
      std::fclose(f);
    }
    std::printf("%s printer: %.3f s, %zu bytes, %d pages\n", type == 1 ? "generic   " : "compressed", seconds,
                bytes.size(), pagesOf(bytes));
  }
  return 0;
}
