// Safe file handling on POSIX and on Windows. The pattern on both: an output is written to
// a temporary file created exclusively beside its target, flushed to the disk and renamed
// over the target in one step (rename(2); MoveFileExW with MOVEFILE_REPLACE_EXISTING), so a
// crash, a full disk or a second run never leaves half a file under the target's name, and a
// link planted at the target's name is replaced, never written through.
#include "platform/safe_file.h"

#include "platform/file_path.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdlib>

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>

#include "platform/windows_api.h"
#else
#include <errno.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>
#endif

namespace koravin {
namespace {

#ifdef _WIN32
constexpr char kSeparators[] = "/\\";
#else
constexpr char kSeparators[] = "/";
#endif

// Six letters and digits that differ from call to call and from process to process.
std::string UniqueTag() {
  static std::atomic<std::uint64_t> counter{0};
  std::uint64_t x = static_cast<std::uint64_t>(
                        std::chrono::steady_clock::now().time_since_epoch().count()) ^
                    (counter.fetch_add(1) * 0x9E3779B97F4A7C15ull);
#ifdef _WIN32
  x ^= static_cast<std::uint64_t>(GetCurrentProcessId()) << 32;
#else
  x ^= static_cast<std::uint64_t>(getpid()) << 32;
#endif
  // splitmix64 finalizer: neighbouring inputs give unrelated outputs.
  x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ull;
  x = (x ^ (x >> 27)) * 0x94D049BB133111EBull;
  x ^= x >> 31;
  constexpr char kAlphabet[] = "abcdefghijklmnopqrstuvwxyz0123456789";
  std::string tag(6, 'a');
  for (char& c : tag) {
    c = kAlphabet[x % 36];
    x /= 36;
  }
  return tag;
}

// "<target>.<tag>.tmp": beside the target, so the rename stays in one file system.
std::string TemporaryName(const std::string& target) { return target + "." + UniqueTag() + ".tmp"; }

constexpr int kCreateAttempts = 100;

#ifdef _WIN32

std::wstring Wide(const std::string& utf8) { return WideFromUtf8(utf8); }

HANDLE AsHandle(std::intptr_t h) { return reinterpret_cast<HANDLE>(h); }

#endif

}  // namespace

std::string FolderOf(const std::string& path) {
  const std::size_t at = path.find_last_of(kSeparators);
  if (at == std::string::npos) return ".";
  if (at == 0) return path.substr(0, 1);
  return path.substr(0, at);
}

#ifdef _WIN32

namespace {

std::FILE* OpenRegular(const std::string& path, InputFileState& state) {
  const std::wstring wide = Wide(path);
  const DWORD attributes = GetFileAttributesW(wide.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) {
    const DWORD error = GetLastError();
    state = error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND
                ? InputFileState::Missing
                : InputFileState::Unreadable;
    return nullptr;
  }
  if ((attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_DEVICE)) != 0) {
    state = InputFileState::NotRegular;
    return nullptr;
  }
  HANDLE h = CreateFileW(wide.c_str(), GENERIC_READ,
                         FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                         OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) {
    const DWORD error = GetLastError();
    state = error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND
                ? InputFileState::Missing
                : InputFileState::Unreadable;
    return nullptr;
  }
  if (GetFileType(h) != FILE_TYPE_DISK) {  // a pipe or a device behind the name
    CloseHandle(h);
    state = InputFileState::NotRegular;
    return nullptr;
  }
  const int fd = _open_osfhandle(reinterpret_cast<std::intptr_t>(h), _O_RDONLY | _O_BINARY);
  if (fd < 0) {
    CloseHandle(h);
    state = InputFileState::Unreadable;
    return nullptr;
  }
  std::FILE* file = _fdopen(fd, "rb");
  if (file == nullptr) {
    _close(fd);
    state = InputFileState::Unreadable;
    return nullptr;
  }
  state = InputFileState::Regular;
  return file;
}

std::optional<FileStamp> StampOfHandle(HANDLE h) {
  BY_HANDLE_FILE_INFORMATION info{};
  if (!GetFileInformationByHandle(h, &info)) return std::nullopt;
  FileStamp stamp;
  stamp.device = info.dwVolumeSerialNumber;
  stamp.file = (static_cast<std::uint64_t>(info.nFileIndexHigh) << 32) | info.nFileIndexLow;
  stamp.size = (static_cast<std::uint64_t>(info.nFileSizeHigh) << 32) | info.nFileSizeLow;
  stamp.modified = static_cast<std::int64_t>(
      (static_cast<std::uint64_t>(info.ftLastWriteTime.dwHighDateTime) << 32) |
      info.ftLastWriteTime.dwLowDateTime);
  return stamp;
}

// A handle to look at what stands at a path (a folder too), without reading or locking it.
HANDLE OpenToLookAt(const std::string& path, bool followLinks) {
  return CreateFileW(Wide(path).c_str(), FILE_READ_ATTRIBUTES,
                     FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                     OPEN_EXISTING,
                     FILE_FLAG_BACKUP_SEMANTICS | (followLinks ? 0 : FILE_FLAG_OPEN_REPARSE_POINT),
                     nullptr);
}

// NUL, CON, COM1, ... (with any extension, in any letter case) and \\.\ paths: devices,
// which opening to look at could already act on (a pipe's server counts a client).
bool IsDevicePath(const std::string& path) {
  if (path.starts_with("\\\\.\\") || path.starts_with("//./")) return true;
  const std::size_t at = path.find_last_of(kSeparators);
  std::string name = path.substr(at == std::string::npos ? 0 : at + 1);
  name = name.substr(0, name.find('.'));
  while (!name.empty() && (name.back() == ' ' || name.back() == ':')) name.pop_back();
  for (char& c : name) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - ('a' - 'A'));
  }
  if (name == "NUL" || name == "CON" || name == "PRN" || name == "AUX" || name == "CONIN$" ||
      name == "CONOUT$") {
    return true;
  }
  return name.size() == 4 && (name.starts_with("COM") || name.starts_with("LPT")) &&
         name[3] >= '1' && name[3] <= '9';
}

}  // namespace

