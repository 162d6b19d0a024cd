#pragma once
// Helpers of the window tests of this folder: let the event loop run, read pixels back.
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QThread>

#include <string>

#include "support/ui_boucle.h"
#include "widgets/couleurs.h"
#include "widgets/ui_buttons.h"

namespace korvalis::test {

// Until the button has no redraw waiting (at most one second), then delivers the paint.
inline void attendre_dessin(const GradientCanvasButton* b) {
  QElapsedTimer t;
  t.start();
  while (b->dessin_en_attente() && t.elapsed() < 1000) attendre(2);
  QCoreApplication::processEvents();
}

inline Rgb pixel(const QImage& image, int x, int y) {
  const QRgb p = image.pixel(x, y);
  return {qRed(p), qGreen(p), qBlue(p)};
}

inline std::string hex(const QImage& image, int x, int y) { return couleur_hex(pixel(image, x, y)); }

}  // namespace korvalis::test
