// One dBASE III table file (.DBF), exactly as published: a 32-byte header (version 0x03,
// last-update date, record count, header and record lengths), 32-byte field descriptors,
// 0x0D and one 0x00 byte, then fixed-length records each led by its deletion flag
// (' ' or '*'), and 0x1A after the last record. Field names are upper case on disk and
// found case-insensitively.
//
// Reading goes through a read-only memory map of the file (a copy by pread when mapping is
// not possible); writing goes through File, so every write can be fault-injected. An append
// writes the record (and the end-of-file byte) before the record count in the header: a crash
// between the two leaves a complete record beyond the count, which the next open for writing
// takes in and counts in the header. The header is written when the table is synced, after the
// records are on the disk (sync()).
// A new record that is to be filled in at once (APPEND BLANK, then REPLACE) is held in memory
// until its fields are in, and then written whole in one write: a crash never leaves a blank
// or half-filled record behind.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "store/file_io.h"
#include "store/value.h"

namespace talvo::store {

enum class FieldType : char { Character = 'C', Numeric = 'N', Date = 'D', Logical = 'L' };

struct FieldDef {
  std::string name;  // upper case once part of a table
  FieldType type = FieldType::Character;
  int width = 1;
  int decimals = 0;
  int offset = 0;  // position in the record, counted from the deletion flag (so >= 1)

  static FieldDef character(std::string name, int width) { return {std::move(name), FieldType::Character, width, 0}; }
  static FieldDef numeric(std::string name, int width, int decimals = 0) {
    return {std::move(name), FieldType::Numeric, width, decimals};
  }
  static FieldDef date(std::string name) { return {std::move(name), FieldType::Date, 8, 0}; }
  static FieldDef logical(std::string name) { return {std::move(name), FieldType::Logical, 1, 0}; }
  friend bool operator==(const FieldDef& a, const FieldDef& b) {
    return a.name == b.name && a.type == b.type && a.width == b.width && a.decimals == b.decimals;
  }
};

// A number as STR() writes it: rounded half away from zero to `decimals` places and
// right-aligned in `width`; nullopt when it does not fit.
std::optional<std::string> formatNumber(double value, int width, int decimals);
// A number as an N field of this width and decimals holds it: as formatNumber, but a number
// that fits only with fewer decimals is written with fewer when they lose nothing (144.17 in
// N 6.3 is "144.17"; every dBASE reader reads the digits as they stand). 123.4 in N 4.1 still
// does not fit.
std::optional<std::string> formatFieldNumber(double value, int width, int decimals);
// Rounds half away from zero, tolerant of binary representation (14.195 to 2 places is 14.2).
double roundHalfAway(double value, int decimals);

class DbfTable {
 public:
  // What an index remembers of the table it was built for.
  struct Fingerprint {
    std::uint32_t records = 0;
    std::uint64_t fileSize = 0;
    std::int64_t modifiedNs = 0;
    friend bool operator==(const Fingerprint&, const Fingerprint&) = default;
  };

  // Throws OpenFault when the file cannot be opened, DatabaseFault when it is not a sound table.
  static std::unique_ptr<DbfTable> open(const std::filesystem::path& path, std::string dosName, FileEnv env,
                                        bool readOnly = false);
  // Creates (or replaces, through a temporary file and a rename) an empty table.
  static std::unique_ptr<DbfTable> create(const std::filesystem::path& path, std::string dosName,
                                          std::vector<FieldDef> fields, FileEnv env);
  ~DbfTable();
  DbfTable(const DbfTable&) = delete;
  DbfTable& operator=(const DbfTable&) = delete;

  const std::string& dosName() const { return file_.dosName(); }
  const std::filesystem::path& path() const { return file_.path(); }
  const std::vector<FieldDef>& fields() const { return fields_; }
  int fieldIndex(std::string_view name) const;  // -1 when the table has no such field
  std::uint32_t recordCount() const { return count_; }
  int recordLength() const { return recordLength_; }
  int headerLength() const { return headerLength_; }
  Date lastUpdate() const { return lastUpdate_; }
  // A hash of the field layout: equal for tables whose fields are named and typed alike, so
  // a compiled expression can keep the field positions it found for it.
  std::uint64_t layoutId() const { return layoutId_; }

  // The raw bytes of record recno (1..recordCount()), deletion flag first. The pointer stays
  // valid until the next append to this table.
  const char* record(std::uint32_t recno) const;
  // A hint that record recno will be read soon (a walk in key order reads records out of
  // file order; fetching the next one ahead hides most of the wait for memory).
  void prefetch(std::uint32_t recno) const {
    if (map_ && recno >= 1 && recno <= count_) {
      std::uint64_t offset = recordOffset(recno);
      if (offset + recordLength_ <= mapLength_) {
        __builtin_prefetch(map_ + offset);
        __builtin_prefetch(map_ + offset + recordLength_ - 1);
      }
    }
  }
  // A record of blanks: what fields read as at end of table.
  const char* blankRecord() const { return blank_.data(); }

