/*
 * Wraps POSIX descriptors so that every write, truncate and rename first asks an optional
 * FaultInjector how much it may do, and turns system failures into OpenFault or WriteFault
 * carrying the DOS name. writeFileWhole writes a sibling temporary file and hands it to
 * renameFile. renameFile flushes the file and its folder before the rename and the target folder
 * after it. lockFile takes an exclusive flock on a folder descriptor, polling until the wait runs
 * out, and unlockFile releases it by closing that descriptor.
 */
#include "store/file_io.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <thread>

#include "store/faults.h"
#include "store/scope_guard.h"

namespace talvo::store {

// The kill check comes first, so a crash test dies before any byte of this write. Recovery is
// checked before tripped_, so failNextWrites ends. Example: failNextWrites(2) at writes_ = 5 sets
// failAt_ = 6 and recoverAt_ = 8; writes 6 and 7 return 0, and write 8 clears the trip and goes
// through.
std::size_t FaultInjector::admit(std::size_t size) {
  ++writes_;
  if (killAt_ >= 0 && writes_ >= killAt_) ::kill(::getpid(), SIGKILL);
  if (recoverAt_ >= 0 && writes_ >= recoverAt_) {
    tripped_ = false;
    failAt_ = -1;
    recoverAt_ = -1;
  }
  if (tripped_) return 0;
  if (failAt_ >= 0 && writes_ >= failAt_) {
    tripped_ = true;
    return 0;
  }
  // Example: limit 100 with 90 written; a 30-byte write is allowed 10, bytesWritten_ becomes 100,
  // and later writes return 0 through tripped_.
  if (hasByteLimit_ && bytesWritten_ + size > byteLimit_) {
    std::size_t allowed = static_cast<std::size_t>(byteLimit_ - bytesWritten_);
    bytesWritten_ = byteLimit_;
    tripped_ = true;
    return allowed;
  }
  bytesWritten_ += size;
  return size;
}

File::File(const std::filesystem::path& path, Mode mode, std::string dosName, FileEnv env)
    : path_(path), dosName_(std::move(dosName)), env_(env) {
  int flags = O_CLOEXEC;
  switch (mode) {
    case Mode::Read: flags |= O_RDONLY; break;
    case Mode::ReadWrite: flags |= O_RDWR; break;
    case Mode::Create: flags |= O_RDWR | O_CREAT | O_TRUNC; break;
  }
  // Checked before ::open, so a refused Create never truncates the existing file through O_TRUNC.
  if (mode != Mode::Read && env_.faults && env_.faults->refusesOpensForWriting())
    throw OpenFault(dosName_, env_.faults->error(), mode == Mode::Create ? "cannot create" : "cannot open");
  fd_ = ::open(path.c_str(), flags, 0644);
  if (fd_ < 0) throw OpenFault(dosName_, errno, mode == Mode::Create ? "cannot create" : "cannot open");
}

File File::inMemory(const std::filesystem::path& path, std::string dosName) {
  File file;
  file.fd_ = ::memfd_create(dosName.c_str(), MFD_CLOEXEC);
  if (file.fd_ < 0) throw OpenFault(dosName, errno, "cannot create");
  file.path_ = path;
  file.dosName_ = std::move(dosName);
  return file;
}

File::~File() { close(); }

// The source is left at -1 so its destructor closes nothing.
File::File(File&& other) noexcept
    : fd_(other.fd_), path_(std::move(other.path_)), dosName_(std::move(other.dosName_)), env_(other.env_) {
  other.fd_ = -1;
}

File& File::operator=(File&& other) noexcept {
  if (this != &other) {
    // The descriptor held until now is closed before the other's is taken over; the self-check
    // keeps a self-move from closing the descriptor it would then keep.
    close();
    fd_ = other.fd_;
    path_ = std::move(other.path_);
    dosName_ = std::move(other.dosName_);
    env_ = other.env_;
    other.fd_ = -1;
  }
  return *this;
}

void File::close() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
}

// Loops because pread may return fewer bytes than asked; EINTR is retried, and 0 means end of
// file, so the count comes back short.
std::size_t File::readAt(std::uint64_t offset, void* buffer, std::size_t size) const {
  std::size_t done = 0;
  auto* out = static_cast<char*>(buffer);
  while (done < size) {
    ssize_t n = ::pread(fd_, out + done, size - done, static_cast<off_t>(offset + done));
    if (n < 0) {
      if (errno == EINTR) continue;
      throw OpenFault(dosName_, errno, "cannot read");
    }
    if (n == 0) break;
    done += static_cast<std::size_t>(n);
  }
  return done;
}

void File::writeAt(std::uint64_t offset, const void* data, std::size_t size) {
  // Only the admitted prefix is written, and it really lands on disk before the fault is thrown,
  // as on a disk that fills mid-write.
  std::size_t allowed = env_.faults ? env_.faults->admit(size) : size;
  const auto* in = static_cast<const char*>(data);
  std::size_t done = 0;
  while (done < allowed) {
    ssize_t n = ::pwrite(fd_, in + done, allowed - done, static_cast<off_t>(offset + done));
    if (n < 0) {
      if (errno == EINTR) continue;
      throw WriteFault(dosName_, errno, "cannot write");
    }
    done += static_cast<std::size_t>(n);
  }
  // allowed is below size only when an injector is attached, so env_.faults is not null here.
  if (allowed < size) throw WriteFault(dosName_, env_.faults->error(), "cannot write");
}

