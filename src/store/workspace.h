// Work areas 1 to 9, each with at most one open table, its index files, a current record, an
// optional filter and an optional relation: the record store every part of the program uses.
//
// Every file name given here is a DOS name ("B:HAMQSO.DBF"); it is resolved to a host path
// through platform::Drives.
//
// Positioning follows dBASE: moves follow the controlling index (order 0 = record order) and
// pass over records that fail the filter; at end of table recno() is lastRec() + 1 and every
// field reads blank; a seek is soft (FOUND() tells whether the key matched; without a match
// the table stands on the next greater key, or at end of table). Records marked deleted stay
// visible until pack().
//
// Changes keep every open index of the table current at once (an index that is not open is
// not touched). Index pages are written back lazily; flush() (and closing) writes them and
// marks the index files clean. After a crash an index file is found not clean and rebuilt.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/drives.h"
#include "store/dbf_table.h"
#include "store/expression.h"
#include "store/file_io.h"
#include "store/index_file.h"
#include "store/memory_variables.h"
#include "store/value.h"

namespace talvo::store {

class Workspace : private AreaResolver {
 public:
  static constexpr int kAreas = 9;

  explicit Workspace(platform::Drives& drives, FaultInjector* faults = nullptr);
  // Files opened from now on write through `faults` (tests that stop a program part-way).
  void setFaultInjector(FaultInjector* faults) { faults_ = faults; }
  ~Workspace() override;
  Workspace(const Workspace&) = delete;
  Workspace& operator=(const Workspace&) = delete;

  // ---- what expressions may consult ----
  void setVariables(const VariableSource* variables) { services_.variables = variables; }
  void setFunctions(const FunctionRegistry* functions) { functions_ = functions; }
  void setDateFormat(DateFormat format) { services_.dateFormat = format; }
  DateFormat dateFormat() const { return services_.dateFormat; }
  void setToday(std::function<Date()> today);  // DATE() and the tables' last-update dates

  // ---- work areas ----
  void select(int area);                 // 1..9
  void select(std::string_view alias);   // UndefinedFault when no area has it
  int selected() const { return current_; }
  int areaOf(std::string_view alias) const;  // 0 when none
  // A number that changes whenever something a reader of the area could notice changes: a
  // record written, appended, deleted or recalled (through this area or another open on the
  // same file); the table packed, zapped, opened or closed; its indexes, order, filter or
  // relation. Numbers are never given out twice (in any workspace of the process), so a copy
  // of what an area held, tagged with its number, is current exactly while the number stays
  // the same. Moves do not change it.
  std::uint64_t generation(int area) const;
  // Opens a table in the selected area (closing what was open there). The alias defaults to
  // the file's base name.
  void use(std::string_view dosName, std::string_view alias = "");
  void closeArea();
  void closeAll();
  bool isOpen() const;
  const std::string& alias() const;
  const DbfTable& table() const;
  std::vector<FieldDef> structure() const;

  // ---- index files ----
  // Opens index files on the selected table in this order (the first controls) in place of
  // those open; a stale or damaged file is rebuilt from its own key expression. Goes to the
  // first record. fallbackKeys[i], when given, rebuilds the ith file if even its header is
  // unreadable (otherwise that is a DatabaseFault).
  void openIndexes(const std::vector<std::string>& dosNames, const std::vector<std::string>& fallbackKeys = {});
  void closeIndexes();
  void setOrder(int order);  // 0 record order, n the nth open index
  int order() const;
  int indexCount() const;
  const IndexFile& index(int order) const;  // 1..indexCount()
  // Builds an index file; it is then the only open index and controls. Goes to the first record.
  void indexOn(std::string_view keyText, std::string_view dosName, bool unique = false);

  // ---- moves ----
  void goTop();
  void goBottom();
  void skip(long n = 1);
  void goTo(std::uint32_t recno);
  bool seek(const Value& key);
  // Stands on record recno as a seek that found its key does (FOUND() true; end of table
  // and FOUND() false when there is no such record): for a caller that already knows where
  // the key is.
  void placeFound(std::uint32_t recno);
  bool eof() const;
  bool bof() const;
  bool found() const;
  std::uint32_t recno() const;
  std::uint32_t lastRec() const;

