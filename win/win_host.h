// The Win32 dialog's host: real message boxes (UTF-16 at the system's call, Windows-1250
// inside, as every text of the run) and the local clock. A second host can be given to
// take over the boxes and the clock (tests record the messages and fix the date); the status
// and file-name texts, which the dialog model shows in the controls, go to it as well.
#pragma once

#include <string>
#include <string_view>

#include "platform/host.h"
#include "platform/windows_api.h"

namespace koravin::win {

// A modal box with the one OK button, owned by `owner` (none: an application box) and
// opened over the middle of it; a text too tall for the system's box scrolls in a box of
// our own (long_message_box.h). Caption and text are Windows-1250.
void ShowMessageBox(HWND owner, std::string_view caption, std::string_view text,
                    MessageIcon icon);

// UTF-16 of a Windows-1250 text, and of a UTF-8 text.
std::wstring WideFromWindows1250(std::string_view text);

class WinHost final : public Host {
 public:
  // `delegate` may be null: then the boxes are shown and the computer's clock is used.
  explicit WinHost(Host* delegate) : delegate_(delegate) {}

  // The window that boxes belong to when no other window of the program is active.
  void SetMainWindow(HWND window) { main_ = window; }

  // A box belongs to the window that raises it: the active window of the program (the About
  // box while it is open), otherwise the main dialog.
  void ShowMessage(std::string_view caption, std::string_view text, MessageIcon icon) override;
  void ShowStatus(std::string_view text) override;
  void ShowFileName(std::string_view text) override;
  LocalDateTime Now() override;

 private:
  Host* delegate_;
  HWND main_ = nullptr;
};

}  // namespace koravin::win
