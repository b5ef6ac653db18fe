// The dialog's host: real message boxes, the dialog's status and file fields, the
// local clock. A second host can be given to take over the message boxes, the clock
// and the deletion of old files (tests record the messages and fix the date); the
// dialog's fields are then still written and the texts passed on as well.
#pragma once

#include <string>
#include <string_view>

#include "platform/host.h"

class QWidget;

namespace koravin::app {

class CMyKOLMDlg;

// A modal box with one OK button owned by `owner` (none: an application box).
// Caption and text are Windows-1250.
void ShowMessageBox(QWidget* owner, std::string_view caption, std::string_view text,
                    MessageIcon icon);

class QtHost final : public Host {
 public:
  // `delegate` may be null: then the boxes are shown and the computer's clock is used.
  QtHost(CMyKOLMDlg& dialog, Host* delegate);

  // Boxes belong to the window that raises them: the modal window on top (the About
  // box while it is open), otherwise the main dialog.
  void ShowMessage(std::string_view caption, std::string_view text, MessageIcon icon) override;
  // Repaints the status field at once. Events are not processed, so the dialog takes no
  // input until the run returns.
  void ShowStatus(std::string_view text) override;
  void ShowFileName(std::string_view text) override;
  LocalDateTime Now() override;

 private:
  CMyKOLMDlg& dialog_;
  Host* delegate_;
};

}  // namespace koravin::app
