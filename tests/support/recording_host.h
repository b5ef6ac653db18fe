// A host for tests: records every message, status and file-field text, keeps a fixed
// clock, and removes files for real.
#pragma once

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include "platform/file_path.h"
#include "platform/host.h"
#include "platform/process.h"

namespace koravin::testing {

struct RecordedMessage {
  std::string caption;  // Windows-1250, as the run gave it
  std::string text;
  MessageIcon icon;
  bool plain = false;  // a notice that reports no problem (ShowPlainNotice)
};

class RecordingHost : public Host {
 public:
  explicit RecordingHost(LocalDateTime now = {2024, 3, 5, 9, 7, 3}) : now_(now) {}

  void ShowMessage(std::string_view caption, std::string_view text, MessageIcon icon) override {
    messages.push_back({std::string(caption), std::string(text), icon});
  }
  void ShowPlainNotice(std::string_view caption, std::string_view text) override {
    messages.push_back({std::string(caption), std::string(text), MessageIcon::Information, true});
  }
  void ShowStatus(std::string_view text) override {
    status = std::string(text);
    statusHistory.push_back(status);
  }
  void ShowReadProgress(int percent) override { progress.push_back(percent); }
  void ShowFileName(std::string_view text) override { fileName = std::string(text); }
  LocalDateTime Now() override { return now_; }

  std::vector<RecordedMessage> messages;
  std::string status;
  std::vector<std::string> statusHistory;
  std::vector<int> progress;  // ShowReadProgress, in order
  std::string fileName;

 private:
  LocalDateTime now_;
};

inline long ProcessId() { return static_cast<long>(ProcessNumber()); }

// A fresh, empty folder for one test, removed when the object goes.
class ScratchFolder {
 public:
  explicit ScratchFolder(std::string_view name)
      : path_(std::filesystem::temp_directory_path() /
              ("koravin-" + std::string(name) + "-" + std::to_string(ProcessId()))) {
    std::filesystem::remove_all(path_);
    std::filesystem::create_directories(path_);
  }
  ~ScratchFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  const std::filesystem::path& path() const { return path_; }
  // A file of the folder as a UTF-8 path.
  std::string File(std::string_view name) const { return Utf8FromPath(path_ / PathFromUtf8(name)); }

 private:
  std::filesystem::path path_;
};

// Files by UTF-8 paths (on Windows through their UTF-16, never the ANSI code page).
inline std::string ReadBytes(const std::string& path) {
  std::ifstream in(PathFromUtf8(path), std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline void WriteBytes(const std::string& path, std::string_view bytes) {
  std::ofstream out(PathFromUtf8(path), std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

}  // namespace koravin::testing
