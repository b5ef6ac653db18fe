// The safe files on Windows: outputs are created with CREATE_NEW beside their targets,
// flushed with FlushFileBuffers and put in place with MoveFileExW; a folder is held open
// without FILE_SHARE_DELETE, so that it cannot move while a run writes into it; a file is
// known by its volume serial and file index; the folder lock is a named mutex.
#include "platform/safe_file.h"

#include <fcntl.h>
#include <io.h>

#include <algorithm>
#include <chrono>
#include <cstdint>

#include "platform/file_path.h"
#include "platform/internal.h"
#include "platform/windows_api.h"

namespace koravin {

using detail::BaseName;
using detail::kCreateAttempts;
using detail::TemporarySuffix;

namespace {

std::wstring Wide(const std::string& utf8) { return WideFromUtf8(utf8); }

HANDLE AsHandle(std::intptr_t h) { return reinterpret_cast<HANDLE>(h); }

// The errors of a name where nothing stands, or where a folder on the way is missing.
bool IsMissing(DWORD error) {
  return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND;
}

}  // namespace

namespace detail {

// Upper-cases whole UTF-16 units rather than UTF-8 bytes, so that accented letters change as well:
// two names that differ only in letter case give the same result.
std::string NameAsCompared(const std::string& name) {
  std::wstring wide = Wide(name);
  if (!wide.empty()) CharUpperBuffW(wide.data(), static_cast<DWORD>(wide.size()));
  return Utf8FromWide(wide);
}

// Looks at the attributes before opening, so a folder or device is refused without being touched,
// then checks the opened handle again. The state is set on each way out; the stream is null unless
// it is Regular.
std::FILE* OpenRegular(const std::string& path, InputFileState& state) {
  const std::wstring wide = Wide(path);
  const DWORD attributes = GetFileAttributesW(wide.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) {
    state = IsMissing(GetLastError()) ? InputFileState::Missing : InputFileState::Unreadable;
    return nullptr;
  }
  if ((attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_DEVICE)) != 0) {
    state = InputFileState::NotRegular;
    return nullptr;
  }
  // All three kinds of sharing are allowed, so reading does not stop another process from writing,
  // renaming or deleting the file.
  HANDLE h = CreateFileW(wide.c_str(), GENERIC_READ,
                         FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                         OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) {
    state = IsMissing(GetLastError()) ? InputFileState::Missing : InputFileState::Unreadable;
    return nullptr;
  }
  if (GetFileType(h) != FILE_TYPE_DISK) {  // a pipe or a device behind the name
    CloseHandle(h);
    state = InputFileState::NotRegular;
    return nullptr;
  }
  // On success the descriptor owns the handle, and later the stream owns the descriptor. That is
  // why a failure here closes the handle, a failure below only the descriptor, and the caller
  // needs nothing but fclose.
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

}  // namespace detail

namespace {

std::optional<FileStamp> StampOfHandle(HANDLE h) {
  BY_HANDLE_FILE_INFORMATION info{};
  if (!GetFileInformationByHandle(h, &info)) return std::nullopt;
  FileStamp stamp;
  stamp.device = info.dwVolumeSerialNumber;
  // Windows gives 64-bit values in two halves: high 1 and low 5 make 4294967301. The high half is
  // widened before the shift, which would otherwise lose it.
  stamp.file = (static_cast<std::uint64_t>(info.nFileIndexHigh) << 32) | info.nFileIndexLow;
  stamp.size = (static_cast<std::uint64_t>(info.nFileSizeHigh) << 32) | info.nFileSizeLow;
  stamp.modified = static_cast<std::int64_t>(
      (static_cast<std::uint64_t>(info.ftLastWriteTime.dwHighDateTime) << 32) |
      info.ftLastWriteTime.dwLowDateTime);
  return stamp;
}

// A handle to look at what stands at a path (a folder too), without reading or locking it.
HANDLE OpenToLookAt(const std::string& path, bool followLinks) {
  // Backup semantics are needed to open a folder at all. With the reparse flag the link itself is
  // opened, without it the file the link leads to.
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
  std::string name = BaseName(path);
  // Only the part before the first dot counts, less trailing blanks and colons: "nul.txt" and "NUL
  // :" both end as "NUL". Without a dot, find gives npos and the whole name stays.
  name = name.substr(0, name.find('.'));
  while (!name.empty() && (name.back() == ' ' || name.back() == ':')) name.pop_back();
  for (char& c : name) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - ('a' - 'A'));
  }
  if (name == "NUL" || name == "CON" || name == "PRN" || name == "AUX" || name == "CONIN$" ||
      name == "CONOUT$") {
    return true;
  }
  // Exactly one digit from 1 to 9: "COM1" is a device, "COM0" and "COM10" are ordinary names.
  return name.size() == 4 && (name.starts_with("COM") || name.starts_with("LPT")) &&
         name[3] >= '1' && name[3] <= '9';
}

}  // namespace

