#include "app/qt_host.h"

#include <QApplication>
#include <QGridLayout>
#include <QLabel>
#include <QMessageBox>
#include <QScreen>
#include <QScrollArea>
#include <QShowEvent>
#include <QString>
#include <QStyle>

#include <algorithm>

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

// Qt's message box grows with its text and never scrolls: the format help would stand
// taller than a 1024×768 screen, its last paragraph and its button below the edge. A box
// that would take more than three quarters of its screen's free height (room for any window
// manager's title bar; a long text stays a box rather than a page) shows its text in a
// scrolling field of the width Qt gave the text instead, and stays whole on the screen.
class ScreenFittingMessageBox final : public QMessageBox {
 public:
  using QMessageBox::QMessageBox;

 protected:
  void showEvent(QShowEvent* event) override {
    QMessageBox::showEvent(event);  // Qt sizes the box around its text and places it
    if (event->spontaneous() || !LetTextScroll()) return;
    // Qt sizes the box anew around the field, and it is placed over its owner again.
    QEvent relayout(QEvent::LayoutRequest);
    QCoreApplication::sendEvent(this, &relayout);
    adjustPosition(parentWidget());
  }

 private:
  // Puts the text into a scrolling field where Qt's label stood; false when the box fits.
  bool LetTextScroll() {
    auto* label = findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));  // Qt's own name
    auto* grid = qobject_cast<QGridLayout*>(layout());
    if (label == nullptr || grid == nullptr || label->isHidden()) return false;
    const int most = screen()->availableGeometry().height() * 3 / 4;
    const int frame = frameGeometry().height() - geometry().height();  // 0 until framed
    const int excess = height() + frame - most;
    if (excess <= 0) return false;
    grid->setGeometry(rect());  // the label in its place for the box's new size, not the old

    auto* text = new QLabel(label->text());
    text->setObjectName(QStringLiteral("scrollingText"));
    text->setTextFormat(label->textFormat());
    text->setTextInteractionFlags(label->textInteractionFlags());
    text->setWordWrap(true);
    text->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    auto* field = new QScrollArea;
    field->setObjectName(QStringLiteral("scrollingField"));
    field->setFrameShape(QFrame::NoFrame);
    field->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    field->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    field->setWidgetResizable(true);
    field->setWidget(text);
    const int scrollBar = field->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, field);
    const int fewestLines = 4 * text->fontMetrics().lineSpacing();
    field->setFixedSize(label->width() + scrollBar,
                        std::max(label->height() - excess, fewestLines));

    int row = 0;
    int column = 0;
    int rows = 0;
    int columns = 0;
    grid->getItemPosition(grid->indexOf(label), &row, &column, &rows, &columns);
    label->hide();
    grid->addWidget(field, row, column, rows, columns);
    field->show();  // now, not when the event loop gets to it: the box is sized now
    return true;
  }
};

}  // namespace

void ShowMessageBox(QWidget* owner, std::string_view caption, std::string_view text,
                    MessageIcon icon) {
  ScreenFittingMessageBox box(ToQt(icon), FromWindows1250(caption), FromWindows1250(text),
                              QMessageBox::Ok, owner);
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
