/*
 * Keeps a sorted index of fixed-length keys, each paired with a big-endian record number, as a B+
 * tree in a file of fixed-size pages: page 0 is a header, and every other page is a leaf or an
 * inner page. build turns keys from a caller-supplied source into sorted entries and writes the
 * tree bottom-up through PageRun into a temporary file. That file is renamed into place and
 * reopened; when the disk is full, the tree is built in a memory file instead. open reads the
 * header and checks every page before the index is used. After that, lookups and cursor moves go
 * through an LRU page cache; a change marks the header unclean first, and flush writes dirty
 * pages, syncs, then marks the header clean with the table's fingerprint.
 */
#include "store/index_file.h"

#include <algorithm>
#include <cstring>

#include "store/byte_order.h"
#include "store/faults.h"
#include "store/scope_guard.h"

namespace talvo::store {
namespace {

// Page 0 must begin with these 8 bytes; any other start is rejected as not an index file.
constexpr char kMagic[8] = {'T', 'A', 'L', 'V', 'O', 'I', 'D', 'X'};
// Written at header offset 8; a file with another value is rejected, as is one whose stored page
// size differs from kPageSize.
constexpr std::uint32_t kVersion = 1;
// Bytes before the first entry of every tree page: type at 0, 16-bit entry count at 2, next leaf
// at 4, previous leaf at 8, page checksum at 12.
constexpr int kPageHead = 16;
// Values of the type byte; verification rejects a page carrying any other value.
constexpr unsigned char kLeaf = 1;
constexpr unsigned char kInner = 2;
// Bounds the expression length both when building and when reading the header, where the
// expression is stored from offset 72.
constexpr int kMaxExpression = 1024;
// The header checksum occupies the last 4 bytes of page 0 and covers every byte before them.
constexpr int kHeaderChecksumAt = IndexFile::kPageSize - 4;

// Record numbers are stored big-endian so that comparing whole entries with memcmp orders them
// numerically after the key: 255 becomes 00 00 00 FF and 256 becomes 00 00 01 00, which sorts
// after it.
void putBe32(unsigned char* p, std::uint32_t v) {
  p[0] = static_cast<unsigned char>(v >> 24);
  p[1] = static_cast<unsigned char>(v >> 16);
  p[2] = static_cast<unsigned char>(v >> 8);
  p[3] = static_cast<unsigned char>(v);
}
std::uint32_t getBe32(const unsigned char* p) {
  return (static_cast<std::uint32_t>(p[0]) << 24) | (p[1] << 16) | (p[2] << 8) | p[3];
}

// Folds 8 bytes at a time into a 64-bit state with multiply and shift mixing, then the remaining 0
// to 7 bytes singly, and returns the high half XORed into the low half.
std::uint32_t checksum(const unsigned char* data, std::size_t size) {
  std::uint64_t h = 0x9E3779B97F4A7C15ull;
  std::size_t i = 0;
  for (; i + 8 <= size; i += 8) {
    std::uint64_t w;
    std::memcpy(&w, data + i, 8);
    h = (h ^ w) * 0x100000001B3ull;
    h ^= h >> 29;
  }
  for (; i < size; ++i) h = (h ^ data[i]) * 0x100000001B3ull;
  return static_cast<std::uint32_t>(h ^ (h >> 32));
}

// Page checksum with its own field counted as zero.
std::uint32_t pageChecksum(const unsigned char* page) {
  unsigned char saved[4];
  // Bytes 12 to 15 are zeroed in the buffer while summing and put back before returning, so the
  // stored value can still be compared with the result.
  std::memcpy(saved, page + 12, 4);
  std::memset(const_cast<unsigned char*>(page) + 12, 0, 4);
  std::uint32_t sum = checksum(page, IndexFile::kPageSize);
  std::memcpy(const_cast<unsigned char*>(page) + 12, saved, 4);
  return sum;
}

unsigned char pageType(const unsigned char* p) { return p[0]; }
int pageCountOf(const unsigned char* p) { return getLe<std::uint16_t>(p + 2); }
void setCount(unsigned char* p, int n) { putLe<std::uint16_t>(p + 2, static_cast<std::uint16_t>(n)); }
// Leaf neighbours are page numbers; 0 means none, since page 0 is always the header.
std::uint32_t nextOf(const unsigned char* p) { return getLe<std::uint32_t>(p + 4); }
std::uint32_t prevOf(const unsigned char* p) { return getLe<std::uint32_t>(p + 8); }
void setNext(unsigned char* p, std::uint32_t v) { putLe<std::uint32_t>(p + 4, v); }
void setPrev(unsigned char* p, std::uint32_t v) { putLe<std::uint32_t>(p + 8, v); }

}  // namespace

IndexFile::IndexFile(File file, FileEnv env) : file_(std::move(file)), env_(env) {}

IndexFile::~IndexFile() = default;

// Returns null, storing the reason in why when it is given, if the header or any page fails the
// checks in readHeaderAndVerify.
std::unique_ptr<IndexFile> IndexFile::open(const std::filesystem::path& path, std::string dosName, FileEnv env,
                                           const DbfTable::Fingerprint& table, std::string* why,
                                           std::optional<Definition>* header) {
  File file(path, File::Mode::ReadWrite, std::move(dosName), env);
  std::unique_ptr<IndexFile> index(new IndexFile(std::move(file), env));
  if (!index->readHeaderAndVerify(table, why, header)) return nullptr;
  return index;
}

bool IndexFile::readHeaderAndVerify(const DbfTable::Fingerprint& table, std::string* why,
                                    std::optional<Definition>* header) {
  auto reject = [&](const char* reason) {
    if (why) *why = reason;
    return false;
  };
  std::vector<unsigned char> head(kPageSize);
  std::uint64_t size = file_.size();
  if (size < static_cast<std::uint64_t>(kPageSize) || file_.readAt(0, head.data(), kPageSize) != kPageSize)
    return reject("truncated header");
  const unsigned char* h = head.data();
  if (std::memcmp(h, kMagic, 8) != 0) return reject("not an index file");
  // The header checksum is checked before any field is decoded, so an altered header never feeds
  // the range checks below.
  if (getLe<std::uint32_t>(h + kHeaderChecksumAt) != checksum(h, kHeaderChecksumAt)) return reject("damaged header");
  if (getLe<std::uint32_t>(h + 8) != kVersion || getLe<std::uint32_t>(h + 12) != kPageSize)
    return reject("other index version");
  // Header layout: key length at 16, key type 18, unique flag 19, clean flag 20, root 24, page
  // count 28, entry count 32, table fingerprint 40 to 63, expression length 64, first leaf 68,
  // expression from 72.
  definition_.keyLength = getLe<std::uint16_t>(h + 16);
  definition_.keyType = static_cast<KeyType>(h[18]);
  definition_.unique = h[19] != 0;
  bool clean = h[20] == 1;
  root_ = getLe<std::uint32_t>(h + 24);
  pageCount_ = getLe<std::uint32_t>(h + 28);
  entryCount_ = getLe<std::uint64_t>(h + 32);
  DbfTable::Fingerprint stamp{getLe<std::uint32_t>(h + 40), getLe<std::uint64_t>(h + 48),
                              getLe<std::int64_t>(h + 56)};
  int exprLength = getLe<std::uint16_t>(h + 64);
  firstLeaf_ = getLe<std::uint32_t>(h + 68);
  if (exprLength < 1 || exprLength > kMaxExpression) return reject("damaged header");
  definition_.expression.assign(reinterpret_cast<const char*>(h + 72), static_cast<std::size_t>(exprLength));
  if (definition_.keyLength < 1 || definition_.keyLength > kMaxKeyLength) return reject("damaged header");
  KeyType kt = definition_.keyType;
  if (kt != KeyType::Character && kt != KeyType::Numeric && kt != KeyType::Date && kt != KeyType::Logical)
    return reject("damaged header");
  // The definition is handed out before the clean, fingerprint and length checks, so a caller
  // still learns how a stale or unclosed index was defined even when it is rejected.
  if (header) *header = definition_;
  // A 0 flag means a change began through beginChange, prepareChange or invalidate and no later
  // flush marked the file clean.
  if (!clean) return reject("not closed cleanly");
  // The index is accepted only against the exact table record count, size and modification time it
  // was written with.
  if (!(stamp == table)) return reject("table changed since the index was written");
  // The file must be exactly pageCount_ pages long, at least the header plus one tree page.
  if (pageCount_ < 2 || size != static_cast<std::uint64_t>(pageCount_) * kPageSize) return reject("wrong file length");
  if (root_ < 1 || root_ >= pageCount_ || firstLeaf_ < 1 || firstLeaf_ >= pageCount_) return reject("damaged header");

  // Leaf slots hold one entry; inner slots hold an entry plus a 4-byte child number. If a page
  // held 4096 bytes and entries were 14 bytes, a leaf would take 4080 / 14 = 291 entries and an
  // inner page 4080 / 18 = 226.
  leafCapacity_ = (kPageSize - kPageHead) / entrySize();
  innerCapacity_ = (kPageSize - kPageHead) / (entrySize() + 4);

  // Every page: checksum, type, count within capacity, entries in order; leaves together
  // must hold exactly the entries the header counts.
  const int chunkPages = 256;
  std::vector<unsigned char> chunk(static_cast<std::size_t>(chunkPages) * kPageSize);
  std::uint64_t leafEntries = 0;
  for (std::uint32_t first = 1; first < pageCount_; first += chunkPages) {
    // The last chunk may be shorter: with pageCount_ 301 the first pass reads pages 1 to 256 and
    // the second starts at 257 and reads 44.
    std::uint32_t n = std::min<std::uint32_t>(chunkPages, pageCount_ - first);
    std::size_t bytes = static_cast<std::size_t>(n) * kPageSize;
    if (file_.readAt(static_cast<std::uint64_t>(first) * kPageSize, chunk.data(), bytes) != bytes)
      return reject("wrong file length");
    for (std::uint32_t i = 0; i < n; ++i) {
      const unsigned char* p = chunk.data() + static_cast<std::size_t>(i) * kPageSize;
      // The stored checksum must match one computed with its own field zeroed, as emit and
      // writePage compute it.
      if (getLe<std::uint32_t>(p + 12) != pageChecksum(p)) return reject("damaged page");
      int count = pageCountOf(p);
      int stride;
      if (pageType(p) == kLeaf) {
        // Leaves may be empty, since erase never removes a leaf; their neighbour links only need
        // to lie inside the file.
        if (count > leafCapacity_) return reject("damaged page");
        if (nextOf(p) >= pageCount_ || prevOf(p) >= pageCount_) return reject("damaged page");
        stride = entrySize();
        leafEntries += static_cast<std::uint64_t>(count);
      } else if (pageType(p) == kInner) {
        // An inner page needs at least one child, and every child number must name a tree page
        // inside the file.
        if (count < 1 || count > innerCapacity_) return reject("damaged page");
        stride = entrySize() + 4;
        for (int e = 0; e < count; ++e) {
          std::uint32_t child = getLe<std::uint32_t>(p + kPageHead + e * stride + entrySize());
          if (child < 1 || child >= pageCount_) return reject("damaged page");
        }
      } else {
        return reject("damaged page");
      }
      // Entries must be strictly ascending within a page, so equal neighbours are rejected too;
      // for inner pages only the entry part of each slot is compared, not the child number.
      for (int e = 1; e < count; ++e)
        if (std::memcmp(p + kPageHead + (e - 1) * stride, p + kPageHead + e * stride,
                        static_cast<std::size_t>(entrySize())) >= 0)
          return reject("entries out of order");
    }
  }
  // The leaves' counts summed over the whole file must equal the header's entry count.
  if (leafEntries != entryCount_) return reject("entry count does not match");
  // clean_ and stamp_ let flush skip rewriting the header when nothing changed and the table is
  // unchanged.
  clean_ = true;
  stamp_ = stamp;
  return true;
}

// Rewrites page 0 from the in-memory fields and records the flag and fingerprint in clean_ and
// stamp_, which flush and the change methods consult.
void IndexFile::writeHeader(bool clean, const DbfTable::Fingerprint& table) {
  // Starts from zeros so unused bytes, including those after the expression, are always 0 and the
  // checksum is reproducible.
  std::vector<unsigned char> head(kPageSize, 0);
  unsigned char* h = head.data();
  std::memcpy(h, kMagic, 8);
  putLe<std::uint32_t>(h + 8, kVersion);
  putLe<std::uint32_t>(h + 12, kPageSize);
  putLe<std::uint16_t>(h + 16, static_cast<std::uint16_t>(definition_.keyLength));
  h[18] = static_cast<unsigned char>(definition_.keyType);
  h[19] = definition_.unique ? 1 : 0;
  h[20] = clean ? 1 : 0;
  putLe<std::uint32_t>(h + 24, root_);
  putLe<std::uint32_t>(h + 28, pageCount_);
  putLe<std::uint64_t>(h + 32, entryCount_);
  putLe<std::uint32_t>(h + 40, table.records);
  putLe<std::uint64_t>(h + 48, table.fileSize);
  putLe<std::int64_t>(h + 56, table.modifiedNs);
  putLe<std::uint16_t>(h + 64, static_cast<std::uint16_t>(definition_.expression.size()));
  putLe<std::uint32_t>(h + 68, firstLeaf_);
  std::memcpy(h + 72, definition_.expression.data(), definition_.expression.size());
  putLe<std::uint32_t>(h + kHeaderChecksumAt, checksum(h, kHeaderChecksumAt));
  file_.writeAt(0, h, kPageSize);
  clean_ = clean;
  stamp_ = table;
}

// ---- building a whole index ----

// Pages of a new index written front to back in large runs (a build writes each page once,
// except the leaf chain's forward links, which are patched in the run or on disk).
class IndexFile::PageRun {
 public:
  explicit PageRun(File& file) : file_(file) {}

