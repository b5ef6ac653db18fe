#include "app/qt_host.h"

#include <QApplication>
#include <QMessageBox>
#include <QString>

#include "platform/text_encoding.h"

namespace koravin::app {

namespace {

QString FromWindows1250(std::string_view text) {
  return QString::fromStdString(Windows1250ToUtf8(text));
}

QMessageBox::Icon ToQt(MessageIcon icon) {
  switch (icon) {
    case MessageIcon::Error:
      return QMessageBox::Critical;
    case MessageIcon::Warning:
      return QMessageBox::Warning;
    case MessageIcon::Information:
      break;
  }
  return QMessageBox::Information;
}

}  // namespace

void ShowMessageBox(QWidget* owner, std::string_view caption, std::string_view text,
                    MessageIcon icon) {
  QMessageBox box(ToQt(icon), FromWindows1250(caption), FromWindows1250(text), QMessageBox::Ok,
                  owner);
  box.setTextFormat(Qt::PlainText);
  box.exec();
}

QtHost::QtHost(QWidget& dialog, Host* delegate) : dialog_(dialog), delegate_(delegate) {}

void QtHost::ShowMessage(std::string_view caption, std::string_view text, MessageIcon icon) {
  if (delegate_ != nullptr) {
    delegate_->ShowMessage(caption, text, icon);
    return;
  }
  QWidget* owner = QApplication::activeModalWidget();
  ShowMessageBox(owner != nullptr ? owner : &dialog_, caption, text, icon);
}

// The dialog model has shown the text in its field already.
void QtHost::ShowStatus(std::string_view text) {
  if (delegate_ != nullptr) delegate_->ShowStatus(text);
}

void QtHost::ShowFileName(std::string_view text) {
  if (delegate_ != nullptr) delegate_->ShowFileName(text);
}

LocalDateTime QtHost::Now() {
  return delegate_ != nullptr ? delegate_->Now() : LocalClockNow();
}

}  // namespace koravin::app
