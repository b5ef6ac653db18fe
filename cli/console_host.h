// The command line's host: message boxes become lines of text, the status field a
// progress line on a terminal.
#pragma once

#include <cstdio>
#include <string>
#include <string_view>

#include "platform/console.h"
#include "platform/host.h"
#include "platform/interruption.h"

namespace koravin {

class ConsoleHost : public Host {
 public:
  // Messages go to `out` (notices, only when `showNotices`) and `err` (errors, warnings);
  // progress goes to `err` only when `showProgress` (standard error is a terminal).
  ConsoleHost(std::FILE* out, std::FILE* err, bool showProgress, bool showNotices = true);
  ~ConsoleHost() override;

  void ShowMessage(std::string_view caption, std::string_view text, MessageIcon icon) override;
  void ShowStatus(std::string_view text) override;
  // A line on `err` whether or not it is a terminal (unless notices are off), so that a
  // run held by another one never waits in silence.
  void ShowWaiting(std::string_view text) override;
  void ShowFileName(std::string_view) override {}
  LocalDateTime Now() override { return LocalClockNow(); }
  // A caught SIGINT, SIGTERM or SIGHUP (CatchInterruptions).
  bool Interrupted() override { return InterruptingSignal() != 0; }

 private:
  void ClearProgress();

  std::FILE* out_;
  std::FILE* err_;
  bool showProgress_;
  bool showNotices_;
  bool progressShown_ = false;
};

// "<caption>: <text>" in UTF-8: the caption without its leading blank, the text without
// its trailing blanks, and a line end.
std::string MessageBlock(std::string_view caption, std::string_view text);

}  // namespace koravin