void File::truncate(std::uint64_t size) {
  // admit(0) counts the call as one write but returns 0 either way, so tripped() is what tells a
  // refused call apart.
  if (env_.faults && env_.faults->admit(0) == 0 && env_.faults->tripped())
    throw WriteFault(dosName_, env_.faults->error(), "cannot write");
  if (::ftruncate(fd_, static_cast<off_t>(size)) != 0) throw WriteFault(dosName_, errno, "cannot write");
}

std::uint64_t File::size() const {
  struct stat st;
  if (::fstat(fd_, &st) != 0) throw OpenFault(dosName_, errno, "cannot read");
  return static_cast<std::uint64_t>(st.st_size);
}

std::int64_t File::modifiedNs() const {
  struct stat st;
  if (::fstat(fd_, &st) != 0) throw OpenFault(dosName_, errno, "cannot read");
  // Nanoseconds since the epoch, from the modification time's seconds and nanoseconds.
  return static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1000000000LL + st.st_mtim.tv_nsec;
}

void File::sync(bool dataOnly) {
  if (fd_ < 0) return;
  if ((dataOnly ? ::fdatasync(fd_) : ::fsync(fd_)) != 0) throw WriteFault(dosName_, errno, "cannot write");
  // Counted only after the flush succeeded.
  if (env_.faults) env_.faults->noteSync();
}

namespace {

// fsync of a file or a folder by name. A failure means what was written may not be on the
// disk: reported as a failed write.
void syncPath(const std::filesystem::path& path, const std::string& dosName, FileEnv env, bool folder) {
  int fd = ::open(path.c_str(), (folder ? O_RDONLY | O_DIRECTORY : O_RDONLY) | O_CLOEXEC);
  if (fd < 0) {
    if (folder) return;  // a folder that cannot be opened for reading cannot be synced either
    throw WriteFault(dosName, errno, "cannot write");
  }
  int rc = ::fsync(fd);
  // errno is saved before close can overwrite it.
  int error = errno;
  ::close(fd);
  // Folders on some file systems refuse fsync; that is no failure of ours.
  if (rc != 0 && !(folder && (error == EINVAL || error == EBADF || error == ENOTSUP)))
    throw WriteFault(dosName, error, "cannot write");
  if (env.faults) env.faults->noteSync();
}

std::filesystem::path folderOf(const std::filesystem::path& path) {
  std::filesystem::path folder = path.parent_path();
  return folder.empty() ? std::filesystem::path(".") : folder;
}

}  // namespace

void renameFile(const std::filesystem::path& from, const std::filesystem::path& to,
                const std::string& dosName, FileEnv env) {
  if (env.faults && env.faults->admit(0) == 0 && env.faults->tripped())
    throw WriteFault(dosName, env.faults->error(), "cannot rename");
  // The new file's content goes to disk before the rename makes it visible, so a power cut cannot
  // leave an empty file under the old name.
  syncPath(from, dosName, env, false);
  syncPath(folderOf(from), dosName, env, true);
  if (::rename(from.c_str(), to.c_str()) != 0) throw OpenFault(dosName, errno, "cannot rename");
  syncPath(folderOf(to), dosName, env, true);
}

void writeFileWhole(const std::filesystem::path& path, std::string_view bytes, const std::string& dosName,
                    FileEnv env) {
  const std::filesystem::path tmp = siblingTempPath(path);
  // The removal uses an error_code, so a failed removal throws nothing over the fault already in
  // flight.
  OnFailure removeTemporary([&] {
    std::error_code ec;
    std::filesystem::remove(tmp, ec);
  });
  {
    // The inner scope closes the temporary file before it is renamed.
    File out(tmp, File::Mode::Create, dosName, env);
    out.writeAt(0, bytes.data(), bytes.size());
  }
  renameFile(tmp, path, dosName, env);
}

FileLock lockFile(const std::filesystem::path& folder, int waitMillis, int* fd) {
  *fd = -1;
  int f = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (f < 0) return FileLock::NotPossible;
  // With waitMillis 0 the lock is tried once, and a busy folder gives InUse.
  const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(waitMillis);
  for (;;) {
    if (::flock(f, LOCK_EX | LOCK_NB) == 0) {
      *fd = f;
      return FileLock::Taken;
    }
    const int error = errno;
    if (error == EINTR) continue;
    // Any error other than EWOULDBLOCK ends the wait at once.
    if (error != EWOULDBLOCK || std::chrono::steady_clock::now() >= until) {
      ::close(f);
      if (error == EWOULDBLOCK) return FileLock::InUse;
      return FileLock::NotPossible;  // a file system without locks
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
}

void unlockFile(int fd) {
  if (fd >= 0) ::close(fd);  // closing the only descriptor of the open file releases its lock
}

std::filesystem::path siblingTempPath(const std::filesystem::path& path) {
  // Example: TABLE.DBF becomes TABLE.DBF.~tmp in the same folder.
  std::filesystem::path tmp = path;
  tmp += ".~tmp";
  return tmp;
}

}  // namespace talvo::store