// Nothing is returned alike for a device, a missing name and a failed look, so an empty stamp does
// not prove that the name is free.
std::optional<FileStamp> StampOf(const std::string& path, bool followLinks) {
  if (IsDevicePath(path)) return std::nullopt;
  const HANDLE h = OpenToLookAt(path, followLinks);
  if (h == INVALID_HANDLE_VALUE) return std::nullopt;
  const std::optional<FileStamp> stamp = StampOfHandle(h);
  ::CloseHandle(h);
  return stamp;
}

// The handle still belongs to the stream and must not be closed here.
std::optional<FileStamp> StampOf(std::FILE* file) {
  const HANDLE h = reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(file)));
  if (h == INVALID_HANDLE_VALUE || GetFileType(h) != FILE_TYPE_DISK) return std::nullopt;
  return StampOfHandle(h);
}

// The flag in the result is true for device names only. A plain or missing name comes back
// unchanged, and so does a link whose end cannot be opened or named.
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
  // A name that fits is counted without its terminating zero, one that does not fit with it. A
  // length of at least the buffer's size therefore means too small, and the call is repeated with
  // more room.
  if (length >= resolved.size()) {
    resolved.resize(length + 1);
    length = GetFinalPathNameByHandleW(h, resolved.data(), static_cast<DWORD>(resolved.size()),
                                       FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
  }
  ::CloseHandle(h);
  if (length == 0 || length >= resolved.size()) return {path, false};
  resolved.resize(length);
  // The system answers with the long-path prefix. "\\?\UNC\server\share" loses 8 characters and
  // gets two backslashes back, becoming "\\server\share"; "\\?\C:\a" loses 4 and becomes "C:\a".
  // The UNC form must be tested first, as it also starts with the shorter prefix.
  if (resolved.starts_with(L"\\\\?\\UNC\\")) {
    resolved = L"\\\\" + resolved.substr(8);
  } else if (resolved.starts_with(L"\\\\?\\")) {
    resolved = resolved.substr(4);
  }
  return {Utf8FromWide(resolved), false};
}

// Lets go of the folder held before, even if the new one then fails to open; after Failed the
// object holds no handle and an empty path.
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
  // -1 marks a closed folder, so a second call does nothing.
  if (handle_ != -1) ::CloseHandle(AsHandle(handle_));
  handle_ = -1;
  path_.clear();
}

// Links are not followed: a link standing at the target is stamped itself, not the file behind it.
std::optional<FileStamp> Folder::StampOf(const std::string& target) const {
  return koravin::StampOf(target, false);
}

// The folder is not needed to find the target: while it is held open it cannot move, so the full
// path keeps leading there.
bool SafeFile::Create(const Folder&, const std::string& target) { return Create(target); }

// Opens a new file under a temporary name and leaves the target untouched until Place. Whatever
// the object held before is discarded first.
bool SafeFile::Create(const std::string& target) {
  Discard();
  failed_ = false;
  target_ = target;
  for (int attempt = 0; attempt < kCreateAttempts; ++attempt) {
    // The suffix is added to the target's own path, so both names lie in one folder and Place can
    // rename without copying between volumes.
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
    // Only a name already taken is worth another suffix; with any other error, such as a missing
    // folder, a new name would not help.
    if (GetLastError() != ERROR_FILE_EXISTS) break;
  }
  failed_ = true;
  return false;
}

// Writes straight to the device: no temporary name is made, and device_ records the difference.
// OPEN_EXISTING keeps a mistyped name from becoming a new file.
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

// WriteFile takes a 32-bit count, so one call writes at most 1 GiB: of 3 GiB, the first call takes
// 1073741824 bytes. The caller has to go on from the count returned; a failure gives 0.
std::size_t SafeFile::WriteSome(const char* data, std::size_t size) {
  const DWORD chunk = size > (1u << 30) ? (1u << 30) : static_cast<DWORD>(size);
  DWORD written = 0;
  if (!WriteFile(AsHandle(handle_), data, chunk, &written, nullptr)) return 0;
  return written;
}

bool SafeFile::Flush() { return FlushFileBuffers(AsHandle(handle_)) != 0; }

bool SafeFile::CloseDescriptor() {
  // A handle already closed counts as success. It is forgotten even if closing fails, so it is not
  // closed twice.
  const bool closed = handle_ == -1 || ::CloseHandle(AsHandle(handle_)) != 0;
  handle_ = -1;
  return closed;
}

void SafeFile::CloseFolder() {}

// A missing target can be replaced, and so can a writable file. A folder, a read-only file or a
// name whose attributes cannot be read for another reason cannot.
bool SafeFile::TargetReplaceable() const {
  const DWORD attributes = GetFileAttributesW(Wide(target_).c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) return IsMissing(GetLastError());
  return (attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_READONLY)) == 0;
}