  static bool isDeleted(const char* record) { return record[0] == '*'; }
  std::string_view text(const char* record, int field) const {
    const FieldDef& f = fields_[field];
    return std::string_view(record + f.offset, static_cast<std::size_t>(f.width));
  }
  // A value that cannot be read (letters in a number or date field, a logical field holding
  // neither true nor false, as another dBASE program may leave them) reads as the field's
  // empty value: the record stays as it is on disk and can be corrected in the editor.
  Value value(const char* record, int field) const;
  double number(const char* record, int field) const;  // an N field without building a Value
  // Does the field hold a value that cannot be read?
  bool unreadable(const char* record, int field) const;
  // The bytes a value takes in a field; throws ExpressionFault for a value of another type
  // or a number too wide for the field.
  std::string encode(int field, const Value& value) const;

  std::uint32_t appendBlank();
  std::uint32_t appendRecord(std::string_view raw);  // raw: recordLength() bytes
  // Appends a record held in memory: counted and readable at once, on disk only after
  // commit() (or the next write to the table, which commits it first).
  std::uint32_t holdAppend(std::string_view raw);
  bool holding() const { return !held_.empty(); }
  void commit();
  // Forgets a held record that was never committed (its filling-in failed).
  void dropHeld();
  // Many records at once (n records back to back), the count written once after them.
  void appendRecords(std::string_view raw, std::uint32_t n);
  void writeField(std::uint32_t recno, int field, const Value& value);
  void writeFieldRaw(std::uint32_t recno, int field, std::string_view bytes);
  // The same bytes into one field of many records (recnos ascending), in a few large writes
  // instead of one per record: tagging a big log changes records all over it. Each write
  // carries the records' current bytes around the field, so a write cut short leaves every
  // record whole, holding its old value or its new one.
  void writeFieldInRecords(int field, std::string_view bytes, const std::vector<std::uint32_t>& recnos);
  // Several fields of one record (field, encoded bytes): the record is written once. A held
  // record takes them and is committed.
  void writeFields(std::uint32_t recno, const std::vector<std::pair<int, std::string>>& fields);
  // The record with these field bytes put in, as writeFields() would leave it.
  std::string withFields(std::uint32_t recno, const std::vector<std::pair<int, std::string>>& fields) const;
  void setDeleted(std::uint32_t recno, bool deleted);

  // Puts the table's writes on the disk, the records before the header that counts and dates
  // them (fdatasync, the header, fsync): a power cut never leaves a count that claims records
  // the disk does not hold. Until then the records are in the file (the system's cache) and
  // the header waits in memory; a process killed in between leaves whole records past the
  // count, which the next open takes in. Called at the end of each save (before the program
  // waits for the operator), by the workspace's flush and when the table is closed.
  void sync();
  bool unsynced() const { return dataUnsynced_ || headerPending_; }

  Fingerprint fingerprint() const;
  // The table's state as this object last left it (at open, or after its own last write): a
  // fingerprint() that differs means another program or another open of the file wrote it.
  const Fingerprint& knownState() const { return known_; }

 private:
  DbfTable(File file, bool readOnly);
  std::uint32_t readHeader();  // returns the count the header holds
  void mapFile() const;
  void unmap() const;
  void stampHeader();  // the header (date, count) is to be written at sync()
  void writeHeader();
  // Runs one write of records; a write that fails leaves the table refusing further writes.
  void written(bool counted, const std::function<void()>& put);
  void guardWritable() const;
  std::uint64_t recordOffset(std::uint32_t recno) const {
    return static_cast<std::uint64_t>(headerLength_) + static_cast<std::uint64_t>(recno - 1) * recordLength_;
  }
  [[noreturn]] void damaged(const std::string& what) const;

  File file_;
  FileEnv env_;
  bool readOnly_ = false;
  bool broken_ = false;  // a write failed: refuse further writes rather than compound the damage
  int brokenBy_ = 0;     // the system's cause of that failure
  bool dataUnsynced_ = false;
  bool headerPending_ = false;
  std::vector<FieldDef> fields_;
  int headerLength_ = 0;
  int recordLength_ = 0;
  std::uint32_t count_ = 0;
  std::uint64_t layoutId_ = 0;
  Date lastUpdate_;
  bool dateStamped_ = false;
  std::string blank_;
  mutable const char* map_ = nullptr;
  mutable std::size_t mapLength_ = 0;
  mutable bool mapFailed_ = false;
  mutable std::string readBuffer_;
  std::string held_;  // the held new record (record number count_), empty when none
  Fingerprint known_;
};

}  // namespace talvo::store
