#pragma once
// The cage's octagon, flat sides up and down, shared by the drawn background and the window icon.
#include <QPainterPath>
#include <QPointF>

#include <cmath>

inline QPainterPath octogone(QPointF centre, double rayon) {
  QPainterPath p;
  for (int i = 0; i < 8; ++i) {
    const double a = (22.5 + 45.0 * i) * M_PI / 180.0;
    const QPointF pt(centre.x() + rayon * std::cos(a), centre.y() + rayon * std::sin(a));
    if (i == 0) p.moveTo(pt); else p.lineTo(pt);
  }
  p.closeSubpath();
  return p;
}
