// An index file: one key expression over one table, kept as a B+tree of fixed-size pages on
// disk. This is the program's own format (index files are never shipped and can always be
// rebuilt from their table).
//
// Why a B+tree on disk: seek, skip, append and replace must cost O(log n), appending a QSO
// with five indexes open must not rewrite index files, and a log of a million contacts with
// five indexes open must fit in little memory. A page tree does all three: an insert touches
// one leaf (and, rarely, the pages above it), pages are cached a bounded number at a time, and
// the tree is written back lazily.
//
// Layout (pages of 4096 bytes, numbers little-endian):
//   page 0  header: "TALVOIDX", version, page size, key length, key type (C N D L), unique
//           flag, clean flag, root page, page count, entry count, first leaf, the table's
//           fingerprint (record count, file size, modification time), the key expression
//           text, and a checksum of the header.
//   pages   leaves and inner pages, each with a 16-byte page head (type, entry count, next
//           and previous leaf, checksum) followed by entries. A leaf entry is the key bytes
//           followed by the record number big-endian, so one memcmp orders entries by key and
//           then by record number (equal keys in record order). An inner entry adds the child
//           page number; entry i leads to the keys from its own up to entry i+1's.
//
// Trust: the header is marked not clean before the first change is written and clean again
// only after all changed pages are on disk together with the fingerprint of the table at
// that moment. On open the header, every page checksum, every page's order and the entry
// count are verified and the fingerprint is compared with the table; any doubt (a crash
// while open, a table changed by another program, a damaged file) means the caller rebuilds
// the index. Deleting entries leaves pages under-full (a rebuild compacts them).
//
// The rules of trust, each held by the tests whose names begin with its number (I1_...);
// a new index file is written and renamed into place as every replaced file is (T4 of
// store/workspace.h).
//
//   I1 An index file is used only when its header is sound (name, version, checksum, sizes
//      and pages within the file), it is marked clean, its fingerprint is the table's as it
//      is now, and every page's checksum, type, count and order hold with the entries adding
//      up to the header's count. Anything else is refused and the index rebuilt from its
//      table; no file, however damaged, is a reason to guess.
//   I2 The header is marked not clean before the first change of a session reaches the file,
//      and clean again only after every changed page is written, together with the table's
//      fingerprint at that moment: a crash in between leaves an index the next open rebuilds.
//   I3 An index that missed a change of its table (the change failed half-way) is never
//      marked clean again, not even by a clean close.
//   I4 An index is trusted only for the key its caller expects: a sound index of another key
//      under the same name is rebuilt.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <list>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "store/dbf_table.h"
#include "store/file_io.h"

namespace talvo::store {

enum class KeyType : char { Character = 'C', Numeric = 'N', Date = 'D', Logical = 'L' };

class IndexFile {
 public:
  static constexpr int kPageSize = 4096;
  static constexpr int kMaxKeyLength = 240;

  struct Definition {
    std::string expression;
    KeyType keyType = KeyType::Character;
    int keyLength = 0;
    bool unique = false;
  };

  // A position in key order. It stays usable only while the index is unchanged; after a
  // change the caller finds its entry again (see generation()).
  struct Cursor {
    std::uint32_t page = 0;
    int slot = 0;
    std::uint64_t generation = 0;
  };

  // Opens an index file if it can be trusted for a table in state `table`; nullopt with the
  // reason in *why when it cannot (the caller then rebuilds it). Throws OpenFault only when
  // the file cannot be opened at all.
  // When the header itself is sound, *header receives its definition even if the index is
  // refused, so the caller can rebuild it with the same key.
  static std::unique_ptr<IndexFile> open(const std::filesystem::path& path, std::string dosName, FileEnv env,
                                         const DbfTable::Fingerprint& table, std::string* why = nullptr,
                                         std::optional<Definition>* header = nullptr);
  // The key of record recno, keyLength bytes (a shorter key is padded with blanks).
  using KeySource = std::function<std::string(std::uint32_t recno)>;

  // Writes a new index file over records 1..records, whose keys keyOf gives, and opens it.
  // With a unique definition only the first record of each key value is kept. When the disk
  // has no room for it, the index is built in memory for this run instead.
  static std::unique_ptr<IndexFile> build(const std::filesystem::path& path, std::string dosName, FileEnv env,
                                          const Definition& definition, std::uint32_t records,
                                          const KeySource& keyOf, const DbfTable::Fingerprint& table);
  ~IndexFile();
  IndexFile(const IndexFile&) = delete;
  IndexFile& operator=(const IndexFile&) = delete;

  const Definition& definition() const { return definition_; }
  const std::string& dosName() const { return file_.dosName(); }
  const std::filesystem::path& path() const { return file_.path(); }
  std::uint64_t entryCount() const { return entryCount_; }
  std::uint64_t generation() const { return generation_; }
  int entrySize() const { return definition_.keyLength + 4; }

