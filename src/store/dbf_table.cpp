/*
 * Reads and writes dBASE III tables through one File. Open parses the header and field descriptors
 * and takes in whole records beyond the committed count; records are then served from a shared
 * read-only mapping, with plain reads as the fallback. Every change passes through written(),
 * which marks the data unsynced and restamps the header date. sync() flushes the records before it
 * writes the new count and date, so the count on disk never covers a record that is not there.
 * holdAppend keeps a new last record in memory until the next change or commit() writes it, and a
 * failed write marks the table broken so later writes are refused.
 */
#include "store/dbf_table.h"

#include <sys/mman.h>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstring>
#include <ctime>
#include <functional>

#include "store/byte_order.h"
#include "store/faults.h"

namespace talvo::store {
namespace {

// Only create() writes this first header byte; readHeader accepts any byte whose low three bits
// match it.
constexpr unsigned char kVersion = 0x03;
// The terminator ends the field descriptors; the end-of-file byte follows the last record and is
// written again after each append.
constexpr char kTerminator = 0x0D;
constexpr char kEndOfFile = 0x1A;


// Names have 1 to 10 letters, digits or underscores and start with a letter. Decimals may be at
// most width minus 2, leaving room for the point and one digit: width 5 allows 3, as in "0.125".
void validateDefinition(const FieldDef& f, const std::string& dosName) {
  auto bad = [&](const std::string& why) { throw DatabaseFault(dosName, "field " + f.name + ": " + why); };
  if (f.name.empty() || f.name.size() > 10) bad("name must have 1 to 10 characters");
  if (!std::isalpha(static_cast<unsigned char>(f.name[0]))) bad("name must begin with a letter");
  for (char c : f.name)
    if (!std::isalnum(static_cast<unsigned char>(c)) && c != '_') bad("name has an invalid character");
  switch (f.type) {
    case FieldType::Character:
      if (f.width < 1 || f.width > 254) bad("width out of range");
      break;
    case FieldType::Numeric:
      if (f.width < 1 || f.width > 19 || f.decimals < 0 || (f.decimals > 0 && f.decimals > f.width - 2))
        bad("width or decimals out of range");
      break;
    case FieldType::Date:
      if (f.width != 8) bad("a date field is 8 wide");
      break;
    case FieldType::Logical:
      if (f.width != 1) bad("a logical field is 1 wide");
      break;
  }
}

}  // namespace

// Rounds the magnitude and then puts the sign back, so halves go away from zero: -2.5 at 0
// decimals gives -3.
double roundHalfAway(double value, int decimals) {
  double scale = std::pow(10.0, decimals);
  double scaled = std::fabs(value) * scale;
  // A stored 14.195 is 14.19499999... in binary; a tolerance of a few units in the last
  // place keeps halves rounding up as they do on paper.
  double rounded = std::floor(scaled + 0.5 + scaled * 1e-12);
  double result = rounded / scale;
  return value < 0 ? -result : result;
}

std::optional<std::string> formatNumber(double value, int width, int decimals) {
  double r = roundHalfAway(value, decimals);
  // -0.0 compares equal to 0, so this turns a rounded -0.001 into plain 0 before printing.
  if (r == 0) r = 0;  // no "-0"
  char buf[64];
  // The number is right-aligned in width, and longer text is refused: 123.456 in width 6 with 2
  // decimals is "123.46", but in width 5 it gives nullopt.
  int n = std::snprintf(buf, sizeof buf, "%*.*f", width, decimals, r);
  if (n < 0 || n > width) return std::nullopt;
  return std::string(buf, static_cast<std::size_t>(n));
}

// When the full decimals do not fit, fewer are tried, but only while the value stays the same at
// the field's precision. 1234.50 in width 6 with 2 decimals becomes "1234.5", but 1234.56 gives
// nullopt, because 1234.6 is a different value.
std::optional<std::string> formatFieldNumber(double value, int width, int decimals) {
  if (auto text = formatNumber(value, width, decimals)) return text;
  const double kept = roundHalfAway(value, decimals);
  for (int fewer = decimals - 1; fewer >= 0; --fewer) {
    const double shorter = roundHalfAway(value, fewer);
    // Compared in units of the field's last place, where the binary fractions agree.
    if (std::llround(shorter * std::pow(10.0, decimals)) != std::llround(kept * std::pow(10.0, decimals))) break;
    if (auto text = formatNumber(shorter, width, fewer)) return text;
  }
  return std::nullopt;
}

DbfTable::DbfTable(File file, bool readOnly) : file_(std::move(file)), readOnly_(readOnly) {}

// A StoreFault from the final sync is swallowed because a destructor must not throw; the mapping
// is released after the sync.
DbfTable::~DbfTable() {
  try {
    sync();
  } catch (const StoreFault&) {
    // The records are in the file; a count left behind is put right by the next open.
  }
  unmap();
}

void DbfTable::damaged(const std::string& what) const { throw DatabaseFault(file_.dosName(), what); }

std::unique_ptr<DbfTable> DbfTable::open(const std::filesystem::path& path, std::string dosName, FileEnv env,
                                         bool readOnly) {
  File file(path, readOnly ? File::Mode::Read : File::Mode::ReadWrite, std::move(dosName), env);
  std::unique_ptr<DbfTable> table(new DbfTable(std::move(file), readOnly));
  table->env_ = env;
  // The header's count is kept apart from count_, which readHeader may have raised past it. known_
  // then holds the fingerprint of the table as opened.
  const std::uint32_t counted = table->readHeader();
  table->known_ = table->fingerprint();
  // Whole records beyond the header's count (a save cut off before its count was written)
  // are taken in, and the count is written back, so every dBASE reader sees them too. A
  // disk that refuses the write still lets the table be read.
  if (!readOnly && table->count_ > counted) {
    // Stamping marks the header pending, so the sync below writes the raised count together with
    // today's date.
    table->stampHeader();
    try {
      table->sync();
    } catch (const WriteFault&) {
    }
  }
  return table;
}

// Header bytes: 0 is the version, 1-3 the last update (year since 1900, month, day), 4-7 the
// record count, 8-9 the header length and 10-11 the record length. Descriptors of 32 bytes start
// at byte 32, with the name in bytes 0-10, the type in 11, the width in 16 and the decimals in 17.
// Returns the count the header holds.
std::uint32_t DbfTable::readHeader() {
  std::uint64_t size = file_.size();
  unsigned char head[32];
  if (size < 32 || file_.readAt(0, head, 32) != 32) damaged("truncated header");
  if ((head[0] & 0x07) != 0x03) damaged("not a dBASE III table");
  std::uint32_t count = getLe32(head + 4);
  headerLength_ = getLe16(head + 8);
  recordLength_ = getLe16(head + 10);
  // The header must hold at least the 32-byte file header, one descriptor and the terminator.
  if (headerLength_ < 32 + 32 + 1 || static_cast<std::uint64_t>(headerLength_) > size) damaged("bad header length");
  // A record is at least the deletion flag plus one byte of data.
  if (recordLength_ < 2) damaged("bad record length");
  // A date byte out of range leaves lastUpdate_ as it was rather than making an invalid Date.
  if (head[2] >= 1 && head[2] <= 12 && head[3] >= 1 && head[3] <= 31 &&
      Date::valid(1900 + head[1], head[2], head[3]))
    lastUpdate_ = Date::fromYmd(1900 + head[1], head[2], head[3]);

  std::string descriptors(static_cast<std::size_t>(headerLength_ - 32), '\0');
  if (file_.readAt(32, descriptors.data(), descriptors.size()) != descriptors.size()) damaged("truncated header");
  // Byte 0 of each record is the deletion flag, so the first field starts at 1.
  int offset = 1;
  std::size_t pos = 0;
  for (;;) {
    if (pos >= descriptors.size()) damaged("field descriptors not terminated");
    if (descriptors[pos] == kTerminator) break;
    if (pos + 32 > descriptors.size()) damaged("truncated field descriptor");
    const auto* d = reinterpret_cast<const unsigned char*>(descriptors.data() + pos);
    FieldDef f;
    std::size_t nameLength = 0;
    while (nameLength < 11 && d[nameLength] != 0) ++nameLength;
    // Names are cut at their first NUL byte and at 10 characters, then upper-cased.
    f.name = upperCase(std::string_view(reinterpret_cast<const char*>(d), std::min<std::size_t>(nameLength, 10)));
    if (f.name.empty()) damaged("field without a name");
    char type = static_cast<char>(std::toupper(d[11]));
    f.width = d[16];
    f.decimals = d[17];
    switch (type) {
      case 'C':
        // Clipper and FoxPro keep the high byte of a long character width in the decimals byte.
        f.type = FieldType::Character;
        // Example: a width byte of 44 and a decimals byte of 1 make a width of 300.
        f.width += f.decimals * 256;
        f.decimals = 0;
        break;
      case 'M':  // a memo's block number: read as text, never interpreted
        f.type = FieldType::Character;
        f.decimals = 0;
        break;
      case 'N':
      case 'F':
        f.type = FieldType::Numeric;
        break;
      case 'D':
        f.type = FieldType::Date;
        break;
      case 'L':
        f.type = FieldType::Logical;
        break;
      default:
        damaged("field " + f.name + " has unknown type");
    }
    if (f.width < 1) damaged("field " + f.name + " has no width");
    f.offset = offset;
    offset += f.width;
    fields_.push_back(std::move(f));
    pos += 32;
  }
  if (fields_.empty()) damaged("table without fields");
  // The widths plus the flag byte must fill the record exactly.
  if (offset != recordLength_) damaged("record length does not match the fields");

  // The record count against the file length. The count is what was committed; a complete
  // record beyond it is an append that was cut off before its count was written (the record
  // is always written first), so it is taken in rather than written over. A count claiming
  // more records than the file holds means the file was cut short: that is damage.
  std::uint64_t available = (size - headerLength_) / recordLength_;
  // Only whole records count. With a 97-byte header, 50-byte records and a 248-byte file (three
  // records plus the end-of-file byte), 3 records are available.
  if (count > available) damaged("table is shorter than its record count");
  count_ = count;
  // A record beyond the count is taken in only when its flag byte is blank or '*'. The first
  // record with any other flag byte ends the search, and the records past it stay uncounted.
  while (count_ < available) {
    char flag = 0;
    file_.readAt(recordOffset(count_ + 1), &flag, 1);
    if (flag != ' ' && flag != '*') break;
    ++count_;
  }

  // blank_ is what record() returns for a record number outside the table.
  blank_.assign(static_cast<std::size_t>(recordLength_), ' ');
  // layoutId_ hashes each field's name, type, width and decimals in order, so tables with the same
  // fields in the same order get the same id.
  std::uint64_t h = 0xCBF29CE484222325ull;
  for (const FieldDef& f : fields_) {
    std::string d = f.name + '/' + static_cast<char>(f.type) + std::to_string(f.width) + '.' +
                    std::to_string(f.decimals) + ';';
    for (char c : d) h = (h ^ static_cast<unsigned char>(c)) * 0x100000001B3ull;
  }
  layoutId_ = h;
  return count;
}

// The header is 32 bytes, plus 32 per field, plus two closing bytes (the terminator and a NUL).
// The end-of-file byte follows at once, so a new table holds 0 records: 3 fields make a 130-byte
// header in a 131-byte file. Names are upper-cased before they are checked, and the table is then
// opened again from the written file.
std::unique_ptr<DbfTable> DbfTable::create(const std::filesystem::path& path, std::string dosName,
                                           std::vector<FieldDef> fields, FileEnv env) {
  if (fields.empty() || fields.size() > 128) throw DatabaseFault(dosName, "a table needs 1 to 128 fields");
  int recordLength = 1;
  for (auto& f : fields) {
    f.name = upperCase(f.name);
    validateDefinition(f, dosName);
    recordLength += f.width;
  }
  std::size_t headerLength = 32 + 32 * fields.size() + 2;
  std::string header(headerLength + 1, '\0');
  auto* h = reinterpret_cast<unsigned char*>(header.data());
  // A program clock that gives the empty date falls back on the host's clock.
  Date today = env.today ? env.today() : hostToday();
  if (today.empty()) today = hostToday();
  h[0] = kVersion;
  h[1] = static_cast<unsigned char>(today.year() - 1900);
  h[2] = static_cast<unsigned char>(today.month());
  h[3] = static_cast<unsigned char>(today.day());
  putLe32(h + 4, 0);
  putLe16(h + 8, static_cast<std::uint16_t>(headerLength));
  putLe16(h + 10, static_cast<std::uint16_t>(recordLength));
  for (std::size_t i = 0; i < fields.size(); ++i) {
    unsigned char* d = h + 32 + 32 * i;
    std::memcpy(d, fields[i].name.data(), fields[i].name.size());
    d[11] = static_cast<unsigned char>(fields[i].type);
    d[16] = static_cast<unsigned char>(fields[i].width);
    d[17] = static_cast<unsigned char>(fields[i].decimals);
  }
  header[headerLength - 2] = kTerminator;
  header[headerLength - 1] = '\0';
  header[headerLength] = kEndOfFile;

  writeFileWhole(path, header, dosName, env);
  return open(path, std::move(dosName), env);
}

// A case-blind linear search: the first match wins, and -1 means there is no such field.
int DbfTable::fieldIndex(std::string_view name) const {
  for (std::size_t i = 0; i < fields_.size(); ++i)
    if (caselessEquals(fields_[i].name, name)) return static_cast<int>(i);
  return -1;
}

// This is const because the mapping is a cache that reads may renew.
void DbfTable::unmap() const {
  if (map_) ::munmap(const_cast<char*>(map_), mapLength_);
  map_ = nullptr;
  mapLength_ = 0;
}

void DbfTable::mapFile() const {
  unmap();
  std::uint64_t size = file_.size();
  if (size == 0) return;
  // Reserve room beyond the end so appends seldom need a new mapping; pages past the end
  // of the file are never touched because no record lies there.
  std::size_t length = static_cast<std::size_t>(size + std::max<std::uint64_t>(size / 4, 1u << 20));
  // The slack is a quarter of the file, but at least 1 MiB: a 10 MB file maps 12.5 MB, and a 1 MB
  // file maps 2 MB.
  void* p = ::mmap(nullptr, length, PROT_READ, MAP_SHARED, file_.fd(), 0);
  if (p == MAP_FAILED) {
    // After a failed mapping, the table reads every record through plain reads from then on;
    // record() never tries to map again.
    mapFailed_ = true;
    return;
  }
  map_ = static_cast<const char*>(p);
  mapLength_ = length;
}

// Returns a pointer into the mapping or into readBuffer_. The pointer stays valid only until the
// next call, which may remap or reread. A number outside 1..count_ gives the blank record, and the
// held record is served from memory. A record past the mapped length, after the file has grown,
// triggers a new mapping.
const char* DbfTable::record(std::uint32_t recno) const {
  if (recno < 1 || recno > count_) return blank_.data();
  if (!held_.empty() && recno == count_) return held_.data();
  std::uint64_t offset = recordOffset(recno);
  if (!mapFailed_ && offset + recordLength_ > mapLength_) mapFile();
  if (map_ && offset + recordLength_ <= mapLength_) return map_ + offset;
  readBuffer_.resize(static_cast<std::size_t>(recordLength_));
  if (file_.readAt(offset, readBuffer_.data(), readBuffer_.size()) != readBuffer_.size())
    damaged("record " + std::to_string(recno) + " cannot be read");
  return readBuffer_.data();
}

namespace {

// The number an N field's text holds; nullopt when it holds something else. Blanks, a lone
// sign or point are zero, as dBASE reads them.
std::optional<double> parseNumber(std::string_view t) {
  t = trim(t);
  if (t.empty()) return 0.0;
  // from_chars takes no leading plus, so the plus is dropped here.
  if (t.front() == '+') t.remove_prefix(1);
  double v = 0;
  auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), v);
  if (ec != std::errc() || end != t.data() + t.size()) {
    if (t == "-" || t == ".") return 0.0;
    return std::nullopt;
  }
  // from_chars also reads "inf" and "nan"; these count as unreadable.
  if (!std::isfinite(v)) return std::nullopt;
  return v;
}

