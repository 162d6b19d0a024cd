#pragma once
// What a user does in a window, as window tests send it: clicks, keys, typing, and finding the
// control by its objectName.
#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QObject>
#include <QWidget>

#include <string>

#include "widgets/qt_texte.h"

namespace korvalis::test {

// The named child, reported as a failure when missing.
template <class T>
T* enfant(QObject* parent, const char* nom) {
  T* w = parent->findChild<T*>(QString::fromLatin1(nom));
  EXPECT_NE(w, nullptr) << nom;
  return w;
}

inline void souris(QWidget* w, QEvent::Type type, QPoint pos, Qt::KeyboardModifiers mods = Qt::NoModifier) {
  QMouseEvent e(type, QPointF(pos), QPointF(w->mapToGlobal(pos)), Qt::LeftButton,
                type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, mods);
  QApplication::sendEvent(w, &e);
}

// A left click in the middle of the widget.
inline void cliquer(QWidget* w) {
  ASSERT_NE(w, nullptr);
  const QPoint centre = w->rect().center();
  souris(w, QEvent::MouseButtonPress, centre);
  souris(w, QEvent::MouseButtonRelease, centre);
}

inline void touche(QWidget* w, int key) {
  QKeyEvent appui(QEvent::KeyPress, key, Qt::NoModifier);
  QApplication::sendEvent(w, &appui);
  QKeyEvent relache(QEvent::KeyRelease, key, Qt::NoModifier);
  QApplication::sendEvent(w, &relache);
}

// Replaces the field's text as typing over a selection does.
inline void taper(QLineEdit* e, const std::string& texte) {
  e->setFocus();
  e->selectAll();
  e->insert(qstr(texte));
}

}  // namespace korvalis::test
