// The Qt host without a stand-in: real message boxes with the right owner, caption,
// icon and one OK button; the status shown without letting other events through; the
// system's file dialog. Qt's own texts are Slovenian.
#include <QFileDialog>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>

#include <gtest/gtest.h>

#include "app/about_dialog.h"
#include "dialog/texts.h"
#include "dialog_fixture.h"

namespace koravin::app::testing {
namespace {

struct SeenBox {
  bool seen = false;
  QWidget* owner = nullptr;
  QString title;
  QString text;
  QMessageBox::Icon icon = QMessageBox::NoIcon;
  int buttons = 0;
  QString okText;
  QRect frame;        // the box with its frame, on the screen
  QRect okButton;     // on the screen
  QRect screenSpace;  // the screen's free area
  QScrollArea* field = nullptr;  // where a text too tall for the screen scrolls
  QString fieldText;
  int scrollRange = 0;
};

// Looks at the message box that `show` opens, then closes it with its OK button.
SeenBox WatchMessageBox(const std::function<void()>& show) {
  SeenBox box;
  QTimer::singleShot(0, [&] {
    auto* shown = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (shown == nullptr) return;
    box.seen = true;
    box.owner = shown->parentWidget();
    box.title = shown->windowTitle();
    box.text = shown->text();
    box.icon = shown->icon();
    box.buttons = static_cast<int>(shown->buttons().size());
    QAbstractButton* ok = shown->button(QMessageBox::Ok);
    box.okText = ok->text();
    box.frame = shown->frameGeometry();
    box.okButton = QRect(ok->mapToGlobal(QPoint(0, 0)), ok->size());
    box.screenSpace = shown->screen()->availableGeometry();
    box.field = shown->findChild<QScrollArea*>();
    if (box.field != nullptr && box.field->isVisible()) {
      box.fieldText = qobject_cast<QLabel*>(box.field->widget())->text();
      box.scrollRange = box.field->verticalScrollBar()->maximum();
    }
    ok->click();
  });
  show();
  return box;
}

class RealHostTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dialog = std::make_unique<CMyKOLMDlg>(nullptr, nullptr, &files);
    dialog->show();
  }
  FixedFileDialog files;
  std::unique_ptr<CMyKOLMDlg> dialog;
};

TEST_F(RealHostTest, MessageBoxBelongsToTheMainDialog) {
  const SeenBox box = WatchMessageBox([&] {
    dialog->findChild<QPushButton*>(ControlName(kIdOk))->click();
  });
  ASSERT_TRUE(box.seen);
  EXPECT_EQ(box.owner, dialog.get());
  EXPECT_EQ(box.title, " Napaka");
  EXPECT_EQ(box.text, "Izberi datoteko za transformacijo!   ");
  EXPECT_EQ(box.icon, QMessageBox::Critical);
  EXPECT_EQ(box.buttons, 1);
  EXPECT_EQ(box.okText, "V redu");  // Qt's Slovenian translation is installed
  EXPECT_EQ(box.field, nullptr);    // a short text as Qt shows it
}

// The format help is taller than the screen would hold (on Qt's offscreen screen of 800
// pixels as on a 1024×768 one): its text scrolls, and the box with its "V redu" stays on
// the screen.
TEST_F(RealHostTest, TheFormatHelpScrollsInABoxThatFitsTheScreen) {
  const SeenBox box = WatchMessageBox([&] {
    dialog->findChild<QPushButton*>(ControlName(kIdFormatsHelp))->click();
  });
  ASSERT_TRUE(box.seen);
  EXPECT_EQ(box.title, QString::fromUtf8(" Podprti formati datotek"));
  EXPECT_EQ(box.icon, QMessageBox::Information);
  EXPECT_TRUE(box.screenSpace.contains(box.frame)) << box.frame.height();
  EXPECT_LE(box.frame.height(), box.screenSpace.height() * 3 / 4 + 1);
  EXPECT_TRUE(box.screenSpace.contains(box.okButton));
  ASSERT_NE(box.field, nullptr);
  const QString help = QString::fromStdString(Windows1250ToUtf8(dialog::FormatsHelpText()));
  EXPECT_EQ(box.fieldText, help);  // every line, the SINEX paragraph too
  EXPECT_GT(box.scrollRange, 0);
  EXPECT_EQ(box.text, help);
  EXPECT_EQ(box.buttons, 1);
}

// Qt's own file dialog (the one of this platform) opens in the folder it is given, with
// Qt's texts in Slovenian.
TEST(SystemFileDialogTest, OpensInTheGivenFolderWithSlovenianTexts) {
  const koravin::testing::ScratchFolder folder("system-file-dialog");
  const QString path = QString::fromStdString(folder.path().string());
  QString shownFolder;
  QStringList texts;
  QTimer::singleShot(0, [&] {
    auto* shown = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
    if (shown == nullptr) return;
    shownFolder = shown->directory().absolutePath();
    for (const QPushButton* button : shown->findChildren<QPushButton*>()) texts << button->text();
    for (const QLabel* label : shown->findChildren<QLabel*>()) texts << label->text();
    shown->reject();
  });
  SystemFileDialog files;
  EXPECT_EQ(files.GetOpenFileName(nullptr, " Izbor datoteke", {"CSV-datoteke (*.csv)"}, path),
            "");
  EXPECT_EQ(shownFolder, path);
  for (const char* text : {"&Odpri", "Prekliči", "Išči v:", "Ime &datoteke:"}) {
    EXPECT_TRUE(texts.contains(QString::fromUtf8(text))) << text << ": " << texts.join(", ").toStdString();
  }
}

TEST_F(RealHostTest, ExplanationBelongsToTheAboutBox) {
  CAboutDlg about(dialog->host(), dialog.get());
  about.open();  // modal, as while the About box is shown
  const SeenBox box = WatchMessageBox([&] { about.OnBnClickedExplanation(); });
  ASSERT_TRUE(box.seen);
  EXPECT_EQ(box.owner, &about);
  EXPECT_EQ(box.title, " Pojasnilo");
  EXPECT_TRUE(box.text.startsWith(QString::fromUtf8("Program KORAVIN omogoča")));
  EXPECT_EQ(box.icon, QMessageBox::Information);
  about.done(QDialog::Accepted);
}

TEST_F(DialogTest, StatusIsPaintedWithoutLettingOtherEventsThrough) {
  bool otherEventRan = false;
  QTimer::singleShot(0, [&] { otherEventRan = true; });
  dialog->host().ShowStatus(W("1000 točk"));
  EXPECT_EQ(Text(kIdStatus), QString::fromUtf8("1000 točk"));
  EXPECT_EQ(host.status, W("1000 točk"));
  EXPECT_FALSE(otherEventRan);  // a click waiting in the queue would not have run either

  dialog->host().ShowFileName(W("< -- izberi datoteko"));
  EXPECT_EQ(Text(kIdFileName), "< -- izberi datoteko");
  EXPECT_EQ(host.fileName, W("< -- izberi datoteko"));
  QApplication::processEvents();
  EXPECT_TRUE(otherEventRan);
}

}  // namespace
}  // namespace koravin::app::testing