// strchr also finds the string's closing NUL, hence the separate test for 0.
bool readableLogical(char c) { return std::strchr("TtYyFfNn ?", c) != nullptr && c != 0; }

}  // namespace

// Text that is not a number reads as 0; unreadable() tells such fields apart.
double DbfTable::number(const char* record, int field) const {
  return parseNumber(text(record, field)).value_or(0.0);
}

bool DbfTable::unreadable(const char* record, int field) const {
  const std::string_view t = text(record, field);
  switch (fields_[field].type) {
    case FieldType::Character: return false;
    case FieldType::Numeric: return !parseNumber(t);
    // "00000000" counts as readable although fromDtos refuses it; value() then gives the empty
    // date.
    case FieldType::Date: return t != "00000000" && !Date::fromDtos(t);
    case FieldType::Logical: return !readableLogical(t[0]);
  }
  return false;
}

Value DbfTable::value(const char* record, int field) const {
  const FieldDef& f = fields_[field];
  std::string_view t = text(record, field);
  switch (f.type) {
    case FieldType::Character:
      return Value(std::string(t));
    case FieldType::Numeric:
      return Value(number(record, field));
    case FieldType::Date: {
      auto d = Date::fromDtos(t);
      return Value(d ? *d : Date());
    }
    case FieldType::Logical:
      // Only T, t, Y and y are true; F, N, blank, '?' and any other byte read as false.
      switch (t[0]) {
        case 'T': case 't': case 'Y': case 'y':
          return Value(true);
        default:
          return Value(false);
      }
  }
  return Value();
}

