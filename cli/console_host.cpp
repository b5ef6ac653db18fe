#include "cli/console_host.h"

#include <charconv>

#include "platform/text_encoding.h"

namespace koravin {

std::string MessageBlock(std::string_view caption, std::string_view text) {
  if (!caption.empty() && caption.front() == ' ') caption.remove_prefix(1);
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  std::string block = Windows1250ToUtf8(caption);
  block += ": ";
  block += Windows1250ToUtf8(text);
  block += '\n';
  return block;
}

ConsoleHost::ConsoleHost(std::FILE* out, std::FILE* err, bool showProgress, bool quiet)
    : out_(out), err_(err), showProgress_(showProgress), quiet_(quiet) {}

ConsoleHost::~ConsoleHost() { ClearProgress(); }

void ConsoleHost::SetPrefix(std::string prefix) { prefix_ = std::move(prefix); }

void ConsoleHost::ShowMessage(std::string_view caption, std::string_view text,
                              MessageIcon icon) {
  // A closed pipe ends the run as SIGPIPE ends any program of a pipeline: quietly.
  if (OutputPipeClosed()) return;
  ClearProgress();
  std::FILE* stream = icon == MessageIcon::Information ? out_ : err_;
  const std::string block = prefix_ + MessageBlock(caption, text);
  WriteText(stream, block);
  std::fflush(stream);
}

void ConsoleHost::ShowPlainNotice(std::string_view caption, std::string_view text) {
  if (quiet_) return;
  ShowMessage(caption, text, MessageIcon::Information);
}

void ConsoleHost::ShowStatus(std::string_view text) {
  if (!showProgress_) return;
  status_ = Windows1250ToUtf8(text);
  percent_ = -1;
  if (status_.empty()) {
    ClearProgress();
    return;
  }
  DrawProgress();
}

void ConsoleHost::ShowReadProgress(int percent) {
  if (!showProgress_ || status_.empty() || percent == percent_) return;
  percent_ = percent;
  DrawProgress();
}

void ConsoleHost::DrawProgress() {
  // Carriage return and "erase to end of line": the progress line rewrites itself.
  std::string line = "\r";
  line += prefix_;
  line += status_;
  if (percent_ >= 0) {
    char digits[8];
    const auto result = std::to_chars(digits, digits + sizeof digits, percent_);
    line += " (";
    line.append(digits, result.ptr);
    line += " %)";
  }
  line += "\x1b[K";
  WriteText(err_, line);
  std::fflush(err_);
  progressShown_ = true;
}

void ConsoleHost::ShowWaiting(std::string_view text) {
  if (quiet_) return;
  ClearProgress();
  WriteText(err_, prefix_ + Windows1250ToUtf8(text) + "\n");
  std::fflush(err_);
}

void ConsoleHost::ClearProgress() {
  if (!progressShown_) return;
  WriteText(err_, "\r\x1b[K");
  std::fflush(err_);
  progressShown_ = false;
}

}  // namespace koravin
