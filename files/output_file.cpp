// Buffered text output. Every failed write is remembered, so that Commit can refuse to put
// an incomplete file in place instead of letting the run report success.
#include "files/output_file.h"

#include <vector>

namespace koravin {
namespace {

constexpr std::size_t kOutputBuffer = std::size_t{1} << 20;  // bytes held before a write

}  // namespace

bool OutputFile::Create(const std::string& path) {
  Folder folder;
  folder.Open(FolderOf(path));
  return Create(folder, path);
}

bool OutputFile::Create(const Folder& folder, const std::string& path) {
  // Discard leaves failed_ as it was, so the flag is cleared here by hand: a failure of the
  // previous output must not count against the new one.
  Discard();
  stream_ = nullptr;
  failed_ = false;
  if (!file_.Create(folder, path)) {
    failed_ = true;  // so that a later Commit cannot report success
    return false;
  }
  buffer_.reserve(kOutputBuffer);
  return true;
}

bool OutputFile::OpenDevice(const std::string& path) {
  Discard();
  stream_ = nullptr;
  failed_ = false;
  if (!file_.OpenDevice(path)) {
    failed_ = true;
    return false;
  }
  buffer_.reserve(kOutputBuffer);
  return true;
}

void OutputFile::AttachStream(std::FILE* stream) {
  Discard();
  failed_ = false;
  stream_ = stream;
  buffer_.reserve(kOutputBuffer);
}

bool OutputFile::WriteOut(const char* data, std::size_t size) {
  if (stream_ != nullptr) return std::fwrite(data, 1, size, stream_) == size;
  return file_.Write(data, size);
}

// A write with nothing open counts as a failure, and after the first failure all further text is
// dropped, so nothing lands behind a gap.
void OutputFile::Write(std::string_view text) {
  if (!IsOpen() || failed_) {
    failed_ = true;
    return;
  }
  // With 1,048,570 bytes held, a text of 10 would pass the 1,048,576 limit, so the buffer goes out
  // first. A text as large as the whole buffer then skips it; flushing beforehand keeps the order.
  if (buffer_.size() + text.size() > kOutputBuffer) {
    Flush();
    if (text.size() >= kOutputBuffer) {
      if (!WriteOut(text.data(), text.size())) failed_ = true;
      return;
    }
  }
  buffer_.append(text);
}

void OutputFile::Flush() {
  if (!IsOpen()) return;
  // After a failure the buffer is emptied unwritten, never retried.
  if (!buffer_.empty() && !failed_ && !WriteOut(buffer_.data(), buffer_.size())) failed_ = true;
  buffer_.clear();
  if (stream_ != nullptr && std::fflush(stream_) != 0) failed_ = true;
}

bool OutputFile::Finish() {
  if (!IsOpen()) return false;
  Flush();
  if (stream_ == nullptr && !failed_ && !file_.Finish()) failed_ = true;
  return !failed_;
}

bool OutputFile::Commit() {
  if (!IsOpen()) {
    failed_ = true;
    return false;
  }
  OutputFile* self = this;
  return CommitTogether(&self, 1);
}

bool OutputFile::CommitTogether(OutputFile* const* files, std::size_t count) {
  std::vector<SafeFile*> safeFiles;
  bool finished = true;
  for (std::size_t i = 0; i < count; ++i) {
    OutputFile& file = *files[i];
    if (!file.IsOpen()) continue;
    // The first failure ends the loop; the files behind it stay unfinished and are dropped below.
    if (!file.Finish()) {
      finished = false;
      break;
    }
    if (file.stream_ == nullptr) safeFiles.push_back(&file.file_);
  }
  const bool committed =
      finished && SafeFile::CommitTogether(safeFiles.data(), safeFiles.size());
  for (std::size_t i = 0; i < count; ++i) {
    OutputFile& file = *files[i];
    // Asked before Discard drops the file, so that Failed() names the one at fault within the set.
    if (!committed && file.file_.Failed()) file.failed_ = true;
    // Only file_ is dropped, not the whole object: an attached stream stays attached and failed_
    // keeps its value.
    if (!committed) file.file_.Discard();
    file.buffer_.clear();
    file.buffer_.shrink_to_fit();
  }
  return committed;
}

void OutputFile::Discard() {
  stream_ = nullptr;  // a stream keeps what it got so far; its owner closes it
  file_.Discard();
  buffer_.clear();
  // clear() alone would keep the capacity of about 1 MiB.
  buffer_.shrink_to_fit();
}

}  // namespace koravin
