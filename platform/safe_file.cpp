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

// ".<tag>.tmp" after the target's name: beside the target, so the rename stays in one file
// system.
std::string TemporarySuffix() {
  std::string suffix = ".";
  suffix += UniqueTag();
  suffix += ".tmp";
  return suffix;
}

// The last part of a path: a file's name in its folder.
std::string BaseName(const std::string& path) {
  const std::size_t at = path.find_last_of(kSeparators);
  return at == std::string::npos ? path : path.substr(at + 1);
}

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
  std::wstring name = Wide(BaseName(path));
  if (!name.empty()) CharUpperBuffW(name.data(), static_cast<DWORD>(name.size()));
  const std::optional<FileStamp> folder = StampOf(FolderOf(path), true);
  if (!folder) return path;
  return std::to_string(folder->device) + ":" + std::to_string(folder->file) + "/" +
         Utf8FromWide(name);
}

Folder::OpenResult Folder::Open(const std::string& path) {
  Close();
  // Without FILE_SHARE_DELETE: while it is held, the folder cannot be renamed or moved.
  const HANDLE h = CreateFileW(Wide(path).c_str(), FILE_READ_ATTRIBUTES,
                               FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                               FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (h == INVALID_HANDLE_VALUE) return OpenResult::Failed;
  BY_HANDLE_FILE_INFORMATION info{};
  if (!GetFileInformationByHandle(h, &info) ||
      (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0) {
    ::CloseHandle(h);
    return OpenResult::Failed;
  }
  handle_ = reinterpret_cast<std::intptr_t>(h);
  path_ = path;
  return OpenResult::Opened;
}

void Folder::Close() {
  if (handle_ != -1) ::CloseHandle(AsHandle(handle_));
  handle_ = -1;
  path_.clear();
}

std::optional<FileStamp> Folder::StampOf(const std::string& target) const {
  return koravin::StampOf(target, false);
}

bool SafeFile::Create(const Folder&, const std::string& target) { return Create(target); }

bool SafeFile::Create(const std::string& target) {
  Discard();
  failed_ = false;
  target_ = target;
  for (int attempt = 0; attempt < kCreateAttempts; ++attempt) {
    const std::string temporary = target + TemporarySuffix();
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

void SafeFile::CloseFolder() {}

bool SafeFile::TargetReplaceable() const {
  const DWORD attributes = GetFileAttributesW(Wide(target_).c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) {
    const DWORD error = GetLastError();
    return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND;
  }
  return (attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_READONLY)) == 0;
}

bool SafeFile::Place() {
  const std::wstring temporary = Wide(temporary_);
  const std::wstring target = Wide(target_);
  if (MoveFileExW(temporary.c_str(), target.c_str(), MOVEFILE_WRITE_THROUGH) != 0) {
    placed_ = Placed::New;
    return true;
  }
  const DWORD error = GetLastError();
  if (error != ERROR_ALREADY_EXISTS && error != ERROR_FILE_EXISTS) return false;
  // The old file aside under a temporary name of its own until the set stands.
  const std::string kept = target_ + TemporarySuffix();
  if (MoveFileExW(target.c_str(), Wide(kept).c_str(), MOVEFILE_WRITE_THROUGH) == 0) return false;
  if (MoveFileExW(temporary.c_str(), target.c_str(), MOVEFILE_WRITE_THROUGH) == 0) {
    MoveFileExW(Wide(kept).c_str(), target.c_str(), MOVEFILE_WRITE_THROUGH);
    return false;
  }
  kept_ = kept;
  placed_ = Placed::Aside;
  return true;
}

void SafeFile::TakeBack() {
  if (placed_ == Placed::New) {
    MoveFileExW(Wide(target_).c_str(), Wide(temporary_).c_str(), MOVEFILE_WRITE_THROUGH);
  } else if (placed_ == Placed::Aside) {
    MoveFileExW(Wide(kept_).c_str(), Wide(target_).c_str(),
                MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH);
  }
  kept_.clear();
  placed_ = Placed::No;
}

void SafeFile::Settle() {
  if (placed_ == Placed::Aside) DeleteFileW(Wide(kept_).c_str());
  kept_.clear();
  placed_ = Placed::No;
  temporary_.clear();
  open_ = finished_ = device_ = false;
}

void SafeFile::Discard() {
  CloseDescriptor();
  if (!temporary_.empty()) DeleteFileW(Wide(temporary_).c_str());
  temporary_.clear();
  kept_.clear();
  placed_ = Placed::No;
  open_ = finished_ = device_ = false;
}

FolderLock::Result FolderLock::Acquire(const Folder& folder, std::chrono::milliseconds wait,
                                       const std::function<void()>& waiting,
                                       const std::function<bool()>& interrupted) {
  // The folder cannot move while it is held: its path still names it.
  return Acquire(folder.Path() + "\\.", wait, waiting, interrupted);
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

void FolderLock::Release() {
  if (handle_ == -1) return;
  ReleaseMutex(AsHandle(handle_));
  ::CloseHandle(AsHandle(handle_));
  handle_ = -1;
}

std::string LinkEnd(const std::string& path) { return path; }

bool SameWriteTarget(std::FILE* stream, const std::string& path) {
  const std::optional<FileStamp> written = StampOf(stream);  // a file on a disk only
  const std::optional<FileStamp> named = StampOf(path, true);
  return written && named && written->SameFile(*named);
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
  struct stat folder {};
  if (stat(FolderOf(path).c_str(), &folder) != 0) return path;
  return std::to_string(folder.st_dev) + ":" + std::to_string(folder.st_ino) + "/" +
         BaseName(path);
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
    if (fstatat(static_cast<int>(folder_), name_.c_str(), &replaced, AT_SYMLINK_NOFOLLOW) == 0 &&
        S_ISREG(replaced.st_mode)) {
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
  kept_.clear();
  placed_ = Placed::No;
  temporary_.clear();
  temporaryName_.clear();
  open_ = finished_ = device_ = false;
  CloseFolder();
}

void SafeFile::Discard() {
  CloseDescriptor();
  if (!temporaryName_.empty() && folder_ != -1) unlinkat(static_cast<int>(folder_),
                                                         temporaryName_.c_str(), 0);
  temporary_.clear();
  temporaryName_.clear();
  kept_.clear();
  placed_ = Placed::No;
  open_ = finished_ = device_ = false;
  CloseFolder();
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

#endif

bool SafeFile::Commit() {
  SafeFile* self = this;
  return CommitTogether(&self, 1);
}

bool SafeFile::CommitTogether(SafeFile* const* files, std::size_t count) {
  SafeFile* failed = nullptr;
  for (std::size_t i = 0; i < count && failed == nullptr; ++i) {
    if (!files[i]->Finish()) failed = files[i];
  }
  // Every name is looked at before the first rename, so that a set is rarely taken back.
  for (std::size_t i = 0; i < count && failed == nullptr; ++i) {
    if (!files[i]->device_ && !files[i]->TargetReplaceable()) failed = files[i];
  }
  std::size_t placed = 0;
  for (; placed < count && failed == nullptr; ++placed) {
    if (!files[placed]->device_ && !files[placed]->Place()) failed = files[placed];
  }
  if (failed != nullptr) {
    // The last placed first: each old file under its name again.
    while (placed > 0) files[--placed]->TakeBack();
    failed->failed_ = true;
    for (std::size_t i = 0; i < count; ++i) files[i]->Discard();
    return false;
  }
  for (std::size_t i = 0; i < count; ++i) files[i]->Settle();
  return true;
}

bool SameRegularFile(std::FILE* first, std::FILE* second) {
  const std::optional<FileStamp> a = StampOf(first);
  const std::optional<FileStamp> b = StampOf(second);
  return a && b && a->SameFile(*b);
}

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
