#include "fuzz/lib/fuzz_targets.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <utility>

#include "data/file_names.h"
#include "data/layouts.h"
#include "exchange/adif.h"
#include "exchange/cabrillo.h"
#include "exchange/entity_numbers.h"
#include "exchange/exchange.h"
#include "store/byte_order.h"
#include "store/dbf_table.h"
#include "store/faults.h"
#include "store/index_file.h"
#include "support/station.h"
#include "support/temp_dir.h"
#include "utility/contest_lines.h"

namespace talvo::fuzz {
namespace {

namespace fs = std::filesystem;

void writeInput(const fs::path& path, std::string_view input) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(input.data(), static_cast<std::streamsize>(input.size()));
  if (!out.flush()) fail("cannot write the input file " + path.string());
}

bool inside(std::string_view part, std::string_view whole) {
  return part.empty() || (part.data() >= whole.data() && part.data() + part.size() <= whole.data() + whole.size());
}

// One folder for the files of the whole run (each input overwrites the last one's).
const fs::path& scratch() {
  static testing::TempDir dir;
  return dir.path();
}

// A station with an empty log, kept for the whole run: installing one takes far longer than
// reading an input. Its log is emptied before each import, so every input meets the same
// station and a fault found once is found again from that input alone.
testing::Station& station() {
  static testing::Station s;
  return s;
}

const exchange::EntityNumbers& entities() {
  static const exchange::EntityNumbers n =
      exchange::EntityNumbers::read(fs::path(TALVO_SHIPPED_DIR) / "DXCCNUM.DBF");
  return n;
}

// The import of talvo-exchange over the input. A file it cannot read must be refused with
// its ExchangeError; the log either takes the file's contacts or stays as it was.
void importIntoStation(std::string_view input, const char* fileName) {
  App& app = station().app;
  app.ws.select(kAreaQso);
  app.ws.zap();
  const fs::path file = station().headless.dir() / fileName;
  writeInput(file, input);
  try {
    const exchange::ImportSummary sum = exchange::importFile(app, entities(), file);
    app.ws.select(kAreaQso);
    if (app.ws.table().recordCount() != static_cast<std::uint32_t>(sum.added))
      fail("the log does not hold the contacts the import counts as added");
  } catch (const exchange::ExchangeError&) {
    app.ws.select(kAreaQso);
    if (app.ws.table().recordCount() != 0) fail("a refused import changed the log");
  }
}

// ---- ADIF ----

void adif(std::string_view input) {
  const exchange::AdifFile file = exchange::readAdif(input);
  for (const auto* fields : {&file.header, &file.fields})
    for (const exchange::AdifField& f : *fields) {
      if (!inside(f.name, input) || !inside(f.value, input)) fail("an ADIF field points outside the text");
      exchange::fromFileText(f.value, false);
    }
  for (const exchange::AdifRecord& r : file.records)
    if (!r.fields.empty() && (r.fields.data() < file.fields.data() ||
                              r.fields.data() + r.fields.size() > file.fields.data() + file.fields.size()))
      fail("an ADIF record points outside the fields read");
  exchange::looksLikeAdif(input);
  importIntoStation(input, "FUZZ.ADI");
}

// ---- Cabrillo ----

void cabrillo(std::string_view input) {
  const exchange::CabrilloLog log = exchange::readCabrillo(input);
  for (const exchange::CabrilloQso& q : log.qsos)
    if (!std::isfinite(q.frequencyMHz) || q.frequencyMHz < 0) fail("a Cabrillo frequency that is no frequency");
  exchange::looksLikeCabrillo(input);
  importIntoStation(input, "FUZZ.LOG");
}

// ---- contest logs of CT and NA ----

// The first byte of the input chooses the source, the contest and the import's mode; the
// rest is the file, cut by the source's template as the import cuts it.
void contestLines(std::string_view input) {
  if (input.empty()) return;
  const auto choice = static_cast<unsigned char>(input[0]);
  input.remove_prefix(1);
  ConversionRules rules;
  rules.source = static_cast<ContestSource>(choice % 3);
  rules.flags = rules.source == ContestSource::Na ? kNaFlags : flagsOfContest(1 + (choice / 3) % 6);
  rules.qslOnly = (choice & 0x80) != 0;
  rules.operatingMode = (choice & 0x40) ? "CW  " : "SSB ";

  App& app = station().app;
  store::Workspace& ws = app.ws;
  writeInput(station().headless.dir() / "CONTEST.RES", input);
  ws.select(kAreaScratch);
  // The templates as shipped (the test station has no copies of its own).
  ws.use(rules.source == ContestSource::CtOld ? "A:DXCT6.DBF"
         : rules.source == ContestSource::Ct7 ? "A:DXCT7.DBF"
                                              : "A:DXNA.DBF",
         "TEMPLATE");
  ws.copyStructure(app.files.XSCRAP);
  ws.use(app.files.XSCRAP, "SCRAP");
  ws.appendSdf("C:CONTEST.RES");
  const store::DbfTable& t = ws.table();
  const ContestColumns& c = columnsOf(rules.source);
  const std::pair<const char*, std::string ContestLine::*> columns[] = {
      {c.date, &ContestLine::date},       {c.time, &ContestLine::time},         {c.band, &ContestLine::band},
      {c.mode, &ContestLine::mode},       {c.call, &ContestLine::call},         {c.rst, &ContestLine::rst},
      {c.exchange, &ContestLine::exchange}, {"MANAGER", &ContestLine::MANAGER}, {"QSLDATA", &ContestLine::QSLDATA},
      {"Precall", &ContestLine::Precall}, {"Qzone", &ContestLine::Qzone},       {"COMMENTS", &ContestLine::COMMENTS}};
  for (std::uint32_t r = 1; r <= t.recordCount(); ++r) {
    ContestLine line;
    for (const auto& [name, member] : columns)
      if (const int field = *name ? t.fieldIndex(name) : -1; field >= 0)
        line.*member = std::string(t.text(t.record(r), field));
    const ImportedQso q = convertContestLine(line, rules);
    if (q.Call.size() != 12 || q.Time.size() != 4) fail("a converted contest line does not fit the log's fields");
    zoneOfExchange(q.exchange);
  }
  ws.closeArea();
  ws.deleteFile(app.files.XSCRAP);
}

// ---- dBASE tables ----

std::string recordBytes(const store::DbfTable& t, std::uint32_t r) {
  return std::string(t.record(r), static_cast<std::size_t>(t.recordLength()));
}

// Every value of every record read; then a blank record appended, which must leave every
// record that was there as it was.
void dbfTable(std::string_view input) {
  const fs::path path = scratch() / "FUZZ.DBF";
  writeInput(path, input);
  std::vector<std::string> before;
  try {
    auto table = store::DbfTable::open(path, "FUZZ.DBF", store::FileEnv{}, true);
    const int fields = static_cast<int>(table->fields().size());
    for (std::uint32_t r = 1; r <= table->recordCount(); ++r) {
      const char* record = table->record(r);
      for (int f = 0; f < fields; ++f) {
        table->value(record, f);
        table->unreadable(record, f);
        if (table->fields()[static_cast<std::size_t>(f)].type == store::FieldType::Numeric) table->number(record, f);
      }
      before.push_back(recordBytes(*table, r));
    }
  } catch (const store::StoreFault&) {
    return;  // refused: the damaged table's message
  }
  try {
    auto table = store::DbfTable::open(path, "FUZZ.DBF", store::FileEnv{});
    table->appendBlank();
  } catch (const store::StoreFault&) {
    return;
  }
  auto after = store::DbfTable::open(path, "FUZZ.DBF", store::FileEnv{}, true);
  if (after->recordCount() != before.size() + 1) fail("an appended record went missing");
  for (std::uint32_t r = 1; r <= before.size(); ++r)
    if (recordBytes(*after, r) != before[r - 1]) fail("an append changed a record that was there");
}

// ---- index files ----

// Every entry once forwards and once backwards: a walk that goes on longer than the index
// counts entries would hang the program on this file.
void walk(store::IndexFile& index) {
  const std::uint64_t limit = index.entryCount() + 1;
  store::IndexFile::Cursor c;
  std::uint64_t steps = 0;
  for (bool more = index.first(c); more; more = index.next(c)) {
    index.key(c);
    index.recno(c);
    if (++steps > limit) fail("a walk forwards through the index does not end");
  }
  steps = 0;
  for (bool more = index.last(c); more; more = index.prev(c))
    if (++steps > limit) fail("a walk backwards through the index does not end");
}

void openAndUse(const fs::path& path, std::string_view bytes) {
  writeInput(path, bytes);
  if (bytes.size() < 64) return;
  const auto* h = reinterpret_cast<const unsigned char*>(bytes.data());
  // The table state the header vouches for, so the checks behind it are reached.
  const store::DbfTable::Fingerprint table{store::getLe<std::uint32_t>(h + 40), store::getLe<std::uint64_t>(h + 48),
                                           store::getLe<std::int64_t>(h + 56)};
  std::unique_ptr<store::IndexFile> index;
  try {
    index = store::IndexFile::open(path, "FUZZ.IND", store::FileEnv{}, table);
  } catch (const store::StoreFault&) {
    return;
  }
  if (!index) return;  // refused: the caller rebuilds it
  walk(*index);
  const int keyLength = index->definition().keyLength;
  store::IndexFile::Cursor c;
  index->lowerBound(std::string(static_cast<std::size_t>(keyLength), 'M'), c);
  try {
    index->insert(std::string(static_cast<std::size_t>(keyLength), 'M'), 1);
    walk(*index);
    index->flush(table);
  } catch (const store::StoreFault&) {
    // a page found damaged on the way: the index is given up and rebuilt
  }
}

// The file as it is (the checksums turn away nearly every change), and with its checksums
// made right again, which lets a change through to the checks of the header's fields and
// the pages' order.
void indexFile(std::string_view input) {
  const fs::path path = scratch() / "FUZZ.IND";
  openAndUse(path, input);
  std::string sealed(input);
  store::IndexFile::reseal(sealed);
  openAndUse(path, sealed);
}

}  // namespace

