// The safe files on POSIX: everything in a target's folder is done through a descriptor of
// the folder (openat, renameat, unlinkat), outputs are flushed with fsync and the folder's
// entries with the folder's own, Linux swaps a new file with the old one in one step
// (renameat2 RENAME_EXCHANGE), and the folder lock is flock on the folder itself.
#include "platform/safe_file.h"

#include <errno.h>
#include <fcntl.h>
#include <limits.h>
#include <stdio.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>
#ifdef __linux__
#include <linux/fs.h>
#endif

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>

#include "platform/internal.h"

namespace koravin {

using detail::BaseName;
using detail::kCreateAttempts;
using detail::TemporarySuffix;

namespace detail {

std::string NameAsCompared(const std::string& name) { return name; }

std::FILE* OpenRegular(const std::string& path, InputFileState& state) {
  // stat first: opening a FIFO would wait for a writer, opening a device may act on it.
  struct stat info {};
  if (stat(path.c_str(), &info) != 0) {
    state = errno == EACCES ? InputFileState::Unreadable : InputFileState::Missing;
    return nullptr;
  }
  if (!S_ISREG(info.st_mode)) {
    state = InputFileState::NotRegular;
    return nullptr;
  }
  // O_NONBLOCK in case a FIFO took the file's place since the stat; fstat tells.
  const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) {
    state = errno == ENOENT || errno == ENOTDIR ? InputFileState::Missing
                                                : InputFileState::Unreadable;
    return nullptr;
  }
  if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    close(fd);
    state = InputFileState::NotRegular;
    return nullptr;
  }
  const int flags = fcntl(fd, F_GETFL);
  if (flags != -1) fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
  std::FILE* file = fdopen(fd, "rb");
  if (file == nullptr) {
    close(fd);
    state = InputFileState::Unreadable;
    return nullptr;
  }
  state = InputFileState::Regular;
  return file;
}

}  // namespace detail

namespace {

FileStamp StampOfInfo(const struct stat& info) {
  FileStamp stamp;
  stamp.device = static_cast<std::uint64_t>(info.st_dev);
  stamp.file = static_cast<std::uint64_t>(info.st_ino);
  stamp.size = static_cast<std::uint64_t>(info.st_size);
  stamp.modified = static_cast<std::int64_t>(info.st_mtim.tv_sec) * 1'000'000'000 +
                   info.st_mtim.tv_nsec;
  return stamp;
}

}  // namespace

std::optional<FileStamp> StampOf(const std::string& path, bool followLinks) {
  struct stat info {};
  if ((followLinks ? stat(path.c_str(), &info) : lstat(path.c_str(), &info)) != 0) {
    return std::nullopt;
  }
  return StampOfInfo(info);
}

std::optional<FileStamp> StampOf(std::FILE* file) {
  struct stat info {};
  if (fstat(fileno(file), &info) != 0 || !S_ISREG(info.st_mode)) return std::nullopt;
  return StampOfInfo(info);
}

NamedTarget ResolveNamedTarget(const std::string& path) {
  struct stat info {};
  if (stat(path.c_str(), &info) == 0 && !S_ISREG(info.st_mode) && !S_ISDIR(info.st_mode)) {
    return {path, true};
  }
  // A regular file, or nothing yet: the end of the links (realpath needs it to exist; a
  // link that leads nowhere is replaced itself).
  char* resolved = realpath(path.c_str(), nullptr);
  if (resolved == nullptr) return {path, false};
  NamedTarget target{resolved, false};
  std::free(resolved);
  return target;
}

Folder::OpenResult Folder::Open(const std::string& path) {
  Close();
  int fd = open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd >= 0) {
    handle_ = fd;
    path_ = path;
    return OpenResult::Opened;
  }
  if (errno != EACCES && errno != EPERM) return OpenResult::Failed;
#ifdef O_PATH
  // A folder that may be written but not read (0300) is still one to create files in; it
  // cannot be locked or flushed through such a descriptor.
  fd = open(path.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
  if (fd >= 0) {
    handle_ = fd;
    path_ = path;
  }
#endif
  return OpenResult::Unreadable;
}

void Folder::Close() {
  if (handle_ != -1) close(static_cast<int>(handle_));
  handle_ = -1;
  path_.clear();
}

std::optional<FileStamp> Folder::StampOf(const std::string& target) const {
  struct stat info {};
  if (handle_ == -1 ||
      fstatat(static_cast<int>(handle_), BaseName(target).c_str(), &info, AT_SYMLINK_NOFOLLOW) !=
          0) {
    return std::nullopt;
  }
  return StampOfInfo(info);
}

bool SafeFile::Create(const std::string& target) {
  Folder folder;
  folder.Open(FolderOf(target));
  return Create(folder, target);
}

