#include "widgets/ui_popups.h"

#include <QApplication>
#include <QDialog>
#include <QEventLoop>
#include <QKeySequence>
#include <QLayout>
#include <QScreen>
#include <QShortcut>
#include <QWidget>

#include "platform/plateforme.h"

namespace korvalis {

namespace {

constexpr const char* NOM_FERMETURE_ECHAP = "korvalis_fermeture_echap";

void vider_mise_en_page(QWidget* w) {
  if (!w) return;
  QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
  w->ensurePolished();
  if (QLayout* l = w->layout()) l->activate();
}

TailleFenetre taille_ecran(QWidget* w) {
  QScreen* ecran = (w && w->screen()) ? w->screen() : QGuiApplication::primaryScreen();
  if (!ecran) return {0, 0};
  return {ecran->size().width(), ecran->size().height()};
}

// What the window's content asks for: its layout's natural size; without a layout, the area its
// children cover (a child not yet sized takes its natural size when shown); failing both, its
// present size. Never 0 x 0, which would keep the window from ever being seen.
TailleFenetre taille_demandee(QWidget* w) {
  QSize s = w->sizeHint();
  if (!s.isValid()) {
    QRect enfants;
    for (QWidget* enfant : w->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
      if (enfant->isWindow() || (enfant->isHidden() && enfant->testAttribute(Qt::WA_WState_ExplicitShowHide))) continue;
      QRect r = enfant->geometry();
      if (!enfant->testAttribute(Qt::WA_Resized) && enfant->sizeHint().isValid()) r.setSize(enfant->sizeHint());
      enfants |= r;
    }
    s = enfants.isEmpty() ? w->size() : QSize(enfants.right() + 1, enfants.bottom() + 1);
  }
  return {std::max(1, s.width()), std::max(1, s.height())};
}

}  // namespace

QShortcut* raccourci_fenetre(QWidget* fenetre, const QKeySequence& touches, std::function<void()> action) {
  // A window shortcut: the key counts only while this window is the active one, so a window opened
  // from it keeps its own keys, and a list dropped down from a choice box takes Escape first.
  auto* raccourci = new QShortcut(touches, fenetre);
  raccourci->setContext(Qt::WindowShortcut);
  QObject::connect(raccourci, &QShortcut::activated, fenetre, std::move(action));
  return raccourci;
}

QShortcut* fermer_sur_echap(QWidget* fenetre) {
  auto* raccourci = raccourci_fenetre(fenetre, QKeySequence(Qt::Key_Escape), [fenetre] { fenetre->close(); });
  raccourci->setObjectName(QLatin1String(NOM_FERMETURE_ECHAP));
  return raccourci;
}

ZoneTravail _get_work_area(QWidget* fenetre) {
  // The platform layer is asked directly, without running the event loop: placing a popup must
  // not deliver pending clicks while the popup is being built.
  const TailleFenetre ecran = taille_ecran(fenetre);
  // Windows answers for its primary screen, whose ratio turns that answer into logical pixels.
  const QScreen* principal = QGuiApplication::primaryScreen();
  const double ratio = principal ? principal->devicePixelRatio() : 1.0;
  return zone_travail_popups(systeme_courant(), plateforme().zone_travail(ecran.largeur, ecran.hauteur, ratio), ecran);
}

void prepare_popup(QWidget* popup, QWidget* parent, bool /*modal*/) {
  if (!popup) return;
  popup->hide();
  if (parent && popup->parentWidget() != parent) {
    Qt::WindowFlags drapeaux = popup->windowFlags();
    if (!(drapeaux & Qt::Window)) drapeaux |= Qt::Window;
    popup->setParent(parent, drapeaux);
  } else if (!popup->isWindow()) {
    popup->setWindowFlags(popup->windowFlags() | Qt::Window);
  }
  popup->setAttribute(Qt::WA_DeleteOnClose);
  // A dialog ending through accept() or reject() is only hidden by Qt: it is destroyed as well.
  if (auto* dialogue = qobject_cast<QDialog*>(popup))
    QObject::connect(dialogue, &QDialog::finished, dialogue, &QObject::deleteLater, Qt::UniqueConnection);
  if (!popup->findChild<QShortcut*>(QLatin1String(NOM_FERMETURE_ECHAP), Qt::FindDirectChildrenOnly))
    fermer_sur_echap(popup);
  vider_mise_en_page(popup);
}

void attendre_fermeture(const QPointer<QWidget>& popup) {
  if (!popup) return;
  QEventLoop boucle;
  QObject::connect(popup.data(), &QObject::destroyed, &boucle, &QEventLoop::quit);
  boucle.exec();
}

void apply_popup_geometry(QWidget* popup, QWidget* parent, const OptionsGeometrie& options) {
  if (!popup) return;
  QWidget* reference = (parent && parent->isVisible()) ? parent : popup;
  vider_mise_en_page(reference);
  const ZoneTravail zone = _get_work_area(reference);
  vider_mise_en_page(popup);
  const TailleFenetre demande = taille_demandee(popup);
  const GeometriePopup g = calculer_geometrie_popup(zone, demande.largeur, demande.hauteur, options);
  popup->setMinimumSize(g.min_largeur, g.min_hauteur);
  popup->resize(g.largeur, g.hauteur);
}

void center_window(QWidget* fenetre, QWidget* parent, bool on_screen) {
  if (!fenetre) return;
  vider_mise_en_page(fenetre);
  // A window never shown nor resized has no real size yet, only the one its content asks for.
  const bool a_taille = fenetre->isVisible() || fenetre->testAttribute(Qt::WA_Resized);
  const TailleFenetre reelle = a_taille ? TailleFenetre{fenetre->width(), fenetre->height()} : TailleFenetre{0, 0};
  const QSize minimum = fenetre->minimumSize();
  const TailleFenetre taille =
      taille_a_centrer(reelle, taille_demandee(fenetre), {minimum.width(), minimum.height()});
  std::optional<ZoneTravail> rect_parent;
  if (parent && parent->isVisible()) {
    const QPoint origine = parent->mapToGlobal(QPoint(0, 0));
    rect_parent = ZoneTravail{origine.x(), origine.y(), parent->width(), parent->height()};
  }
  const ZoneTravail zone = on_screen ? _get_work_area(fenetre) : ZoneTravail{};
  const PositionFenetre pos =
      centrer(taille, reference_de_centrage(on_screen, zone, rect_parent, taille_ecran(fenetre)));
  fenetre->resize(taille.largeur, taille.hauteur);
  fenetre->move(pos.x, pos.y);
}

void finalize_popup(QWidget* popup, QWidget* parent, const OptionsFinalisation& options) {
  if (!popup) return;
  vider_mise_en_page(popup);
  if (options.size) {
    apply_popup_geometry(popup, parent, *options.size);
    vider_mise_en_page(popup);
  }
  if (options.center) center_window(popup, parent, options.on_screen);
  // Qt takes the grab when a window is shown, so the modality is set first.
  if (options.modal && popup->windowModality() != Qt::ApplicationModal) {
    if (popup->isVisible()) popup->hide();
    popup->setWindowModality(Qt::ApplicationModal);
  }
  // Popups are finalised from constructors and from commands: running the event loop here would
  // deliver other events (clicks, timers) in the middle of them. The system shows the window in
  // its own time; raising and activating it are requests that wait for that.
  popup->show();
  popup->raise();
  if (options.focus) {
    popup->activateWindow();
    popup->setFocus();
  }
}

}  // namespace korvalis

namespace korvalis {

void afficher_maximisee(QWidget* fenetre) {
  const ZoneTravail zone = _get_work_area(fenetre);
  if (zone.largeur > 0 && zone.hauteur > 0) {
    fenetre->setGeometry(zone.x, zone.y, std::max(zone.largeur, fenetre->minimumWidth()),
                         std::max(zone.hauteur, fenetre->minimumHeight()));
  }
  fenetre->showMaximized();
}

}  // namespace korvalis