std::string DbfTable::encode(int field, const Value& value) const {
  const FieldDef& f = fields_[field];
  // Declared to return a string so it fits each return below, but it always throws.
  auto mismatch = [&]() -> std::string {
    throw ExpressionFault(f.name, "data type mismatch replacing field " + f.name);
  };
  switch (f.type) {
    case FieldType::Character: {
      if (!value.isText()) return mismatch();
      // Longer text is cut at the field's width, and shorter text is padded with blanks.
      std::string out = value.text().substr(0, static_cast<std::size_t>(f.width));
      out.resize(static_cast<std::size_t>(f.width), ' ');
      return out;
    }
    case FieldType::Numeric: {
      if (!value.isNumber()) return mismatch();
      auto text = formatFieldNumber(value.number(), f.width, f.decimals);
      // dBASE would store asterisks and lose the number; refusing keeps the record sound.
      if (!text) throw ExpressionFault(f.name, "numeric overflow: " + std::to_string(value.number()) +
                                                   " does not fit field " + f.name);
      return *text;
    }
    case FieldType::Date:
      if (!value.isDate()) return mismatch();
      // An empty date is stored as eight blanks.
      return value.date().dtos();
    case FieldType::Logical:
      if (!value.isLogical()) return mismatch();
      return value.logical() ? "T" : "F";
  }
  return {};
}