bool SafeFile::Create(const Folder& folder, const std::string& target) {
  Discard();
  failed_ = false;
  target_ = target;
  name_ = BaseName(target);
  // A descriptor of its own, so that the file outlives the Folder it was made in.
  if (!folder.IsOpen() ||
      (folder_ = fcntl(static_cast<int>(folder.handle_), F_DUPFD_CLOEXEC, 0)) < 0) {
    folder_ = -1;
    failed_ = true;
    return false;
  }
  const int at = static_cast<int>(folder_);
  for (int attempt = 0; attempt < kCreateAttempts; ++attempt) {
    const std::string suffix = TemporarySuffix();
    // O_EXCL: a new file or nothing; no existing file, no link is ever opened. The mode
    // is that of any new file (0666 less the umask).
    const int fd = openat(at, (name_ + suffix).c_str(),
                          O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd >= 0) {
      temporaryName_ = name_ + suffix;
      temporary_ = target + suffix;
      handle_ = fd;
      open_ = true;
      return true;
    }
    if (errno != EEXIST) break;
  }
  CloseFolder();
  failed_ = true;
  return false;
}

bool SafeFile::OpenDevice(const std::string& target) {
  Discard();
  failed_ = false;
  target_ = target;
  // Nothing is created or emptied; a FIFO without a reader is waited on, as the user asks,
  // until a signal ends the wait.
  const int fd = open(target.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) {
    failed_ = true;
    return false;
  }
  handle_ = fd;
  open_ = device_ = true;
  return true;
}

std::size_t SafeFile::WriteSome(const char* data, std::size_t size) {
  ssize_t written = 0;
  while ((written = write(static_cast<int>(handle_), data, size)) < 0 && errno == EINTR) {
  }
  return written > 0 ? static_cast<std::size_t>(written) : 0;
}

bool SafeFile::Flush() {
  // The permissions of the file it replaces; a link at the name is no such file.
  struct stat replaced {};
  if (fstatat(static_cast<int>(folder_), name_.c_str(), &replaced, AT_SYMLINK_NOFOLLOW) == 0 &&
      S_ISREG(replaced.st_mode)) {
    fchmod(static_cast<int>(handle_), replaced.st_mode & 01777);
  }
  int synced = 0;
  while ((synced = fsync(static_cast<int>(handle_))) != 0 && errno == EINTR) {
  }
  return synced == 0;
}

bool SafeFile::CloseDescriptor() {
  const bool closed = handle_ == -1 || close(static_cast<int>(handle_)) == 0;
  handle_ = -1;
  return closed;
}

void SafeFile::CloseFolder() {
  if (folder_ != -1) close(static_cast<int>(folder_));
  folder_ = -1;
}

