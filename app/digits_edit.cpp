#include "app/digits_edit.h"

#include <QApplication>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QKeySequence>

namespace koravin::app {

namespace {

bool HasNonDigit(const QString& text) {
  for (const QChar c : text) {
    if (c < u'0' || c > u'9') return true;
  }
  return false;
}

}  // namespace

DigitsOnlyLineEdit::DigitsOnlyLineEdit(QWidget* parent) : QLineEdit(parent) {}

bool DigitsOnlyLineEdit::IsTypedNonDigit(const QKeyEvent& event) {
  if (event.matches(QKeySequence::Paste)) return false;
  const Qt::KeyboardModifiers modifiers = event.modifiers();
  // Control or Command with a key is a command; Control together with Alt is AltGr on
  // Windows, which types characters.
  const bool command = (modifiers & (Qt::ControlModifier | Qt::MetaModifier)) &&
                       !(modifiers & Qt::AltModifier);
  if (command) return false;
  const QString text = event.text();
  if (text.isEmpty()) return false;
  for (const QChar c : text) {
    if (!c.isPrint()) return false;  // Backspace, Tab, Enter, Escape
  }
  return HasNonDigit(text);
}

void DigitsOnlyLineEdit::keyPressEvent(QKeyEvent* event) {
  if (IsTypedNonDigit(*event)) {
    QApplication::beep();
    event->accept();
    return;
  }
  QLineEdit::keyPressEvent(event);
}

void DigitsOnlyLineEdit::inputMethodEvent(QInputMethodEvent* event) {
  if (HasNonDigit(event->commitString())) {
    QApplication::beep();
    event->accept();
    return;
  }
  QLineEdit::inputMethodEvent(event);
}

}  // namespace koravin::app
