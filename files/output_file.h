// A text output written through a large buffer; lines end with CR LF on every platform.
// It is written to a temporary file beside its name and takes the name only on Commit,
// so the file under the name is always either the previous one or this one whole.
#pragma once

#include <cstdio>
#include <string>
#include <string_view>

#include "platform/safe_file.h"

namespace koravin {

class OutputFile {
 public:
  OutputFile() = default;
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;
  ~OutputFile() { Discard(); }

  // Starts the file that will replace `path` (a temporary file, nothing under `path` yet);
  // false if it cannot be created.
  bool Create(const std::string& path);
  // The same in `folder`, which holds `path`: see SafeFile.
  bool Create(const Folder& folder, const std::string& path);
  // Writes to a device, FIFO or socket at `path` directly (SafeFile::OpenDevice); false if
  // it cannot be opened for writing.
  bool OpenDevice(const std::string& path);
  // Writes to a stream its caller owns (standard output) instead: Finish and Commit flush
  // it and leave it open; what was written cannot be taken back.
  void AttachStream(std::FILE* stream);
  bool IsOpen() const { return stream_ != nullptr || file_.IsOpen(); }
  // True when the file takes its name by a rename on Commit (not a stream or a device).
  bool Replaces() const { return file_.Replaces(); }

  void Write(std::string_view text);
  void WriteLineEnd() { Write("\r\n"); }
  // Hands what is buffered to the file now (the report does so after every line), so that
  // a failing disk is noticed at once.
  void Flush();
  // Flushes what is buffered to the disk and closes the file, not yet under its name;
  // false if this or any write since Create failed.
  bool Finish();
  // Finishes (if not yet done) and puts the file in place under its name; false if
  // anything failed, in which case nothing is put in place and the temporary file is gone.
  bool Commit();
  // Drops the file: the temporary file is removed, the name keeps what it had.
  void Discard();
  // Commits the open ones of `files` as one set (SafeFile::CommitTogether): all take their
  // names or none does; false, the one that failed Failed and every file dropped, when
  // none does. A stream is only flushed; what it got stays.
  static bool CommitTogether(OutputFile* const* files, std::size_t count);
  bool Failed() const { return failed_; }

 private:
  bool WriteOut(const char* data, std::size_t size);

  SafeFile file_;
  std::FILE* stream_ = nullptr;
  std::string buffer_;
  bool failed_ = false;
};

}  // namespace koravin
