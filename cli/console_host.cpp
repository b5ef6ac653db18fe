#include "cli/console_host.h"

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

ConsoleHost::ConsoleHost(std::FILE* out, std::FILE* err, bool showProgress, bool showNotices)
    : out_(out), err_(err), showProgress_(showProgress), showNotices_(showNotices) {}

ConsoleHost::~ConsoleHost() { ClearProgress(); }

void ConsoleHost::ShowMessage(std::string_view caption, std::string_view text,
                              MessageIcon icon) {
  if (icon == MessageIcon::Information && !showNotices_) return;
  // A closed pipe ends the run as SIGPIPE ends any program of a pipeline: quietly.
  if (OutputPipeClosed()) return;
  ClearProgress();
  std::FILE* stream = icon == MessageIcon::Information ? out_ : err_;
  const std::string block = MessageBlock(caption, text);
  WriteText(stream, block);
  std::fflush(stream);
}

void ConsoleHost::ShowStatus(std::string_view text) {
  if (!showProgress_) return;
  if (text.empty()) {
    ClearProgress();
    return;
  }
  // Carriage return and "erase to end of line": the progress line rewrites itself.
  std::string line = "\r";
  line += Windows1250ToUtf8(text);
  line += "\x1b[K";
  WriteText(err_, line);
  std::fflush(err_);
  progressShown_ = true;
}

void ConsoleHost::ShowWaiting(std::string_view text) {
  if (!showNotices_) return;
  ClearProgress();
  WriteText(err_, Windows1250ToUtf8(text) + "\n");
  std::fflush(err_);
}

void ConsoleHost::ClearProgress() {
  if (!progressShown_) return;
  WriteText(err_, "\r\x1b[K");
  std::fflush(err_);
  progressShown_ = false;
}

}  // namespace koravin
