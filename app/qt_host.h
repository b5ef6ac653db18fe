// The dialog's host: real message boxes and the local clock. A second host can be given to
// take over the message boxes and the clock (tests record the messages and fix the date);
// status and file-field texts, which the dialog model shows in the widgets, are passed on
// to it as well.
#pragma once

#include <string>
#include <string_view>

#include "platform/host.h"

class QWidget;

namespace koravin::app {

// A modal box with one OK button owned by `owner` (none: an application box), never taller
// than three quarters of its screen: a longer text scrolls in the box. Caption and text are
// Windows-1250.
void ShowMessageBox(QWidget* owner, std::string_view caption, std::string_view text,
                    MessageIcon icon);

class QtHost final : public Host {
 public:
  // `delegate` may be null: then the boxes are shown and the computer's clock is used.
  QtHost(QWidget& dialog, Host* delegate);

  // Boxes belong to the window that raises them: the modal window on top (the About
  // box while it is open), otherwise the main dialog.
  void ShowMessage(std::string_view caption, std::string_view text, MessageIcon icon) override;
  void ShowStatus(std::string_view text) override;
  void ShowFileName(std::string_view text) override;
  LocalDateTime Now() override;

 private:
  QWidget& dialog_;
  Host* delegate_;
};

}  // namespace koravin::app