// A broken table refuses further writes with the error of the write that failed.
void DbfTable::guardWritable() const {
  if (readOnly_) throw OpenFault(file_.dosName(), EACCES, "opened read-only:");
  // The cause of the failed write stays the cause: a full disk is still a full disk.
  if (broken_) throw WriteFault(file_.dosName(), brokenBy_, "an earlier write failed on");
}

// The date comes from the program clock, or else the host's; headerPending_ makes the next sync
// write it together with the count.
void DbfTable::stampHeader() {
  Date today = env_.today ? env_.today() : hostToday();
  if (today.empty()) today = hostToday();
  lastUpdate_ = today;
  dateStamped_ = true;
  headerPending_ = true;
}

// Writes bytes 1 to 7 in one go; the year 2026 is stored as 126.
void DbfTable::writeHeader() {
  unsigned char h[7];
  h[0] = static_cast<unsigned char>(lastUpdate_.year() - 1900);
  h[1] = static_cast<unsigned char>(lastUpdate_.month());
  h[2] = static_cast<unsigned char>(lastUpdate_.day());
  putLe32(h + 3, held_.empty() ? count_ : count_ - 1);  // a held record is not on disk yet
  file_.writeAt(1, h, 7);
}

// Runs a write; a WriteFault marks the table broken before it is passed on. Appends (counted)
// restamp the date every time, while other changes restamp it only while the date is not yet
// stamped.
void DbfTable::written(bool counted, const std::function<void()>& put) {
  try {
    put();
  } catch (const WriteFault& fault) {
    broken_ = true;
    brokenBy_ = fault.osError();
    throw;
  }
  dataUnsynced_ = true;
  if (counted || !dateStamped_) stampHeader();
  known_ = fingerprint();
}

