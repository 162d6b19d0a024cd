#pragma once
// Helpers of the window tests of this folder: let the event loop run, read pixels back.
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QThread>

#include <string>

#include "widgets/couleurs.h"
#include "widgets/ui_buttons.h"

namespace korvalis::test {

// Runs the event loop for about `ms` milliseconds (timers fire, posted events are delivered).
inline void attendre(int ms) {
  QElapsedTimer t;
  t.start();
  do {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    QThread::msleep(1);
  } while (t.elapsed() < ms);
}

// Until the button has no redraw waiting (at most one second), then delivers the paint.
inline void attendre_dessin(const GradientCanvasButton* b) {
  QElapsedTimer t;
  t.start();
  while (b->dessin_en_attente() && t.elapsed() < 1000) attendre(2);
  QCoreApplication::processEvents();
}

// Deletes the windows that were closed with "delete on close".
inline void detruire_fermees() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

inline Rgb pixel(const QImage& image, int x, int y) {
  const QRgb p = image.pixel(x, y);
  return {qRed(p), qGreen(p), qBlue(p)};
}

inline std::string hex(const QImage& image, int x, int y) { return couleur_hex(pixel(image, x, y)); }

}  // namespace korvalis::test
