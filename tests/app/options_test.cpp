// The seventeen option buttons: every click leaves the check marks equal to RunSettings, and
// only what applies can be chosen.
#include <gtest/gtest.h>

#include "dialog_fixture.h"
#include "tests/dialog/view_cases.h"

namespace koravin::app::testing {
namespace {

using dialog::testing::kChecksAfterClicksInAllBoxes;
using dialog::testing::kClicksInAllBoxes;
using dialog::testing::kOptionClicksFromStart;
using dialog::testing::OptionClickCase;

TEST_F(DialogTest, EveryOptionClickFromTheStart) {
  for (const OptionClickCase& c : kOptionClicksFromStart) {
    SCOPED_TRACE(c.clicked);
    // Opening the dialog again for each row puts the defaults back, so no row depends on the
    // clicks of the one before it.
    Open();
    Click(c.clicked);
    // The whole list is compared, so a button that stays checked beside its replacement fails as
    // well as one that is not checked.
    EXPECT_EQ(CheckedOptions(), c.checked);
    EXPECT_EQ(settings().etrsRealization, c.etrs);
    EXPECT_EQ(settings().itrsRealization, c.itrs);
    EXPECT_EQ(settings().direction, c.direction);
    EXPECT_EQ(settings().velocitySource, c.velocities);
    EXPECT_EQ(settings().etrsForm, c.form);
    // Nothing else moves.
    EXPECT_EQ(Text(kIdYear), "2021");
    EXPECT_EQ(time().day, 5);
    EXPECT_EQ(Text(kIdFileName), "< -- izberi datoteko");
  }
}

TEST_F(DialogTest, WhatAppliesIsEnabledAndChosen) {
  using dialog::testing::EnablingCase;
  for (const EnablingCase& c : dialog::testing::kEnablingCases) {
    SCOPED_TRACE(c.name);
    Open();
    for (const dialog::testing::Action& action : c.actions) {
      // An action is either a choice of file or a click: a file name that is not null decides for
      // the file.
      if (action.file != nullptr) {
        // The answer must be in place before the click that asks for it. The folder does not
        // exist, so what becomes enabled has to follow from the chosen name and not from the
        // file's contents.
        files.answer = QStringLiteral("/nonexistent/") + QString::fromUtf8(action.file);
        Click(kIdFile);
      } else {
        Click(action.click);
      }
    }
    // Only the option controls are looked at; other disabled controls, such as the captions of the
    // date fields, do not enter the list.
    EXPECT_EQ(DisabledControls(dialog::testing::OptionControls()), c.disabled);
    EXPECT_EQ(CheckedOptions(), c.checked);
    EXPECT_EQ(settings().etrsForm, c.form);
  }
}

TEST_F(DialogTest, ChoicesInAllSixBoxesStandTogether) {
  // The clicks follow one another in the same dialog, so a later click must not undo a choice made
  // in another box.
  for (const int id : kClicksInAllBoxes) Click(id);
  EXPECT_EQ(CheckedOptions(), kChecksAfterClicksInAllBoxes);
}

TEST_F(DialogTest, KeyboardChoosesLikeAClick) {
  using dialog::testing::ArrowKey;
  Control(kIdD9617)->setFocus();
  // One group: the arrows go on from one box into the next.
  for (const auto& step : dialog::testing::kArrowKeys) {
    SCOPED_TRACE(step.to);
    // Each step must begin where the last one ended. The key is sent straight to step.from, so
    // without this check a gap in the chain of focus could go unnoticed.
    ASSERT_EQ(QApplication::focusWidget(), Control(step.from));
    // The table has its own key names; whatever is not Down, Up or Right counts as Left.
    const Qt::Key key = step.key == ArrowKey::Down    ? Qt::Key_Down
                        : step.key == ArrowKey::Up    ? Qt::Key_Up
                        : step.key == ArrowKey::Right ? Qt::Key_Right
                                                      : Qt::Key_Left;
    QTest::keyClick(Control(step.from), key);
    EXPECT_EQ(QApplication::focusWidget(), Control(step.to));
    EXPECT_TRUE(Control<QRadioButton>(step.to)->isChecked());
  }
  // The walk through the boxes leaves D17 chosen but ITRF2014 as it was, so the settings must
  // agree with the buttons after the last step.
  EXPECT_EQ(settings().etrsRealization, EtrsRealization::D17);
  EXPECT_EQ(settings().itrsRealization, ItrsRealization::Itrf2014);

  Control(kIdItrsToEtrs)->setFocus();
  // Space chooses the button that has the focus, a second way beside the arrows. Only the
  // direction may change, as the full list below shows.
  QTest::keyClick(Control(kIdItrsToEtrs), Qt::Key_Space);
  EXPECT_EQ(settings().direction, Direction::ItrsToEtrs);
  EXPECT_EQ(CheckedOptions(),
            (std::vector<int>{kIdD17, kIdItrf2014, kIdItrsToEtrs, kIdZeroVelocities, kIdEtrsXyz,
                              kIdEllipsoidalHeight}));
}

}  // namespace
}  // namespace koravin::app::testing
