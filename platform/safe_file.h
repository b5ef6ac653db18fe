// The file system as a run uses it: inputs opened only when they are regular files, outputs
// put in place whole or not at all, and a lock that keeps two runs on one folder apart.
// Paths are the system's own bytes (UTF-8 on Linux); on Windows they are read as UTF-8 and
// handed to the wide-character calls.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <optional>
#include <string>

namespace koravin {

// What stands at an input's name.
enum class InputFileState {
  Regular,     // a regular file that can be opened for reading
  Missing,     // nothing there (or a folder on the way is missing)
  NotRegular,  // a folder, pipe, FIFO, device or socket
  Unreadable,  // a regular file that cannot be opened for reading (permissions, locks)
};

InputFileState CheckInputFile(const std::string& path);

// What identifies a file and its content: the file itself (device and inode on POSIX,
// volume serial and file index on Windows, so that no second name, link or letter case
// hides it), its size and its last modification (ns on POSIX, 100 ns on Windows).
struct FileStamp {
  std::uint64_t device = 0;
  std::uint64_t file = 0;
  std::uint64_t size = 0;
  std::int64_t modified = 0;
  // A file index of 0 (some network file systems on Windows) names no file.
  bool SameFile(const FileStamp& other) const {
    return file != 0 && device == other.device && file == other.file;
  }
  bool operator==(const FileStamp&) const = default;
};

// The stamp of what stands at `path`: at the end of its links, or (`followLinks` false)
// the name itself, a link's own. Nothing when there is nothing to look at.
std::optional<FileStamp> StampOf(const std::string& path, bool followLinks = true);
// The stamp of an open file (standard input): nothing unless it is a regular file.
std::optional<FileStamp> StampOf(std::FILE* file);

// Where a file that the user names himself (the report of a pipe run) is written, as a
// shell's redirection writes it: at the end of the links at `path`. When a device, FIFO or
// socket stands there (/dev/null, /dev/stderr), `device`: it is written to directly, never
// replaced.
struct NamedTarget {
  std::string path;
  bool device = false;
};
NamedTarget ResolveNamedTarget(const std::string& path);

// The key of a name in its folder, equal for two paths exactly when a file put in place
// at one replaces the one at the other: the folder's identity and the name in it (letter
// case aside on Windows); the path itself when the folder cannot be looked at.
std::string FileNameKey(const std::string& path);

// Opens a regular file for binary reading; a FIFO is never waited on, and anything but a
// regular file is refused (nullptr), also when it took the place of a checked file.
std::FILE* OpenInputFile(const std::string& path);

// Reads what a stream (standard input) holds now, at most `size` bytes, waiting only until
// some arrive, past the stream's own buffer: the number of bytes read, 0 at its end, -1 on
// an error (errno EINTR when a caught signal cut the wait short). A pipe's lines are so
// handled as they come, and a signal is heard while the run waits for more.
std::ptrdiff_t ReadAvailable(std::FILE* stream, char* buffer, std::size_t size);

// A folder held open for the length of a run, so that its files are created, put in place
// and removed in the folder that was opened even when it is renamed or moved meanwhile (on
// POSIX every call on its files goes through the folder's descriptor; on Windows a folder
// held open cannot be moved at all).
class Folder {
 public:
  Folder() = default;
  Folder(const Folder&) = delete;
  Folder& operator=(const Folder&) = delete;
  ~Folder() { Close(); }

  enum class OpenResult {
    Opened,
    Unreadable,  // it exists but may not be read (POSIX mode 0300): it cannot be locked either
    Failed,      // missing, or not a folder
  };
  OpenResult Open(const std::string& path);
  bool IsOpen() const { return handle_ != -1; }
  void Close();
  const std::string& Path() const { return path_; }
  // The stamp of what stands at `target`'s name in this folder, a link's own.
  std::optional<FileStamp> StampOf(const std::string& target) const;

 private:
  friend class SafeFile;
  friend class FolderLock;
  std::intptr_t handle_ = -1;  // a descriptor on POSIX, a handle on Windows
  std::string path_;
};

// A new file that replaces `target` only when complete. Create makes a temporary file of
// its own in the target's folder, exclusively (never an existing file, never through a
// link); Commit flushes it to the disk and renames it over the target in one step, so the
// target is either the old file or the whole new one. Discard, or destruction without
// Commit, removes the temporary file and leaves the target as it was.
class SafeFile {
 public:
  SafeFile() = default;
  SafeFile(const SafeFile&) = delete;
  SafeFile& operator=(const SafeFile&) = delete;
  ~SafeFile() { Discard(); }

