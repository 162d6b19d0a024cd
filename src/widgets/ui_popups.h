#pragma once
// Placement of the program's popups (any secondary top-level window): prepare_popup right after
// creating the window, finalize_popup once its content is built. The arithmetic is in
// popup_geometrie.h.
//
// A prepared popup is destroyed when closed (Escape, its close button, its own buttons, or for a
// QDialog accept()/reject()), so it must be created with `new`; read what it holds before it
// closes. A QDialog run with exec() after prepare_popup is deleted when exec() returns (Qt's rule
// for windows deleted on close): keep its answers outside it, or watch it with a QPointer.
#include <QPointer>

#include <functional>
#include <optional>

#include "platform/zone_travail.h"
#include "widgets/popup_geometrie.h"

class QKeySequence;
class QShortcut;
class QWidget;

namespace korvalis {

// Hides the window; with a parent, makes it a window of the parent (kept above it, no task-bar
// entry of its own); Escape and the close button destroy it; lays out what is pending. `modal`
// has no effect here (finalize_popup takes the input grab).
void prepare_popup(QWidget* popup, QWidget* parent = nullptr, bool modal = true);

// A key of one window: it runs `action` while that window is the active one, whatever child has
// the focus, and never in another window (two boards open each keep their own Ctrl+Z). It lives
// and dies with the window.
QShortcut* raccourci_fenetre(QWidget* fenetre, const QKeySequence& touches, std::function<void()> action);

// Escape closes the window while it is the active one, whatever child has the focus (unless that
// child claims the key for itself, as an open drop-down list does). prepare_popup gives it to
// every popup; main-sized windows that close on Escape call it themselves.
QShortcut* fermer_sur_echap(QWidget* fenetre);

struct OptionsFinalisation {
  bool modal = true;      // the application-wide input grab until the popup is destroyed
  bool focus = true;
  bool center = true;
  bool on_screen = true;  // centred on the work area rather than on the parent
  std::optional<OptionsGeometrie> size{};  // sized from the work area when given
};

// Sizes (with `size`), centres, shows, raises, then grabs input and takes the focus.
void finalize_popup(QWidget* popup, QWidget* parent = nullptr, const OptionsFinalisation& options = {});

// Waits until a popup prepared with prepare_popup is destroyed (it may already be, when it was
// answered while it was being shown): the caller goes on with the user's answer.
void attendre_fermeture(const QPointer<QWidget>& popup);

// Size and minimum size of the popup from the work area of the parent (when shown) or of the
// popup, and from what its content asks for; the position is left alone.
void apply_popup_geometry(QWidget* popup, QWidget* parent = nullptr, const OptionsGeometrie& options = {});

// Centres the window with its real size (its requested size before it has one), raised to its
// minimum size: on the work area when `on_screen`, else on a shown parent, else on the screen.
void center_window(QWidget* fenetre, QWidget* parent = nullptr, bool on_screen = true);

// (x0, y0, width, height) of the part of the screen free of task bars, through the platform layer.
ZoneTravail _get_work_area(QWidget* fenetre);

}  // namespace korvalis

namespace korvalis {

// Shows a main-sized window maximised. It first takes the whole work area, so that it is still
// full-sized where no window manager honours the maximised state.
void afficher_maximisee(QWidget* fenetre);

}  // namespace korvalis