bool SafeFile::TargetReplaceable() const {
  const int at = static_cast<int>(folder_);
  struct stat info {};
  if (fstatat(at, name_.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0) return errno == ENOENT;
  if (S_ISDIR(info.st_mode)) return false;
#ifdef __linux__
  // chattr +i or +a: no rename may replace it.
  if (S_ISREG(info.st_mode)) {
    const int fd = openat(at, name_.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY |
                                                 O_CLOEXEC);
    if (fd >= 0) {
      int flags = 0;
      const bool kept = ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0 &&
                        (flags & (FS_IMMUTABLE_FL | FS_APPEND_FL)) != 0;
      close(fd);
      if (kept) return false;
    }
  }
#endif
  return true;
}

bool SafeFile::Place() {
  const int at = static_cast<int>(folder_);
  const char* temporary = temporaryName_.c_str();
  const char* name = name_.c_str();
#if defined(__linux__) && defined(RENAME_EXCHANGE)
  // A new name, or the new file and the old one swapped in one step: the old one then
  // waits under the temporary name, and a second swap takes it back.
  if (renameat2(at, temporary, at, name, RENAME_NOREPLACE) == 0) {
    placed_ = Placed::New;
    return true;
  }
  int error = errno;
  if (error == EEXIST) {
    if (renameat2(at, temporary, at, name, RENAME_EXCHANGE) == 0) {
      placed_ = Placed::Exchanged;
      return true;
    }
    error = errno;
  }
  // A file system that cannot swap goes the way of other systems.
  if (error != EINVAL && error != ENOSYS && error != EOPNOTSUPP) return false;
#endif
  struct stat info {};
  if (fstatat(at, name, &info, AT_SYMLINK_NOFOLLOW) != 0) {
    if (renameat(at, temporary, at, name) != 0) return false;
    placed_ = Placed::New;
    return true;
  }
  // The old file aside under a temporary name of its own until the set stands.
  std::string kept;
  for (int attempt = 0; attempt < kCreateAttempts && kept.empty(); ++attempt) {
    kept = name_ + TemporarySuffix();
    if (fstatat(at, kept.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0) kept.clear();
  }
  if (kept.empty() || renameat(at, name, at, kept.c_str()) != 0) return false;
  if (renameat(at, temporary, at, name) != 0) {
    renameat(at, kept.c_str(), at, name);
    return false;
  }
  kept_ = kept;
  placed_ = Placed::Aside;
  return true;
}

void SafeFile::TakeBack() {
  const int at = static_cast<int>(folder_);
  switch (placed_) {
    case Placed::New:  // back under the temporary name, which Discard removes
      renameat(at, name_.c_str(), at, temporaryName_.c_str());
      break;
    case Placed::Exchanged:
#if defined(__linux__) && defined(RENAME_EXCHANGE)
      renameat2(at, name_.c_str(), at, temporaryName_.c_str(), RENAME_EXCHANGE);
#endif
      break;
    case Placed::Aside:
      renameat(at, kept_.c_str(), at, name_.c_str());
      break;
    case Placed::No:
      break;
  }
  kept_.clear();
  placed_ = Placed::No;
}

void SafeFile::Settle() {
  const int at = static_cast<int>(folder_);
  if (placed_ == Placed::Exchanged) unlinkat(at, temporaryName_.c_str(), 0);  // the old file
  if (placed_ == Placed::Aside) unlinkat(at, kept_.c_str(), 0);
  // The folder's entries reach the disk with the folder's own fsync.
  if (!device_ && at != -1) fsync(at);
  Reset();
}

void SafeFile::RemoveTemporary() {
  if (!temporaryName_.empty() && folder_ != -1) unlinkat(static_cast<int>(folder_),
                                                         temporaryName_.c_str(), 0);
}

FolderLock::Result FolderLock::Acquire(const std::string& path, std::chrono::milliseconds wait,
                                       const std::function<void()>& waiting,
                                       const std::function<bool()>& interrupted) {
  Folder folder;
  folder.Open(FolderOf(path));
  return Acquire(folder, wait, waiting, interrupted);
}

FolderLock::Result FolderLock::Acquire(const Folder& folder, std::chrono::milliseconds wait,
                                       const std::function<void()>& waiting,
                                       const std::function<bool()>& interrupted) {
  Release();
  // flock on the folder itself: released with the descriptor, even when the process dies,
  // and no lock file is left behind. flock cannot wait for a limited time, so a held lock
  // is tried again every tenth of a second; a caught signal (no SA_RESTART) cuts the
  // pause short. A descriptor of its own (an open file description flock holds) of the
  // folder where it stands now, whatever its path.
  if (!folder.IsOpen()) return Result::Unavailable;
  const int fd = openat(static_cast<int>(folder.handle_), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return Result::Unavailable;
  if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
    if (errno != EWOULDBLOCK) {  // a file system without locks
      close(fd);
      return Result::Unavailable;
    }
    if (waiting) waiting();
    const auto deadline = std::chrono::steady_clock::now() + wait;
    while (true) {
      if (interrupted && interrupted()) {
        close(fd);
        return Result::Interrupted;
      }
      if (flock(fd, LOCK_EX | LOCK_NB) == 0) break;
      if (errno != EWOULDBLOCK) {
        close(fd);
        return Result::Unavailable;
      }
      const auto left = std::chrono::duration_cast<std::chrono::nanoseconds>(
          deadline - std::chrono::steady_clock::now());
      if (left.count() <= 0) {
        close(fd);
        return Result::TimedOut;
      }
      const long long pause = std::min<long long>(left.count(), 100'000'000);
      const timespec span{static_cast<time_t>(pause / 1'000'000'000),
                          static_cast<long>(pause % 1'000'000'000)};
      nanosleep(&span, nullptr);  // EINTR: a signal, asked about above
    }
  }
  handle_ = fd;
  return Result::Locked;
}

void FolderLock::Release() {
  if (handle_ == -1) return;
  close(static_cast<int>(handle_));  // closing the only descriptor ends the flock
  handle_ = -1;
}

std::string LinkEnd(const std::string& path) {
  std::string end = path;
  for (int link = 0; link < 40; ++link) {  // as many as the system follows (ELOOP)
    struct stat info {};
    if (lstat(end.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) break;
    std::string target(info.st_size > 0 ? static_cast<std::size_t>(info.st_size) + 1 : PATH_MAX,
                       '\0');
    const ssize_t length = readlink(end.c_str(), target.data(), target.size());
    if (length < 0 || static_cast<std::size_t>(length) >= target.size()) break;
    target.resize(static_cast<std::size_t>(length));
    // A relative link leads on from the folder it stands in.
    end = target.starts_with('/') || end.find('/') == std::string::npos
              ? target
              : FolderOf(end) + "/" + target;
  }
  return end;
}

bool SameWriteTarget(std::FILE* stream, const std::string& path) {
  struct stat written {};
  struct stat named {};
  const int fd = fileno(stream);
  if (fd < 0 || fstat(fd, &written) != 0 || stat(path.c_str(), &named) != 0) return false;
  if (written.st_dev != named.st_dev || written.st_ino != named.st_ino) return false;
  return !S_ISCHR(written.st_mode) || isatty(fd) != 0;
}


std::ptrdiff_t ReadAvailable(std::FILE* stream, char* buffer, std::size_t size) {
  return read(fileno(stream), buffer, size);
}

}  // namespace koravin
