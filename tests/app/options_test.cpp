// The twelve option buttons: every click leaves the check marks equal to RunSettings.
#include <gtest/gtest.h>

#include "dialog_fixture.h"

namespace koravin::app::testing {
namespace {

struct OptionCase {
  int clicked;
  std::vector<int> checked;
  EtrsRealization etrs;
  ItrsRealization itrs;
  Direction direction;
  VelocitySource velocities;
};

const OptionCase kFromStart[] = {
    {kIdD17, {kIdD17, kIdItrf2014, kIdEtrsToItrs, kIdZeroVelocities}, EtrsRealization::D17,
     ItrsRealization::Itrf2014, Direction::EtrsToItrs, VelocitySource::ZeroInEtrf2000},
    // Already checked: nothing visible changes.
    {kIdD9617, {kIdD9617, kIdItrf2014, kIdEtrsToItrs, kIdZeroVelocities},
     EtrsRealization::D96_17, ItrsRealization::Itrf2014, Direction::EtrsToItrs,
     VelocitySource::ZeroInEtrf2000},
    {kIdItrf2014, {kIdD9617, kIdItrf2014, kIdEtrsToItrs, kIdZeroVelocities},
     EtrsRealization::D96_17, ItrsRealization::Itrf2014, Direction::EtrsToItrs,
     VelocitySource::ZeroInEtrf2000},
    {kIdItrf2008, {kIdD9617, kIdItrf2008, kIdEtrsToItrs, kIdZeroVelocities},
     EtrsRealization::D96_17, ItrsRealization::Itrf2008, Direction::EtrsToItrs,
     VelocitySource::ZeroInEtrf2000},
    {kIdItrf2005, {kIdD9617, kIdItrf2005, kIdEtrsToItrs, kIdZeroVelocities},
     EtrsRealization::D96_17, ItrsRealization::Itrf2005, Direction::EtrsToItrs,
     VelocitySource::ZeroInEtrf2000},
    {kIdItrf2000, {kIdD9617, kIdItrf2000, kIdEtrsToItrs, kIdZeroVelocities},
     EtrsRealization::D96_17, ItrsRealization::Itrf2000, Direction::EtrsToItrs,
     VelocitySource::ZeroInEtrf2000},
    {kIdEtrsToItrs, {kIdD9617, kIdItrf2014, kIdEtrsToItrs, kIdZeroVelocities},
     EtrsRealization::D96_17, ItrsRealization::Itrf2014, Direction::EtrsToItrs,
     VelocitySource::ZeroInEtrf2000},
    {kIdItrsToEtrs, {kIdD9617, kIdItrf2014, kIdItrsToEtrs, kIdZeroVelocities},
     EtrsRealization::D96_17, ItrsRealization::Itrf2014, Direction::ItrsToEtrs,
     VelocitySource::ZeroInEtrf2000},
    {kIdZeroVelocities, {kIdD9617, kIdItrf2014, kIdEtrsToItrs, kIdZeroVelocities},
     EtrsRealization::D96_17, ItrsRealization::Itrf2014, Direction::EtrsToItrs,
     VelocitySource::ZeroInEtrf2000},
    {kIdVelocitiesFromFile, {kIdD9617, kIdItrf2014, kIdEtrsToItrs, kIdVelocitiesFromFile},
     EtrsRealization::D96_17, ItrsRealization::Itrf2014, Direction::EtrsToItrs,
     VelocitySource::FromFile},
    {kIdItrf2020, {kIdD9617, kIdItrf2020, kIdEtrsToItrs, kIdZeroVelocities},
     EtrsRealization::D96_17, ItrsRealization::Itrf2020, Direction::EtrsToItrs,
     VelocitySource::ZeroInEtrf2000},
    // Disabled for the life of the dialog: a click does nothing.
    {kIdVelocityModel, {kIdD9617, kIdItrf2014, kIdEtrsToItrs, kIdZeroVelocities},
     EtrsRealization::D96_17, ItrsRealization::Itrf2014, Direction::EtrsToItrs,
     VelocitySource::ZeroInEtrf2000},
};

TEST_F(DialogTest, EveryOptionClickFromTheStart) {
  for (const OptionCase& c : kFromStart) {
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
  for (const int id : {kIdD17, kIdItrf2005, kIdItrsToEtrs, kIdVelocitiesFromFile, kIdItrf2000}) {
    Click(id);
  }
  EXPECT_EQ(CheckedOptions(),
            (std::vector<int>{kIdD17, kIdItrf2000, kIdItrsToEtrs, kIdVelocitiesFromFile}));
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