  // The number the next page emitted will have.
  std::uint32_t nextNumber() const { return next_; }

  // Stamps the checksum into the caller's page, appends it to the run and returns its number;
  // pages get consecutive numbers from 1 in emit order.
  std::uint32_t emit(std::vector<unsigned char>& page) {
    putLe<std::uint32_t>(page.data() + 12, pageChecksum(page.data()));
    run_.insert(run_.end(), page.begin(), page.end());
    // Once 256 pages are buffered, they are written in one call and the buffer starts over.
    if (run_.size() >= 256u * IndexFile::kPageSize) writeRun();
    return next_++;
  }

  // Links leaf `number` (already emitted) forward to `next`.
  void linkForward(std::uint32_t number, std::uint32_t next) {
    // A page still in the buffer is patched there; an earlier one has already been written and is
    // read, patched and written back. Emitting page 256 writes pages 1 to 256, so linking leaf 256
    // forward to 257 goes through the disk.
    if (number >= runStart_) {
      unsigned char* p = run_.data() + static_cast<std::size_t>(number - runStart_) * IndexFile::kPageSize;
      setNext(p, next);
      // The checksum is redone after the link changes, or verification would reject the page.
      putLe<std::uint32_t>(p + 12, pageChecksum(p));
      return;
    }
    std::vector<unsigned char> p(IndexFile::kPageSize);
    const std::uint64_t at = static_cast<std::uint64_t>(number) * IndexFile::kPageSize;
    file_.readAt(at, p.data(), p.size());
    setNext(p.data(), next);
    putLe<std::uint32_t>(p.data() + 12, pageChecksum(p.data()));
    file_.writeAt(at, p.data(), p.size());
  }