// Needs the temporary's handle closed first, as it was opened without sharing and could not be
// renamed. The first move has no replace flag, so it succeeds only where nothing stands; placed_
// then tells TakeBack and Settle which way was taken.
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
  // If this move fails, the old file still stands under its own name and nothing has changed.
  if (MoveFileExW(target.c_str(), Wide(kept).c_str(), MOVEFILE_WRITE_THROUGH) == 0) return false;
  // Between the two moves nothing stands at the target. If the second fails, the old file is moved
  // back, and placed_ and kept_ stay as they were.
  if (MoveFileExW(temporary.c_str(), target.c_str(), MOVEFILE_WRITE_THROUGH) == 0) {
    MoveFileExW(Wide(kept).c_str(), target.c_str(), MOVEFILE_WRITE_THROUGH);
    return false;
  }
  kept_ = kept;
  placed_ = Placed::Aside;
  return true;
}

// Undoes Place. A file that was new goes back to its temporary name; otherwise the old file is
// moved over the new one, which is lost. Clearing placed_ makes a second call do nothing.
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
  // Until this point the old content still exists under kept_; once it is deleted, TakeBack has
  // nothing to restore.
  if (placed_ == Placed::Aside) DeleteFileW(Wide(kept_).c_str());
  Reset();
}

void SafeFile::RemoveTemporary() {
  if (!temporary_.empty()) DeleteFileW(Wide(temporary_).c_str());
}

// The other overload expects a path inside the folder and takes the folder from it, hence the "."
// added as a last name.
FolderLock::Result FolderLock::Acquire(const Folder& folder, std::chrono::milliseconds wait,
                                       const std::function<void()>& waiting,
                                       const std::function<bool()>& interrupted) {
  // The folder cannot move while it is held: its path still names it.
  return Acquire(folder.Path() + "\\.", wait, waiting, interrupted);
}

// Gives up any lock held before, then tries once without waiting. The waiting callback runs once,
// and only if another holder is in the way. Every result but Locked leaves no mutex open.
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
  // When the buffer is too small, the length returned includes the terminating zero; on success it
  // does not, so the final resize leaves just the path.
  if (length > full.size()) {
    full.resize(length);
    length = GetFullPathNameW(folder.c_str(), length, full.data(), nullptr);
  }
  full.resize(length);
  // "C:\Data" and "c:\data" must give one hash, or two processes could both hold the same folder.
  if (!full.empty()) CharLowerBuffW(full.data(), static_cast<DWORD>(full.size()));
  std::uint64_t hash = 0xCBF29CE484222325ull;
  for (const wchar_t c : full) {
    // Mixes in whole UTF-16 units, not bytes. Programs that share a folder must all compute this
    // the same way, or their locks no longer exclude each other.
    hash = (hash ^ static_cast<std::uint16_t>(c)) * 0x100000001B3ull;
  }
  wchar_t name[64];
  // 14 characters and 16 hex digits make 30, well within the buffer. "Local\" limits the name to
  // one logon session.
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
      // Waits in slices of at most 100 ms so that an interruption is noticed soon: with 250 ms
      // left, about 100, 100 and 50.
      const DWORD slice = static_cast<DWORD>(std::min<long long>(left.count(), 100));
      state = WaitForSingleObject(mutex, slice);
    }
  }
  // WAIT_ABANDONED also grants the mutex: its last holder ended without releasing it.
  if (state != WAIT_OBJECT_0 && state != WAIT_ABANDONED) {
    ::CloseHandle(mutex);
    return Result::Unavailable;
  }
  handle_ = reinterpret_cast<std::intptr_t>(mutex);
  return Result::Locked;
}

// A mutex belongs to the thread that acquired it, so this has to run on that same thread.
void FolderLock::Release() {
  if (handle_ == -1) return;
  ReleaseMutex(AsHandle(handle_));
  ::CloseHandle(AsHandle(handle_));
  handle_ = -1;
}

std::string LinkEnd(const std::string& path) { return path; }

// Links are followed, since writing to the path would end in the file behind them. A stream on a
// pipe or console has no stamp, and a missing path has none either, so both give false.
bool SameWriteTarget(std::FILE* stream, const std::string& path) {
  const std::optional<FileStamp> written = StampOf(stream);  // a file on a disk only
  const std::optional<FileStamp> named = StampOf(path, true);
  return written && named && written->SameFile(*named);
}

// Reads from the descriptor, past the stream's own buffer, so it must not be mixed with fread on
// the same stream. It may return fewer bytes than asked: 0 at the end, -1 on an error.
std::ptrdiff_t ReadAvailable(std::FILE* stream, char* buffer, std::size_t size) {
  const unsigned chunk = size > (1u << 30) ? (1u << 30) : static_cast<unsigned>(size);
  return _read(_fileno(stream), buffer, chunk);
}

}  // namespace koravin
