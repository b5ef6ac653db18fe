// Buffered text output. Every failed write is remembered, so that Commit can refuse to put
// an incomplete file in place instead of letting the run report success.
#include "files/output_file.h"

namespace koravin {
namespace {

constexpr std::size_t kOutputBuffer = std::size_t{1} << 20;  // bytes held before a write

}  // namespace

bool OutputFile::Create(const std::string& path) {
  Discard();
  stream_ = nullptr;
  failed_ = false;
  if (!file_.Create(path)) {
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

void OutputFile::Write(std::string_view text) {
  if (!IsOpen() || failed_) {
    failed_ = true;
    return;
  }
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
  const bool committed = Finish() && (stream_ != nullptr || file_.Commit());
  if (!committed) {
    failed_ = true;
    file_.Discard();
  }
  buffer_.clear();
  buffer_.shrink_to_fit();
  return committed;
}

void OutputFile::Discard() {
  stream_ = nullptr;  // a stream keeps what it got so far; its owner closes it
  file_.Discard();
  buffer_.clear();
  buffer_.shrink_to_fit();
}

}  // namespace koravin
