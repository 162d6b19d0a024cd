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

// Runs the event loop until `condition` holds, for at most `ms_max` milliseconds; whether it holds.
// For what must happen "soon" whatever the machine's load, where a fixed wait would be a guess.
template <class Condition>
bool attendre_que(Condition condition, int ms_max = 5000) {
  QElapsedTimer t;
  t.start();
  while (!condition()) {
    if (t.elapsed() >= ms_max) return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    QThread::msleep(1);
  }
  return true;
}

// Deletes the windows that were closed with "delete on close".
inline void detruire_fermees() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

}  // namespace korvalis::test