  void finish() {
    if (!run_.empty()) writeRun();
  }

 private:
  // Writes the buffer at the position of its first page and advances runStart_ by the number of
  // pages written.
  void writeRun() {
    file_.writeAt(static_cast<std::uint64_t>(runStart_) * IndexFile::kPageSize, run_.data(), run_.size());
    runStart_ += static_cast<std::uint32_t>(run_.size() / IndexFile::kPageSize);
    run_.clear();
  }

  File& file_;
  std::vector<unsigned char> run_;
  // Page number of the first page held in run_.
  std::uint32_t runStart_ = 1;
  std::uint32_t next_ = 1;  // page 0 is the header
};

// Builds one entry per record, numbered 1 to records in order: the key from keyOf, cut or padded
// with spaces to keyLength, then the record number big-endian, all in one string.
std::string IndexFile::collectEntries(const Definition& definition, std::uint32_t records, const KeySource& keyOf) {
  const std::size_t keyLength = static_cast<std::size_t>(definition.keyLength);
  std::string entries;
  entries.reserve((keyLength + 4) * records);
  for (std::uint32_t r = 1; r <= records; ++r) {
    std::string key = keyOf(r);
    // resize both truncates a long key and pads a short one, so every entry has the same length
    // and can be addressed by index.
    key.resize(keyLength, ' ');
    entries += key;
    unsigned char be[4];
    putBe32(be, r);
    entries.append(reinterpret_cast<const char*>(be), 4);
  }
  return entries;
}

// Returns entry indices in ascending memcmp order of whole entries, where es is the entry length;
// the entries themselves are never moved.
std::vector<std::uint32_t> IndexFile::sortEntries(const std::string& entries, std::size_t es) {
  const std::size_t n = entries.size() / es;
  const auto* base = reinterpret_cast<const unsigned char*>(entries.data());
  // Sort by the first 16 bytes held as integers, then the rest; far fewer cache misses than
  // comparing through pointers from the start.
  struct Item {
    std::uint64_t a, b;
    std::uint32_t index;
  };
  // Reads up to 8 bytes big-endian and fills missing bytes with zeros, so comparing the integers
  // orders entries as memcmp would; every entry shares one length, so padding never decides an
  // order.
  auto be64 = [&](const unsigned char* p, std::size_t avail) {
    std::uint64_t v = 0;
    for (std::size_t i = 0; i < 8; ++i) v = (v << 8) | (i < avail ? p[i] : 0);
    return v;
  };
  std::vector<Item> items(n);
  for (std::size_t i = 0; i < n; ++i) {
    const unsigned char* e = base + i * es;
    // With 12-byte entries, a holds bytes 0 to 7 and b holds bytes 8 to 11 followed by four zero
    // bytes; only entries longer than 16 bytes need the memcmp tie-break.
    items[i] = {be64(e, es), es > 8 ? be64(e + 8, es - 8) : 0, static_cast<std::uint32_t>(i)};
  }
  std::sort(items.begin(), items.end(), [&](const Item& x, const Item& y) {
    if (x.a != y.a) return x.a < y.a;
    if (x.b != y.b) return x.b < y.b;
    if (es <= 16) return false;
    return std::memcmp(base + x.index * es + 16, base + y.index * es + 16, es - 16) < 0;
  });
  std::vector<std::uint32_t> order(n);
  for (std::size_t i = 0; i < n; ++i) order[i] = items[i].index;
  return order;
}

// Leaves packed full, chained both ways; with a unique definition only the first record of
// each key value is kept. Returns the first entry and page number of every leaf.
std::vector<std::pair<std::string, std::uint32_t>> IndexFile::writeLeaves(PageRun& out, const std::string& entries,
                                                                           const std::vector<std::uint32_t>& order) {
  // Consumes entries in sorted order, filling each leaf to leafCapacity_ before starting the next,
  // and sets firstLeaf_ and entryCount_ from the result.
  const std::size_t es = static_cast<std::size_t>(entrySize());
  const std::size_t keyLength = static_cast<std::size_t>(definition_.keyLength);
  const auto* base = reinterpret_cast<const unsigned char*>(entries.data());
  std::vector<std::pair<std::string, std::uint32_t>> level;
  std::vector<unsigned char> pageData(kPageSize);
  std::size_t i = 0;
  std::uint64_t kept = 0;
  const unsigned char* lastKept = nullptr;
  // A do-while, so that zero entries still produce one empty leaf, which then serves as the root.
  do {
    std::fill(pageData.begin(), pageData.end(), 0);
    pageData[0] = kLeaf;
    int count = 0;
    while (i < order.size() && count < leafCapacity_) {
      const unsigned char* e = base + static_cast<std::size_t>(order[i]) * es;
      ++i;
      // Entries are sorted by key and then record number, so this keeps the lowest record number
      // of each key and drops the rest, even across a page boundary.
      if (definition_.unique && lastKept && std::memcmp(lastKept, e, keyLength) == 0) continue;
      std::memcpy(pageData.data() + kPageHead + count * es, e, es);
      lastKept = e;
      ++count;
    }
    // The page came out empty only because every remaining entry was a dropped duplicate, so no
    // leaf is written for it.
    if (count == 0 && !level.empty()) break;  // only duplicates were left
    setCount(pageData.data(), count);
    const std::uint32_t number = out.nextNumber();
    // Leaves are emitted consecutively, so the previous leaf is number - 1; the first leaf has no
    // previous one.
    setPrev(pageData.data(), level.empty() ? 0 : number - 1);
    setNext(pageData.data(), 0);
    // The previous leaf's forward link is only known now, so it is patched after that leaf was
    // emitted.
    if (!level.empty()) out.linkForward(number - 1, number);
    // The leaf's first entry becomes its key one level up; for a single empty leaf that entry is
    // all zeros.
    level.emplace_back(std::string(reinterpret_cast<const char*>(pageData.data() + kPageHead), es), number);
    kept += static_cast<std::uint64_t>(count);
    out.emit(pageData);
  } while (i < order.size());
  // Leaves are the first pages emitted, so the leftmost always gets number 1.
  firstLeaf_ = 1;
  entryCount_ = kept;
  return level;
}

// Inner levels over the leaves until one page remains: the root.
std::uint32_t IndexFile::writeInnerPages(PageRun& out, std::vector<std::pair<std::string, std::uint32_t>> level) {
  // Each pass groups the current level's (first entry, page) pairs into inner pages, which form
  // the next level; a single leaf is returned directly as the root.
  const std::size_t es = static_cast<std::size_t>(entrySize());
  const std::size_t ies = es + 4;
  std::vector<unsigned char> pageData(kPageSize);
  while (level.size() > 1) {
    std::vector<std::pair<std::string, std::uint32_t>> upper;
    std::size_t j = 0;
    while (j < level.size()) {
      std::fill(pageData.begin(), pageData.end(), 0);
      pageData[0] = kInner;
      int count = 0;
      std::size_t remaining = level.size() - j;
      // avoid a last inner page with a single child
      std::size_t take = std::min<std::size_t>(static_cast<std::size_t>(innerCapacity_), remaining);
      // If exactly one child would be left for the last page, one fewer is taken now: with
      // capacity 226 and 227 children left, this page takes 225 and the last takes 2.
      if (remaining > take && remaining - take == 1) --take;
      for (std::size_t t = 0; t < take; ++t, ++j) {
        unsigned char* slot = pageData.data() + kPageHead + count * ies;
        std::memcpy(slot, level[j].first.data(), es);
        putLe<std::uint32_t>(slot + es, level[j].second);
        ++count;
      }
      setCount(pageData.data(), count);
      // An inner page's own key is the first entry of its first child, carried up to the next
      // level.
      std::string first(reinterpret_cast<const char*>(pageData.data() + kPageHead), es);
      upper.emplace_back(std::move(first), out.emit(pageData));
    }
    level.swap(upper);
  }
  return level.front().second;
}

// Validates the definition, then writes to a sibling temporary file, renames it over path and
// reopens it through open, so the returned object has passed the same full verification as a later
// open.
std::unique_ptr<IndexFile> IndexFile::build(const std::filesystem::path& path, std::string dosName, FileEnv env,
                                            const Definition& definition, std::uint32_t records,
                                            const KeySource& keyOf, const DbfTable::Fingerprint& table) {
  if (definition.keyLength < 1 || definition.keyLength > kMaxKeyLength)
    throw ExpressionFault(definition.expression, "index key length " + std::to_string(definition.keyLength) +
                                                     " out of range");
  if (definition.expression.empty() || definition.expression.size() > static_cast<std::size_t>(kMaxExpression))
    throw ExpressionFault(definition.expression, "index expression too long");
  // Keys are gathered and sorted before any file is created, so an exception from keyOf leaves the
  // disk untouched.
  const std::string entries = collectEntries(definition, records, keyOf);
  const std::vector<std::uint32_t> order = sortEntries(entries, static_cast<std::size_t>(definition.keyLength) + 4);

  std::unique_ptr<IndexFile> index;
  std::filesystem::path tmp = siblingTempPath(path);
  std::error_code ec;
  try {
    index.reset(new IndexFile(File(tmp, File::Mode::Create, dosName, env), env));
    index->writeTree(definition, entries, order, table);
    // The file is closed before the rename; this object is then dropped in favour of the reopened
    // one.
    index->file_.close();
    renameFile(tmp, path, dosName, env);
  } catch (const OpenFault& fault) {
    // A refused write or rename must not leave the new file beside the old one.
    index.reset();
    // Removal errors go into ec and are ignored, so the original failure is the one reported.
    std::filesystem::remove(tmp, ec);
    // Only running out of space switches to the in-memory build; any other refused write or rename
    // propagates.
    if (!noRoomLeft(fault.osError())) throw;
    return buildInMemory(path, std::move(dosName), definition, entries, order, table);
  } catch (...) {
    // Destroying the index first closes its file before the temporary file is removed.
    index.reset();
    std::filesystem::remove(tmp, ec);
    throw;
  }
  std::string why;
  auto opened = open(path, dosName, env, table, &why);
  if (!opened) throw DatabaseFault(dosName, "index just written does not verify: " + why);
  return opened;
}

void IndexFile::writeTree(const Definition& definition, const std::string& entries,
                          const std::vector<std::uint32_t>& order, const DbfTable::Fingerprint& table) {
  // Pages are written from 1 upward through PageRun, and the header is written last, marked clean
  // with the table fingerprint.
  definition_ = definition;
  leafCapacity_ = (kPageSize - kPageHead) / entrySize();
  innerCapacity_ = (kPageSize - kPageHead) / (entrySize() + 4);
  PageRun out(file_);
  // Leaves come first because the inner pages need the leaves' first entries and page numbers.
  root_ = writeInnerPages(out, writeLeaves(out, entries, order));
  // The last partial run must reach the file before pageCount_ is taken and the header is written.
  out.finish();
  pageCount_ = out.nextNumber();
  writeHeader(true, table);
}

// A disk without room for the index: it is kept in memory for this run, and the file on the
// disk stays as it was (not trusted, so rebuilt by the first start with room). The station can
// still be opened and read on a full disk.
std::unique_ptr<IndexFile> IndexFile::buildInMemory(const std::filesystem::path& path, std::string dosName,
                                                    const Definition& definition, const std::string& entries,
                                                    const std::vector<std::uint32_t>& order,
                                                    const DbfTable::Fingerprint& table) {
  // The memory file is built and then checked with the same page-by-page verification as a file on
  // disk.
  std::unique_ptr<IndexFile> index(new IndexFile(File::inMemory(path, std::move(dosName)), FileEnv{}));
  index->writeTree(definition, entries, order, table);
  std::string why;
  if (!index->readHeaderAndVerify(table, &why, nullptr))
    throw DatabaseFault(index->dosName(), "index built in memory does not verify: " + why);
  return index;
}

// ---- page cache ----

void IndexFile::touch(std::uint32_t number) {
  // Precondition: the page is cached; the lookup result is used without checking it.
  auto it = cache_.find(number);
  lru_.splice(lru_.begin(), lru_, it->second.lru);
}

unsigned char* IndexFile::page(std::uint32_t number) {
  // Page 0 is the header and is never handed out; numbers at or past pageCount_ name no page.
  if (number < 1 || number >= pageCount_) throw DatabaseFault(file_.dosName(), "index refers to a missing page");
  auto it = cache_.find(number);
  if (it != cache_.end()) {
    // A hit moves to the front of the LRU list, the end that trimCache evicts last.
    if (it->second.lru != lru_.begin()) lru_.splice(lru_.begin(), lru_, it->second.lru);
    return it->second.data.get();
  }
  Frame frame;
  frame.data.reset(new unsigned char[kPageSize]);
  // A short read or checksum mismatch throws, and a failed page is never cached.
  if (file_.readAt(static_cast<std::uint64_t>(number) * kPageSize, frame.data.get(), kPageSize) != kPageSize ||
      getLe<std::uint32_t>(frame.data.get() + 12) != pageChecksum(frame.data.get()))
    throw DatabaseFault(file_.dosName(), "damaged index page " + std::to_string(number));
  // No eviction happens here, so the cache can exceed cacheLimit_ until the next trimCache.
  lru_.push_front(number);
  frame.lru = lru_.begin();
  auto [pos, inserted] = cache_.emplace(number, std::move(frame));
  (void)inserted;
  return pos->second.data.get();
}

// Appends a page at pageCount_ and returns a zeroed, dirty, cached buffer with its type set;
// nothing reaches the file until the page is flushed or evicted.
unsigned char* IndexFile::allocate(unsigned char type, std::uint32_t& number) {
  number = pageCount_++;
  Frame frame;
  frame.data.reset(new unsigned char[kPageSize]);
  std::memset(frame.data.get(), 0, kPageSize);
  frame.data[0] = type;
  frame.dirty = true;
  lru_.push_front(number);
  frame.lru = lru_.begin();
  auto [pos, inserted] = cache_.emplace(number, std::move(frame));
  (void)inserted;
  return pos->second.data.get();
}

// Throws if the page is not cached, so a page is marked only after page or allocate has loaded it.
void IndexFile::markDirty(std::uint32_t number) { cache_.at(number).dirty = true; }

void IndexFile::writePage(std::uint32_t number, unsigned char* data) {
  putLe<std::uint32_t>(data + 12, pageChecksum(data));
  file_.writeAt(static_cast<std::uint64_t>(number) * kPageSize, data, kPageSize);
}

// Pages are evicted only between operations, so pointers taken within one stay valid.
void IndexFile::trimCache() {
  // Evicts least recently used pages from the back of the list until the cache is within
  // cacheLimit_, writing dirty victims first so no change is lost.
  while (cache_.size() > cacheLimit_ && !lru_.empty()) {
    std::uint32_t victim = lru_.back();
    auto it = cache_.find(victim);
    if (it->second.dirty) writePage(victim, it->second.data.get());
    lru_.pop_back();
    cache_.erase(it);
  }
}

// Runs before any change to the tree: evicts while no page pointers are held, marks the header
// unclean, and bumps generation_ so cursors positioned earlier carry the older value.
void IndexFile::beginChange() {
  trimCache();
  // The unclean header is written before any page changes, so a crash before flush leaves a file
  // that open rejects; it also resets stamp_, so the next flush proceeds.
  if (clean_) writeHeader(false, DbfTable::Fingerprint{});
  ++generation_;
}

// Marks the header unclean without evicting pages or changing generation_, leaving pointers and
// cursors already held as they are.
void IndexFile::prepareChange() {
  if (clean_) writeHeader(false, DbfTable::Fingerprint{});
}

// After this, flush never writes anything, so the header stays unclean and open rejects the file.
void IndexFile::invalidate() {
  invalidated_ = true;
  if (clean_) writeHeader(false, DbfTable::Fingerprint{});
}

void IndexFile::flush(const DbfTable::Fingerprint& table) {
  if (invalidated_) return;
  // Nothing changed since the file was last marked clean with this same fingerprint.
  if (clean_ && stamp_ == table) return;
  std::vector<std::uint32_t> dirty;
  for (auto& [number, frame] : cache_)
    if (frame.dirty) dirty.push_back(number);
  std::sort(dirty.begin(), dirty.end());
  for (std::uint32_t number : dirty) {
    Frame& frame = cache_.at(number);
    writePage(number, frame.data.get());
    frame.dirty = false;
  }
  // The pages on the disk before the header that calls them clean: after a power cut an
  // index found clean holds every page it was closed with.
  if (!dirty.empty()) file_.sync(/*dataOnly=*/true);
  // The header is rewritten even when no page was dirty, to record a new table fingerprint.
  writeHeader(true, table);
}

// ---- tree ----

std::string IndexFile::makeTarget(std::string_view key, std::uint32_t recno) const {
  // Builds a search entry: the key cut to keyLength or padded with zero bytes, then recno
  // big-endian; recno 0 gives the lowest entry for that key.
  std::string t(static_cast<std::size_t>(entrySize()), '\0');
  std::memcpy(t.data(), key.data(), std::min<std::size_t>(key.size(), static_cast<std::size_t>(definition_.keyLength)));
  putBe32(reinterpret_cast<unsigned char*>(t.data()) + definition_.keyLength, recno);
  return t;
}

// Binary search for the first slot whose entry is not below target; returns the entry count when
// all are below. With entries A/1, A/3 and B/2, a target of A/2 gives slot 1.
int IndexFile::leafLowerBound(const unsigned char* leaf, const unsigned char* target) const {
  int lo = 0, hi = pageCountOf(leaf);
  const std::size_t es = static_cast<std::size_t>(entrySize());
  while (lo < hi) {
    int mid = (lo + hi) / 2;
    if (std::memcmp(leaf + kPageHead + mid * es, target, es) < 0)
      lo = mid + 1;
    else
      hi = mid;
  }
  return lo;
}

// Walks from the root to the leaf whose range covers target, recording each inner page and its
// chosen child in path when given, for insertIntoParent.
std::uint32_t IndexFile::descend(const unsigned char* target, std::vector<std::pair<std::uint32_t, int>>* path) {
  std::uint32_t number = root_;
  const std::size_t es = static_cast<std::size_t>(entrySize());
  const std::size_t ies = es + 4;
  for (int depth = 0;; ++depth) {
    // A valid tree is far shallower than 64 levels, so going deeper means a page points back up
    // the tree.
    if (depth > 64) throw DatabaseFault(file_.dosName(), "index tree has a loop");
    unsigned char* p = page(number);
    if (pageType(p) == kLeaf) return number;
    if (pageType(p) != kInner) throw DatabaseFault(file_.dosName(), "damaged index page " + std::to_string(number));
    // the last child whose first entry is not above the target (child 0 takes everything lower)
    int lo = 1, hi = pageCountOf(p);
    while (lo < hi) {
      int mid = (lo + hi) / 2;
      // An equal entry sends the search right. With first entries x, M and T, a target P ends with
      // lo 2 and picks child 1; anything below M goes to child 0.
      if (std::memcmp(p + kPageHead + mid * ies, target, es) <= 0)
        lo = mid + 1;
      else
        hi = mid;
    }
    int child = lo - 1;
    if (path) path->emplace_back(number, child);
    number = getLe<std::uint32_t>(p + kPageHead + child * ies + es);
  }
}

// Moves a cursor past the end of its leaf onto the first entry of the next non-empty leaf; returns
// false at the end of the chain, and stamps the current generation on success.
bool IndexFile::settle(Cursor& c) {
  unsigned char* p = page(c.page);
  int guard = 0;
  while (c.slot >= pageCountOf(p)) {
    std::uint32_t next = nextOf(p);
    if (next == 0) return false;
    // Bounds the walk so that a leaf chain linking back on itself throws instead of looping
    // forever.
    if (++guard > 1000000) throw DatabaseFault(file_.dosName(), "index leaf chain has a loop");
    c.page = next;
    c.slot = 0;
    p = page(c.page);
  }
  c.generation = generation_;
  return true;
}

// Starts at the leftmost leaf; settle skips it and any following leaves that are empty.
bool IndexFile::first(Cursor& c) {
  trimCache();
  c = Cursor{firstLeaf_, 0, generation_};
  return settle(c);
}

// Follows each inner page's last child to the rightmost leaf; if that leaf is empty, the slot
// becomes -1 and prev steps back to an earlier leaf.
bool IndexFile::last(Cursor& c) {
  trimCache();
  std::uint32_t number = root_;
  const std::size_t ies = static_cast<std::size_t>(entrySize()) + 4;
  for (int depth = 0; depth < 64; ++depth) {
    unsigned char* p = page(number);
    if (pageType(p) == kLeaf) {
      c = Cursor{number, pageCountOf(p) - 1, generation_};
      if (c.slot >= 0) return true;
      return prev(c);
    }
    number = getLe<std::uint32_t>(p + kPageHead + (pageCountOf(p) - 1) * ies + entrySize());
  }
  throw DatabaseFault(file_.dosName(), "index tree has a loop");
}

bool IndexFile::next(Cursor& c) {
  trimCache();
  ++c.slot;
  return settle(c);
}

// Steps to the previous entry, crossing to earlier leaves and passing empty ones: from slot 0 of a
// leaf whose previous leaf holds 3 entries, it lands on slot 2 of that leaf.
bool IndexFile::prev(Cursor& c) {
  trimCache();
  int guard = 0;
  while (c.slot <= 0) {
    std::uint32_t previous = prevOf(page(c.page));
    if (previous == 0) return false;
    if (++guard > 1000000) throw DatabaseFault(file_.dosName(), "index leaf chain has a loop");
    c.page = previous;
    // Setting slot to the count lets the decrement land on the last entry; an empty leaf leaves
    // slot 0, and the loop keeps going back.
    c.slot = pageCountOf(page(c.page));
  }
  --c.slot;
  c.generation = generation_;
  return true;
}

// Positions at the first entry whose key is at or above key, for any record number, because the
// target carries record number 0.
bool IndexFile::lowerBound(std::string_view key, Cursor& c) {
  trimCache();
  std::string target = makeTarget(key, 0);
  const auto* t = reinterpret_cast<const unsigned char*>(target.data());
  std::uint32_t leaf = descend(t, nullptr);
  c = Cursor{leaf, leafLowerBound(page(leaf), t), generation_};
  // settle is needed because the slot found can lie past the leaf's last entry, with the answer on
  // the next leaf.
  return settle(c);
}

// Like lowerBound, but positions at the first entry at or above the exact key and record number
// pair.
bool IndexFile::lowerBoundEntry(std::string_view key, std::uint32_t recno, Cursor& c) {
  trimCache();
  std::string target = makeTarget(key, recno);
  const auto* t = reinterpret_cast<const unsigned char*>(target.data());
  std::uint32_t leaf = descend(t, nullptr);
  c = Cursor{leaf, leafLowerBound(page(leaf), t), generation_};
  return settle(c);
}

// True only when the entry found is exactly key and recno; on a mismatch, c is still left at the
// lower bound.
bool IndexFile::find(std::string_view key, std::uint32_t recno, Cursor& c) {
  if (!lowerBoundEntry(key, recno, c)) return false;
  std::string target = makeTarget(key, recno);
  return std::memcmp(page(c.page) + kPageHead + c.slot * entrySize(), target.data(),
                     static_cast<std::size_t>(entrySize())) == 0;
}

// The view points into the cached page and stays valid only until that page can be evicted at the
// start of the next operation.
std::string_view IndexFile::key(const Cursor& c) {
  const unsigned char* p = page(c.page);
  return std::string_view(reinterpret_cast<const char*>(p + kPageHead + c.slot * entrySize()),
                          static_cast<std::size_t>(definition_.keyLength));
}

// Returns 0 when the cursor is on its leaf's last slot, without looking at later leaves.
std::uint32_t IndexFile::peekNextRecno(const Cursor& c) {
  const unsigned char* p = page(c.page);
  if (c.slot + 1 >= pageCountOf(p)) return 0;
  return getBe32(p + kPageHead + (c.slot + 1) * entrySize() + definition_.keyLength);
}

std::uint32_t IndexFile::recno(const Cursor& c) {
  return getBe32(page(c.page) + kPageHead + c.slot * entrySize() + definition_.keyLength);
}

// Returns the lowest record number stored under key, or nothing if no entry has that key.
std::optional<std::uint32_t> IndexFile::findKey(std::string_view key) {
  Cursor c;
  if (!lowerBound(key, c)) return std::nullopt;
  // Compares keyLength bytes taken from key itself, so key must be at least keyLength bytes long.
  if (std::memcmp(this->key(c).data(), key.data(), static_cast<std::size_t>(definition_.keyLength)) != 0)
    return std::nullopt;
  return recno(c);
}

// Adds the entry, splitting a full leaf and pushing the new right page's first entry into the
// parents; pages are split but never merged.
void IndexFile::insert(std::string_view key, std::uint32_t recno) {
  // Called first, so that the cache is trimmed before the page pointers below are taken.
  beginChange();
  std::string target = makeTarget(key, recno);
  const auto* t = reinterpret_cast<const unsigned char*>(target.data());
  std::vector<std::pair<std::uint32_t, int>> path;
  std::uint32_t leafNumber = descend(t, &path);
  unsigned char* leaf = page(leafNumber);
  const std::size_t es = static_cast<std::size_t>(entrySize());
  int count = pageCountOf(leaf);
  int slot = leafLowerBound(leaf, t);
  // An identical entry leaves the tree unchanged, though beginChange has already marked the header
  // unclean.
  if (slot < count && std::memcmp(leaf + kPageHead + slot * es, t, es) == 0) return;  // already there
  ++entryCount_;
  markDirty(leafNumber);
  if (count < leafCapacity_) {
    std::memmove(leaf + kPageHead + (slot + 1) * es, leaf + kPageHead + slot * es, (count - slot) * es);
    std::memcpy(leaf + kPageHead + slot * es, t, es);
    setCount(leaf, count + 1);
    return;
  }
  std::uint32_t rightNumber;
  unsigned char* right = allocate(kLeaf, rightNumber);
  // Fetched again after allocate, which also moves the leaf back to the front of the LRU list.
  leaf = page(leafNumber);
  if (slot == count && nextOf(leaf) == 0) {
    // Appending past the last key (the usual case for the date index): start a new leaf
    // instead of halving a full one.
    std::memcpy(right + kPageHead, t, es);
    setCount(right, 1);
  } else {
    // The upper half moves to the new page: with 291 entries mid is 145 and the right page takes
    // 146; slot 200 lands on the right at 55, while slot 145 or lower stays left.
    int mid = count / 2;
    std::memcpy(right + kPageHead, leaf + kPageHead + mid * es, (count - mid) * es);
    setCount(right, count - mid);
    setCount(leaf, mid);
    unsigned char* into = slot <= mid ? leaf : right;
    int at = slot <= mid ? slot : slot - mid;
    int n = pageCountOf(into);
    std::memmove(into + kPageHead + (at + 1) * es, into + kPageHead + at * es, (n - at) * es);
    std::memcpy(into + kPageHead + at * es, t, es);
    setCount(into, n + 1);
  }
  // The new page is linked between the split leaf and its old successor, whose back link then
  // points to the new page.
  std::uint32_t after = nextOf(leaf);
  setNext(right, after);
  setPrev(right, leafNumber);
  setNext(leaf, rightNumber);
  if (after != 0) {
    setPrev(page(after), rightNumber);
    markDirty(after);
  }
  // The right page's first entry becomes its key in the parent.
  std::string separator(reinterpret_cast<const char*>(right + kPageHead), es);
  insertIntoParent(path, reinterpret_cast<const unsigned char*>(separator.data()), rightNumber);
}

// Adds a slot for child, keyed by separator, to the parent recorded last in path, splitting full
// inner pages upward and making a new root if the root split.
void IndexFile::insertIntoParent(std::vector<std::pair<std::uint32_t, int>>& path, const unsigned char* separator,
                                 std::uint32_t child) {
  const std::size_t es = static_cast<std::size_t>(entrySize());
  const std::size_t ies = es + 4;
  if (path.empty()) {
    // The root split: a new root over the old one and its new sibling.
    std::uint32_t oldRoot = root_;
    std::string firstOfOld;
    {
      unsigned char* old = page(oldRoot);
      firstOfOld.assign(reinterpret_cast<const char*>(old + kPageHead), es);
    }
    std::uint32_t rootNumber;
    unsigned char* root = allocate(kInner, rootNumber);
    // The old root's first entry becomes slot 0; descend never compares against slot 0, so it only
    // keeps the page in order.
    std::memcpy(root + kPageHead, firstOfOld.data(), es);
    putLe<std::uint32_t>(root + kPageHead + es, oldRoot);
    std::memcpy(root + kPageHead + ies, separator, es);
    putLe<std::uint32_t>(root + kPageHead + ies + es, child);
    setCount(root, 2);
    root_ = rootNumber;
    return;
  }
  auto [parentNumber, childIndex] = path.back();
  path.pop_back();
  unsigned char* parent = page(parentNumber);
  markDirty(parentNumber);
  int count = pageCountOf(parent);
  // The new slot goes right after the child that split, which keeps the separators in order.
  int at = childIndex + 1;
  std::string entry(ies, '\0');
  std::memcpy(entry.data(), separator, es);
  putLe<std::uint32_t>(reinterpret_cast<unsigned char*>(entry.data()) + es, child);
  if (count < innerCapacity_) {
    std::memmove(parent + kPageHead + (at + 1) * ies, parent + kPageHead + at * ies, (count - at) * ies);
    std::memcpy(parent + kPageHead + at * ies, entry.data(), ies);
    setCount(parent, count + 1);
    return;
  }
  std::uint32_t rightNumber;
  unsigned char* right = allocate(kInner, rightNumber);
  parent = page(parentNumber);
  // Build the overfull sequence, then split it in two halves.
  std::string all(static_cast<std::size_t>(count + 1) * ies, '\0');
  std::memcpy(all.data(), parent + kPageHead, at * ies);
  std::memcpy(all.data() + at * ies, entry.data(), ies);
  std::memcpy(all.data() + (at + 1) * ies, parent + kPageHead + at * ies, (count - at) * ies);
  int total = count + 1;
  // Splits the combined count + 1 slots: with 226 slots plus one, the left page keeps 113 and the
  // right takes 114.
  int mid = total / 2;
  std::memcpy(parent + kPageHead, all.data(), mid * ies);
  setCount(parent, mid);
  std::memcpy(right + kPageHead, all.data() + mid * ies, (total - mid) * ies);
  setCount(right, total - mid);
  // The right page's first entry goes up as its key and also stays as its slot 0, which descend
  // treats as covering everything lower.
  std::string up(all.data() + mid * ies, es);
  insertIntoParent(path, reinterpret_cast<const unsigned char*>(up.data()), rightNumber);
}

// Removes one exact entry and reports whether it was present; a leaf may end up empty and stays in
// the chain, and inner keys are left as they were.
bool IndexFile::erase(std::string_view key, std::uint32_t recno) {
  std::string target = makeTarget(key, recno);
  const auto* t = reinterpret_cast<const unsigned char*>(target.data());
  trimCache();
  std::uint32_t leafNumber = descend(t, nullptr);
  unsigned char* leaf = page(leafNumber);
  const std::size_t es = static_cast<std::size_t>(entrySize());
  int count = pageCountOf(leaf);
  int slot = leafLowerBound(leaf, t);
  // A missing entry returns before beginChange, so the header and generation stay untouched.
  if (slot >= count || std::memcmp(leaf + kPageHead + slot * es, t, es) != 0) return false;
  beginChange();
  // beginChange trims the cache, which may evict the leaf loaded above, so the pointer is taken
  // again.
  leaf = page(leafNumber);
  std::memmove(leaf + kPageHead + slot * es, leaf + kPageHead + (slot + 1) * es, (count - slot - 1) * es);
  setCount(leaf, count - 1);
  markDirty(leafNumber);
  --entryCount_;
  return true;
}

// Recomputes the header checksum and every whole page's checksum over a file image held in a
// string; a trailing partial page is left unchanged.
void IndexFile::reseal(std::string& file) {
  auto* bytes = reinterpret_cast<unsigned char*>(file.data());
  if (file.size() >= static_cast<std::size_t>(kPageSize))
    putLe<std::uint32_t>(bytes + kHeaderChecksumAt, checksum(bytes, kHeaderChecksumAt));
  for (std::size_t at = kPageSize; at + kPageSize <= file.size(); at += kPageSize)
    putLe<std::uint32_t>(bytes + at + 12, pageChecksum(bytes + at));
}

}  // namespace talvo::store
