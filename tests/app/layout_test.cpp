// Dialog units to pixels, and the templates laid out with them.
#include <QGroupBox>

#include <gtest/gtest.h>

#include "app/about_dialog.h"
#include "app/dialog_units.h"
#include "dialog_fixture.h"

namespace koravin::app {
namespace {

// The halves of either sign pin the rounding down: 27 * 6 / 4 is 40.5 and must give 41, where
// truncation gives 40; -3 * 6 / 4 is -4.5 and must give -5, where rounding half up gives -4.
TEST(DialogUnits, MulDivRoundsHalfAwayFromZero) {
  struct Case {
    int a, b, c, expected;
  };
  const Case cases[] = {
      {27, 6, 4, 41},    // 40.5
      {19, 13, 8, 31},   // 30.875
      {26, 6, 4, 39},    // exact
      {-3, 6, 4, -5},    // -4.5
      {0, 13, 8, 0},
      {329, 7, 4, 576},  // 575.75
  };
  for (const Case& c : cases) {
    EXPECT_EQ(MulDivRounded(c.a, c.b, c.c), c.expected) << c.a << "*" << c.b << "/" << c.c;
  }
}

// Width and height are differences of converted corners, 231 - 41 = 190 and 47 - 31 = 16.
// Converting the width 127 on its own would give 190.5, rounded to 191.
TEST(DialogUnits, RectangleConvertsBothCorners) {
  const DialogBaseUnits units{6, 13};
  // Left 40.5 -> 41, right 154 * 1.5 = 231; top 30.875 -> 31, bottom 47.125 -> 47.
  EXPECT_EQ(DialogUnitsToPixels(units, 27, 19, 127, 10), QRect(41, 31, 190, 16));
  // Neighbours that touch in dialog units touch in pixels.
  const QRect left = DialogUnitsToPixels(units, 17, 7, 139, 44);
  // 156 is 17 + 139, the edge both boxes share, and becomes pixel 234 for either of them.
  const QRect right = DialogUnitsToPixels(units, 156, 7, 14, 44);
  // QRect::right() is left + width - 1, here 233, hence the + 1.
  EXPECT_EQ(left.right() + 1, right.left());
  EXPECT_EQ(DialogUnitsToPixels(units, 329, 315), QSize(494, 512));
}

TEST(DialogUnits, BaseUnitsComeFromTheFont) {
  const QFont font = DialogFont();
  const DialogBaseUnits units = BaseUnitsOf(font);
  EXPECT_EQ(units.y, QFontMetrics(font).height());
  EXPECT_GT(units.x, 0);
  EXPECT_LT(units.x, units.y);
}

using MainDialogLayout = testing::DialogTest;

TEST_F(MainDialogLayout, ControlsStandWhereTheTemplatePutsThem) {
  // The units come from the open dialog, so the expected pixels follow whatever font it really
  // uses.
  const DialogBaseUnits units = dialog->baseUnits();
  EXPECT_EQ(dialog->size(), DialogUnitsToPixels(units, 329, 350));
  struct Case {
    const char* name;
    int x, y, w, h;
  };
  const Case cases[] = {
      {"ctl1006", 27, 19, 127, 10},   {"ctl1016", 180, 83, 127, 10},
      {"ctl1029", 27, 68, 60, 10},    {"ctl1030", 91, 68, 60, 10},
      {"ctl1031", 27, 83, 127, 10},   {"ctl1032", 27, 119, 127, 10},
      {"ctl1033", 180, 119, 127, 10},
      {"ctl1004", 51, 155, 33, 12},   {"ctl1024", 251, 168, 36, 12},
      {"ctl1", 50, 311, 73, 14},      {"ctl1001", 26, 270, 10, 14},
      {"ctl1003", 117, 273, 190, 14}, {"ctl1025", 7, 327, 154, 12},
      {"groupEtrsCoordinates", 17, 56, 139, 44},
      {"ctl1034", 17, 107, 295, 28},
      {"groupDeterminationTime", 17, 142, 295, 39},
  };
  for (const Case& c : cases) {
    QWidget* widget = dialog->findChild<QWidget*>(QString::fromUtf8(c.name));
    ASSERT_NE(widget, nullptr) << c.name;
    // geometry() is relative to the parent widget, so these numbers fit only while the controls,
    // those inside group boxes too, are placed in the dialog's own coordinates.
    EXPECT_EQ(widget->geometry(), DialogUnitsToPixels(units, c.x, c.y, c.w, c.h)) << c.name;
  }
}

TEST_F(MainDialogLayout, GroupBoxesLieBeneathTheirButtons) {
  // A frame above its buttons would take their clicks.
  const QPoint inside = Control(kIdD17)->geometry().center();
  // childAt() returns the topmost visible child at the point, so a group box stacked higher would
  // be found instead of the button.
  EXPECT_EQ(dialog->childAt(inside), Control(kIdD17));
}

TEST_F(MainDialogLayout, AboutBoxHasItsTemplateSize) {
  CAboutDlg about(host, dialog.get());
  // The About box is measured with its own font, not with the units of the main dialog.
  EXPECT_EQ(about.size(), DialogUnitsToPixels(BaseUnitsOf(about.font()), 297, 109));
}

}  // namespace
}  // namespace koravin::app