  // In the folder of `target`, opened for this file alone.
  bool Create(const std::string& target);  // false if no temporary file could be made
  // In `folder`, which holds `target` (the target's own folder part only names it).
  bool Create(const Folder& folder, const std::string& target);
  // Writes to a device, FIFO or socket (a NamedTarget's) directly instead: nothing to put
  // in place; Commit closes it, Discard too (what was written stays written).
  bool OpenDevice(const std::string& target);
  // True while it is a temporary file that Commit renames over its target.
  bool Replaces() const { return open_ && !device_; }
  bool IsOpen() const { return open_; }
  // Writes all of it; false (and the file stays failed) if any part could not be written.
  bool Write(const char* data, std::size_t size);
  bool Failed() const { return failed_; }
  // Flushes the file to the disk and closes it; false if that or a write before failed.
  // Several files that belong together are all finished before the first is committed.
  // A file that will replace a regular file takes on its permissions (as editors keep
  // them); a new one keeps those of any new file (0666 less the umask).
  bool Finish();
  // Finishes (if not yet done) and renames over the target; false (temporary file
  // removed, target untouched) if anything failed.
  bool Commit();
  void Discard();

  // Puts several files in place as one set: all are finished, then every target is checked
  // (a folder there, or a file the system keeps from being replaced: read-only on Windows,
  // immutable or append-only on Linux, fails the set before the first rename); then each
  // takes its name while the file it replaces is kept aside (Linux: exchanged with the new
  // one; elsewhere renamed to a temporary name), and should a rename still fail, the files
  // put in place before it are taken back, the old ones under their names again. True when
  // the whole set stands (the old files removed); false when none of it does: the file that
  // could not be finished or take its name is Failed, and every temporary file is removed.
  // A device's file is only finished and closed.
  static bool CommitTogether(SafeFile* const* files, std::size_t count);

  const std::string& TemporaryPath() const { return temporary_; }

 private:
  // How Place put the file under its name.
  enum class Placed { No, New, Exchanged, Aside };
  // Each system's calls.
  std::size_t WriteSome(const char* data, std::size_t size);  // bytes written, 0: failed
  bool Flush();            // to the disk (POSIX: with the permissions of the file it replaces)
  bool CloseDescriptor();  // false when closing reported an error
  void CloseFolder();
  void RemoveTemporary();
  bool TargetReplaceable() const;  // nothing at the name that a rename must not replace
  bool Place();                    // the rename; the old file kept (see Placed)
  void TakeBack();                 // undoes Place: the old file under its name again
  void Settle();                   // removes the kept old file; the folder to the disk
  // Portable: back to a SafeFile that holds nothing (after Settle or Discard).
  void Reset();

  std::string target_;
  std::string temporary_;
  std::string name_;           // POSIX: the target's name in folder_
  std::string temporaryName_;  // POSIX: the temporary file's name in folder_
  std::string kept_;           // the name the old file was put aside under (Placed::Aside)
  std::intptr_t handle_ = -1;  // a descriptor on POSIX, a handle on Windows
  std::intptr_t folder_ = -1;  // POSIX: a descriptor of the target's folder, its own
  Placed placed_ = Placed::No;
  bool open_ = false;      // Create succeeded, neither Commit nor Discard since
  bool device_ = false;    // OpenDevice: written directly
  bool finished_ = false;  // flushed to the disk and closed
  bool failed_ = false;
};

// An exclusive advisory lock on a folder, held until Release or destruction. A run takes
// it only while it puts its set of outputs in place (the renames), so that the set under
// the names always comes from one run; writing the temporary files needs no lock. Nothing
// is written to the folder for it.
class FolderLock {
 public:
  FolderLock() = default;
  FolderLock(const FolderLock&) = delete;
  FolderLock& operator=(const FolderLock&) = delete;
  ~FolderLock() { Release(); }

  enum class Result {
    Locked,
    Interrupted,  // `interrupted` said yes while waiting
    TimedOut,     // another process held the lock for longer than the wait
    Unavailable,  // the folder cannot be locked (see CanLock) or its file system has no locks
  };
  // Takes the lock of the folder that holds `path`. When another process holds it, calls
  // `waiting` once and waits at most `wait` (0: not at all), asking `interrupted` every
  // tenth of a second and at once when a signal arrives.
  Result Acquire(const std::string& path, std::chrono::milliseconds wait,
                 const std::function<void()>& waiting, const std::function<bool()>& interrupted);
  // The same for an open folder, wherever it stands now.
  Result Acquire(const Folder& folder, std::chrono::milliseconds wait,
                 const std::function<void()>& waiting, const std::function<bool()>& interrupted);
  void Release();

 private:
  std::intptr_t handle_ = -1;  // the folder's descriptor, or a named mutex on Windows
};

// The folder part of a path ("." when it has none).
std::string FolderOf(const std::string& path);

// Where the links at `path` end, followed as far as they go, also to a name where nothing
// stands (a link that leads nowhere yet); `path` itself when it is no link. POSIX; on
// Windows `path` itself.
std::string LinkEnd(const std::string& path);

// True when writing to `stream` and writing to `path` would reach the same file: the same
// regular file, pipe, FIFO, socket or terminal (`--report /dev/stdout`, `> o.xyz` with
// `--report o.xyz`). Other devices (/dev/null) take any number of writers.
bool SameWriteTarget(std::FILE* stream, const std::string& path);
// True when two open streams are one regular file (`- < s.txt 1<> s.txt`).
bool SameRegularFile(std::FILE* first, std::FILE* second);

}  // namespace koravin
