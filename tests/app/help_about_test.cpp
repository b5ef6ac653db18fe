// The format help, the About box with its explanation, the menu item that opens it,
// and the start of the application.
#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>

#include "app/koravin_app.h"
#include "dialog_fixture.h"
#include "tests/dialog/view_cases.h"

namespace koravin::app::testing {
namespace {

// Splits at each line feed and keeps empty lines. A closing line feed yields one more, empty,
// element: "a\n" gives "a" and "". An empty text gives one empty line.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  for (;;) {
    const std::size_t end = text.find('\n', start);
    lines.push_back(text.substr(start, end == std::string::npos ? std::string::npos : end - start));
    if (end == std::string::npos) return lines;
    start = end + 1;
  }
}

TEST_F(DialogTest, FormatHelpShowsItsLines) {
  Click(kIdFormatsHelp);
  ASSERT_EQ(host.messages.size(), 1u);
  EXPECT_EQ(host.messages[0].caption, W(" Podprti formati datotek"));
  EXPECT_EQ(host.messages[0].icon, MessageIcon::Information);

  const std::vector<std::string> lines = Lines(host.messages[0].text);
  // This has to be an ASSERT: the checks below index up to lines[28] and must not run on a shorter
  // list.
  ASSERT_EQ(lines.size(), 30u);  // and so no line feed after the last line
  EXPECT_EQ(lines[0], W("CRD-datoteke (koordinate v formatu Bernese)"));
  EXPECT_EQ(lines[3], W("CSV-datoteke (MS DOS, ločeno z vejico ali s podpičjem)"));
  EXPECT_EQ(lines[5], W("     Oznaka točke,X,Y,Z,Lokacija točke"));
  EXPECT_EQ(lines[10], W("TXT-datoteke (MS DOS, ločeno s tabulatorji ali presledki)"));
  EXPECT_EQ(lines[12], W("     GRAZ 4194424.113 1162702.460 4647245.200 \"Gradec\""));
  EXPECT_EQ(lines[13], W("     GSR1 4292609.797 1113638.982 4569215.417 \"Ljubljana\""));
  EXPECT_EQ(lines[16], W("XYZ-datoteke"));
  EXPECT_EQ(lines[20], W("     . . ."));
  // The forms of the ETRS89 side: their columns, decimals and decimal mark.
  EXPECT_EQ(lines[22], W("Oblike koordinat ETRS89 (csv-, txt- in xyz-datoteke)"));
  for (const char* told : {"fi, lambda, h oziroma e, n, H (v tem vrstnem redu)",
                           "fi in lambda z 10 decimalkami, e, n, h in H s 4 decimalkami",
                           "decimalna pika ali decimalna vejica; izhodna datoteka ima ločilo vhodne",
                           "le v realizaciji D96-17"}) {
    // Each phrase is sought anywhere in this one line, so the words between the phrases and their
    // order are left open.
    EXPECT_NE(lines[23].find(W(told)), std::string::npos) << told;
  }
  EXPECT_EQ(lines[24], W("     GSR1 464687.0260 101022.8094 305.9357 \"Ljubljana\""));
  // These numbers count lines from 1, unlike the indices above: 3 stands for lines[2]. The list of
  // indented lines below counts the same way.
  for (const int empty : {3, 10, 16, 22, 28}) EXPECT_EQ(lines[empty - 1], "") << empty;
  EXPECT_EQ(lines[28], W("SINEX-datoteke (SINEX 2.0x, npr. rešitve EPN, IGS in Bernese ADDNEQ2)"));
  for (const int indented : {6, 7, 8, 9, 13, 14, 15, 19, 20, 21, 25, 26, 27}) {
    // With position 0, rfind can match only at the very start, which makes it a prefix test.
    // Together with the next check it demands an indent of exactly five spaces.
    EXPECT_EQ(lines[indented - 1].rfind("     ", 0), 0u) << indented;
    EXPECT_NE(lines[indented - 1][5], ' ') << indented;
  }

  // The help changes no setting and no field.
  EXPECT_EQ(CheckedOptions(),
            dialog::testing::kStartChecks);
  EXPECT_EQ(Text(kIdFileName), "< -- izberi datoteko");
}

// Opens the About box through `open` and runs `inside` while it is shown; the box is
// closed afterwards whatever `inside` found.
void WithAboutBox(const std::function<void()>& open, const std::function<void(QDialog&)>& inside,
                  bool& seen) {
  seen = false;
  // The timer is set before open() is called because a modal box holds its caller in an event loop
  // of its own until it closes. The callback runs inside that loop, while the box is on screen.
  QTimer::singleShot(0, [&] {
    auto* about = qobject_cast<QDialog*>(QApplication::activeModalWidget());
    // Without a modal About box `inside` is skipped and `seen` stays false, so a caller that needs
    // the box has to check `seen` before its other findings.
    if (about == nullptr || about->objectName() != "aboutDialog") return;
    seen = true;
    inside(*about);
    // A box left open would keep open() from returning and hang the test. When `inside` has
    // already closed the box, nothing is left to do.
    if (about->isVisible()) about->done(QDialog::Accepted);
  });
  open();
}

const char* const kExplanation =
    "Program KORAVIN omogoča časovno odvisne transformacije koordinat med aktualno slovensko "
    "realizacijo ETRS89 (D17, ki je potrjena s strani EUREF, oziroma D96-17, ki je v praksi "
    "uveljavljena pragmatična rešitev) in izbrano realizacijo ITRS (ITRF2000, ITRF2005, ITRF2008, "
    "ITRF2014 ali ITRF2020).";