void DbfTable::sync() {
  if (readOnly_ || (!dataUnsynced_ && !headerPending_)) return;
  const bool data = dataUnsynced_;
  const bool header = headerPending_;
  // One attempt: after a disk refused, nothing is pending that the next call would retry.
  dataUnsynced_ = false;
  headerPending_ = false;
  try {
    // Records are flushed before the header, so the count on disk never covers a record still in
    // the cache; the second sync makes the header itself durable.
    if (header) {
      if (data) file_.sync(/*dataOnly=*/true);
      writeHeader();
    }
    file_.sync();
    known_ = fingerprint();
  } catch (const WriteFault& fault) {
    broken_ = true;
    brokenBy_ = fault.osError();
    throw;
  }
}

// Logical fields start as F, and every other byte starts blank.
std::uint32_t DbfTable::appendBlank() {
  std::string raw = blank_;
  for (std::size_t i = 0; i < fields_.size(); ++i)
    if (fields_[i].type == FieldType::Logical) raw[static_cast<std::size_t>(fields_[i].offset)] = 'F';
  return appendRecord(raw);
}

namespace {

// A record as it goes into the table: recordLength bytes, its deletion flag ' ' or '*'.
std::string recordBytes(std::string_view raw, int recordLength) {
  std::string buffer(raw.substr(0, static_cast<std::size_t>(recordLength)));
  buffer.resize(static_cast<std::size_t>(recordLength), ' ');
  // Any flag other than '*' becomes blank, so a record cannot enter with a stray flag.
  if (buffer[0] != '*') buffer[0] = ' ';
  return buffer;
}

}  // namespace

