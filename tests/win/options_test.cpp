// The seventeen option buttons: the dialog manager clears all others on a click (one group),
// and the dialog sets every check mark anew from RunSettings; only what applies can be chosen.
#include <gtest/gtest.h>

#include "tests/dialog/view_cases.h"
#include "win_fixture.h"

namespace koravin::win::testing {
namespace {

using dialog::testing::ArrowKey;
using dialog::testing::kArrowKeys;
using dialog::testing::kChecksAfterClicksInAllBoxes;
using dialog::testing::kClicksInAllBoxes;
using dialog::testing::kOptionClicksFromStart;
using dialog::testing::OptionClickCase;

TEST_F(WinDialogTest, EveryOptionClickFromTheStart) {
  for (const OptionClickCase& c : kOptionClicksFromStart) {
    SCOPED_TRACE(c.clicked);
    Open();
    if (::IsWindowEnabled(Control(c.clicked))) {
      Click(c.clicked);
    }  // else the system gives the button no click and no key: nothing to send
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

// The disabled button stays disabled whatever is clicked, and the arrow keys pass it by.
TEST_F(WinDialogTest, TheModelChoiceStaysDisabled) {
  for (const OptionClickCase& c : kOptionClicksFromStart) {
    if (::IsWindowEnabled(Control(c.clicked))) Click(c.clicked);
  }
  EXPECT_FALSE(::IsWindowEnabled(Control(kIdVelocityModel)));
  ::SetFocus(Control(kIdVelocitiesFromFile));
  Key(VK_DOWN);
  EXPECT_NE(::GetFocus(), Control(kIdVelocityModel));
  EXPECT_NE(settings().velocitySource, VelocitySource::FromModel);
}

// A greyed-out button is clicked too: the system gives it no click, or the dialog ignores it.
TEST_F(WinDialogTest, WhatAppliesIsEnabledAndChosen) {
  using dialog::testing::EnablingCase;
  for (const EnablingCase& c : dialog::testing::kEnablingCases) {
    SCOPED_TRACE(c.name);
    Open();
    for (const dialog::testing::Action& action : c.actions) {
      if (action.file != nullptr) {
        files.answer = std::string("Z:\\nonexistent\\") + action.file;
        Click(kIdFile);
      } else {
        Click(action.click);
      }
    }
    EXPECT_EQ(DisabledControls(dialog::testing::OptionControls()), c.disabled);
    EXPECT_EQ(CheckedOptions(), c.checked);
    EXPECT_EQ(settings().etrsForm, c.form);
  }
}

TEST_F(WinDialogTest, ChoicesInAllSixBoxesStandTogether) {
  for (const int id : kClicksInAllBoxes) Click(id);
  EXPECT_EQ(CheckedOptions(), kChecksAfterClicksInAllBoxes);
}

TEST_F(WinDialogTest, KeyboardChoosesLikeAClick) {
  ::SetFocus(Control(kIdD9617));
  Pump();
  for (const auto& step : kArrowKeys) {
    SCOPED_TRACE(step.to);
    ASSERT_EQ(::GetFocus(), Control(step.from));
    const UINT key = step.key == ArrowKey::Down    ? VK_DOWN
                     : step.key == ArrowKey::Up    ? VK_UP
                     : step.key == ArrowKey::Right ? VK_RIGHT
                                                   : VK_LEFT;
    Key(key);
    EXPECT_EQ(::GetFocus(), Control(step.to));
    EXPECT_EQ(::SendMessageW(Control(step.to), BM_GETCHECK, 0, 0), BST_CHECKED);
  }
  EXPECT_EQ(settings().etrsRealization, EtrsRealization::D17);
  EXPECT_EQ(settings().itrsRealization, ItrsRealization::Itrf2014);

  ::SetFocus(Control(kIdItrsToEtrs));
  Key(VK_SPACE);
  EXPECT_EQ(settings().direction, Direction::ItrsToEtrs);
  EXPECT_EQ(CheckedOptions(),
            (std::vector<int>{kIdD17, kIdItrf2014, kIdItrsToEtrs, kIdZeroVelocities, kIdEtrsXyz,
                              kIdEllipsoidalHeight}));
}

}  // namespace
}  // namespace koravin::win::testing
