// Dialog units: the coordinates of the dialog templates, converted to pixels with the
// metrics of the dialog font. A horizontal unit is a quarter of the font's average
// character width, a vertical unit an eighth of its character height.
#pragma once

#include <QFont>
#include <QRect>
#include <QSize>

namespace koravin::app {

// Pixels per 4 horizontal and per 8 vertical dialog units.
struct DialogBaseUnits {
  int x = 0;
  int y = 0;
};

// "MS Sans Serif" 8 pt where it is installed, otherwise the platform's dialog font.
QFont DialogFont();

// Average character width as the dialog manager measures it (the 52 Latin letters,
// rounded to the nearest pixel) and the character height of the font.
DialogBaseUnits BaseUnitsOf(const QFont& font);

// a * b / c rounded half away from zero, in 64-bit arithmetic, like Win32 MulDiv.
int MulDivRounded(int a, int b, int c);

QRect DialogUnitsToPixels(const DialogBaseUnits& units, int x, int y, int width, int height);
QSize DialogUnitsToPixels(const DialogBaseUnits& units, int width, int height);

}  // namespace koravin::app