  // Navigation; each returns false when there is no such entry (end or beginning of index).
  bool first(Cursor& c);
  bool last(Cursor& c);
  bool next(Cursor& c);
  bool prev(Cursor& c);
  // The first entry whose key is not below `key` (a shorter key compares as its prefix).
  bool lowerBound(std::string_view key, Cursor& c);
  // The entry of this exact key and record number.
  bool find(std::string_view key, std::uint32_t recno, Cursor& c);
  // The first entry not below (key, recno).
  bool lowerBoundEntry(std::string_view key, std::uint32_t recno, Cursor& c);
  bool current(const Cursor& c) const { return c.generation == generation_; }

  std::string_view key(const Cursor& c);
  // The record number of the entry after c when it lies in the same page (0 otherwise):
  // lets a walk in key order fetch the next record ahead of time.
  std::uint32_t peekNextRecno(const Cursor& c);
  std::uint32_t recno(const Cursor& c);

  // Keys are given as exactly keyLength bytes.
  void insert(std::string_view key, std::uint32_t recno);
  bool erase(std::string_view key, std::uint32_t recno);
  // Does any entry have this key (unique indexes)? Returns its record number.
  std::optional<std::uint32_t> findKey(std::string_view key);

  // Marks the file not clean before a change of the table that this index must follow is
  // written: a crash between the two then leaves an index the next open rebuilds.
  void prepareChange();
  // The index missed a change of its table (a change failed half-way): it is marked not
  // clean and never marked clean again, so the next open rebuilds it.
  void invalidate();
  bool invalidated() const { return invalidated_; }
  // Writes every changed page and marks the file clean for the table in state `table`. A
  // table changed only where this index does not look (a comment edited, a record marked
  // deleted) gets its new state stamped too, so a clean close leaves the index trusted.
  void flush(const DbfTable::Fingerprint& table);
  void setCacheLimit(std::size_t pages) { cacheLimit_ = pages; }

  // Makes the checksums of a whole index file held in memory right again (the header's and
  // every whole page's). For the fuzz tests: a changed byte then reaches the checks behind
  // the checksums instead of stopping at them.
  static void reseal(std::string& file);

 private:
  struct Frame {
    std::unique_ptr<unsigned char[]> data;
    bool dirty = false;
    std::list<std::uint32_t>::iterator lru;
  };

  class PageRun;
  IndexFile(File file, FileEnv env);
  // The steps of build(): every record's entry, their order, the leaves, the pages above.
  static std::string collectEntries(const Definition& definition, std::uint32_t records, const KeySource& keyOf);
  static std::vector<std::uint32_t> sortEntries(const std::string& entries, std::size_t entrySize);
  void writeTree(const Definition& definition, const std::string& entries, const std::vector<std::uint32_t>& order,
                 const DbfTable::Fingerprint& table);
  static std::unique_ptr<IndexFile> buildInMemory(const std::filesystem::path& path, std::string dosName,
                                                  const Definition& definition, const std::string& entries,
                                                  const std::vector<std::uint32_t>& order,
                                                  const DbfTable::Fingerprint& table);
  std::vector<std::pair<std::string, std::uint32_t>> writeLeaves(PageRun& out, const std::string& entries,
                                                                 const std::vector<std::uint32_t>& order);
  std::uint32_t writeInnerPages(PageRun& out, std::vector<std::pair<std::string, std::uint32_t>> level);
  bool readHeaderAndVerify(const DbfTable::Fingerprint& table, std::string* why,
                           std::optional<Definition>* header);
  void writeHeader(bool clean, const DbfTable::Fingerprint& table);
  unsigned char* page(std::uint32_t number);
  unsigned char* allocate(unsigned char type, std::uint32_t& number);
  void touch(std::uint32_t number);
  void markDirty(std::uint32_t number);
  void trimCache();
  void writePage(std::uint32_t number, unsigned char* data);
  void beginChange();
  std::uint32_t descend(const unsigned char* target, std::vector<std::pair<std::uint32_t, int>>* path);
  void insertIntoParent(std::vector<std::pair<std::uint32_t, int>>& path, const unsigned char* separator,
                        std::uint32_t child);
  int leafLowerBound(const unsigned char* leaf, const unsigned char* target) const;
  bool settle(Cursor& c);  // move a cursor off the end of a leaf onto the next entry
  std::string makeTarget(std::string_view key, std::uint32_t recno) const;

  File file_;
  FileEnv env_;
  Definition definition_;
  std::uint32_t root_ = 0;
  std::uint32_t pageCount_ = 0;
  std::uint32_t firstLeaf_ = 0;
  std::uint64_t entryCount_ = 0;
  std::uint64_t generation_ = 1;
  bool clean_ = true;
  bool invalidated_ = false;
  DbfTable::Fingerprint stamp_;  // the table state the header last vouched for
  int leafCapacity_ = 0;
  int innerCapacity_ = 0;
  std::size_t cacheLimit_ = 1024;
  std::unordered_map<std::uint32_t, Frame> cache_;
  std::list<std::uint32_t> lru_;
};

}  // namespace talvo::store
