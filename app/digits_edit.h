// An edit field for a number of the date or time: typing puts only digits into it, as
// a digits-only Windows edit does, while pasted or dropped text goes in unchanged and is
// read by the text-to-integer rule ("7x" reads as 7).
#pragma once

#include <QLineEdit>

class QKeyEvent;
class QInputMethodEvent;

namespace koravin::app {

class DigitsOnlyLineEdit final : public QLineEdit {
 public:
  explicit DigitsOnlyLineEdit(QWidget* parent = nullptr);

  // True for a key press that would type a character other than 0 to 9; key presses of
  // commands (paste, undo, cursor keys, Backspace) are not typing.
  static bool IsTypedNonDigit(const QKeyEvent& event);

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void inputMethodEvent(QInputMethodEvent* event) override;
};

}  // namespace koravin::app