std::optional<FileStamp> StampOf(const std::string& path, bool followLinks) {
  if (IsDevicePath(path)) return std::nullopt;
  const HANDLE h = OpenToLookAt(path, followLinks);
  if (h == INVALID_HANDLE_VALUE) return std::nullopt;
  const std::optional<FileStamp> stamp = StampOfHandle(h);
  ::CloseHandle(h);
  return stamp;
}

std::optional<FileStamp> StampOf(std::FILE* file) {
  const HANDLE h = reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(file)));
  if (h == INVALID_HANDLE_VALUE || GetFileType(h) != FILE_TYPE_DISK) return std::nullopt;
  return StampOfHandle(h);
}

NamedTarget ResolveNamedTarget(const std::string& path) {
  if (IsDevicePath(path)) return {path, true};
  const DWORD attributes = GetFileAttributesW(Wide(path).c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_REPARSE_POINT) == 0) {
    return {path, false};
  }
  // A link: the file at its end, by the name the system gives it.
  const HANDLE h = OpenToLookAt(path, true);
  if (h == INVALID_HANDLE_VALUE) return {path, false};
  std::wstring resolved(MAX_PATH, L'\0');
  DWORD length = GetFinalPathNameByHandleW(h, resolved.data(), static_cast<DWORD>(resolved.size()),
                                           FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
  if (length >= resolved.size()) {
    resolved.resize(length + 1);
    length = GetFinalPathNameByHandleW(h, resolved.data(), static_cast<DWORD>(resolved.size()),
                                       FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
  }
  ::CloseHandle(h);
  if (length == 0 || length >= resolved.size()) return {path, false};
  resolved.resize(length);
  if (resolved.starts_with(L"\\\\?\\UNC\\")) {
    resolved = L"\\\\" + resolved.substr(8);
  } else if (resolved.starts_with(L"\\\\?\\")) {
    resolved = resolved.substr(4);
  }
  return {Utf8FromWide(resolved), false};
}

std::string FileNameKey(const std::string& path) {
  const std::size_t at = path.find_last_of(kSeparators);
  std::wstring name = Wide(at == std::string::npos ? path : path.substr(at + 1));
  if (!name.empty()) CharUpperBuffW(name.data(), static_cast<DWORD>(name.size()));
  const std::optional<FileStamp> folder = StampOf(FolderOf(path), true);
  if (!folder) return path;
  return std::to_string(folder->device) + ":" + std::to_string(folder->file) + "/" +
         Utf8FromWide(name);
}

bool SafeFile::Create(const std::string& target) {
  Discard();
  failed_ = false;
  target_ = target;
  for (int attempt = 0; attempt < kCreateAttempts; ++attempt) {
    const std::string temporary = TemporaryName(target);
    // CREATE_NEW: fails on any existing name, a link included.
    HANDLE h = CreateFileW(Wide(temporary).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h != INVALID_HANDLE_VALUE) {
      temporary_ = temporary;
      handle_ = reinterpret_cast<std::intptr_t>(h);
      open_ = true;
      return true;
    }
    if (GetLastError() != ERROR_FILE_EXISTS) break;
  }
  failed_ = true;
  return false;
}

bool SafeFile::OpenDevice(const std::string& target) {
  Discard();
  failed_ = false;
  target_ = target;
  HANDLE h = CreateFileW(Wide(target).c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                         nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) {
    failed_ = true;
    return false;
  }
  handle_ = reinterpret_cast<std::intptr_t>(h);
  open_ = device_ = true;
  return true;
}

bool SafeFile::Write(const char* data, std::size_t size) {
  if (!open_ || finished_ || failed_) {
    failed_ = true;
    return false;
  }
  while (size > 0) {
    const DWORD chunk = size > (1u << 30) ? (1u << 30) : static_cast<DWORD>(size);
    DWORD written = 0;
    if (!WriteFile(AsHandle(handle_), data, chunk, &written, nullptr) || written == 0) {
      failed_ = true;
      return false;
    }
    data += written;
    size -= written;
  }
  return true;
}

void SafeFile::CloseDescriptor() {
  if (handle_ != -1) ::CloseHandle(AsHandle(handle_));
  handle_ = -1;
}

bool SafeFile::Finish() {
  if (!open_ || failed_) return false;
  if (finished_) return true;
  // A device or pipe has no disk to flush to.
  const bool flushed = device_ || FlushFileBuffers(AsHandle(handle_)) != 0;
  const bool closed = ::CloseHandle(AsHandle(handle_)) != 0;
  handle_ = -1;
  finished_ = true;
  failed_ = !flushed || !closed;
  return !failed_;
}

bool SafeFile::Commit() {
  if (!Finish() || (!device_ && MoveFileExW(Wide(temporary_).c_str(), Wide(target_).c_str(),
                                            MOVEFILE_REPLACE_EXISTING |
                                                MOVEFILE_WRITE_THROUGH) == 0)) {
    failed_ = true;
    Discard();
    return false;
  }
  temporary_.clear();
  open_ = finished_ = device_ = false;
  return true;
}

void SafeFile::Discard() {
  CloseDescriptor();
  if (!temporary_.empty()) DeleteFileW(Wide(temporary_).c_str());
  temporary_.clear();
  open_ = finished_ = device_ = false;
}

FolderLock::Result FolderLock::Acquire(const std::string& path, std::chrono::milliseconds wait,
                                       const std::function<void()>& waiting,
                                       const std::function<bool()>& interrupted) {
  Release();
  // A named mutex per folder: the full path, in lower case as the file system compares it,
  // hashed (FNV-1a) into the name. The system releases it when its holder ends.
  const std::wstring folder = Wide(FolderOf(path));
  std::wstring full(MAX_PATH, L'\0');
  DWORD length = GetFullPathNameW(folder.c_str(), static_cast<DWORD>(full.size()), full.data(),
                                  nullptr);
  if (length > full.size()) {
    full.resize(length);
    length = GetFullPathNameW(folder.c_str(), length, full.data(), nullptr);
  }
  full.resize(length);
  if (!full.empty()) CharLowerBuffW(full.data(), static_cast<DWORD>(full.size()));
  std::uint64_t hash = 0xCBF29CE484222325ull;
  for (const wchar_t c : full) {
    hash = (hash ^ static_cast<std::uint16_t>(c)) * 0x100000001B3ull;
  }
  wchar_t name[64];
  swprintf(name, 64, L"Local\\koravin-%016llx", static_cast<unsigned long long>(hash));
  HANDLE mutex = CreateMutexW(nullptr, FALSE, name);
  if (mutex == nullptr) return Result::Unavailable;  // another user's mutex, no rights on it
  DWORD state = WaitForSingleObject(mutex, 0);
  if (state == WAIT_TIMEOUT) {
    if (waiting) waiting();
    const auto deadline = std::chrono::steady_clock::now() + wait;
    while (state == WAIT_TIMEOUT) {
      if (interrupted && interrupted()) {
        ::CloseHandle(mutex);
        return Result::Interrupted;
      }
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
          deadline - std::chrono::steady_clock::now());
      if (left.count() <= 0) {
        ::CloseHandle(mutex);
        return Result::TimedOut;
      }
      const DWORD slice = static_cast<DWORD>(std::min<long long>(left.count(), 100));
      state = WaitForSingleObject(mutex, slice);
    }
  }
  if (state != WAIT_OBJECT_0 && state != WAIT_ABANDONED) {
    ::CloseHandle(mutex);
    return Result::Unavailable;
  }
  handle_ = reinterpret_cast<std::intptr_t>(mutex);
  return Result::Locked;
}