  // ---- the current record ----
  // A field by name, or "ALIAS->field" of another area (blank at end of table).
  Value field(std::string_view name) const;
  std::string fieldText(std::string_view name) const;  // the raw, padded text on disk
  int fieldIndex(std::string_view name) const;          // -1 when the table has no such field
  Value field(int index) const;
  bool deleted() const;
  // Evaluates a text on the current record of the selected area.
  Value evaluate(std::string_view text) const;

  // ---- changes ----
  void appendBlank();
  // Appends one whole record given as the table's bytes (deletion flag first) in one write,
  // keeping the open indexes current, and stands on it.
  void appendRecord(std::string_view raw);
  void replace(std::string_view field, const Value& value);
  void replace(const std::vector<std::pair<std::string, Value>>& fields);
  void deleteRecord();
  void recall();
  void pack();
  void zap();

  // ---- filter and relation ----
  void setFilter(std::string_view condition);  // empty clears
  std::string filter() const;
  bool hasRelation() const;  // moves of the selected area move another area
  // Each move in the selected area seeks `keyText`'s value in the controlling index of the
  // area `targetAlias` (or goes to that record number when the target has no index and the
  // key is a number). Empty keyText removes the relation.
  void setRelation(std::string_view keyText, std::string_view targetAlias);
  void clearRelation() { setRelation("", ""); }

  // ---- over all visible records in the controlling order ----
  std::size_t replaceAll(std::string_view field, const Value& value, std::string_view condition = "");
  // The same value into the given records (record numbers, ascending), chosen by the caller
  // from its own reading of the table. Leaves the area at its end, as replaceAll does.
  void replaceInRecords(std::string_view field, const Value& value, const std::vector<std::uint32_t>& records);
  std::size_t replaceAllWith(std::string_view field, std::string_view valueText, std::string_view condition = "");
  std::size_t deleteAll(std::string_view condition = "");
  std::size_t recallAll(std::string_view condition = "");
  std::size_t count(std::string_view condition = "");  // leaves the table at end
  bool locate(std::string_view condition);             // from the top; FOUND() as the result
  bool continueLocate();

  // ---- whole tables ----
  void createTable(std::string_view dosName, std::vector<FieldDef> fields);
  void copyStructure(std::string_view dosName);
  // Appends every record of another table by field name (fields it lacks stay blank),
  // optionally only those meeting a condition read on the source record.
  std::size_t appendFrom(std::string_view dosName, std::string_view condition = "");
  // Appends one record per line of a text file cut by the field widths.
  std::size_t appendSdf(std::string_view dosName);

  // ---- files ----
  std::filesystem::path hostPath(std::string_view dosName) const;  // OpenFault when the drive does not exist
  bool fileExists(std::string_view dosName) const;
  void deleteFile(std::string_view dosName);  // a missing file is no error
  void renameFile(std::string_view from, std::string_view to);
  void copyFile(std::string_view from, std::string_view to);
  std::uint64_t freeBytes(int drive) const;  // 0 the current drive, 1 A:, 2 B:, ...

  // ---- settings files ----
  void saveMemory(std::string_view dosName, const MemoryVariables& variables, std::string_view pattern);
  std::size_t restoreMemory(std::string_view dosName, MemoryVariables& variables);

  // Writes back every changed index page and marks the index files clean.
  void flush();

  // ---- the station lock ----
  // An advisory lock on the folder that holds the file `dosName` (a station's files lie
  // together in one folder), held until unlockStation() or the end of the workspace; the
  // kernel releases it when the process ends, however it ends, so a crash never leaves a
  // stale lock. waitMillis: how long to wait for a lock another program holds.
  enum class LockResult { Taken, InUse, NotPossible };
  LockResult lockStation(std::string_view dosName, int waitMillis = 0);
  void unlockStation();

  // ---- values that cannot be read ----
  // Record numbers of the selected table whose number, date or logical fields hold text
  // that cannot be read (they read as empty values).
  std::vector<std::uint32_t> unreadableRecords() const;
  // Pages each index keeps in memory (4096 bytes each).
  void setIndexCacheLimit(std::size_t pages);