void fail(std::string_view what) {
  std::fprintf(stderr, "fuzz target fault: %.*s\n", static_cast<int>(what.size()), what.data());
  std::abort();
}

const std::vector<Target>& targets() {
  using namespace std::string_literals;
  static const std::vector<Target> all = {
      {"adif", adif, {"<EOH>", "<EOR>", "<CALL:", "<QSO_DATE:8>", "<TIME_ON:4>", "<FREQ:", "<BAND:3>", "<MODE:",
                      "<RST_SENT:", "<QSL_RCVD:1>", "<DXCC:", "<CQZ:", "<COMMENT:", "<APP_TALVO_", ":0>", ":99999999>",
                      "\xC3\xA4", "\xFF"}},
      {"cabrillo", cabrillo, {"START-OF-LOG: 3.0\n", "END-OF-LOG:\n", "QSO: ", "CONTEST: ", " CW ", " PH ", " RY ",
                              " 2026-01-03 ", " 1234 ", " 599 ", " 14025 ", " 50 ", " 10G ", "\n"}},
      {"contest-lines", contestLines, {"\r\n", "\n", "\x1A", "11/07/92 ", "14:05", "  20", " 599", "CW   ",
                                       "SSB  ", "W1AW           "}},
      {"dbf", dbfTable, {"\x03", "\x0D\x00"s, "\x1A", "C", "N", "D", "L", "*", " ", "\x00\x00\x00\x00"s}},
      {"index", indexFile, {"TALVOIDX", "\x01\x00\x00\x00"s, "\x00\x10\x00\x00"s, "\xFF\xFF\xFF\xFF", "\x00\x00"s}},
  };
  return all;
}

const Target* findTarget(std::string_view name) {
  for (const Target& t : targets())
    if (name == t.name) return &t;
  return nullptr;
}

}  // namespace talvo::fuzz
