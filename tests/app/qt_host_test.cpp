// The Qt host without a stand-in: real message boxes with the right owner, caption,
// icon and one OK button; the status shown without letting other events through; the
// system's file dialog. Qt's own texts are Slovenian.
#include <QFileDialog>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>

#include "app/about_dialog.h"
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
    box.okText = shown->button(QMessageBox::Ok)->text();
    shown->button(QMessageBox::Ok)->click();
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
