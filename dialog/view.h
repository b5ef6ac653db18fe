// What the model asks of a view. The model keeps the state and the rules; a view only maps
// its controls to these calls and reports the user's actions to the model (see
// main_dialog_model.h). Texts are UTF-8.
#pragma once

#include <string>
#include <string_view>

namespace koravin::dialog {

class DialogView {
 public:
  virtual ~DialogView() = default;

  // The text of an edit field, shown at once (the run does not let the view's events
  // through while it works). A view writes a field only when its text differs, so that
  // the caret of the field being edited stays where it is, and it does not report its own
  // writes back as edits of the user.
  virtual void SetText(int id, std::string_view utf8) = 0;
  // The check mark of an option button.
  virtual void SetCheck(int id, bool checked) = 0;
  // Whether a control can be used; a disabled one is greyed out and takes no click, key or
  // focus.
  virtual void EnableControl(int id, bool enabled) = 0;
  // Gives a control the keyboard focus (a push button becomes the one Enter presses).
  virtual void FocusControl(int id) = 0;
  // Shows the About box modally; returns when it is closed.
  virtual void ShowAboutBox() = 0;
};

// The open-file dialog behind "Datoteka". Each view shows its platform's; tests answer with
// a fixed path instead of a window.
class FileChooser {
 public:
  virtual ~FileChooser() = default;
  // Asks for one input file. `title` is UTF-8; `filter` is the list of file types in the
  // "description|patterns|...||" notation of the Windows common dialogs, the first
  // selected. Returns the chosen path as the run opens it (UTF-8 on Windows, the system's
  // bytes elsewhere), or an empty text when the user cancelled.
  virtual std::string ChooseInputFile(std::string_view title, std::string_view filter) = 0;
};

}  // namespace koravin::dialog
