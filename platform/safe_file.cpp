// The safe files, what both systems do alike. The pattern: an output is written to a
// temporary file created exclusively beside its target, flushed to the disk and renamed over
// the target in one step, so a crash, a full disk or a second run never leaves half a file
// under the target's name, and a link planted at the target's name is replaced, never
// written through. Here: the temporary files' names, the key of a name in its folder, the
// course of a safe file (written whole, finished, discarded), the plan by which a set takes
// its names, and inputs taken only as regular files. Each system's calls:
// platform/posix/safe_file.cpp, platform/windows/safe_file.cpp.
#include "platform/safe_file.h"

#include <atomic>
#include <chrono>
#include <cstdint>

#include "platform/file_path.h"
#include "platform/internal.h"
#include "platform/process.h"

namespace koravin {
namespace detail {
namespace {

// Six letters and digits that differ from call to call and from process to process.
std::string UniqueTag() {
  static std::atomic<std::uint64_t> counter{0};
  std::uint64_t x = static_cast<std::uint64_t>(
                        std::chrono::steady_clock::now().time_since_epoch().count()) ^
                    (counter.fetch_add(1) * 0x9E3779B97F4A7C15ull);
  x ^= ProcessNumber() << 32;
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

}  // namespace

std::string TemporarySuffix() {
  std::string suffix = ".";
  suffix += UniqueTag();
  suffix += ".tmp";
  return suffix;
}

std::string BaseName(const std::string& path) {
  const std::size_t at = path.find_last_of(FolderSeparators());
  return at == std::string::npos ? path : path.substr(at + 1);
}

}  // namespace detail

std::string FolderOf(const std::string& path) {
  const std::size_t at = path.find_last_of(FolderSeparators());
  if (at == std::string::npos) return ".";
  if (at == 0) return path.substr(0, 1);
  return path.substr(0, at);
}

std::string FileNameKey(const std::string& path) {
  const std::optional<FileStamp> folder = StampOf(FolderOf(path), true);
  if (!folder) return path;
  return std::to_string(folder->device) + ":" + std::to_string(folder->file) + "/" +
         detail::NameAsCompared(detail::BaseName(path));
}

bool SafeFile::Write(const char* data, std::size_t size) {
  if (!open_ || finished_ || failed_) {
    failed_ = true;
    return false;
  }
  while (size > 0) {
    const std::size_t written = WriteSome(data, size);
    if (written == 0) {
      failed_ = true;
      return false;
    }
    data += written;
    size -= written;
  }
  return true;
}

bool SafeFile::Finish() {
  if (!open_ || failed_) return false;
  if (finished_) return true;
  // A device or pipe has no disk to flush to. Some file systems (NFS) report a full disk only
  // when the file is closed.
  const bool flushed = device_ || Flush();
  const bool closed = CloseDescriptor();
  finished_ = true;
  failed_ = !flushed || !closed;
  return !failed_;
}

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

void SafeFile::Discard() {
  CloseDescriptor();
  RemoveTemporary();
  Reset();
}

void SafeFile::Reset() {
  temporary_.clear();
  temporaryName_.clear();
  kept_.clear();
  placed_ = Placed::No;
  open_ = finished_ = device_ = false;
  CloseFolder();
}

bool SameRegularFile(std::FILE* first, std::FILE* second) {
  const std::optional<FileStamp> a = StampOf(first);
  const std::optional<FileStamp> b = StampOf(second);
  return a && b && a->SameFile(*b);
}

InputFileState CheckInputFile(const std::string& path) {
  InputFileState state = InputFileState::Missing;
  if (std::FILE* file = detail::OpenRegular(path, state)) std::fclose(file);
  return state;
}

std::FILE* OpenInputFile(const std::string& path) {
  InputFileState state = InputFileState::Missing;
  return detail::OpenRegular(path, state);
}

}  // namespace koravin
