// The main dialog as it opens, its tab order and the keys that close it or start a run.
#include <QApplication>
#include <QPushButton>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "dialog_fixture.h"

namespace koravin::app::testing {
namespace {

using ::testing::ElementsAre;

TEST_F(DialogTest, OpensWithTodayAtNoonAndTheSixDefaultOptions) {
  EXPECT_EQ(dialog->windowTitle(),
            QString::fromUtf8("KORAVIN – Transformacije med slovenskimi realizacijami ETRS89 in "
                              "realizacijami ITRS"));
  // The fields show padded text ("03", "05", "00"), while time() below holds the plain numbers 3,
  // 5 and 0. Both sides are checked because the dialog fills them together.
  EXPECT_EQ(Text(kIdYear), "2021");
  EXPECT_EQ(Text(kIdMonth), "03");
  EXPECT_EQ(Text(kIdDay), "05");
  EXPECT_EQ(Text(kIdHour), "12");
  EXPECT_EQ(Text(kIdMinute), "00");
  EXPECT_EQ(Text(kIdSecond), "00");
  EXPECT_EQ(Text(kIdFileName), "< -- izberi datoteko");
  EXPECT_EQ(Text(kIdStatus), "");

  // ElementsAre compares order and length too, so a seventh check mark or a missing one fails.
  // There is one entry for each of the six boxes.
  EXPECT_THAT(CheckedOptions(), ElementsAre(kIdD9617, kIdItrf2014, kIdEtrsToItrs, kIdZeroVelocities,
                                               kIdEtrsXyz, kIdEllipsoidalHeight));
  EXPECT_EQ(settings().etrsRealization, EtrsRealization::D96_17);
  EXPECT_EQ(settings().itrsRealization, ItrsRealization::Itrf2014);
  EXPECT_EQ(settings().direction, Direction::EtrsToItrs);
  EXPECT_EQ(settings().velocitySource, VelocitySource::ZeroInEtrf2000);
  // Both kinds stay None until a file is chosen, although the other settings already have usable
  // defaults.
  EXPECT_EQ(settings().inputKind, InputKind::None);
  EXPECT_EQ(settings().lastInputKind, InputKind::None);

  EXPECT_EQ(time().year, 2021);
  EXPECT_EQ(time().month, 3);
  EXPECT_EQ(time().day, 5);
  EXPECT_EQ(time().hour, 12);
  EXPECT_EQ(time().minute, 0);
  EXPECT_EQ(time().second, 0);

  EXPECT_EQ(QApplication::focusWidget(), Control(kIdD9617));
  // The dialog's own writes into the fields are not edits of the user.
  EXPECT_TRUE(host.messages.empty());
  EXPECT_TRUE(host.statusHistory.empty());
}

class DecemberDialogTest : public DialogTest {
 protected:
  // The fixture's clock is set as year, month, day, hour, minute, second. The time of day is the
  // last second before midnight, so a dialog that copied the clock's hour would show 23.
  DecemberDialogTest() : DialogTest({2023, 12, 15, 23, 59, 59}) {}
};

// Padding fills up to two digits and adds nothing beyond that: month 3 gives "03" in the default
// fixture, month 12 stays "12" here.
TEST_F(DecemberDialogTest, TwoDigitMonthAndDayGetNoLeadingZero) {
  EXPECT_EQ(Text(kIdYear), "2023");
  EXPECT_EQ(Text(kIdMonth), "12");
  EXPECT_EQ(Text(kIdDay), "15");
  EXPECT_EQ(Text(kIdHour), "12");  // noon, whatever the clock's hour
}

TEST_F(DialogTest, ControlsCarryTheirTextsAndStates) {
  struct Case {
    int id;
    const char* text;
    bool enabled;
  };
  // The texts are compared exactly, with their leading blanks. The enabled flags are those of the
  // opening state, where X, Y, Z is chosen and no file is.
  const Case buttons[] = {
      {kIdD9617, " D96-17", true},
      {kIdD17, " D17 (ETRF2000)", true},
      {kIdItrf2020, " ITRF2020", true},
      {kIdItrf2014, " ITRF2014", true},
      {kIdItrf2008, " ITRF2008", true},
      {kIdItrf2005, " ITRF2005", true},
      {kIdItrf2000, " ITRF2000", true},
      {kIdEtrsXyz, " X, Y, Z", true},
      {kIdEtrsGeographic, " \u03C6, \u03BB, h", true},
      {kIdEtrsTm, " e, n (D96/TM)", true},
      {kIdEllipsoidalHeight, " elipsoidne h", false},  // beside X, Y, Z
      {kIdNormalHeight, " normalne H (SVS2010)", false},
      {kIdEtrsToItrs, " ETRS89   --->   ITRS", true},
      {kIdItrsToEtrs, " ITRS   --->   ETRS89", true},
      {kIdZeroVelocities, " ničelni (v ETRF2000)", true},
      {kIdVelocitiesFromFile, " iz vhodne datoteke", true},
      {kIdVelocityModel, " iz modela (različica 1.0)", false},
      {kIdFile, "Datoteka", true},
      {kIdOk, "Transformacija", true},
      {kIdCancel, "Izhod", true},
      {kIdFormatsHelp, "?", true},
  };
  for (const Case& c : buttons) {
    auto* button = Control<QAbstractButton>(c.id);
    // Stops the test if the control is not to be had as a button, since the next lines read
    // through the pointer.
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->text(), QString::fromUtf8(c.text)) << c.id;
    EXPECT_EQ(button->isEnabled(), c.enabled) << c.id;
  }
  // The default button is the one that Enter presses from other controls, which the Enter test
  // further down relies on.
  EXPECT_TRUE(Control<QPushButton>(kIdOk)->isDefault());

