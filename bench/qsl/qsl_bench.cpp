// Needed-QSL tagging with the four award categories (countries, zones, oblasts, never QSLed)
// over a synthetic log, against the limit of the issue: a plain sequential read of the QSO
// table decoding the fields tagging reads, as the other award benchmarks take it (goal:
// within 10x); the ratio to a raw read of the file's bytes is printed beside it. Then labels
// for 10,000 contacts with print requests, printed to a report file (goal: under a second).
//
//   talvo_bench_qsl [contacts]     (default 1,000,000; TALVO_BENCH_SMALL=1: 1,000)
//
// Prints raw figures, then RATIO lines: qsl_tagging_vs_plain_read_<n>, qsl_tagging_vs_raw_read_<n>,
// qsl_labels_seconds_<m>.
#include <charconv>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "bench_size.h"
#include "data/layouts.h"
#include "qsl/labels.h"
#include "qsl/tag_needed.h"
#include "support/station.h"

namespace {

using Clock = std::chrono::steady_clock;
using talvo::App;
namespace store = talvo::store;

double seconds(Clock::time_point a, Clock::time_point b) { return std::chrono::duration<double>(b - a).count(); }

// Every byte of the QSO table read once, front to back, nothing decoded: the floor.
double rawRead(const std::filesystem::path& file) {
  const auto t0 = Clock::now();
  std::FILE* in = std::fopen(file.c_str(), "rb");
  std::vector<char> buffer(1 << 20);
  unsigned long sink = 0;
  for (std::size_t got; (got = std::fread(buffer.data(), 1, buffer.size(), in)) > 0;) sink += got + buffer[got / 2];
  std::fclose(in);
  const double s = seconds(t0, Clock::now());
  if (sink == 1) std::printf("%lu\n", sink);
  return s;
}

// The limit, as the other award benchmarks read it: one sequential read of the table file
// decoding the fields tagging looks at (call, prefix, zone, oblast, band, mode, date and the
// three flags).
double plainRead(App& app, const std::filesystem::path& file) {
  app.ws.select(talvo::kAreaQso);
  const store::DbfTable& t = app.ws.table();
  const auto offset = [&](const char* name) { return t.fields()[static_cast<std::size_t>(t.fieldIndex(name))].offset; };
  const int pCall = offset("Call"), pPrecall = offset("Precall"), pSpecial = offset("Special"), pZone = offset("Qzone"),
            pBand = offset("Band"), pMode = offset("Mode"), pDate = offset("Date"), pConfirm = offset("Confirm"),
            pSent = offset("Sentqsl"), pTag = offset("Tagflag");
  const std::size_t recordLength = static_cast<std::size_t>(t.recordLength());
  const long n = t.recordCount();
  const auto t0 = Clock::now();
  double sink = 0;
  std::FILE* in = std::fopen(file.c_str(), "rb");
  std::vector<char> buffer(1 << 20);
  std::fseek(in, t.headerLength(), SEEK_SET);
  std::string carry;
  long records = 0;
  for (std::size_t got; (got = std::fread(buffer.data(), 1, buffer.size(), in)) > 0;) {
    carry.append(buffer.data(), got);
    std::size_t pos = 0;
    for (; pos + recordLength <= carry.size() && records < n; pos += recordLength, ++records) {
      const char* rec = carry.data() + pos;
      std::string call(rec + pCall, 12), precall(rec + pPrecall, 5), special(rec + pSpecial, 5), zone(rec + pZone, 2),
          mode(rec + pMode, 4);
      double band = 0;
      const char* bs = rec + pBand;
      while (*bs == ' ') ++bs;
      std::from_chars(bs, rec + pBand + 6, band);
      auto date = store::Date::fromDtos(std::string_view(rec + pDate, 8));
      const int flags = (rec[pConfirm] == 'T') + (rec[pSent] == 'T') + (rec[pTag] == 'T');
      sink += static_cast<double>(call.size() + precall.size() + special.size() + zone.size() + mode.size()) + band +
              static_cast<double>(date ? date->julian() : 0) + flags;
    }
    carry.erase(0, pos);
  }
  std::fclose(in);
  const double s = seconds(t0, Clock::now());
  if (sink == 1) std::printf("%f\n", sink);
  return s;
}

}  // namespace

int main(int argc, char** argv) {
  const long n = talvo::bench::benchSize(argc, argv, 1000000, 1000);
  const long labels = talvo::bench::smallRun() ? 100 : 10000;

  // D, Z, O, Q: the four award categories, then complete.
  talvo::testing::Station s("DZOQX");
  App& app = s.app;
  talvo::testing::fillSyntheticLog(app, static_cast<std::size_t>(n));
  app.ws.select(talvo::kAreaQso);
  app.ws.flush();
  const std::filesystem::path table = app.ws.hostPath(app.files.XQSO);
  rawRead(table);  // warms the file cache for all three
  const double raw = rawRead(table);
  const double plain = plainRead(app, table);
  const auto t0 = Clock::now();
  const std::string needType = talvo::TAGNEED(app, false);
  const double tagging = seconds(t0, Clock::now());
  const long tagged = static_cast<long>(app.ws.count("Tagflag"));
  std::printf("contacts %ld  raw read %.3f s  plain read %.3f s  tagging (%s) %.3f s  tagged %ld\n", n, raw, plain,
              needType.c_str(), tagging, tagged);

  talvo::testing::Station l("{Enter}N{Enter}");
  App& lapp = l.app;
  lapp.settings.set("ZPRINT_IO", store::Value(6));
  lapp.settings.set("ZLABELS", store::Value(1));
  talvo::testing::fillSyntheticLog(lapp, static_cast<std::size_t>(labels));
  lapp.ws.select(talvo::kAreaQso);
  lapp.ws.replaceAll("Printqsl", store::Value(true));
  const auto t1 = Clock::now();
  talvo::PRLABELS(lapp);
  const double printing = seconds(t1, Clock::now());
  std::printf("labels %ld  %.3f s\n", labels, printing);

  std::printf("RATIO qsl_tagging_vs_plain_read_%ld %.2f\n", n, tagging / plain);
  std::printf("RATIO qsl_tagging_vs_raw_read_%ld %.2f\n", n, tagging / raw);
  std::printf("RATIO qsl_labels_seconds_%ld %.3f\n", labels, printing);
  return 0;
}
