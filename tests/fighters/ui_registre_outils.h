#pragma once
// Helpers of the register's window tests: the event loop, clicks and key strokes sent as a user's,
// popups found by name, and an action run while a modal popup waits.
#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QElapsedTimer>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPointer>
#include <QTableView>
#include <QThread>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <string>

#include "support/faux_dialogues.h"
#include "support/ui_boucle.h"
#include "widgets/qt_texte.h"
#include "widgets/ui_buttons.h"

namespace korvalis::test {

// Delivers what closed windows left to delete.
inline void purger() {
  QCoreApplication::processEvents();
  detruire_fermees();
  QCoreApplication::processEvents();
}

// The visible top-level window with this objectName, or nullptr.
inline QWidget* fenetre(const char* nom) {
  for (QWidget* w : QApplication::topLevelWidgets())
    if (w->objectName() == QLatin1String(nom) && w->isVisible()) return w;
  return nullptr;
}

template <class T>
T* enfant(QObject* parent, const char* nom) {
  if (!parent) return nullptr;
  return parent->findChild<T*>(QString::fromLatin1(nom));
}

inline void souris(QWidget* w, QEvent::Type type, QPoint pos) {
  QMouseEvent e(type, QPointF(pos), QPointF(w->mapToGlobal(pos)), Qt::LeftButton,
                type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(w, &e);
}

inline void deplacer(QWidget* w, QPoint pos) {
  QMouseEvent e(QEvent::MouseMove, QPointF(pos), QPointF(w->mapToGlobal(pos)), Qt::NoButton, Qt::NoButton,
                Qt::NoModifier);
  QApplication::sendEvent(w, &e);
}

// An action button runs its command on the press, as a user's click does.
inline void cliquer(QWidget* w) {
  ASSERT_NE(w, nullptr);
  const QPoint centre = w->rect().center();
  souris(w, QEvent::MouseButtonPress, centre);
  souris(w, QEvent::MouseButtonRelease, centre);
}

inline void cliquer_bouton(QObject* parent, const char* nom) {
  auto* b = enfant<GradientCanvasButton>(parent, nom);
  ASSERT_NE(b, nullptr) << nom;
  cliquer(b);
}

// A cell of a table: its centre in the viewport.
inline QPoint centre_cellule(QTableView* t, int rangee, int colonne) {
  t->scrollTo(t->model()->index(rangee, colonne));
  return t->visualRect(t->model()->index(rangee, colonne)).center();
}

inline void clic_cellule(QTableView* t, int rangee, int colonne) {
  const QPoint p = centre_cellule(t, rangee, colonne);
  souris(t->viewport(), QEvent::MouseButtonPress, p);
  souris(t->viewport(), QEvent::MouseButtonRelease, p);
}

inline void double_clic_cellule(QTableView* t, int rangee, int colonne) {
  const QPoint p = centre_cellule(t, rangee, colonne);
  souris(t->viewport(), QEvent::MouseButtonPress, p);
  souris(t->viewport(), QEvent::MouseButtonRelease, p);
  souris(t->viewport(), QEvent::MouseButtonDblClick, p);
  souris(t->viewport(), QEvent::MouseButtonRelease, p);
}

inline void clic_entete(QTableView* t, int colonne) {
  QHeaderView* h = t->horizontalHeader();
  const QPoint p(h->sectionViewportPosition(colonne) + h->sectionSize(colonne) / 2, h->height() / 2);
  souris(h->viewport(), QEvent::MouseButtonPress, p);
  souris(h->viewport(), QEvent::MouseButtonRelease, p);
}

// Types text key by key into a line edit (each stroke emits its own change).
inline void taper(QWidget* w, const std::string& texte) {
  const QString q = qstr(texte);
  for (const QChar c : q) {
    QKeyEvent appui(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
    QApplication::sendEvent(w, &appui);
    QKeyEvent relache(QEvent::KeyRelease, 0, Qt::NoModifier, QString(c));
    QApplication::sendEvent(w, &relache);
  }
}

inline void touche(QWidget* w, int cle) {
  QKeyEvent appui(QEvent::KeyPress, cle, Qt::NoModifier);
  QApplication::sendEvent(w, &appui);
  QKeyEvent relache(QEvent::KeyRelease, cle, Qt::NoModifier);
  QApplication::sendEvent(w, &relache);
}

// Runs `action` on the window named `nom` as soon as it is shown, from the event loop, so that a
// caller blocked in the window's own loop can go on. Gives up after three seconds. The watch
// belongs to `contexte` (the test's window): it ends with it, so it never acts in a later test.
inline void quand_visible(QObject* contexte, const char* nom, std::function<void(QWidget*)> action) {
  auto* minuterie = new QTimer(contexte);
  auto debut = std::make_shared<QElapsedTimer>();
  debut->start();
  QObject::connect(minuterie, &QTimer::timeout, [minuterie, nom, action, debut] {
    if (QWidget* w = fenetre(nom)) {
      minuterie->stop();
      minuterie->deleteLater();
      action(w);
    } else if (debut->elapsed() > 3000) {
      minuterie->stop();
      minuterie->deleteLater();
      ADD_FAILURE() << "window never shown: " << nom;
    }
  });
  minuterie->start(5);
}

}  // namespace korvalis::test