std::uint32_t DbfTable::appendRecord(std::string_view raw) {
  guardWritable();
  // A held record is written first, so records stay in the order they were added.
  commit();
  std::string buffer = recordBytes(raw, recordLength_);
  // The end-of-file byte goes right after the new last record.
  buffer.push_back(kEndOfFile);
  // The record first, the count after (at sync()): a crash in between never loses a counted
  // record.
  written(true, [&] {
    file_.writeAt(recordOffset(count_ + 1), buffer.data(), buffer.size());
    // count_ is raised only after the write succeeds, so a failed append leaves the count as it
    // was.
    ++count_;
  });
  return count_;
}

// The record is counted in count_ and readable through record(), but not written. commit() writes
// it and dropHeld() forgets it; with 10 records, the held one is number 11.
std::uint32_t DbfTable::holdAppend(std::string_view raw) {
  guardWritable();
  commit();
  held_ = recordBytes(raw, recordLength_);
  return ++count_;
}

void DbfTable::commit() {
  if (held_.empty()) return;
  std::string buffer = std::move(held_);
  // A moved-from string is valid but not surely empty; clearing it lets held_.empty() mean there
  // is no held record.
  held_.clear();
  buffer.push_back(kEndOfFile);
  try {
    // count_ already includes the held record, so it goes at recordOffset(count_).
    written(true, [&] { file_.writeAt(recordOffset(count_), buffer.data(), buffer.size()); });
  } catch (const WriteFault&) {
    --count_;  // never counted in a header: the file may not hold it whole
    throw;
  }
}

void DbfTable::dropHeld() {
  if (held_.empty()) return;
  held_.clear();
  --count_;
}

// raw holds n records back to back and is written as given, flags included.
void DbfTable::appendRecords(std::string_view raw, std::uint32_t n) {
  guardWritable();
  commit();
  if (n == 0) return;
  std::string buffer(raw.substr(0, static_cast<std::size_t>(n) * recordLength_));
  buffer.push_back(kEndOfFile);
  written(true, [&] {
    file_.writeAt(recordOffset(count_ + 1), buffer.data(), buffer.size());
    count_ += n;
  });
}

// Copies the record and lays each field's bytes over it, cut or padded to the field's width; the
// table itself is not changed.
std::string DbfTable::withFields(std::uint32_t recno, const std::vector<std::pair<int, std::string>>& fields) const {
  if (recno < 1 || recno > count_) throw DatabaseFault(file_.dosName(), "no record " + std::to_string(recno));
  std::string raw(record(recno), static_cast<std::size_t>(recordLength_));
  for (const auto& [field, bytes] : fields) {
    const FieldDef& f = fields_[field];
    std::string data(std::string_view(bytes).substr(0, static_cast<std::size_t>(f.width)));
    data.resize(static_cast<std::size_t>(f.width), ' ');
    raw.replace(static_cast<std::size_t>(f.offset), data.size(), data);
  }
  return raw;
}