TEST_F(DialogTest, AboutBoxExplainsOnQuestionMarkAndOnEscape) {
  bool seen = false;
  bool stillOpenAfterEscape = false;
  bool closedByOk = false;
  // The callback only collects what it finds; the checks follow once the box is closed. `seen` is
  // asserted first, since without a box these stay empty or false.
  QStringList texts;
  QString title;
  WithAboutBox(
      [&] { dialog->OnSysCommand(kIdmAboutBox); },
      [&](QDialog& about) {
        title = about.windowTitle();
        for (const char* name : {"aboutVersion", "aboutPurpose", "aboutAuthor"}) {
          texts << about.findChild<QLabel*>(name)->text();
        }
        // In this box "ctl2" is the question mark button and "ctl1" is OK. The button and Escape
        // each bring up the explanation, hence two messages below, and neither closes the box.
        QTest::mouseClick(about.findChild<QPushButton*>("ctl2"), Qt::LeftButton);
        QTest::keyClick(&about, Qt::Key_Escape);
        stillOpenAfterEscape = about.isVisible();
        QTest::mouseClick(about.findChild<QPushButton*>("ctl1"), Qt::LeftButton);
        // This must be read before the callback returns: WithAboutBox closes a box that is still
        // open, and after that a dead OK button would go unnoticed.
        closedByOk = !about.isVisible();
      },
      seen);
  ASSERT_TRUE(seen);
  EXPECT_EQ(title, " O programu ...");
  EXPECT_EQ(texts, (QStringList{QString::fromUtf8("KORAVIN, različica 1.0"),
                                "Transformacije med slovenskimi realizacijami ETRS89 in "
                                "realizacijami ITRS",
                                "Brenovar, oktober 2021"}));
  EXPECT_TRUE(stillOpenAfterEscape);
  EXPECT_TRUE(closedByOk);
  ASSERT_EQ(host.messages.size(), 2u);
  for (const auto& message : host.messages) {
    EXPECT_EQ(message.caption, W(" Pojasnilo"));
    // The host records Windows-1250 bytes, so the UTF-8 constant is converted before the
    // comparison.
    EXPECT_EQ(message.text, W(kExplanation));
    EXPECT_EQ(message.icon, MessageIcon::Information);
  }
  EXPECT_EQ(CheckedOptions(),
            dialog::testing::kStartChecks);
}

TEST_F(DialogTest, MenuItemOpensTheAboutBox) {
  // The menu is never shown; its action is triggered directly. The caller owns the menu, and the
  // item belongs to it, so `menu` has to live until the trigger is done.
  std::unique_ptr<QMenu> menu = dialog->CreateContextMenu();
  ASSERT_EQ(menu->actions().size(), 1);
  QAction* item = menu->actions().front();
  EXPECT_EQ(item->text(), "&O programu KORAVIN ...");
  bool seen = false;
  WithAboutBox([&] { item->trigger(); }, [](QDialog&) {}, seen);
  EXPECT_TRUE(seen);
}

TEST_F(DialogTest, OtherSystemCommandsOpenNoAboutBox) {
  bool seen = false;
  WithAboutBox([&] { dialog->OnSysCommand(0xF060); }, [](QDialog&) {}, seen);
  EXPECT_FALSE(seen);
  QApplication::processEvents();  // let the pending check run out here
}

// Makes one step of the start fail on demand, so that Run() takes its failure path without any
// real socket trouble.
class FailingStart final : public CMyKOLMApp {
 public:
  using CMyKOLMApp::CMyKOLMApp;

 protected:
  bool InitializeSockets() override { return false; }
};

TEST(ApplicationStart, AFailedStartShowsItsMessageAndEnds) {
  koravin::testing::RecordingHost host;
  FailingStart app(&host);
  // A failed start returns 1 after a single warning, against 0 for a normal end in the next test.
  EXPECT_EQ(app.Run(), 1);
  ASSERT_EQ(host.messages.size(), 1u);
  // Plain ASCII has the same bytes in Windows-1250, so no conversion is needed here.
  EXPECT_EQ(host.messages[0].text, "Windows sockets initialization failed.");
  EXPECT_EQ(host.messages[0].icon, MessageIcon::Warning);
}

TEST(ApplicationStart, TheProgramEndsWhenTheDialogCloses) {
  koravin::testing::RecordingHost host;
  FixedFileDialog files;
  CMyKOLMApp app(&host, &files);
  bool dialogShown = false;
  // Run() returns only when the program ends, so the closing click is queued beforehand and
  // carried out by the application's own event loop.
  QTimer::singleShot(0, [&] {
    QDialog* dialog = app.mainWindow();
    if (dialog == nullptr) return;
    // Visibility is noted before the click, because the click closes the dialog. Button names are
    // unique only within a dialog: here "ctl2" ends the program, in the About box it shows the
    // explanation.
    dialogShown = dialog->isVisible();
    QTest::mouseClick(dialog->findChild<QPushButton*>("ctl2"), Qt::LeftButton);
  });
  EXPECT_EQ(app.Run(), 0);
  EXPECT_TRUE(dialogShown);
  // Once Run() has returned the application no longer hands out a dialog, so a pointer taken from
  // mainWindow() is for use during the run only.
  EXPECT_EQ(app.mainWindow(), nullptr);
  EXPECT_TRUE(host.messages.empty());
}

}  // namespace
}  // namespace koravin::app::testing