  const Case captions[] = {
      {kIdYearLabel, "leto", false},     {kIdMonthLabel, "mesec", false},
      {kIdDayLabel, "dan", false},       {kIdHourLabel, "ura", false},
      {kIdMinuteLabel, "minuta", false}, {kIdSecondLabel, "sekunda", false},
      {kIdStatus, "", false},            {kIdFileName, "< -- izberi datoteko", true},
  };
  for (const Case& c : captions) {
    EXPECT_EQ(Text(c.id), QString::fromUtf8(c.text)) << c.id;
    EXPECT_EQ(Control(c.id)->isEnabled(), c.enabled) << c.id;
  }
  EXPECT_TRUE(Control<QLineEdit>(kIdFileName)->isReadOnly());

  const int dateFields[] = {kIdYear, kIdMonth, kIdDay, kIdHour, kIdMinute, kIdSecond};
  for (const int id : dateFields) {
    // The year takes four characters and the other five fields two each, so typing cannot make a
    // longer number.
    EXPECT_EQ(Control<QLineEdit>(id)->maxLength(), id == kIdYear ? 4 : 2) << id;
    // alignment() also carries a vertical flag, so only the horizontal bit is compared.
    EXPECT_EQ(Control<QLineEdit>(id)->alignment() & Qt::AlignHCenter, Qt::AlignHCenter) << id;
  }
}

TEST_F(DialogTest, TabVisitsTheEnabledControlsInTemplateOrder) {
  std::vector<QString> visited;
  QWidget* current = Control(kIdD9617);
  current->setFocus();
  // 24 controls can be reached, so 25 rounds record each of them once and then the first one
  // again, which shows that the tab order closes into a ring.
  for (int i = 0; i < 25; ++i) {
    // The name is recorded before Tab is pressed, so the list begins with the control that was
    // given the focus above.
    visited.push_back(QApplication::focusWidget()->objectName());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
  }
  // The heights (1032, 1033) are greyed out beside X, Y, Z.
  const std::vector<QString> expected = {
      "ctl1006", "ctl1007", "ctl1028", "ctl1015", "ctl1027", "ctl1026", "ctl1016",
      "ctl1029", "ctl1030", "ctl1031", "ctl1004", "ctl1005", "ctl1010", "ctl1011",
      "ctl1012", "ctl1013", "ctl1008", "ctl1009", "ctl1020", "ctl1017", "ctl1000",
      "ctl1",    "ctl2",    "ctl1001", "ctl1006"};
  EXPECT_EQ(visited, expected);
}

TEST_F(DialogTest, EnterStartsARunAndKeepsTheDialogOpen) {
  // The key goes to an option button, not to Transformacija, so the run starts only if the dialog
  // passes Enter on to its default button.
  QTest::keyClick(Control(kIdD9617), Qt::Key_Return);
  // No file has been chosen, so the run ends at the settings check with exactly one message.
  // ASSERT is needed because the first element is read next.
  ASSERT_EQ(host.messages.size(), 1u);
  EXPECT_EQ(host.messages[0].text, W("Izberi datoteko za transformacijo!   "));
  EXPECT_TRUE(dialog->isVisible());
}

TEST_F(DialogTest, EscapeAndIzhodCloseTheDialog) {
  QTest::keyClick(Control(kIdD9617), Qt::Key_Escape);
  EXPECT_FALSE(dialog->isVisible());
  EXPECT_EQ(dialog->result(), QDialog::Rejected);

  // Escape has already hidden the dialog. Without opening it again, the check after Izhod would
  // pass whatever that button did.
  Open();
  Click(kIdCancel);
  EXPECT_FALSE(dialog->isVisible());
  EXPECT_TRUE(host.messages.empty());
}

}  // namespace
}  // namespace koravin::app::testing