void DbfTable::writeFields(std::uint32_t recno, const std::vector<std::pair<int, std::string>>& fields) {
  guardWritable();
  std::string raw = withFields(recno, fields);
  // A held record is replaced whole and then written by commit().
  if (!held_.empty() && recno == count_) {
    held_ = std::move(raw);
    commit();
    return;
  }
  commit();
  // Everything after the deletion flag in one write.
  written(false, [&] { file_.writeAt(recordOffset(recno) + 1, raw.data() + 1, raw.size() - 1); });
}

void DbfTable::writeFieldRaw(std::uint32_t recno, int field, std::string_view bytes) {
  writeFields(recno, {{field, std::string(bytes)}});
}

// Writes the same bytes into one field of many records. Ascending numbers whose span fits in 256
// KiB share a single write of the whole span, with the records between them copied as they are.
// With 100-byte records, numbers 5, 7 and 9 make one 500-byte write.
void DbfTable::writeFieldInRecords(int field, std::string_view bytes, const std::vector<std::uint32_t>& recnos) {
  if (recnos.empty()) return;
  guardWritable();
  commit();
  const FieldDef& f = fields_.at(static_cast<std::size_t>(field));
  // bytes must be exactly the field's width; nothing is padded here.
  if (bytes.size() != static_cast<std::size_t>(f.width)) throw StoreFault("field " + f.name + " written with the wrong width");
  constexpr std::uint64_t kChunk = 1 << 18;
  const std::uint64_t length = static_cast<std::uint64_t>(recordLength_);
  std::string chunk;
  written(false, [&] {
    for (std::size_t i = 0; i < recnos.size();) {
      const std::uint32_t first = recnos[i];
      if (first < 1 || first > count_) throw DatabaseFault(file_.dosName(), "no record " + std::to_string(first));
      // The records from the first to change up to the last that still fits the chunk.
      std::size_t j = i + 1;
      // A number that does not ascend, lies past the table or would overflow the chunk starts the
      // next span.
      while (j < recnos.size() && recnos[j] > recnos[j - 1] && recnos[j] <= count_ &&
             (recnos[j] - first + 1) * length <= kChunk)
        ++j;
      const std::uint32_t last = recnos[j - 1];
      chunk.resize(static_cast<std::size_t>((last - first + 1) * length));
      for (std::uint32_t r = first; r <= last; ++r)
        std::memcpy(chunk.data() + (r - first) * length, record(r), static_cast<std::size_t>(length));
      for (std::size_t k = i; k < j; ++k)
        std::memcpy(chunk.data() + (recnos[k] - first) * length + static_cast<std::uint64_t>(f.offset), bytes.data(),
                    bytes.size());
      file_.writeAt(recordOffset(first), chunk.data(), chunk.size());
      i = j;
    }
  });
}

// Encodes first, so a type mismatch or overflow throws before anything is written.
void DbfTable::writeField(std::uint32_t recno, int field, const Value& value) {
  writeFieldRaw(recno, field, encode(field, value));
}

void DbfTable::setDeleted(std::uint32_t recno, bool deleted) {
  guardWritable();
  if (recno < 1 || recno > count_) throw DatabaseFault(file_.dosName(), "no record " + std::to_string(recno));
  // A held record gets its flag in memory and is then written whole; any other record has only its
  // flag byte written.
  if (!held_.empty() && recno == count_) {
    held_[0] = deleted ? '*' : ' ';
    commit();
    return;
  }
  commit();
  const char flag = deleted ? '*' : ' ';
  written(false, [&] { file_.writeAt(recordOffset(recno), &flag, 1); });
}

// The fingerprint is the count, the file size and the modification time in nanoseconds; known_ is
// refreshed with it after each of the table's own writes and syncs.
DbfTable::Fingerprint DbfTable::fingerprint() const {
  return Fingerprint{count_, file_.size(), file_.modifiedNs()};
}

}  // namespace talvo::store
