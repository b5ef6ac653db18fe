#include "app/dialog_units.h"

#include <QFontDatabase>
#include <QFontMetrics>
#include <QString>

#include <cstdint>
#include <cstdlib>

namespace koravin::app {

QFont DialogFont() {
  const QString templateFamily = QStringLiteral("MS Sans Serif");
  if (QFontDatabase::hasFamily(templateFamily)) {
    QFont font(templateFamily);
    font.setPointSize(8);
    return font;
  }
  return QFontDatabase::systemFont(QFontDatabase::GeneralFont);
}

DialogBaseUnits BaseUnitsOf(const QFont& font) {
  const QFontMetrics metrics(font);
  const int letters =
      metrics.horizontalAdvance(QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"));
  // Width of the 52 letters / 52, rounded to the nearest pixel in integers.
  return DialogBaseUnits{(letters / 26 + 1) / 2, metrics.height()};
}

int MulDivRounded(int a, int b, int c) {
  const std::int64_t product = static_cast<std::int64_t>(a) * b;
  const std::int64_t half = std::llabs(c) / 2;
  const bool negative = (product < 0) != (c < 0);
  const std::int64_t magnitude = (std::llabs(product) + half) / std::llabs(c);
  return static_cast<int>(negative ? -magnitude : magnitude);
}

QRect DialogUnitsToPixels(const DialogBaseUnits& units, int x, int y, int width, int height) {
  // Both corners are converted, as the dialog manager maps a template rectangle, so
  // neighbouring controls meet without a pixel's gap or overlap from rounding.
  const int left = MulDivRounded(x, units.x, 4);
  const int top = MulDivRounded(y, units.y, 8);
  const int right = MulDivRounded(x + width, units.x, 4);
  const int bottom = MulDivRounded(y + height, units.y, 8);
  return QRect(left, top, right - left, bottom - top);
}

QSize DialogUnitsToPixels(const DialogBaseUnits& units, int width, int height) {
  return QSize(MulDivRounded(width, units.x, 4), MulDivRounded(height, units.y, 8));
}

}  // namespace koravin::app
