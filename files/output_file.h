// A text output written through a large buffer; lines end with CR LF on every platform.
#pragma once

#include <cstdio>
#include <string>
#include <string_view>

namespace koravin {

class OutputFile {
 public:
  OutputFile() = default;
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;
  ~OutputFile();

  // Creates the file anew (existing content discarded); false if it cannot be created.
  bool Create(const std::string& path);
  // Writes to a stream its caller owns (standard output) instead; Close flushes it and
  // leaves it open.
  void AttachStream(std::FILE* stream);
  bool IsOpen() const { return file_ != nullptr; }

  void Write(std::string_view text);
  void WriteLineEnd() { Write("\r\n"); }
  // Hands what is buffered to the file now (the report does so after every line).
  void Flush();
  // Flushes and closes; false if any write since Create failed.
  bool Close();
  bool Failed() const { return failed_; }

 private:
  std::FILE* file_ = nullptr;
  bool ownsFile_ = true;
  std::string buffer_;
  bool failed_ = false;
};

}  // namespace koravin
