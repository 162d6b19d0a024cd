#pragma once
// The event loop in window tests: let timers fire for a while, and finish what closed windows left.
#include <QApplication>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QThread>
#include <QWidget>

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

// Runs the event loop until `condition` holds, at most `ms` milliseconds (generous by default: a loaded
// machine or a sanitised build is slow). The condition's last value.
template <class C>
bool attendre_que(C condition, int ms = 10000) {
  QElapsedTimer t;
  t.start();
  while (!condition() && t.elapsed() < ms) attendre(5);
  return condition();
}

// Until `fenetre` is the active window (at most one second), as it is when the user types in it:
// window shortcuts such as Escape answer only there. False when it never became active.
inline bool attendre_active(QWidget* fenetre) {
  if (!fenetre) return false;
  fenetre->activateWindow();
  QElapsedTimer t;
  t.start();
  while (QApplication::activeWindow() != fenetre && t.elapsed() < 1000) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    QThread::msleep(1);
  }
  return QApplication::activeWindow() == fenetre;
}

// Deletes the windows that were closed with "delete on close".
inline void detruire_fermees() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

}  // namespace korvalis::test
