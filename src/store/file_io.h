// The store's one door to the file system: open, positioned read and write, truncate, rename,
// remove. Every write passes a FaultInjector when one is attached, so tests can make the Nth
// write fail or let a write stop after N bytes (as a full disk or a crash would) and then check
// that nothing already saved was lost.
#pragma once

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

#include "store/date.h"

namespace talvo::store {

// Counts writes and trips once a limit is reached. After tripping every later write fails
// too, as on a disk that has died, until reset(). A failed write reports error() as the
// system's cause: ENOSPC (the disk is full) unless failWith() said otherwise.
class FaultInjector {
 public:
  // The nth write from now (1 = the very next one) fails without writing anything.
  void failAtWrite(long n) { failAt_ = writes_ + n; }
  // The next `count` writes fail; later ones go through again (room was made on the disk).
  void failNextWrites(long count) {
    failAt_ = writes_ + 1;
    recoverAt_ = writes_ + count + 1;
  }
  // The cause failed writes report from now on (EROFS, EACCES, EIO ...).
  void failWith(int osError) { error_ = osError; }
  // From now on every open for writing fails as well as every write, with `osError`: a disk
  // mounted read-only (EROFS), a folder the user may not write in (EACCES).
  void refuseWrites(int osError) {
    error_ = osError;
    refuseOpens_ = true;
    tripped_ = true;
  }
  // Writes go through until `bytes` more bytes have been written; the write crossing that
  // limit writes only the bytes up to it and then fails.
  void stopAfterBytes(std::uint64_t bytes) { byteLimit_ = bytesWritten_ + bytes; hasByteLimit_ = true; }
  // The process is killed (SIGKILL, as by a power cut of the program alone) just before its
  // nth write from now: what a crash at that moment leaves on disk.
  void killAtWrite(long n) { killAt_ = writes_ + n; }
  void reset() {
    failAt_ = -1;
    killAt_ = -1;
    recoverAt_ = -1;
    hasByteLimit_ = false;
    tripped_ = false;
    refuseOpens_ = false;
    error_ = ENOSPC;
  }

  bool tripped() const { return tripped_; }
  int error() const { return error_; }
  bool refusesOpensForWriting() const { return refuseOpens_; }
  long writes() const { return writes_; }
  // Files and folders flushed to the disk (fsync) so far.
  long syncs() const { return syncs_; }
  void noteSync() { ++syncs_; }

  // How many of `size` bytes the write may put on disk; sets tripped() when it is cut short.
  std::size_t admit(std::size_t size);

 private:
  long writes_ = 0;
  long failAt_ = -1;
  long killAt_ = -1;
  long recoverAt_ = -1;
  long syncs_ = 0;
  int error_ = ENOSPC;
  bool refuseOpens_ = false;
  std::uint64_t bytesWritten_ = 0;
  std::uint64_t byteLimit_ = 0;
  bool hasByteLimit_ = false;
  bool tripped_ = false;
};

// Where the store's files live and how they are written: shared by tables, indexes and
// settings files of one workspace.
struct FileEnv {
  FaultInjector* faults = nullptr;
  std::function<Date()> today;  // stamps the last-update date of tables; host date when empty
};

// An open file (RAII over a descriptor). Failures throw OpenFault / WriteFault naming the
// DOS file name the program knows the file by.
class File {
 public:
  enum class Mode { Read, ReadWrite, Create };  // Create truncates or creates

  File() = default;
  File(const std::filesystem::path& path, Mode mode, std::string dosName, FileEnv env);
  // An empty file in memory, never on a disk, known by `path` and `dosName`: for a file the
  // disk has no room for that this run can do without keeping (an index).
  static File inMemory(const std::filesystem::path& path, std::string dosName);
  ~File();
  File(File&& other) noexcept;
  File& operator=(File&& other) noexcept;
  File(const File&) = delete;
  File& operator=(const File&) = delete;

  bool isOpen() const { return fd_ >= 0; }
  int fd() const { return fd_; }
  const std::string& dosName() const { return dosName_; }
  const std::filesystem::path& path() const { return path_; }

  // Reads up to size bytes; returns how many were read (fewer only at end of file).
  std::size_t readAt(std::uint64_t offset, void* buffer, std::size_t size) const;
  void writeAt(std::uint64_t offset, const void* data, std::size_t size);
  void truncate(std::uint64_t size);
  std::uint64_t size() const;
  std::int64_t modifiedNs() const;
  // Puts what was written on the disk: the data alone (fdatasync), or the data with the
  // file's size and times (fsync). A disk that refuses is a WriteFault.
  void sync(bool dataOnly = false);
  void close();

 private:
  int fd_ = -1;
  std::filesystem::path path_;
  std::string dosName_;
  FileEnv env_;
};

// Renames through the injector (a rename counts as one write) and reports failures as OpenFault.
// A rename replaces a file whole (a packed table, a new index, the settings): the new file is
// flushed to the disk before the rename and the folder after it, so a power cut leaves the
// old file or the new one complete, never an empty one.
void renameFile(const std::filesystem::path& from, const std::filesystem::path& to,
                const std::string& dosName, FileEnv env);

// The whole new content of a file: written to a temporary file beside it and renamed over it
// (renameFile), so the old file or the new one is found complete. The temporary file is
// removed when anything fails.
void writeFileWhole(const std::filesystem::path& path, std::string_view bytes, const std::string& dosName,
                    FileEnv env);

// An advisory lock (flock) on a folder: on Taken *fd holds the open folder, to be given to
// unlockFile(); InUse when another open of the folder holds the lock for longer than
// waitMillis; NotPossible when the folder cannot be opened or its file system has no locks.
// Locking the folder itself creates no file in it.
enum class FileLock { Taken, InUse, NotPossible };
FileLock lockFile(const std::filesystem::path& folder, int waitMillis, int* fd);
void unlockFile(int fd);

// A temporary name beside `path` (same folder, so a rename over `path` is atomic).
std::filesystem::path siblingTempPath(const std::filesystem::path& path);

}  // namespace talvo::store
