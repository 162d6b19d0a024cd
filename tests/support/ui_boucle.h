#pragma once
// The event loop in window tests: let timers fire for a while, and finish what closed windows left.
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QThread>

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

// Deletes the windows that were closed with "delete on close".
inline void detruire_fermees() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

}  // namespace korvalis::test