 private:
  struct OpenIndex {
    std::unique_ptr<IndexFile> file;
    Expression key;
    std::filesystem::path path;  // kept apart from the file so it can be rebuilt when closed
    std::string dosName;
    bool unique = false;
  };
  static std::uint64_t nextGeneration();
  struct Area {
    std::uint64_t generation = nextGeneration();  // a fresh area (opened, closed) is a new state
    std::string alias;
    std::unique_ptr<DbfTable> table;
    std::vector<OpenIndex> indexes;
    int order = 0;
    std::uint32_t recno = 0;
    bool eof = true;
    bool bof = true;
    bool found = false;
    IndexFile::Cursor cursor;
    std::uint32_t cursorRecno = 0;
    Expression filter;
    Expression relation;
    int relationTarget = 0;
    Expression locateCondition;
  };

  std::optional<RecordRef> record(std::string_view upperAlias) const override;

  void changed(Area& a);  // a new generation for the area (and any area open on its file)
  Area& area() { return areas_[static_cast<std::size_t>(current_)]; }
  const Area& area() const { return areas_[static_cast<std::size_t>(current_)]; }
  Area& openArea();
  const Area& openArea() const;
  RecordRef currentRef(const Area& a) const;
  FileEnv env() const;

  Expression compile(std::string_view text) const;
  std::string keyOf(OpenIndex& index, const RecordRef& ref) const;
  std::string searchBytes(const OpenIndex& index, const Value& key) const;
  std::unique_ptr<IndexFile> buildIndex(Area& a, const std::filesystem::path& path, const std::string& dosName,
                                        const Expression& key, bool unique);
  OpenIndex openOrRebuild(Area& a, const std::filesystem::path& path, const std::string& dosName,
                          const std::string& fallbackKey);
  void flushArea(Area& a);
  void closeAreaAt(int number);
  void rebuildOpenIndexes(Area& a);

  // positioning
  void placeAt(Area& a, std::uint32_t recno);
  void placeAtEnd(Area& a);
  std::size_t afterAppending(Area& a, std::size_t appended);
  bool visible(Area& a);
  void syncRelation(Area& a);
  bool seekIn(Area& a, const Value& key);
  bool cursorAtCurrent(Area& a, OpenIndex& index, IndexFile::Cursor& c, bool& exact);
  void goTopIn(Area& a);
  void goBottomIn(Area& a);
  void goEndIn(Area& a, bool fromTop);
  std::size_t markAll(std::string_view condition, bool deleted);
  void replaceTableFile(Area& a, const std::function<void(DbfTable& fresh)>& fill);
  bool stepIn(Area& a, bool forward);  // one visible record on; false at the end
  std::vector<std::uint32_t> visibleRecords(Area& a, const Expression& condition);

  // index upkeep around a change of a record
  std::vector<std::string> keysOf(Area& a, const RecordRef& ref);
  void indexInsert(OpenIndex& index, const std::string& key, std::uint32_t recno);
  void indexErase(Area& a, OpenIndex& index, const std::string& key, std::uint32_t recno);
  void writeInRecords(Area& a, int field, const Value& value, const std::vector<std::uint32_t>& records);
  void writeValues(Area& a, const std::vector<std::pair<int, Value>>& values);
  // held: the record stays in memory until its fields are written (APPEND BLANK).
  void appendRaw(Area& a, std::string_view raw, bool held = false);
  // Runs a change of a's table and its indexes; when it fails half-way, the indexes that
  // may have missed it are invalidated (rebuilt at the next open).
  void followChange(Area& a, const std::function<void()>& change);
  // Indexes of the same table open in other areas do not follow changes made through `a`.
  void tableWritten(Area& a);

  platform::Drives& drives_;
  FaultInjector* faults_;
  int lockFd_ = -1;
  std::function<Date()> today_;
  const FunctionRegistry* functions_ = nullptr;
  EvalServices services_;
  std::size_t indexCacheLimit_ = 1024;
  int current_ = 1;
  std::vector<Area> areas_;  // index 0 unused
};

}  // namespace talvo::store
