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
  // Messages go to `out` (notices) and `err` (errors, warnings); a quiet host leaves out
  // the notices that report no problem (ShowPlainNotice). Progress goes to `err` only when
  // `showProgress` (standard error is a terminal).
  ConsoleHost(std::FILE* out, std::FILE* err, bool showProgress, bool quiet = false);
  ~ConsoleHost() override;

  // Every message and the progress line begin with `prefix` (UTF-8), such as
  // "tocke.xyz: " while the run of that input goes on; empty: nothing.
  void SetPrefix(std::string prefix);

  void ShowMessage(std::string_view caption, std::string_view text, MessageIcon icon) override;
  void ShowPlainNotice(std::string_view caption, std::string_view text) override;
  void ShowStatus(std::string_view text) override;
  // A line on `err` whether or not it is a terminal (unless the host is quiet), so that a
  // run held by another one never waits in silence.
  void ShowWaiting(std::string_view text) override;
  void ShowReadProgress(int percent) override;
  void ShowFileName(std::string_view) override {}
  LocalDateTime Now() override { return LocalClockNow(); }
  // A caught SIGINT, SIGTERM or SIGHUP (CatchInterruptions).
  bool Interrupted() override { return InterruptingSignal() != 0; }

 private:
  void DrawProgress();
  void ClearProgress();

  std::FILE* out_;
  std::FILE* err_;
  bool showProgress_;
  bool quiet_;
  std::string prefix_;
  std::string status_;  // the status text (UTF-8); empty: no progress line
  int percent_ = -1;    // how much of the input is read; -1: not known
  bool progressShown_ = false;
};

// "<caption>: <text>" in UTF-8: the caption without its leading blank, the text without
// its trailing blanks, and a line end.
std::string MessageBlock(std::string_view caption, std::string_view text);

}  // namespace koravin
