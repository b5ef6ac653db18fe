// What a run needs from the world outside it. The dialog shows real message boxes,
// the command line prints, the tests record. All texts are Windows-1250 bytes.
#pragma once

#include <string>
#include <string_view>

namespace koravin {

enum class MessageIcon { Error, Warning, Information };

struct LocalDateTime {
  int year = 0;
  int month = 0;  // 1 = January
  int day = 0;
  int hour = 0;
  int minute = 0;
  int second = 0;
};

class Host {
 public:
  virtual ~Host() = default;

  // A modal message box with a single OK button; returns when the user has closed it.
  virtual void ShowMessage(std::string_view caption, std::string_view text,
                           MessageIcon icon) = 0;
  // A notice that reports no problem (where the output is, which date the runs use): a
  // message box like any notice; a host asked to be quiet (the command line's --quiet)
  // leaves it out. Every message about points or lines not transformed is a ShowMessage.
  virtual void ShowPlainNotice(std::string_view caption, std::string_view text) {
    ShowMessage(caption, text, MessageIcon::Information);
  }
  // The status field of the dialog (progress of a run).
  virtual void ShowStatus(std::string_view text) = 0;
  // That the run waits for another one (the folder's lock); the dialog shows it in the
  // status field, the command line as a line of its own.
  virtual void ShowWaiting(std::string_view text) { ShowStatus(text); }
  // How much of its input a run has read, in per cent (0 to 100), given after the status
  // text of a count; only where the input's size is known (a file, never a pipe). The
  // dialog keeps its status texts and leaves it out; the command line's progress line
  // shows it.
  virtual void ShowReadProgress(int /*percent*/) {}
  // The file field of the dialog (the chosen file's name, or the prompt).
  virtual void ShowFileName(std::string_view text) = 0;
  // The computer's local date and time of day.
  virtual LocalDateTime Now() = 0;
  // Asked once per line of a run and while it waits: true ends the run as interrupted
  // (the command line's signals), up to the moment its set starts taking its names. A
  // dialog never interrupts.
  virtual bool Interrupted() { return false; }
};

// The computer's local clock (time zone and daylight saving as the system sets them).
LocalDateTime LocalClockNow();

}  // namespace koravin
