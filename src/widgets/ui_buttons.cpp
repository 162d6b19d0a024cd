#include "widgets/ui_buttons.h"

#include <QEnterEvent>
#include <QFontInfo>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>

#include <exception>
#include <iostream>

#include "store/sqlite_outils.h"
#include "widgets/dialogues.h"
#include "widgets/qt_texte.h"

namespace korvalis {

namespace {

constexpr int DELAI_REDIMENSION_MS = 30;
constexpr int DELAI_SET_SIZE_MS = 20;
// The focus ring: inside the border, clear of the label.
constexpr int RETRAIT_ANNEAU = 3;
constexpr int EPAISSEUR_ANNEAU = 2;

QColor qcouleur(Rgb c) { return QColor(c.r, c.g, c.b); }

QFont qpolice(const Police& p) {
  QFont f(qstr(p.famille));
  // The symbols that open many labels ("✏️", "🗑") are missing from the text fonts; naming the
  // colour emoji fonts after the label's font keeps them in colour instead of a plain fallback
  // glyph. The label's family is named as the system resolved it ("Arial" is often an alias),
  // otherwise the list would skip it and take even the spaces from the emoji font.
  f.setFamilies({QFontInfo(f).family(), QStringLiteral("Segoe UI Emoji"), QStringLiteral("Apple Color Emoji"),
                 QStringLiteral("Noto Color Emoji")});
  if (p.taille > 0) f.setPointSize(p.taille);
  else if (p.taille < 0) f.setPixelSize(-p.taille);
  const QString style = qstr(p.style);
  f.setBold(style.contains(QLatin1String("bold")));
  f.setItalic(style.contains(QLatin1String("italic")));
  f.setUnderline(style.contains(QLatin1String("underline")));
  f.setStrikeOut(style.contains(QLatin1String("overstrike")));
  return f;
}

Qt::CursorShape forme_curseur(const std::string& nom) {
  if (nom == "hand1" || nom == "hand2") return Qt::PointingHandCursor;
  if (nom == "watch") return Qt::WaitCursor;
  if (nom == "xterm") return Qt::IBeamCursor;
  if (nom == "crosshair") return Qt::CrossCursor;
  if (nom == "fleur") return Qt::SizeAllCursor;
  if (nom == "sb_h_double_arrow") return Qt::SizeHorCursor;
  if (nom == "sb_v_double_arrow") return Qt::SizeVerCursor;
  return Qt::ArrowCursor;
}

void signaler_erreur(QWidget* fenetre, const std::string& message) {
  std::cerr << "Erreur lors de l'action du bouton : " << message << std::endl;
  dialogues().erreur(fenetre, "Erreur", "Erreur lors de l'action du bouton :\n" + message);
}

}  // namespace

GradientCanvasButton::GradientCanvasButton(QWidget* parent, const OptionsBouton& options, const DictOptions& dict)
    : QAbstractButton(parent), modele_(fusionner(options_bouton(dict), options)) {
  // Reached with Tab; a click leaves the focus where it was (an entry being typed in keeps it).
  setFocusPolicy(Qt::TabFocus);
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  setAttribute(Qt::WA_OpaquePaintEvent);
  minuterie_.setSingleShot(true);
  connect(&minuterie_, &QTimer::timeout, this, &GradientCanvasButton::redessiner);
  resize(modele_.largeur(), modele_.hauteur());
  // What assistive tools and QAbstractButton::click() trigger; the mouse and the keys run the
  // command themselves, on press.
  connect(this, &QAbstractButton::clicked, this, &GradientCanvasButton::cliquer);
  appliquer_curseur();
  appliquer_etat();
  demander_dessin(0);
}

void GradientCanvasButton::configure(const OptionsBouton& nommees) { appliquer(nommees); }

void GradientCanvasButton::configure(const DictOptions& dict, const OptionsBouton& nommees) {
  appliquer(fusionner(options_bouton(dict), nommees));
}

void GradientCanvasButton::appliquer(const OptionsBouton& options) {
  const auto effets = modele_.configurer(options);
  if (effets.curseur) appliquer_curseur();
  if (effets.taille) appliquer_taille();
  appliquer_etat();
  demander_dessin(0);
}

bool GradientCanvasButton::invoke() {
  if (!modele_.actif() || !modele_.commande()) return false;
  // A copy: the command may replace itself (or delete the button) while it runs.
  const Commande commande = modele_.commande();
  commande();
  return true;
}

void GradientCanvasButton::cliquer() {
  if (!modele_.actif() || !modele_.commande()) return;
  const Commande commande = modele_.commande();
  QPointer<QWidget> fenetre(window());
  try {
    commande();
  } catch (const std::exception& e) {
    signaler_erreur(fenetre.data(), raison_erreur(e));
  } catch (...) {
    signaler_erreur(fenetre.data(), "erreur inconnue");
  }
}

void GradientCanvasButton::set_size(std::optional<int> largeur, std::optional<int> hauteur) {
  if (!modele_.changer_taille(largeur, hauteur)) return;
  appliquer_taille();
  demander_dessin(DELAI_SET_SIZE_MS);
}

void GradientCanvasButton::suivre_largeur_parent(int min_width, std::optional<int> max_width, int pad_x) {
  QWidget* parent = parentWidget();
  if (!parent) return;
  const bool premier = !suivi_;
  suivi_ = Suivi{min_width, max_width, pad_x};
  // The width follows the parent, so the parent's own minimum must not grow with it; and a layout
  // may narrow the button but never widen it past its target (max_width, pad_x).
  setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
  updateGeometry();
  if (premier) parent->installEventFilter(this);
  QTimer::singleShot(0, this, &GradientCanvasButton::suivre_parent);
}

void GradientCanvasButton::suivre_parent() {
  try {
    QWidget* parent = parentWidget();
    if (!parent || !suivi_) return;
    const auto cible = largeur_suivie(parent->width(), suivi_->min_width, suivi_->max_width, suivi_->pad_x);
    if (!cible || *cible == modele_.largeur()) return;
    modele_.changer_taille(*cible, std::nullopt);
    appliquer_taille();
    demander_dessin(0);
  } catch (...) {
    // A failed resize leaves the button as it was.
  }
}

bool GradientCanvasButton::eventFilter(QObject* objet, QEvent* event) {
  if (suivi_ && objet == parentWidget() && event->type() == QEvent::Resize) suivre_parent();
  return false;  // the parent's other handlers still see the event
}

QSize GradientCanvasButton::sizeHint() const { return {modele_.largeur(), modele_.hauteur()}; }

QSize GradientCanvasButton::minimumSizeHint() const {
  if (suivi_) return {std::min(modele_.largeur(), suivi_->min_width), modele_.hauteur()};
  return sizeHint();
}

void GradientCanvasButton::appliquer_taille() {
  updateGeometry();
  resize(modele_.largeur(), modele_.hauteur());
}

void GradientCanvasButton::appliquer_curseur() {
  if (modele_.curseur().empty()) unsetCursor();
  else setCursor(forme_curseur(modele_.curseur()));
}

void GradientCanvasButton::appliquer_etat() {
  // A disabled button leaves the Tab chain and is announced as unavailable.
  setEnabled(modele_.actif());
  setAccessibleName(qstr(modele_.texte()));
}

void GradientCanvasButton::demander_dessin(int delai_ms) {
  // One pending redraw at most: a new request replaces the one waiting.
  minuterie_.start(delai_ms);
}

void GradientCanvasButton::redessiner() {
  if (!isVisible()) return;
  const int l = width() > 0 ? width() : modele_.largeur();
  const int h = height() > 0 ? height() : modele_.hauteur();
  if (l < 2 || h < 2) return;
  CleDessin cle = modele_.cle(l, h);
  if (derniere_cle_ && *derniere_cle_ == cle) return;
  derniere_cle_ = std::move(cle);
  dessin_ = modele_.dessin(l, h);
  ++nombre_dessins_;
  update();
}

void GradientCanvasButton::paintEvent(QPaintEvent*) {
  QPainter p(this);
  // Before the first drawing, and beside a drawing made for a smaller size, the background shows.
  const Rgb fond = dessin_ ? dessin_->fond : lire_couleur(modele_.apparence().degrade.gauche);
  p.fillRect(rect(), qcouleur(fond));
  if (!dessin_) return;
  const Dessin& d = *dessin_;
  for (const Bande& b : d.bandes) p.fillRect(QRect(b.x_debut, 1, b.x_fin - b.x_debut + 1, d.hauteur - 2), qcouleur(b.couleur));

  QPen stylo(qcouleur(d.bordure));
  stylo.setWidth(0);  // cosmetic: exactly one pixel
  p.setPen(stylo);
  p.setBrush(Qt::NoBrush);
  p.drawRect(QRect(1, 1, d.largeur - 3, d.hauteur - 3));  // outlines columns 1 .. largeur - 2

  // Drawn over the cached drawing, so that moving the focus never rebuilds it. Shown once the
  // keyboard has moved the focus in this window, as Windows does: a window that merely opens with
  // the focus on its first button shows no ring.
  if (hasFocus() && window()->testAttribute(Qt::WA_KeyboardFocusChange)) {
    QPen anneau(palette().color(QPalette::Active, QPalette::Highlight));
    anneau.setWidth(EPAISSEUR_ANNEAU);
    p.setPen(anneau);
    const double bord = RETRAIT_ANNEAU + EPAISSEUR_ANNEAU / 2.0;
    p.drawRect(QRectF(bord, bord, width() - 2 * bord, height() - 2 * bord));
  }

  if (d.texte.empty()) return;
  p.setRenderHint(QPainter::TextAntialiasing);
  p.setFont(qpolice(d.police));
  p.setPen(qcouleur(d.couleur_texte));
  // Centred on ((largeur - 1) / 2, (hauteur - 1) / 2) in pixel indices, i.e. the middle of the area.
  const double cx = d.centre_x + 0.5;
  const double cy = d.centre_y + 0.5;
  if (d.habillage) {
    const double lw = d.largeur_habillage;
    p.drawText(QRectF(cx - lw / 2, 0, lw, d.hauteur), Qt::AlignCenter | Qt::TextWordWrap, qstr(d.texte));
  } else {
    const double grand = 4.0 * (d.largeur + d.hauteur) + 1000;  // never clips the label
    p.drawText(QRectF(cx - grand / 2, cy - grand / 2, grand, grand), Qt::AlignCenter, qstr(d.texte));
  }
}

void GradientCanvasButton::mousePressEvent(QMouseEvent* event) {
  // The action runs on press, not on release.
  if (event->button() == Qt::LeftButton) {
    event->accept();
    cliquer();
    return;
  }
  QAbstractButton::mousePressEvent(event);
}

void GradientCanvasButton::keyPressEvent(QKeyEvent* event) {
  const int touche = event->key();
  const bool activation = touche == Qt::Key_Space || touche == Qt::Key_Return || touche == Qt::Key_Enter ||
                          touche == Qt::Key_Select;
  if (activation && (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
    event->accept();
    // A key held down repeats its press: the command runs once.
    if (!event->isAutoRepeat()) cliquer();
    return;
  }
  QAbstractButton::keyPressEvent(event);  // Escape and the rest go on to the window
}

void GradientCanvasButton::enterEvent(QEnterEvent* event) {
  QAbstractButton::enterEvent(event);
  if (modele_.changer_survol(true)) demander_dessin(0);
}

void GradientCanvasButton::leaveEvent(QEvent* event) {
  QAbstractButton::leaveEvent(event);
  if (modele_.changer_survol(false)) demander_dessin(0);
}

void GradientCanvasButton::showEvent(QShowEvent* event) {
  QAbstractButton::showEvent(event);
  demander_dessin(0);
}

void GradientCanvasButton::resizeEvent(QResizeEvent* event) {
  QAbstractButton::resizeEvent(event);
  demander_dessin(DELAI_REDIMENSION_MS);
}

GradientCanvasButton* make_action_button(QWidget* parent, const std::string& texte, const OptionsAction& options,
                                         const DictOptions& autres) {
  const BoutonAction r = resoudre_bouton_action(texte, options, autres);
  auto* bouton = new GradientCanvasButton(parent, r.bouton);
  bouton->setProperty("kind", qstr(r.kind));
  if (r.expand) bouton->suivre_largeur_parent(r.min_width, r.max_width, r.pad_x);
  return bouton;
}

GradientCanvasButton* makeactionbutton(QWidget* parent, const std::string& texte, const OptionsAction& options,
                                       const DictOptions& autres) {
  return make_action_button(parent, texte, options, autres);
}

}  // namespace korvalis
