#include "app/app_icon.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QRadialGradient>

namespace koravin::app {

namespace {

// An arc of the circle around `centre` from `startDeg` sweeping `sweepDeg` (Qt's
// angles: counter-clockwise from 3 o'clock), closed by an arrow head at its end.
void DrawArrowArc(QPainter& painter, QPointF centre, double radius, double startDeg,
                  double sweepDeg, double width, const QColor& colour) {
  const QRectF box(centre.x() - radius, centre.y() - radius, 2 * radius, 2 * radius);
  QPainterPath arc;
  arc.arcMoveTo(box, startDeg);
  arc.arcTo(box, startDeg, sweepDeg);
  painter.setPen(QPen(colour, width, Qt::SolidLine, Qt::RoundCap));
  painter.setBrush(Qt::NoBrush);
  painter.drawPath(arc);

  // The head points along the tangent at the end of the arc.
  const QPointF tip = arc.currentPosition();
  const QPointF fromCentre = (tip - centre) / radius;
  const double direction = sweepDeg > 0 ? 1.0 : -1.0;
  // Tangent of a counter-clockwise sweep in screen coordinates (y grows downwards).
  const QPointF tangent(fromCentre.y() * direction, -fromCentre.x() * direction);
  const double headLength = width * 2.4;
  const double headHalf = width * 1.6;
  QPolygonF head;
  head << tip + tangent * headLength << tip + fromCentre * headHalf
       << tip - fromCentre * headHalf;
  painter.setPen(Qt::NoPen);
  painter.setBrush(colour);
  painter.drawPolygon(head);
}

}  // namespace

QImage PaintKoravinIcon(int size) {
  QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  QPainter painter(&image);
  painter.setRenderHint(QPainter::Antialiasing);
  const double s = size;

  // Tile: deep blue, rounded.
  QLinearGradient tile(0, 0, 0, s);
  tile.setColorAt(0.0, QColor(0x1f, 0x4e, 0x8c));
  tile.setColorAt(1.0, QColor(0x0d, 0x2a, 0x52));
  painter.setPen(Qt::NoPen);
  painter.setBrush(tile);
  painter.drawRoundedRect(QRectF(s * 0.03, s * 0.03, s * 0.94, s * 0.94), s * 0.16, s * 0.16);

  // Globe.
  const QPointF centre(s / 2, s / 2);
  const double r = s * 0.28;
  QRadialGradient sea(centre - QPointF(r * 0.35, r * 0.35), r * 1.4);
  sea.setColorAt(0.0, QColor(0x7f, 0xc8, 0xf0));
  sea.setColorAt(1.0, QColor(0x2a, 0x7f, 0xc0));
  painter.setBrush(sea);
  painter.setPen(QPen(QColor(0xe8, 0xf4, 0xff), s * 0.018));
  painter.drawEllipse(centre, r, r);

  // Grid: three meridians and two parallels besides the equator.
  painter.setBrush(Qt::NoBrush);
  painter.setPen(QPen(QColor(0xe8, 0xf4, 0xff, 200), s * 0.011));
  painter.drawEllipse(centre, r * 0.45, r);
  painter.drawLine(QPointF(centre.x(), centre.y() - r), QPointF(centre.x(), centre.y() + r));
  painter.drawLine(QPointF(centre.x() - r, centre.y()), QPointF(centre.x() + r, centre.y()));
  const double parallelY = r * 0.55;
  const double parallelHalf = r * 0.835;  // sqrt(1 - 0.55^2)
  painter.drawLine(QPointF(centre.x() - parallelHalf, centre.y() - parallelY),
                   QPointF(centre.x() + parallelHalf, centre.y() - parallelY));
  painter.drawLine(QPointF(centre.x() - parallelHalf, centre.y() + parallelY),
                   QPointF(centre.x() + parallelHalf, centre.y() + parallelY));

  // One marked point, the station being transformed.
  painter.setPen(Qt::NoPen);
  painter.setBrush(QColor(0xff, 0xd2, 0x4a));
  painter.drawEllipse(centre + QPointF(r * 0.22, -r * 0.3), s * 0.035, s * 0.035);

  // The two directions: orange arrows around the globe.
  const QColor arrow(0xff, 0x9f, 0x1c);
  const double arrowRadius = s * 0.385;
  const double width = s * 0.045;
  DrawArrowArc(painter, centre, arrowRadius, 110, 140, width, arrow);
  DrawArrowArc(painter, centre, arrowRadius, 290, 140, width, arrow);
  painter.end();
  return image;
}

QIcon KoravinIcon() {
  QIcon icon;
  for (const int size : {16, 32, 128, 256}) {
    icon.addPixmap(QPixmap::fromImage(PaintKoravinIcon(size)));
  }
  return icon;
}

}  // namespace koravin::app
