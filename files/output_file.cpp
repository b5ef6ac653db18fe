// Buffered text output. Every failed write is remembered, so that Close can tell the run
// that the file is incomplete instead of letting it report success.
#include "files/output_file.h"

#include "platform/file_path.h"

namespace koravin {
namespace {

constexpr std::size_t kOutputBuffer = std::size_t{1} << 20;  // bytes held before a write

}  // namespace

OutputFile::~OutputFile() { Close(); }

bool OutputFile::Create(const std::string& path) {
  if (file_ != nullptr) Close();
  failed_ = false;
  buffer_.clear();
  file_ = OpenFile(PathFromUtf8(path), "wb");  // UTF-8 path, UTF-16 on Windows
  if (file_ == nullptr) {
    failed_ = true;  // so that a later Close cannot report success
    return false;
  }
  // The buffer below is the only one; stdio's would only add a copy.
  std::setvbuf(file_, nullptr, _IONBF, 0);
  buffer_.reserve(kOutputBuffer);
  return true;
}

void OutputFile::AttachStream(std::FILE* stream) {
  if (file_ != nullptr) Close();
  failed_ = false;
  buffer_.clear();
  file_ = stream;
  ownsFile_ = false;
  buffer_.reserve(kOutputBuffer);
}

void OutputFile::Write(std::string_view text) {
  if (file_ == nullptr) {
    failed_ = true;
    return;
  }
  if (buffer_.size() + text.size() > kOutputBuffer) {
    Flush();
    if (text.size() >= kOutputBuffer) {
      if (std::fwrite(text.data(), 1, text.size(), file_) != text.size()) failed_ = true;
      return;
    }
  }
  buffer_.append(text);
}

void OutputFile::Flush() {
  if (file_ == nullptr) return;
  if (!buffer_.empty()) {
    if (std::fwrite(buffer_.data(), 1, buffer_.size(), file_) != buffer_.size()) failed_ = true;
    buffer_.clear();
  }
  if (std::fflush(file_) != 0) failed_ = true;
}

bool OutputFile::Close() {
  if (file_ == nullptr) return !failed_;
  Flush();
  if (ownsFile_ && std::fclose(file_) != 0) failed_ = true;
  file_ = nullptr;
  ownsFile_ = true;
  buffer_.clear();
  buffer_.shrink_to_fit();
  return !failed_;
}

}  // namespace koravin
