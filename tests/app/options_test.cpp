// The twelve option buttons: every click leaves the check marks equal to RunSettings.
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
    Open();
    Click(c.clicked);
    EXPECT_EQ(CheckedOptions(), c.checked);
    EXPECT_EQ(settings().etrsRealization, c.etrs);
    EXPECT_EQ(settings().itrsRealization, c.itrs);
    EXPECT_EQ(settings().direction, c.direction);
    EXPECT_EQ(settings().velocitySource, c.velocities);
    // Nothing else moves.
    EXPECT_EQ(Text(kIdYear), "2021");
    EXPECT_EQ(time().day, 5);
    EXPECT_EQ(Text(kIdFileName), "< -- izberi datoteko");
  }
}

TEST_F(DialogTest, ChoicesInAllFourBoxesStandTogether) {
  for (const int id : kClicksInAllBoxes) Click(id);
  EXPECT_EQ(CheckedOptions(), kChecksAfterClicksInAllBoxes);
}

TEST_F(DialogTest, KeyboardChoosesLikeAClick) {
  QWidget* d9617 = Control(kIdD9617);
  d9617->setFocus();
  QTest::keyClick(d9617, Qt::Key_Down);
  EXPECT_EQ(QApplication::focusWidget(), Control(kIdD17));
  EXPECT_EQ(settings().etrsRealization, EtrsRealization::D17);

  // One group: the arrows go on into the ITRS box, whose first choice is ITRF2020.
  QTest::keyClick(Control(kIdD17), Qt::Key_Right);
  EXPECT_EQ(QApplication::focusWidget(), Control(kIdItrf2020));
  EXPECT_EQ(settings().itrsRealization, ItrsRealization::Itrf2020);
  QTest::keyClick(Control(kIdItrf2020), Qt::Key_Down);
  EXPECT_EQ(settings().itrsRealization, ItrsRealization::Itrf2014);
  QTest::keyClick(Control(kIdItrf2014), Qt::Key_Down);
  EXPECT_EQ(settings().itrsRealization, ItrsRealization::Itrf2008);
  QTest::keyClick(Control(kIdItrf2008), Qt::Key_Up);
  EXPECT_EQ(settings().itrsRealization, ItrsRealization::Itrf2014);

  Control(kIdItrsToEtrs)->setFocus();
  QTest::keyClick(Control(kIdItrsToEtrs), Qt::Key_Space);
  EXPECT_EQ(settings().direction, Direction::ItrsToEtrs);
  EXPECT_EQ(CheckedOptions(),
            (std::vector<int>{kIdD17, kIdItrf2014, kIdItrsToEtrs, kIdZeroVelocities}));
}

}  // namespace
}  // namespace koravin::app::testing