bool FolderLock::CanLock(const std::string&) { return true; }  // a mutex needs no folder rights

void FolderLock::Release() {
  if (handle_ == -1) return;
  ReleaseMutex(AsHandle(handle_));
  ::CloseHandle(AsHandle(handle_));
  handle_ = -1;
}

#else  // POSIX

namespace {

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

// The folder's entry of a renamed file reaches the disk with the folder's own fsync.
void SyncFolder(const std::string& target) {
  const int fd = open(FolderOf(target).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  fsync(fd);
  close(fd);
}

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

std::string FileNameKey(const std::string& path) {
  const std::size_t at = path.find_last_of(kSeparators);
  struct stat folder {};
  if (stat(FolderOf(path).c_str(), &folder) != 0) return path;
  return std::to_string(folder.st_dev) + ":" + std::to_string(folder.st_ino) + "/" +
         path.substr(at == std::string::npos ? 0 : at + 1);
}

bool SafeFile::Create(const std::string& target) {
  Discard();
  failed_ = false;
  target_ = target;
  for (int attempt = 0; attempt < kCreateAttempts; ++attempt) {
    const std::string temporary = TemporaryName(target);
    // O_EXCL: a new file or nothing; no existing file, no link is ever opened. The mode
    // is that of any new file (0666 less the umask).
    const int fd = open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                        0666);
    if (fd >= 0) {
      temporary_ = temporary;
      handle_ = fd;
      open_ = true;
      return true;
    }
    if (errno != EEXIST) break;
  }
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

bool SafeFile::Write(const char* data, std::size_t size) {
  if (!open_ || finished_ || failed_) {
    failed_ = true;
    return false;
  }
  while (size > 0) {
    const ssize_t written = write(static_cast<int>(handle_), data, size);
    if (written < 0) {
      if (errno == EINTR) continue;
      failed_ = true;
      return false;
    }
    if (written == 0) {
      failed_ = true;
      return false;
    }
    data += written;
    size -= static_cast<std::size_t>(written);
  }
  return true;
}

void SafeFile::CloseDescriptor() {
  if (handle_ != -1) close(static_cast<int>(handle_));
  handle_ = -1;
}

bool SafeFile::Finish() {
  if (!open_ || failed_) return false;
  if (finished_) return true;
  int synced = 0;
  if (!device_) {  // a device or pipe has no disk to flush to
    // The permissions of the file it replaces; a link at the name is no such file.
    struct stat replaced {};
    if (lstat(target_.c_str(), &replaced) == 0 && S_ISREG(replaced.st_mode)) {
      fchmod(static_cast<int>(handle_), replaced.st_mode & 01777);
    }
    while ((synced = fsync(static_cast<int>(handle_))) != 0 && errno == EINTR) {
    }
  }
  // Some file systems (NFS) report a full disk only when the file is closed.
  const bool closed = close(static_cast<int>(handle_)) == 0;
  handle_ = -1;
  finished_ = true;
  failed_ = synced != 0 || !closed;
  return !failed_;
}

bool SafeFile::Commit() {
  if (!Finish() || (!device_ && rename(temporary_.c_str(), target_.c_str()) != 0)) {
    failed_ = true;
    Discard();
    return false;
  }
  if (!device_) SyncFolder(target_);
  temporary_.clear();
  open_ = finished_ = device_ = false;
  return true;
}

void SafeFile::Discard() {
  CloseDescriptor();
  if (!temporary_.empty()) unlink(temporary_.c_str());
  temporary_.clear();
  open_ = finished_ = device_ = false;
}

FolderLock::Result FolderLock::Acquire(const std::string& path, std::chrono::milliseconds wait,
                                       const std::function<void()>& waiting,
                                       const std::function<bool()>& interrupted) {
  Release();
  // flock on the folder itself: released with the descriptor, even when the process dies,
  // and no lock file is left behind. flock cannot wait for a limited time, so a held lock
  // is tried again every tenth of a second; a caught signal (no SA_RESTART) cuts the
  // pause short.
  const int fd = open(FolderOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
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

bool FolderLock::CanLock(const std::string& path) {
  const int fd = open(FolderOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd >= 0) {
    close(fd);
    return true;
  }
  return errno != EACCES && errno != EPERM;
}

void FolderLock::Release() {
  if (handle_ == -1) return;
  close(static_cast<int>(handle_));  // closing the only descriptor ends the flock
  handle_ = -1;
}

#endif

std::ptrdiff_t ReadAvailable(std::FILE* stream, char* buffer, std::size_t size) {
#ifdef _WIN32
  const unsigned chunk = size > (1u << 30) ? (1u << 30) : static_cast<unsigned>(size);
  return _read(_fileno(stream), buffer, chunk);
#else
  return read(fileno(stream), buffer, size);
#endif
}

InputFileState CheckInputFile(const std::string& path) {
  InputFileState state = InputFileState::Missing;
  if (std::FILE* file = OpenRegular(path, state)) std::fclose(file);
  return state;
}

std::FILE* OpenInputFile(const std::string& path) {
  InputFileState state = InputFileState::Missing;
  return OpenRegular(path, state);
}

}  // namespace koravin
