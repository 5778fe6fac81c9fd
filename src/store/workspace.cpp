/*
 * Manages numbered work areas, each holding an open table with its indexes, controlling order,
 * filter, relation, locate condition and position, and carries out commands on them. Positioning
 * (goTop, skip, seek, locate) goes through goEndIn, stepIn and seekIn, which walk either record
 * order or the controlling index and skip records the filter hides; every move calls syncRelation,
 * so a related area follows. Writes go through writeValues and appendRaw, which work out index
 * keys first and, through followChange, mark indexes not clean when a write fails. Each change
 * gives the area a new generation number, and the same for other areas showing the same file, so
 * readers can tell their view is stale. Pack and zap build a new file and rename it over the old.
 */
#include "store/workspace.h"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <exception>

#include "store/faults.h"
#include "store/scope_guard.h"
#include "store/memory_file.h"

namespace talvo::store {
namespace {

// Keys of numeric indexes: the double's bits turned so that byte order is number order.
std::string numericKey(double v) {
  // The sign bit is kept or flipped so that every negative key sorts below every positive one. For
  // example, 1.0 has bits 0x3FF0000000000000 and becomes 0xBFF0000000000000, while -1.0 has bits
  // 0xBFF0000000000000 and becomes 0x400FFFFFFFFFFFFF, which is below it.
  std::uint64_t bits;
  // The comparison is true for -0 too, and the assignment stores +0, so both zeros give the same
  // eight bytes.
  if (v == 0) v = 0;  // one key for +0 and -0
  std::memcpy(&bits, &v, 8);
  // Inverting a negative number's bits reverses their order, so a more negative number gets a
  // smaller key; positive numbers only gain the top bit.
  bits = (bits & 0x8000000000000000ull) ? ~bits : bits | 0x8000000000000000ull;
  std::string out(8, '\0');
  // The most significant byte goes first, so comparing the strings byte by byte gives the same
  // order as comparing the 64-bit integers.
  for (int i = 0; i < 8; ++i) out[static_cast<std::size_t>(i)] = static_cast<char>(bits >> (56 - 8 * i));
  return out;
}

// Maps each value kind one for one to the key kind of the same name; the key type of an index is
// fixed from a probe value by this mapping.
KeyType keyTypeOf(const Value& v) {
  switch (v.type()) {
    case ValueType::Character: return KeyType::Character;
    case ValueType::Numeric: return KeyType::Numeric;
    case ValueType::Date: return KeyType::Date;
    case ValueType::Logical: return KeyType::Logical;
  }
  // Reached only when the value's type is none of the four enumerators.
  return KeyType::Character;
}

// Turns an evaluated key into the bytes stored in an index. Character keys are cut or blank-padded
// to keyLength, so "K1" with length 6 becomes "K1" and four blanks. Numbers take eight bytes from
// numericKey, dates their dtos text, and logicals take "T" or "F".
std::string keyBytes(const Value& v, KeyType type, int keyLength, const std::string& expression) {
  // A key expression that gives, say, a number for one record and text for another cannot be
  // ordered in one index, so it is refused with the index's expression named.
  if (keyTypeOf(v) != type) throw ExpressionFault(expression, "index key changes its type from record to record");
  switch (type) {
    case KeyType::Character: {
      std::string out = v.text();
      out.resize(static_cast<std::size_t>(keyLength), ' ');
      return out;
    }
    case KeyType::Numeric: return numericKey(v.number());
    case KeyType::Date: return v.date().dtos();
    case KeyType::Logical: return v.logical() ? "T" : "F";
  }
  return {};
}

// Does an index key begin with the searched text? A search longer than the key matches when
// what goes beyond it is blank.
bool keyMatches(std::string_view entry, std::string_view search) {
  // A search no longer than the entry is a prefix test: entry "SMITH " matches search "SMI".
  if (search.size() <= entry.size()) return entry.substr(0, search.size()) == search;
  // When the search is longer, its first entry-length bytes must equal the entry, and what is left
  // over may hold blanks only: entry "AB" matches "AB  " but not "AB X".
  if (search.substr(0, entry.size()) != entry) return false;
  return trim(search.substr(entry.size())).empty();
}

// The name after the last backslash, slash or colon, up to its first dot, in capitals:
// "C:\LOG\contacts.dbf" gives "CONTACTS". A name without a dot is taken whole, because find
// returns npos and substr then runs to the end.
std::string baseName(std::string_view dosName) {
  std::size_t slash = dosName.find_last_of("\\/:");
  std::string_view name = slash == std::string_view::npos ? dosName : dosName.substr(slash + 1);
  std::size_t dot = name.find('.');
  return upperCase(name.substr(0, dot));
}

// A blank record with logical fields false, as an appended record starts.
std::string blankRecordOf(const DbfTable& table) {
  // Starts from a copy of the table's blank record, exactly recordLength bytes long.
  std::string raw(table.blankRecord(), static_cast<std::size_t>(table.recordLength()));
  // Each logical field's first byte is set to 'F', so a new record reads false instead of blank.
  for (const FieldDef& f : table.fields())
    if (f.type == FieldType::Logical) raw[static_cast<std::size_t>(f.offset)] = 'F';
  return raw;
}

// A field's bytes from text cut out of a line of a plain text file.
std::string fieldFromText(const FieldDef& f, std::string_view text) {
  // Only the first width characters of the text count; a short or empty text is padded with
  // blanks, so piece[0] below always exists when the width is at least one.
  std::string piece(text.substr(0, static_cast<std::size_t>(f.width)));
  piece.resize(static_cast<std::size_t>(f.width), ' ');
  // Character text is stored as it stands. Numbers are read with valFunction and formatted to the
  // field's width and decimals. Dates must be eight dtos characters after trimming, or the field
  // stays blank. Logical fields take the first letter only.
  switch (f.type) {
    case FieldType::Character:
      return piece;
    case FieldType::Numeric: {
      if (trim(piece).empty()) return std::string(static_cast<std::size_t>(f.width), ' ');
      // A number too wide for its field is left blank rather than stored as asterisks.
      auto number = formatFieldNumber(valFunction(piece), f.width, f.decimals);
      // formatFieldNumber gives no result when the number cannot fit the width, and the field is
      // then stored blank.
      return number ? *number : std::string(static_cast<std::size_t>(f.width), ' ');
    }
    case FieldType::Date: {
      auto d = Date::fromDtos(trim(piece));
      return d ? d->dtos() : std::string(8, ' ');
    }
    case FieldType::Logical: {
      // The letter is raised to capitals first, so "t", "y", "T" and "Y" all give "T"; any other
      // character, blank included, gives "F".
      char c = static_cast<char>(std::toupper(static_cast<unsigned char>(piece[0])));
      return (c == 'T' || c == 'Y') ? "T" : "F";
    }
  }
  return piece;
}

}  // namespace

// A counter shared by every Workspace in the process. fetch_add hands each caller a distinct
// number, the first being 1, and relaxed ordering is enough because only distinctness and growth
// are used.
std::uint64_t Workspace::nextGeneration() {
  static std::atomic<std::uint64_t> last{0};
  return last.fetch_add(1, std::memory_order_relaxed) + 1;
}

// Callers keep the number they last saw and compare it with this one to learn whether the area's
// position, settings or data have changed since. Area numbers outside 1..kAreas are refused.
std::uint64_t Workspace::generation(int area) const {
  if (area < 1 || area > kAreas) throw StoreFault("work area " + std::to_string(area) + " does not exist");
  return areas_[static_cast<std::size_t>(area)].generation;
}

// A table open in two areas shows a change made through one when read through the other.
void Workspace::changed(Area& a) {
  // Each change draws a fresh number, so two changes can never leave an area's generation where a
  // reader last saw it.
  a.generation = nextGeneration();
  if (!a.table) return;
  // Other areas showing the same file are matched by the text of their host paths and get their
  // own new numbers.
  for (Area& other : areas_)
    if (&other != &a && other.table && other.table->path().native() == a.table->path().native())
      other.generation = nextGeneration();
}

// areas_ holds kAreas+1 entries so an area number indexes it directly; entry 0 never gets a table,
// and the loops over all of areas_ skip it for that reason.
Workspace::Workspace(platform::Drives& drives, FaultInjector* faults)
    : drives_(drives), faults_(faults), areas_(kAreas + 1) {
  // Expressions evaluated with services_ reach the other work areas through this pointer, as
  // record() does for alias-qualified fields.
  services_.areas = this;
}

// Closes every area, each inside its own try block, so a failure in one does not stop the others
// from closing. The station lock is released last.
Workspace::~Workspace() {
  for (int i = 1; i <= kAreas; ++i) {
    // A new record whose filling-in never came (the program is ending on a fault) is not
    // written: a blank record would only become a blank contact.
    // Its keys are in the indexes already, so they are left to be rebuilt.
    try {
      if (Area& a = areas_[static_cast<std::size_t>(i)]; a.table && a.table->holding()) {
        // The held record is dropped before closeAreaAt flushes, so the flush cannot write it; the
        // area's indexes are marked not clean because they already hold its keys.
        a.table->dropHeld();
        for (OpenIndex& index : a.indexes)
          if (index.file) index.file->invalidate();
      }
      closeAreaAt(i);
    } catch (...) {
      // An index that cannot be written back stays marked not clean and is rebuilt next time.
    }
  }
  unlockStation();
}

// The function is stored twice: today_ serves env(), which passes it on to file code, and
// services_.today serves expression evaluation.
void Workspace::setToday(std::function<Date()> today) {
  today_ = today;
  services_.today = std::move(today);
}

FileEnv Workspace::env() const {
  FileEnv e;
  e.faults = faults_;
  // The lambda captures this, so a FileEnv handed out must not be used after the workspace is
  // gone. With no date source set it gives a default-constructed Date.
  e.today = [this]() { return today_ ? today_() : Date(); };
  return e;
}

// Compiled against this workspace's function table; compilation errors surface here, before any
// caller has changed an area.
Expression Workspace::compile(std::string_view text) const { return Expression::compile(text, functions_); }

// ---- areas ----

void Workspace::select(int number) {
  // Only areas 1..kAreas exist; the area need not have a table open to be selected.
  if (number < 1 || number > kAreas) throw StoreFault("work area " + std::to_string(number) + " does not exist");
  current_ = number;
}

// An alias that no open area carries is reported with the alias in capitals, as areaOf compares
// it.
void Workspace::select(std::string_view alias) {
  int n = areaOf(alias);
  if (n == 0) throw UndefinedFault(upperCase(alias), "alias not found:");
  current_ = n;
}

// Aliases are compared trimmed and in capitals, and only areas with a table open take part. 0
// means no match, which is safe as a result because area 0 is never used.
int Workspace::areaOf(std::string_view alias) const {
  std::string name = upperCase(trim(alias));
  for (int i = 1; i <= kAreas; ++i)
    if (areas_[static_cast<std::size_t>(i)].table && areas_[static_cast<std::size_t>(i)].alias == name) return i;
  return 0;
}

// Gives the current record of the area under that alias, or nothing when no open area has it;
// expressions use it for fields of other areas.
std::optional<RecordRef> Workspace::record(std::string_view upperAlias) const {
  int n = areaOf(upperAlias);
  if (n == 0) return std::nullopt;
  return currentRef(areas_[static_cast<std::size_t>(n)]);
}

// With no table the reference is empty. At end of table, or with recno out of range, it points at
// the blank record with recno one past the last, so reading fields at end of table gives blanks:
// with 10 records that recno is 11.
RecordRef Workspace::currentRef(const Area& a) const {
  if (!a.table) return RecordRef{};
  if (a.eof || a.recno < 1 || a.recno > a.table->recordCount())
    return RecordRef{a.table.get(), a.table->blankRecord(), a.table->recordCount() + 1};
  return RecordRef{a.table.get(), a.table->record(a.recno), a.recno};
}

// Every command that needs a table comes through here, so none of them runs on an empty area.
Workspace::Area& Workspace::openArea() {
  if (!area().table) throw StoreFault("no table open in work area " + std::to_string(current_));
  return area();
}

const Workspace::Area& Workspace::openArea() const {
  if (!area().table) throw StoreFault("no table open in work area " + std::to_string(current_));
  return area();
}

// The current area is closed first, so reopening with the same alias in the same area passes the
// check below. An alias open in another area, a failed alias check or a failed open leaves the
// current area closed.
void Workspace::use(std::string_view dosName, std::string_view alias) {
  closeAreaAt(current_);
  // With no alias given, the file's base name serves: "LOG.DBF" opens as LOG.
  std::string name = alias.empty() ? baseName(dosName) : upperCase(trim(alias));
  int other = areaOf(name);
  if (other != 0 && other != current_) throw StoreFault("alias " + name + " is already in use");
  auto table = DbfTable::open(hostPath(dosName), std::string(dosName), env());
  Area& a = area();
  // The area is reset to its defaults, so indexes, filter, relation and locate condition of any
  // earlier table do not carry over.
  a = Area{};
  a.alias = name;
  a.table = std::move(table);
  goTopIn(a);
}

// Brings the table to disk and then stamps every open index with the table's fingerprint, so a
// later open can check whether the index still matches the file.
void Workspace::flushArea(Area& a) {
  if (!a.table) return;
  // The fingerprint below is taken only after commit and sync, so it describes the table as it
  // finally stands on disk.
  a.table->commit();
  a.table->sync();  // the header's last write comes first: the indexes vouch for the table after it
  const DbfTable::Fingerprint now = a.table->fingerprint();
  // Written behind this workspace's back: its indexes cannot vouch for the table any more.
  const bool changedElsewhere = !(now == a.table->knownState());
  for (OpenIndex& index : a.indexes) {
    if (!index.file) continue;
    // Marking the index not clean before the flush means its header does not claim the foreign
    // changes, and the next open rebuilds it.
    if (changedElsewhere) index.file->invalidate();
    index.file->flush(now);
  }
}

// Closing an area already empty does nothing. Other areas lose any relation into this one and get
// a new generation so their readers notice.
void Workspace::closeAreaAt(int number) {
  Area& a = areas_[static_cast<std::size_t>(number)];
  if (!a.table) return;
  // Relations of other areas into this one end with it.
  for (int i = 1; i <= kAreas; ++i)
    if (areas_[static_cast<std::size_t>(i)].relationTarget == number) {
      areas_[static_cast<std::size_t>(i)].relationTarget = 0;
      areas_[static_cast<std::size_t>(i)].relation = Expression();
      areas_[static_cast<std::size_t>(i)].generation = nextGeneration();
    }
  // OnExit empties the area even when the flush below throws, so a failed close still leaves the
  // area closed.
  OnExit forget([&] { a = Area{}; });
  flushArea(a);
}

void Workspace::closeArea() { closeAreaAt(current_); }

// After all areas close, area 1 is selected again. A failure in one area's close leaves the later
// areas open and current_ unchanged.
void Workspace::closeAll() {
  for (int i = 1; i <= kAreas; ++i) closeAreaAt(i);
  current_ = 1;
}

// isOpen and alias read the current area without throwing; table and structure require an open
// table.
bool Workspace::isOpen() const { return area().table != nullptr; }
const std::string& Workspace::alias() const { return area().alias; }
const DbfTable& Workspace::table() const { return *openArea().table; }
std::vector<FieldDef> Workspace::structure() const { return openArea().table->fields(); }

// Flushes areas in number order; the first failure propagates and the areas after it are not
// flushed.
void Workspace::flush() {
  for (int i = 1; i <= kAreas; ++i) flushArea(areas_[static_cast<std::size_t>(i)]);
}

// Unlike flush, every unsynced table gets its attempt: failures are caught, and only the first of
// them is thrown again once all have been tried.
void Workspace::syncTables() {
  std::exception_ptr failure;
  for (Area& a : areas_) {
    if (!a.table || !a.table->unsynced()) continue;
    try {
      a.table->sync();
    } catch (...) {
      if (!failure) failure = std::current_exception();
    }
  }
  if (failure) std::rethrow_exception(failure);
}

// Values under 16 are raised to 16, so a request for 4 pages gives 16. Indexes already open take
// the new limit now; those opened or built later take it from indexCacheLimit_.
void Workspace::setIndexCacheLimit(std::size_t pages) {
  indexCacheLimit_ = std::max<std::size_t>(pages, 16);
  for (Area& a : areas_)
    for (OpenIndex& index : a.indexes) index.file->setCacheLimit(indexCacheLimit_);
}

// ---- index files ----

std::string Workspace::keyOf(OpenIndex& index, const RecordRef& ref) const {
  // Evaluates the index's compiled key against the record and encodes the result with the length
  // and type recorded in the index's definition.
  const IndexFile::Definition& d = index.file->definition();
  return keyBytes(index.key.evaluate(ref, services_), d.keyType, d.keyLength, d.expression);
}

// Creates a new index file for the area's table with the given key, fixing the key's type and
// length first and then having IndexFile::build read every record.
std::unique_ptr<IndexFile> Workspace::buildIndex(Area& a, const std::filesystem::path& path,
                                                 const std::string& dosName, const Expression& key, bool unique) {
  const DbfTable& t = *a.table;
  IndexFile::Definition d;
  d.expression = key.text();
  d.unique = unique;
  // The key's type and length come from the blank record (and the first record, for keys
  // whose length varies, such as a trimmed field).
  RecordRef blank{&t, t.blankRecord(), t.recordCount() + 1};
  // The blank record gives a value of the key's kind even for an empty table, which fixes the key
  // type.
  Value probe = key.evaluate(blank, services_);
  d.keyType = keyTypeOf(probe);
  switch (d.keyType) {
    case KeyType::Character: {
      // The longer of the blank-record and first-record lengths is used, capped at kMaxKeyLength.
      // For example, 0 from the blank record and 5 from the first gives length 5; later keys are
      // then cut or blank-padded to 5 by keyBytes.
      std::size_t length = probe.text().size();
      if (t.recordCount() > 0) {
        Value first = key.evaluate(RecordRef{&t, t.record(1), 1}, services_);
        if (first.isText()) length = std::max(length, first.text().size());
      }
      d.keyLength = static_cast<int>(std::min<std::size_t>(length, IndexFile::kMaxKeyLength));
      // A zero-length character key cannot order anything, so such an index is refused.
      if (d.keyLength == 0) throw ExpressionFault(d.expression, "index key is empty");
      break;
    }
    case KeyType::Numeric:
    case KeyType::Date:
      d.keyLength = 8;
      break;
    case KeyType::Logical:
      d.keyLength = 1;
      break;
  }
  // IndexFile::build calls this once per record number it asks for; records are read straight from
  // the table with no filter applied.
  auto keyOf = [&](std::uint32_t r) {
    return keyBytes(key.evaluate(RecordRef{&t, t.record(r), r}, services_), d.keyType, d.keyLength, d.expression);
  };
  // The table's current fingerprint is stored in the new index, so a later open can tell whether
  // the table has changed since it was built.
  auto index = IndexFile::build(path, dosName, env(), d, t.recordCount(), keyOf, t.fingerprint());
  // A fresh index takes the workspace's cache limit like one opened from disk.
  index->setCacheLimit(indexCacheLimit_);
  return index;
}

// Opens an index file and checks it against the table's fingerprint; when it cannot be used, it is
// rebuilt in place. why receives the reason the open failed, and header whatever part of the
// definition could still be read.
Workspace::OpenIndex Workspace::openOrRebuild(Area& a, const std::filesystem::path& path, const std::string& dosName,
                                              const std::string& fallbackKey) {
  std::string why;
  std::optional<IndexFile::Definition> header;
  auto file = IndexFile::open(path, dosName, env(), a.table->fingerprint(), &why, &header);
  // An index of another key saved under this name (a copy of the date index as the call
  // index) is sound in itself but answers every seek wrongly: it is rebuilt on the key the
  // caller expects.
  if (file && !fallbackKey.empty() && trim(file->definition().expression) != trim(fallbackKey)) {
    // Dropping the header as well means the rebuild below uses the caller's key, not the wrong one
    // stored in the file.
    file.reset();
    header.reset();
  }
  if (file) {
    file->setCacheLimit(indexCacheLimit_);
    // A sound file brings its own key text and unique flag, which are compiled here for evaluating
    // keys later.
    Expression key = compile(file->definition().expression);
    bool unique = file->definition().unique;
    return OpenIndex{std::move(file), std::move(key), path, dosName, unique};
  }
  // Not to be trusted: rebuild it from its own key (or the caller's, if even that is lost).
  std::string keyText;
  // A rebuild from the caller's fallback key alone is not unique; only a readable header keeps the
  // unique flag.
  bool unique = false;
  if (header) {
    keyText = header->expression;
    unique = header->unique;
  } else if (!fallbackKey.empty()) {
    keyText = fallbackKey;
  } else {
    // With neither a readable header nor a fallback key there is no key to rebuild from, so the
    // open fails with the reason from IndexFile::open.
    throw DatabaseFault(dosName, "damaged index file (" + why + ")");
  }
  Expression key = compile(keyText);
  return OpenIndex{buildIndex(a, path, dosName, key, unique), key, path, dosName, unique};
}

// Replaces the area's open indexes with those named, in order; the first becomes the controlling
// order. fallbackKeys lines up with dosNames by position and may be shorter, in which case the
// later names have none.
void Workspace::openIndexes(const std::vector<std::string>& dosNames, const std::vector<std::string>& fallbackKeys) {
  Area& a = openArea();
  // The new generation is drawn before any index changes, so readers see the change even if an
  // open below fails.
  changed(a);
  std::vector<OpenIndex> kept;
  std::vector<OpenIndex> old = std::move(a.indexes);
  a.indexes.clear();
  {
    // The indexes given up are written back however the new set ends.
    OnExit flushOld([&] {
      // Entries moved into kept have a null file, so only the indexes given up are flushed here.
      for (OpenIndex& o : old)
        if (o.file) o.file->flush(a.table->fingerprint());
    });
    for (std::size_t i = 0; i < dosNames.size(); ++i) {
      std::filesystem::path path = hostPath(dosNames[i]);
      // An index already open at the same host path is moved over as it is, keeping its cache and
      // state, instead of being opened a second time.
      auto same = std::find_if(old.begin(), old.end(), [&](const OpenIndex& o) { return o.file && o.file->path() == path; });
      if (same != old.end()) {
        kept.push_back(std::move(*same));
        continue;
      }
      kept.push_back(openOrRebuild(a, path, dosNames[i], i < fallbackKeys.size() ? fallbackKeys[i] : std::string()));
    }
  }
  a.indexes = std::move(kept);
  // Order 1 is the first file named; with none open the area goes back to record order.
  a.order = a.indexes.empty() ? 0 : 1;
  // The saved cursor belonged to the old set of indexes, so it is cleared before positioning at
  // the top.
  a.cursor = {};
  goTopIn(a);
}

// The indexes are flushed before being dropped, so their files on disk are written back and
// stamped with the table's state.
void Workspace::closeIndexes() {
  Area& a = openArea();
  changed(a);
  flushArea(a);
  a.indexes.clear();
  a.order = 0;
  a.cursor = {};
}

// Order 0 is record order and 1..count picks an open index; the old cursor is cleared because it
// points into another index. The record position itself is not moved.
void Workspace::setOrder(int order) {
  Area& a = openArea();
  if (order < 0 || order > static_cast<int>(a.indexes.size()))
    throw StoreFault("index order " + std::to_string(order) + " is not open");
  changed(a);
  a.order = order;
  a.cursor = {};
}

int Workspace::order() const { return area().order; }
int Workspace::indexCount() const { return static_cast<int>(area().indexes.size()); }

// Orders here start at 1, as in setOrder; order 0 has no index and is refused.
const IndexFile& Workspace::index(int order) const {
  const Area& a = openArea();
  if (order < 1 || order > static_cast<int>(a.indexes.size()))
    throw StoreFault("index order " + std::to_string(order) + " is not open");
  return *a.indexes[static_cast<std::size_t>(order - 1)].file;
}

// Builds a new index on the given key and makes it the only open index, in order 1. The key is
// compiled and checked before anything changes, so a bad key leaves the area's indexes as they
// were.
void Workspace::indexOn(std::string_view keyText, std::string_view dosName, bool unique) {
  Area& a = openArea();
  Expression key = compile(keyText);
  if (key.empty()) throw ExpressionFault(std::string(keyText), "empty index key");
  std::filesystem::path path = hostPath(dosName);
  changed(a);
  flushArea(a);
  // The old indexes were flushed by flushArea just above, so dropping them loses nothing written
  // to disk.
  a.indexes.clear();
  a.order = 0;
  a.cursor = {};
  a.indexes.push_back(OpenIndex{buildIndex(a, path, std::string(dosName), key, unique), key, path,
                                std::string(dosName), unique});
  a.order = 1;
  // The area moves to the top of the new order.
  goTopIn(a);
}

// Rebuilds every open index from its stored path, name, key and unique flag; pack and zap call it
// once the table file has been replaced.
void Workspace::rebuildOpenIndexes(Area& a) {
  for (OpenIndex& index : a.indexes) {
    // The old file object is released before a new one is built at the same path.
    index.file.reset();
    index.file = buildIndex(a, index.path, index.dosName, index.key, index.unique);
  }
  a.cursor = {};
}

// ---- positioning ----

void Workspace::placeAt(Area& a, std::uint32_t recno) {
  // Any explicit move clears both end flags; the area's relation is then followed to its target.
  a.recno = recno;
  a.eof = false;
  a.bof = false;
  syncRelation(a);
}

void Workspace::placeAtEnd(Area& a) {
  // The position one past the last record, as currentRef treats it. bof is left as it was, and
  // goEndIn sets it itself when it needs it.
  a.recno = a.table->recordCount() + 1;
  a.eof = true;
  syncRelation(a);
}

bool Workspace::visible(Area& a) {
  // Only the filter decides what is visible here; deleted records are not hidden by this check.
  if (a.filter.empty()) return true;
  return a.filter.test(currentRef(a), services_);
}

// Moves the target area of this area's relation to the record its key names. A move of the target
// runs this again for the target's own relation, so chains of relations follow; setRelation keeps
// chains from looping.
void Workspace::syncRelation(Area& a) {
  if (a.relationTarget == 0) return;
  Area& t = areas_[static_cast<std::size_t>(a.relationTarget)];
  if (!t.table) return;
  // found is cleared first, so a seek that succeeds sets it again and a plain record-number move
  // leaves it false.
  t.found = false;
  if (a.eof) {
    placeAtEnd(t);
    return;
  }
  Value key = a.relation.evaluate(currentRef(a), services_);
  if (t.order > 0) {
    if (!seekIn(t, key)) placeAtEnd(t);
    return;
  }
  // Without an index in the target, the key must be a record number. For example, 3.7 moves to
  // record 3, since the cast drops the fraction, while 0.5 or a number past the last record moves
  // the target to its end.
  if (!key.isNumber()) throw ExpressionFault(a.relation.text(), "related table has no index to seek in");
  double n = key.number();
  if (n >= 1 && n <= t.table->recordCount())
    placeAt(t, static_cast<std::uint32_t>(n));
  else
    placeAtEnd(t);
}

// Character searches are not padded to the key length, so a short search matches by prefix in
// keyMatches; other kinds are encoded exactly as the index stores them.
std::string Workspace::searchBytes(const OpenIndex& index, const Value& key) const {
  const IndexFile::Definition& d = index.file->definition();
  if (keyTypeOf(key) != d.keyType) throw ExpressionFault(d.expression, "seek key has another type than the index");
  if (d.keyType == KeyType::Character) return key.text();
  return keyBytes(key, d.keyType, d.keyLength, d.expression);
}

// Finds the first visible entry at or after the search key in the controlling index and reports
// whether its key matches. When nothing matches, the area is still left on the next visible entry,
// unless it ran off the end.
bool Workspace::seekIn(Area& a, const Value& key) {
  OpenIndex& index = a.indexes[static_cast<std::size_t>(a.order - 1)];
  std::string search = searchBytes(index, key);
  const std::size_t keyLength = static_cast<std::size_t>(index.file->definition().keyLength);
  IndexFile::Cursor c;
  // lowerBound sees at most keyLength bytes, since no stored key is longer.
  bool ok = index.file->lowerBound(std::string_view(search).substr(0, keyLength), c);
  // A search longer than the key is stepped past keys that sort below it with blank padding. With
  // keys "ABC" and "ABD", length 3 and search "ABCX", "ABC" compares below ("ABC " < "ABCX"), so
  // the walk stops at "ABD", which keyMatches then rejects.
  if (search.size() > keyLength)
    while (ok && compareText(index.file->key(c), search) < 0) ok = index.file->next(c);
  while (ok) {
    std::uint32_t r = index.file->recno(c);
    placeAt(a, r);
    // The cursor is saved with the record it points at, so the next skip can carry on from it
    // without searching the index again.
    a.cursor = c;
    a.cursorRecno = r;
    if (visible(a)) break;
    ok = index.file->next(c);
  }
  if (!ok) {
    placeAtEnd(a);
    a.found = false;
    return false;
  }
  a.found = keyMatches(index.file->key(c), search);
  return a.found;
}

// Places c at the current record's entry in the index. A saved cursor is reused when it is still
// valid and points at this record; otherwise the record's key is computed and the entry searched
// by key and record number. exact is false when c lands on the entry after where this record would
// be.
bool Workspace::cursorAtCurrent(Area& a, OpenIndex& index, IndexFile::Cursor& c, bool& exact) {
  // A cursor generation of 0 marks no saved cursor, as after a.cursor = {}.
  if (a.cursor.generation != 0 && index.file->current(a.cursor) && a.cursorRecno == a.recno) {
    c = a.cursor;
    exact = true;
    return true;
  }
  std::string key = keyOf(index, currentRef(a));
  bool ok = index.file->lowerBoundEntry(key, a.recno, c);
  exact = ok && index.file->recno(c) == a.recno && index.file->key(c) == key;
  return ok;
}

// goTopIn and goBottomIn differ only in the direction goEndIn walks.
void Workspace::goTopIn(Area& a) { goEndIn(a, true); }

void Workspace::goBottomIn(Area& a) { goEndIn(a, false); }

// The first visible record from the top (or from the bottom) in the controlling order; end
// of table when none is visible.
void Workspace::goEndIn(Area& a, bool fromTop) {
  // found is cleared, since reaching an end of the table is not a search result.
  a.found = false;
  bool any = false;
  if (a.order == 0) {
    const std::uint32_t count = a.table->recordCount();
    // In record order the walk goes from record 1 up, or from the last record down, until a record
    // passes the filter.
    for (std::uint32_t i = 1; i <= count && !any; ++i) {
      placeAt(a, fromTop ? i : count + 1 - i);
      any = visible(a);
    }
  } else {
    OpenIndex& index = a.indexes[static_cast<std::size_t>(a.order - 1)];
    IndexFile::Cursor c;
    for (bool ok = fromTop ? index.file->first(c) : index.file->last(c); ok && !any;
         ok = fromTop ? index.file->next(c) : index.file->prev(c)) {
      std::uint32_t r = index.file->recno(c);
      placeAt(a, r);
      a.cursor = c;
      a.cursorRecno = r;
      any = visible(a);
    }
  }
  // With no visible record the area is at end of table and bof is set as well, as an empty table
  // gives both.
  if (!any) {
    placeAtEnd(a);
    a.bof = true;
  }
}

// Moves one visible record forward or back in the controlling order and returns false when none is
// left. The area may be left on the last record tried, so callers decide the final place.
bool Workspace::stepIn(Area& a, bool forward) {
  const std::uint32_t count = a.table->recordCount();
  if (a.order == 0) {
    // Forward from end of table starts at count+1, which is out of range, so the step fails at
    // once; backward from end of table starts at the last record.
    long r = forward ? (a.eof ? static_cast<long>(count) + 1 : static_cast<long>(a.recno) + 1)
                     : (a.eof ? static_cast<long>(count) : static_cast<long>(a.recno) - 1);
    for (; r >= 1 && r <= static_cast<long>(count); r += forward ? 1 : -1) {
      placeAt(a, static_cast<std::uint32_t>(r));
      if (visible(a)) return true;
    }
    return false;
  }
  OpenIndex& index = a.indexes[static_cast<std::size_t>(a.order - 1)];
  IndexFile::Cursor c;
  bool ok;
  if (a.eof) {
    // Nothing lies after end of table, so a forward step there fails; a backward step starts at
    // the last entry.
    if (forward) return false;
    ok = index.file->last(c);
  } else {
    bool exact = false;
    ok = cursorAtCurrent(a, index, c, exact);
    if (forward) {
      // A cursor that is not exact already sits on the entry after the record's place, which is
      // the next one, so it is used without advancing.
      if (ok && exact) ok = index.file->next(c);
    } else {
      // From a record that is not in the index (a unique index) the entry before its place.
      if (ok)
        ok = index.file->prev(c);
      else
        ok = index.file->last(c);
    }
  }
  while (ok) {
    std::uint32_t r = index.file->recno(c);
    // The record of the entry after this one is fetched ahead, since a forward walk usually reads
    // it next.
    if (forward) a.table->prefetch(index.file->peekNextRecno(c));
    placeAt(a, r);
    a.cursor = c;
    a.cursorRecno = r;
    if (visible(a)) return true;
    ok = forward ? index.file->next(c) : index.file->prev(c);
  }
  return false;
}

void Workspace::goTop() { goTopIn(openArea()); }
void Workspace::goBottom() { goBottomIn(openArea()); }

// Moves n visible records through stepIn. Zero only follows the relation again, refreshing the
// related area. Running off the end leaves the area at end of table with bof false; running off
// the top leaves it on the first visible record with bof true.
void Workspace::skip(long n) {
  Area& a = openArea();
  a.found = false;
  if (n == 0) {
    syncRelation(a);
    return;
  }
  if (n > 0) {
    for (long i = 0; i < n; ++i)
      if (!stepIn(a, true)) {
        placeAtEnd(a);
        a.bof = false;
        return;
      }
    return;
  }
  // For example, skip(-3) from record 2 of 5 in record order reaches record 1, the next step
  // fails, and the area goes to the top with bof set.
  for (long i = 0; i < -n; ++i)
    if (!stepIn(a, false)) {
      goTopIn(a);
      a.bof = true;
      return;
    }
}

// An out-of-range number is not an error here: it places the area at end of table, as currentRef
// would treat it anyway.
void Workspace::goTo(std::uint32_t recno) {
  Area& a = openArea();
  a.found = false;
  if (recno < 1 || recno > a.table->recordCount())
    placeAtEnd(a);
  else
    placeAt(a, recno);
}

// For callers that find a record themselves: a record in range becomes current with found set,
// anything else leaves the area at end with found false.
void Workspace::placeFound(std::uint32_t recno) {
  Area& a = openArea();
  if (recno < 1 || recno > a.table->recordCount()) {
    a.found = false;
    placeAtEnd(a);
    return;
  }
  placeAt(a, recno);
  a.found = true;
}

// Seeking needs a controlling index; record order has no key to search.
bool Workspace::seek(const Value& key) {
  Area& a = openArea();
  if (a.order == 0) throw StoreFault("no index controls " + a.alias + " for a seek");
  return seekIn(a, key);
}

// With no table open, eof and bof both report true and recno and lastRec report 0.
bool Workspace::eof() const { return area().table ? area().eof : true; }
bool Workspace::bof() const { return area().table ? area().bof : true; }
bool Workspace::found() const { return area().found; }
std::uint32_t Workspace::recno() const {
  const Area& a = area();
  if (!a.table) return 0;
  // At end of table the record number is one past the last record, whatever recno holds.
  return a.eof ? a.table->recordCount() + 1 : a.recno;
}
std::uint32_t Workspace::lastRec() const { return area().table ? area().table->recordCount() : 0; }

// ---- the current record ----

Value Workspace::field(std::string_view name) const {
  // Reads a field or variable by name. "ALIAS->FIELD" reads another open area's current record, or
  // its blank record at end of table; the alias M reads memory variables. A plain name reads the
  // current area.
  std::size_t arrow = name.find("->");
  if (arrow != std::string_view::npos) {
    std::string alias = upperCase(trim(name.substr(0, arrow)));
    std::string fieldName = upperCase(trim(name.substr(arrow + 2)));
    if (alias == "M") {
      // Without a variable store attached, an M-> name is reported as not found, just as an
      // unknown variable.
      const Value* v = services_.variables ? services_.variables->lookup(fieldName) : nullptr;
      if (!v) throw UndefinedFault(fieldName, "variable not found:");
      return *v;
    }
    int n = areaOf(alias);
    if (n == 0) throw UndefinedFault(alias, "alias not found:");
    const Area& other = areas_[static_cast<std::size_t>(n)];
    int i = other.table->fieldIndex(fieldName);
    if (i < 0) throw UndefinedFault(alias + "->" + fieldName, "variable not found:");
    RecordRef ref = currentRef(other);
    return other.table->value(ref.data, i);
  }
  int i = fieldIndex(name);
  if (i < 0) throw UndefinedFault(upperCase(name), "variable not found:");
  return field(i);
}

// Gives a field's stored text without conversion. The current area must have a table open even
// when an alias names another area, since openArea runs first.
std::string Workspace::fieldText(std::string_view name) const {
  std::size_t arrow = name.find("->");
  const Area* a = &openArea();
  std::string_view fieldName = name;
  if (arrow != std::string_view::npos) {
    int n = areaOf(name.substr(0, arrow));
    if (n == 0) throw UndefinedFault(upperCase(name.substr(0, arrow)), "alias not found:");
    a = &areas_[static_cast<std::size_t>(n)];
    fieldName = name.substr(arrow + 2);
  }
  int i = a->table->fieldIndex(trim(fieldName));
  if (i < 0) throw UndefinedFault(upperCase(name), "variable not found:");
  RecordRef ref = currentRef(*a);
  return std::string(a->table->text(ref.data, i));
}

// Field names are trimmed here before the table looks them up.
int Workspace::fieldIndex(std::string_view name) const { return openArea().table->fieldIndex(trim(name)); }

// Field numbers here start at 0, as in the table's field list.
Value Workspace::field(int index) const {
  const Area& a = openArea();
  if (index < 0 || index >= static_cast<int>(a.table->fields().size()))
    throw StoreFault("field number " + std::to_string(index) + " out of range");
  RecordRef ref = currentRef(a);
  return a.table->value(ref.data, index);
}

// At end of table the check reads the blank record's deletion flag.
bool Workspace::deleted() const {
  const Area& a = openArea();
  RecordRef ref = currentRef(a);
  return DbfTable::isDeleted(ref.data);
}

// The text is compiled on every call. area() is used rather than openArea, so an expression that
// reads no fields still works in an empty area through an empty RecordRef.
Value Workspace::evaluate(std::string_view text) const {
  Expression e = compile(text);
  return e.evaluate(currentRef(area()), services_);
}

// ---- changes ----

std::vector<std::string> Workspace::keysOf(Area& a, const RecordRef& ref) {
  // One key per open index, in the order of a.indexes, so writeValues can pair the before and
  // after keys by position.
  std::vector<std::string> keys;
  for (OpenIndex& index : a.indexes) keys.push_back(keyOf(index, ref));
  return keys;
}

// A unique index keeps one entry per key, belonging to the lowest record number that has it. If
// key K belongs to record 7, inserting it for record 3 replaces 7 with 3, while inserting it for
// record 9 adds nothing.
void Workspace::indexInsert(OpenIndex& index, const std::string& key, std::uint32_t recno) {
  if (!index.file->definition().unique) {
    index.file->insert(key, recno);
    return;
  }
  std::optional<std::uint32_t> holder = index.file->findKey(key);
  if (!holder) {
    index.file->insert(key, recno);
  } else if (recno < *holder) {
    index.file->erase(key, *holder);
    index.file->insert(key, recno);
  }
}

void Workspace::indexErase(Area& a, OpenIndex& index, const std::string& key, std::uint32_t recno) {
  // A record with no entry of its own (erase returns false) frees nothing, and non-unique indexes
  // have nothing to hand over.
  if (!index.file->erase(key, recno) || !index.file->definition().unique) return;
  // The record held its key's place in a unique index: the next record in record order
  // with that key takes it over (a scan, but only unique scratch indexes ever need it).
  const DbfTable& t = *a.table;
  // Only records after recno are searched: the holder had the lowest record number with the key,
  // so no earlier record can have it.
  for (std::uint32_t r = recno + 1; r <= t.recordCount(); ++r) {
    if (r == recno) continue;
    if (keyOf(index, RecordRef{&t, t.record(r), r}) == key) {
      index.file->insert(key, r);
      return;
    }
  }
}

// Runs a table write. If change throws, every index of the area is marked not clean so the next
// open rebuilds it; after a write that completes, indexes of other areas on the same file are
// marked not clean too.
void Workspace::followChange(Area& a, const std::function<void()>& change) {
  {
    OnFailure giveUpIndexes([&] {
      for (OpenIndex& index : a.indexes) {
        try {
          if (index.file) index.file->invalidate();
        } catch (...) {
          // Its header cannot be written either: it was marked not clean before the change.
        }
      }
    });
    change();
  }
  tableWritten(a);
}

// Indexes open in other areas showing the same file did not see this write, so they are marked not
// clean and get rebuilt when next opened.
void Workspace::tableWritten(Area& a) {
  for (Area& other : areas_) {
    if (&other == &a || !other.table || other.table->path().native() != a.table->path().native()) continue;
    for (OpenIndex& index : other.indexes)
      if (index.file) index.file->invalidate();
  }
}

// The keys the record will have are worked out before anything is written, so the indexes
// whose key changes are marked not clean first, and the record is then written once.
void Workspace::writeValues(Area& a, const std::vector<std::pair<int, Value>>& values) {
  // At end of table there is no record to write, only the blank one.
  if (a.eof) throw StoreFault("no current record in " + a.alias + " to replace");
  changed(a);
  // Encode everything first: a type mismatch changes nothing.
  std::vector<std::pair<int, std::string>> bytes;
  // encode throws on a value of the wrong kind; since every field is encoded before anything is
  // written, a mismatch in the last field still leaves the record untouched.
  for (const auto& [i, v] : values) bytes.emplace_back(i, a.table->encode(i, v));
  const std::uint32_t recno = a.recno;
  const std::vector<std::string> before = keysOf(a, currentRef(a));
  // withFields builds the changed record image in memory only, so the new keys can be computed
  // from it before the write.
  const std::string record = a.table->withFields(recno, bytes);
  const std::vector<std::string> after = keysOf(a, RecordRef{a.table.get(), record.data(), recno});
  followChange(a, [&] {
    for (std::size_t i = 0; i < a.indexes.size(); ++i)
      if (after[i] != before[i]) a.indexes[i].file->prepareChange();
    a.table->writeFields(recno, bytes);
    for (std::size_t i = 0; i < a.indexes.size(); ++i) {
      if (after[i] == before[i]) continue;
      // The old entry is removed before the new one is added, so a unique index can hand the old
      // key to another record before this one claims the new key.
      indexErase(a, a.indexes[i], before[i], recno);
      indexInsert(a.indexes[i], after[i], recno);
    }
  });
  // The relation key may read the changed field, so the related area is moved again.
  syncRelation(a);
}

// The field name is trimmed and looked up in the current area; an unknown name is reported in
// capitals.
void Workspace::replace(std::string_view fieldName, const Value& value) {
  Area& a = openArea();
  int i = a.table->fieldIndex(trim(fieldName));
  if (i < 0) throw UndefinedFault(upperCase(fieldName), "variable not found:");
  writeValues(a, {{i, value}});
}

// All names are resolved before anything is written, so one unknown name leaves the record
// unchanged.
void Workspace::replace(const std::vector<std::pair<std::string, Value>>& fields) {
  Area& a = openArea();
  std::vector<std::pair<int, Value>> values;
  for (const auto& [name, v] : fields) {
    int i = a.table->fieldIndex(trim(name));
    if (i < 0) throw UndefinedFault(upperCase(name), "variable not found:");
    values.emplace_back(i, v);
  }
  writeValues(a, values);
}

// Appends one record and adds its keys to every open index. A held record is kept in memory by the
// table until it is filled in, while others are written at once.
void Workspace::appendRaw(Area& a, std::string_view raw, bool held) {
  changed(a);
  followChange(a, [&] {
    // Every index gains an entry, so all are marked before the append.
    for (OpenIndex& index : a.indexes) index.file->prepareChange();
    std::uint32_t r = held ? a.table->holdAppend(raw) : a.table->appendRecord(raw);
    RecordRef ref{a.table.get(), a.table->record(r), r};
    for (OpenIndex& index : a.indexes) indexInsert(index, keyOf(index, ref), r);
  });
}

// The new record is held in memory until the REPLACE that fills it in writes it whole.
void Workspace::appendBlank() {
  // The appended record becomes current; found is cleared because the move is not a search result.
  Area& a = openArea();
  appendRaw(a, blankRecordOf(*a.table), /*held=*/true);
  a.found = false;
  placeAt(a, a.table->recordCount());
}

// The raw record must be exactly one record long, deletion flag included; no field is checked or
// converted.
void Workspace::appendRecord(std::string_view raw) {
  Area& a = openArea();
  if (raw.size() != static_cast<std::size_t>(a.table->recordLength()))
    throw StoreFault("a record of " + std::to_string(raw.size()) + " bytes for " + a.alias + ", whose records have " +
                     std::to_string(a.table->recordLength()));
  appendRaw(a, raw, /*held=*/false);
  a.found = false;
  placeAt(a, a.table->recordCount());
}

// Only the deletion flag changes. The area's own indexes are left as they are, while other areas
// on the same file mark theirs not clean through tableWritten.
void Workspace::deleteRecord() {
  Area& a = openArea();
  if (a.eof) throw StoreFault("no current record in " + a.alias + " to delete");
  changed(a);
  a.table->setDeleted(a.recno, true);
  tableWritten(a);
}

// Clears the deletion flag on the current record, mirroring deleteRecord.
void Workspace::recall() {
  Area& a = openArea();
  if (a.eof) throw StoreFault("no current record in " + a.alias + " to recall");
  changed(a);
  a.table->setDeleted(a.recno, false);
  tableWritten(a);
}

// Pack and zap write a whole new table beside the old one and rename it over it: a crash
// before the rename leaves the old table as it was, after it the new one is complete.
void Workspace::replaceTableFile(Area& a, const std::function<void(DbfTable& fresh)>& fill) {
  // A new generation is drawn before the file work starts, so readers notice even if the
  // replacement fails.
  changed(a);
  const std::filesystem::path path = a.table->path();
  const std::string dosName = a.table->dosName();
  std::filesystem::path tmp = path;
  tmp += ".~pk";
  // However it ends, the area holds the table on disk (the new one, or the old one left as
  // it was) with its indexes rebuilt.
  OnExit reopen([&] {
    if (!a.table) a.table = DbfTable::open(path, dosName, env());
    rebuildOpenIndexes(a);
    goTopIn(a);
  });
  // Declared after reopen, so on a failure it runs first: the temporary file is removed before the
  // area reopens the table.
  OnFailure removeTemporary([&] {
    std::error_code ec;
    std::filesystem::remove(tmp, ec);
  });
  auto fresh = DbfTable::create(tmp, dosName, a.table->fields(), env());
  fill(*fresh);
  // The new table is closed before the rename, so every byte of it is on disk.
  fresh.reset();
  for (OpenIndex& index : a.indexes) index.file.reset();  // rebuilt on the way out
  // Index files and the old table are released before the rename replaces the file under them.
  a.table.reset();
  store::renameFile(tmp, path, dosName, env());
}

// Copies records not marked deleted into the new file, in record order, in blocks of 8192. For
// example, 20000 live records go in as blocks of 8192, 8192 and 3616.
void Workspace::pack() {
  Area& a = openArea();
  const DbfTable& old = *a.table;
  replaceTableFile(a, [&old](DbfTable& fresh) {
    const std::size_t length = static_cast<std::size_t>(old.recordLength());
    std::string block;
    std::uint32_t inBlock = 0;
    for (std::uint32_t r = 1; r <= old.recordCount(); ++r) {
      const char* rec = old.record(r);
      if (DbfTable::isDeleted(rec)) continue;
      block.append(rec, length);
      if (++inBlock == 8192) {
        fresh.appendRecords(block, inBlock);
        block.clear();
        inBlock = 0;
      }
    }
    // The last block may be empty, with a count of 0, when the live records fill whole blocks or
    // there are none.
    fresh.appendRecords(block, inBlock);
  });
}

// The fill adds nothing, so the table keeps its fields and loses every record; its indexes are
// rebuilt empty.
void Workspace::zap() {
  replaceTableFile(openArea(), [](DbfTable&) {});
}

// ---- filter and relation ----

void Workspace::setFilter(std::string_view condition) {
  // The condition is compiled before the area changes, so an invalid one leaves the old filter in
  // force. The position is not moved, so the current record may now be one the filter hides.
  Area& a = openArea();
  Expression compiled = compile(condition);
  changed(a);
  a.filter = std::move(compiled);
}

// The filter's text as compiled; an area with no filter gives the empty expression's text.
std::string Workspace::filter() const { return area().filter.text(); }

bool Workspace::hasRelation() const { return area().relationTarget != 0; }

// A blank key removes the relation. Otherwise the target must be an open alias and the chain from
// it must not lead back here.
void Workspace::setRelation(std::string_view keyText, std::string_view targetAlias) {
  Area& a = openArea();
  changed(a);
  if (trim(keyText).empty()) {
    a.relation = Expression();
    a.relationTarget = 0;
    return;
  }
  int target = areaOf(targetAlias);
  if (target == 0) throw UndefinedFault(upperCase(targetAlias), "alias not found:");
  // A chain of relations must not lead back here.
  for (int t = target, hops = 0; t != 0 && hops <= kAreas; t = areas_[static_cast<std::size_t>(t)].relationTarget, ++hops)
    if (t == current_) throw StoreFault("relation would lead back to " + a.alias);
  a.relation = compile(keyText);
  a.relationTarget = target;
  // The target is placed at once, from this area's current record.
  syncRelation(a);
}

// ---- scoped operations ----

std::vector<std::uint32_t> Workspace::visibleRecords(Area& a, const Expression& condition) {
  // Walks the controlling order from the top, honouring the filter, and lists the records the
  // condition accepts, in walk order. The area is left at end of table, or on the last record it
  // could reach.
  std::vector<std::uint32_t> records;
  goTopIn(a);
  while (!a.eof) {
    if (condition.test(currentRef(a), services_)) records.push_back(a.recno);
    if (!stepIn(a, true)) break;
  }
  return records;
}

// Replacing while walking an order would move records under the walk (a record whose key
// changes can be met twice or not at all), so the records are chosen first, then changed.
std::size_t Workspace::replaceAll(std::string_view fieldName, const Value& value, std::string_view condition) {
  Area& a = openArea();
  int i = a.table->fieldIndex(trim(fieldName));
  if (i < 0) throw UndefinedFault(upperCase(fieldName), "variable not found:");
  a.table->encode(i, value);  // a type mismatch fails before anything changes
  std::vector<std::uint32_t> records = visibleRecords(a, compile(condition));
  writeInRecords(a, i, value, records);
  return records.size();
}

// Like replaceAll, but for a list of records the caller has chosen; no filter or condition is
// applied to it.
void Workspace::replaceInRecords(std::string_view fieldName, const Value& value,
                                 const std::vector<std::uint32_t>& records) {
  Area& a = openArea();
  int i = a.table->fieldIndex(trim(fieldName));
  if (i < 0) throw UndefinedFault(upperCase(fieldName), "variable not found:");
  writeInRecords(a, i, value, records);
}

namespace {

// True when an index key may read the field: its name appears in the key's text as a word.
// A word inside a string constant counts too, which only costs the quick way.
bool keyMentions(const std::string& keyText, std::string_view upperField) {
  // For example, key text "NAME+CALLSIGN" does not mention field "CALL": it is found at position
  // 5, but the "S" after it is a word character.
  const std::string key = upperCase(keyText);
  auto word = [](char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; };
  for (std::size_t at = key.find(upperField); at != std::string::npos; at = key.find(upperField, at + 1)) {
    const std::size_t end = at + upperField.size();
    if ((at == 0 || !word(key[at - 1])) && (end == key.size() || !word(key[end]))) return true;
  }
  return false;
}

}  // namespace

// A field no open index reads is written in a few large writes; otherwise record by record,
// keeping the indexes in step.
void Workspace::writeInRecords(Area& a, int field, const Value& value, const std::vector<std::uint32_t>& records) {
  // Whether any open index's key text mentions the field decides the method: mentioned, each
  // record goes through writeValues so its index entries move; not mentioned, one bulk write
  // suffices.
  const std::string bytes = a.table->encode(field, value);  // a type mismatch fails before anything changes
  const std::string upperField = upperCase(a.table->fields()[static_cast<std::size_t>(field)].name);
  bool keyed = false;
  for (const OpenIndex& index : a.indexes) keyed = keyed || keyMentions(index.key.text(), upperField);
  if (keyed) {
    for (std::uint32_t r : records) {
      // Each record is made current so writeValues, which works on the current record, can write
      // it.
      placeAt(a, r);
      writeValues(a, {{field, value}});
    }
  } else if (!records.empty()) {
    // Chosen in an index's order, written in file order.
    std::vector<std::uint32_t> inFileOrder = records;
    // is_sorted spares the copy a sort when the records were chosen in record order.
    if (!std::is_sorted(inFileOrder.begin(), inFileOrder.end())) std::sort(inFileOrder.begin(), inFileOrder.end());
    changed(a);
    a.table->writeFieldInRecords(field, bytes, inFileOrder);
    tableWritten(a);
  }
  // Either way the area ends at end of table.
  placeAtEnd(a);
}

// The value expression is evaluated against each record in turn, so each may get a different
// value. Each record is encoded and written separately, so a value of the wrong kind in a later
// record stops the run after earlier records are written.
std::size_t Workspace::replaceAllWith(std::string_view fieldName, std::string_view valueText,
                                      std::string_view condition) {
  Area& a = openArea();
  int i = a.table->fieldIndex(trim(fieldName));
  if (i < 0) throw UndefinedFault(upperCase(fieldName), "variable not found:");
  Expression value = compile(valueText);
  std::vector<std::uint32_t> records = visibleRecords(a, compile(condition));
  for (std::uint32_t r : records) {
    placeAt(a, r);
    writeValues(a, {{i, value.evaluate(currentRef(a), services_)}});
  }
  placeAtEnd(a);
  return records.size();
}

// DELETE and RECALL with a condition share markAll and differ only in the flag set.
std::size_t Workspace::deleteAll(std::string_view condition) { return markAll(condition, true); }

std::size_t Workspace::recallAll(std::string_view condition) { return markAll(condition, false); }

// Sets or clears the deletion flag on each visible record the condition accepts; keys do not
// change, so the area's own indexes are not touched.
std::size_t Workspace::markAll(std::string_view condition, bool deleted) {
  Area& a = openArea();
  std::vector<std::uint32_t> records = visibleRecords(a, compile(condition));
  changed(a);
  for (std::uint32_t r : records) a.table->setDeleted(r, deleted);
  // Other areas' indexes are marked not clean only when a record actually changed.
  if (!records.empty()) tableWritten(a);
  placeAtEnd(a);
  return records.size();
}

// Counts visible records the condition accepts, walking the controlling order, and leaves the area
// at end of table.
std::size_t Workspace::count(std::string_view condition) {
  Area& a = openArea();
  Expression c = compile(condition);
  std::size_t n = 0;
  goTopIn(a);
  while (!a.eof) {
    if (c.test(currentRef(a), services_)) ++n;
    if (!stepIn(a, true)) break;
  }
  placeAtEnd(a);
  return n;
}

bool Workspace::locate(std::string_view condition) {
  Area& a = openArea();
  // The condition is kept in the area so continueLocate can carry on with it.
  a.locateCondition = compile(condition);
  goTopIn(a);
  while (!a.eof) {
    // The first match stays current with found set; no match leaves the area at end with found
    // false.
    if (a.locateCondition.test(currentRef(a), services_)) {
      a.found = true;
      return true;
    }
    if (!stepIn(a, true)) break;
  }
  placeAtEnd(a);
  a.found = false;
  return false;
}

// Searches from the record after the current one with the condition of the last locate; at end of
// table it fails at once.
bool Workspace::continueLocate() {
  Area& a = openArea();
  while (!a.eof && stepIn(a, true)) {
    if (a.locateCondition.test(currentRef(a), services_)) {
      a.found = true;
      return true;
    }
  }
  placeAtEnd(a);
  a.found = false;
  return false;
}

// ---- whole tables ----

void Workspace::createTable(std::string_view dosName, std::vector<FieldDef> fields) {
  // The table is created and closed at once; use opens it when it is needed.
  DbfTable::create(hostPath(dosName), std::string(dosName), std::move(fields), env()).reset();
}

// The new table gets the current area's fields and no records.
void Workspace::copyStructure(std::string_view dosName) { createTable(dosName, structure()); }

// After an append of records from another file: on the last one appended, or at the top
// when there was none.
std::size_t Workspace::afterAppending(Area& a, std::size_t appended) {
  // Appending from another file leaves the area on the last appended record, or at the top when
  // nothing was appended.
  if (appended > 0)
    placeAt(a, a.table->recordCount());
  else
    goTopIn(a);
  return appended;
}

// Appends records from another table that pass the condition. Fields are matched by name, and
// target fields the source lacks stay blank, or false when logical. The source is opened read-only
// and the condition is tested against source records.
std::size_t Workspace::appendFrom(std::string_view dosName, std::string_view conditionText) {
  Area& a = openArea();
  auto source = DbfTable::open(hostPath(dosName), std::string(dosName), env(), /*readOnly=*/true);
  Expression condition = compile(conditionText);
  const DbfTable& target = *a.table;
  std::vector<int> from;
  for (const FieldDef& f : target.fields()) from.push_back(source->fieldIndex(f.name));
  const std::string blank = blankRecordOf(target);
  std::size_t appended = 0;
  const std::uint32_t sourceCount = source->recordCount();
  for (std::uint32_t r = 1; r <= sourceCount; ++r) {
    const char* rec = source->record(r);
    if (!condition.test(RecordRef{source.get(), rec, r}, services_)) continue;
    std::string raw = blank;
    // A source record marked deleted ('*') arrives marked deleted; any other flag arrives as a
    // live record.
    raw[0] = rec[0] == '*' ? '*' : ' ';
    for (std::size_t i = 0; i < from.size(); ++i) {
      if (from[i] < 0) continue;
      const FieldDef& tf = target.fields()[i];
      const FieldDef& sf = source->fields()[static_cast<std::size_t>(from[i])];
      std::string bytes;
      // Raw bytes are copied only when type, width and decimals all agree, and never for logical
      // or date fields, which are decoded and encoded again.
      if (sf.type == tf.type && sf.width == tf.width && sf.decimals == tf.decimals &&
          tf.type != FieldType::Logical && tf.type != FieldType::Date) {
        bytes = std::string(source->text(rec, from[i]));
      } else if (sf.type == tf.type) {
        // Same kind but another layout: for example, a numeric 8,2 source into a numeric 10,2
        // target is read as a number and formatted anew.
        bytes = target.encode(static_cast<int>(i), source->value(rec, from[i]));
      } else {
        // Unlike kinds meet through their text, as dBASE converts them.
        bytes = fieldFromText(tf, trimLeft(source->text(rec, from[i])));
      }
      std::memcpy(raw.data() + tf.offset, bytes.data(), static_cast<std::size_t>(tf.width));
    }
    // Each record is appended at once rather than held, since it is complete when appended.
    appendRaw(a, raw);
    ++appended;
  }
  return afterAppending(a, appended);
}

// Appends records from a plain text file with fixed columns: each field takes the next width
// characters of a line, in field order. The file is read whole into memory first.
std::size_t Workspace::appendSdf(std::string_view dosName) {
  Area& a = openArea();
  File in(hostPath(dosName), File::Mode::Read, std::string(dosName), env());
  std::string bytes(static_cast<std::size_t>(in.size()), '\0');
  bytes.resize(in.readAt(0, bytes.data(), bytes.size()));
  const DbfTable& target = *a.table;
  const std::string blank = blankRecordOf(target);
  std::size_t appended = 0;
  std::size_t pos = 0;
  while (pos < bytes.size()) {
    if (bytes[pos] == 0x1A) break;  // Ctrl-Z at the start of a line ends the file
    std::size_t end = bytes.find_first_of("\r\n", pos);
    if (end == std::string::npos) end = bytes.size();
    std::string_view line(bytes.data() + pos, end - pos);
    // One line end is CR, LF, or CR followed by LF.
    pos = end;
    // For example, "A\r\nB" gives end 1; the CR moves pos to 2, and the LF after that CR moves it
    // to 3, so CR and LF together count as one line end.
    if (pos < bytes.size() && bytes[pos] == '\r') ++pos;
    // An LF is consumed only straight after the line or after a CR, so "\n\r" counts as two line
    // ends and yields an empty line, skipped below.
    if (pos < bytes.size() && bytes[pos] == '\n' && (pos == end || bytes[pos - 1] == '\r')) ++pos;
    if (pos == end && pos < bytes.size()) ++pos;
    // A line with nothing on it (an extra line end) makes no record: an empty record would
    // only become an empty contact.
    if (line.empty()) continue;
    std::string raw = blank;
    std::size_t column = 0;
    for (const FieldDef& f : target.fields()) {
      // A short line leaves the later fields blank: with fields of widths 6 and 10, the line
      // "K1ABC" fills the first and gives the second an empty piece.
      std::string_view piece = column < line.size() ? line.substr(column) : std::string_view();
      std::string fieldBytes = fieldFromText(f, piece);
      std::memcpy(raw.data() + f.offset, fieldBytes.data(), static_cast<std::size_t>(f.width));
      column += static_cast<std::size_t>(f.width);
    }
    appendRaw(a, raw);
    ++appended;
  }
  return afterAppending(a, appended);
}

// ---- files ----

std::filesystem::path Workspace::hostPath(std::string_view dosName) const {
  // DOS names are turned into host paths through the drive table; a drive it does not know is
  // reported as a missing file.
  auto path = drives_.resolve(dosName);
  if (!path) throw OpenFault(std::string(dosName), ENOENT, "no such drive for");
  return *path;
}

// False for a name the drive table cannot resolve and for anything that is not a regular file,
// such as a folder.
bool Workspace::fileExists(std::string_view dosName) const {
  auto path = drives_.resolve(dosName);
  std::error_code ec;
  return path && std::filesystem::is_regular_file(*path, ec);
}

// A missing file or unknown drive is not an error; only a removal that fails with an error code
// throws.
void Workspace::deleteFile(std::string_view dosName) {
  auto path = drives_.resolve(dosName);
  if (!path) return;
  std::error_code ec;
  if (!std::filesystem::exists(*path, ec)) return;
  if (!std::filesystem::remove(*path, ec) && ec)
    throw OpenFault(std::string(dosName), ec.value(), "cannot delete");
}

// Both names must resolve, the source must exist and the target must not, so a rename never
// overwrites a file.
void Workspace::renameFile(std::string_view from, std::string_view to) {
  std::filesystem::path source = hostPath(from);
  std::filesystem::path target = hostPath(to);
  std::error_code ec;
  if (!std::filesystem::exists(source, ec)) throw OpenFault(std::string(from), ENOENT, "cannot rename");
  if (std::filesystem::exists(target, ec)) throw OpenFault(std::string(to), EEXIST, "cannot rename to");
  store::renameFile(source, target, std::string(from), env());
}

// The whole file is read into memory and written out as one.
void Workspace::copyFile(std::string_view from, std::string_view to) {
  syncTables();  // an open table is copied with its header up to date
  File in(hostPath(from), File::Mode::Read, std::string(from), env());
  std::string bytes(static_cast<std::size_t>(in.size()), '\0');
  bytes.resize(in.readAt(0, bytes.data(), bytes.size()));
  writeFileWhole(hostPath(to), bytes, std::string(to), env());
}

// The drive table answers directly; no table state is involved.
std::uint64_t Workspace::freeBytes(int drive) const { return drives_.freeBytes(drive); }

// ---- the station lock ----

Workspace::LockResult Workspace::lockStation(std::string_view dosName, int waitMillis) {
  // Any lock already held is released first, so a workspace holds one station lock at most. The
  // lock is taken on the folder that holds the named file.
  unlockStation();
  std::filesystem::path folder = hostPath(dosName).parent_path();
  // A bare file name has no parent folder, so the current folder is used.
  if (folder.empty()) folder = ".";
  switch (lockFile(folder, waitMillis, &lockFd_)) {
    case FileLock::Taken: return LockResult::Taken;
    case FileLock::InUse: return LockResult::InUse;
    case FileLock::NotPossible: break;
  }
  return LockResult::NotPossible;
}

// lockFd_ of -1 marks that no lock is held; the destructor calls this too.
void Workspace::unlockStation() {
  unlockFile(lockFd_);
  lockFd_ = -1;
}

// ---- values that cannot be read ----

std::vector<std::uint32_t> Workspace::unreadableRecords() const {
  // Lists, in record order, the records where any non-character field cannot be read; deleted
  // records are included, and each record is listed once.
  const DbfTable& t = *openArea().table;
  std::vector<int> checked;
  for (std::size_t i = 0; i < t.fields().size(); ++i)
    if (t.fields()[i].type != FieldType::Character) checked.push_back(static_cast<int>(i));
  std::vector<std::uint32_t> records;
  for (std::uint32_t r = 1; r <= t.recordCount(); ++r) {
    const char* rec = t.record(r);
    for (int i : checked)
      if (t.unreadable(rec, i)) {
        records.push_back(r);
        break;
      }
  }
  return records;
}

// ---- settings files ----

void Workspace::saveMemory(std::string_view dosName, const MemoryVariables& variables, std::string_view pattern) {
  // Saving and restoring memory variables only resolve the DOS name here and pass the work on to
  // the memory file code.
  saveMemoryFile(hostPath(dosName), std::string(dosName), variables, pattern, env());
}

std::size_t Workspace::restoreMemory(std::string_view dosName, MemoryVariables& variables) {
  return restoreMemoryFile(hostPath(dosName), std::string(dosName), variables, env());
}

}  // namespace talvo::store
