/*
 * Shows one category's bracket in a window, with selectors, zoom, scrolling and an information
 * panel. CanevasTableau turns wheel, resize and mouse events into callbacks, which the window sets
 * in construire_interface and answers. Each drawing follows one path: navigation_ holds the
 * selection, dessiner re-reads it, planifier_dessin computes plan_ for the viewport size and zoom,
 * and dessiner_plan turns plan_ into scene items. Pointer look-ups use that same plan_, then
 * results go to qualification_ and swaps to corrections_. Moving the view goes through the scene
 * rectangle and scroll bars, with butees_en_cours_ stopping the vertical limits from calling
 * themselves. generation_vue_ is compared with the navigation's counter to notice that another
 * category is shown.
 */
#include "board/ui_tableaux.h"

#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QFontMetrics>
#include <QFrame>
#include <QGraphicsEllipseItem>
#include <QGraphicsLineItem>
#include <QGraphicsRectItem>
#include <QGraphicsScene>
#include <QGraphicsSimpleTextItem>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeySequence>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <algorithm>
#include <cstdlib>
#include <iostream>

#include "base/utils_paths.h"
#include "board/ui_corrections.h"
#include "board/ui_qualification.h"
#include "bracket/tete_de_serie.h"
#include "dispatch/ui_qualite_tirage.h"
#include "platform/dossiers_application.h"
#include "widgets/qt_texte.h"
#include "widgets/ui_buttons.h"
#include "widgets/ui_popups.h"

namespace korvalis {

namespace fs = std::filesystem;

namespace {

// The resize timer is restarted by every new size, so a window being dragged is redrawn once, 90
// ms after its last change.
constexpr int DELAI_RESIZE_MS = 90;
// Wait between two tries, both for the first display and for a recentring asked while the viewport
// has no usable size yet.
constexpr int DELAI_ESSAI_AFFICHAGE_MS = 15;
// With 15 ms between tries, the first display waits at least 180 ms for a proper size before it
// draws at whatever size it has.
constexpr int ESSAIS_AFFICHAGE_MAX = 12;
// Viewport sizes under this, in either direction, are passing layout states and start no redraw.
constexpr int TAILLE_CANVAS_MIN = 50;
// The tag ("slot_" + code) of a box's items, so that the pointer finds the box from any of them.
constexpr int CLE_TAG = 0;

// Qt refuses a point size of zero or less, so a size computed too small becomes 1.
QFont arial(int points, bool gras = false) {
  QFont f(QStringLiteral("Arial"));
  f.setPointSize(std::max(1, points));
  f.setBold(gras);
  return f;
}

QColor couleur(const std::string& hex) { return QColor(qstr(hex)); }

// Flat caps end a connector exactly on its end points, and mitred joins keep the corners of the
// boxes square.
QPen stylo(const std::string& hex, int largeur) {
  QPen p(couleur(hex));
  p.setWidth(largeur);
  p.setCapStyle(Qt::FlatCap);
  p.setJoinStyle(Qt::MiterJoin);
  return p;
}

// A one-line text centred on a point.
QGraphicsSimpleTextItem* texte_centre(QGraphicsScene* scene, const QString& texte, const QFont& police,
                                      const QColor& c, double cx, double cy) {
  // The scene owns the item. Its position is its top left corner, hence the half sizes: a text 40
  // by 12 centred on (100, 50) is placed at (80, 44).
  auto* item = scene->addSimpleText(texte, police);
  item->setBrush(c);
  const QRectF r = item->boundingRect();
  item->setPos(cx - r.width() / 2, cy - r.height() / 2);
  return item;
}

// The width follows the given number of characters and not the longest entry, so a long category
// name cannot stretch the toolbar.
QComboBox* boite_choix(QWidget* parent, const char* nom, int caracteres, const QFont& police) {
  auto* c = new QComboBox(parent);
  c->setObjectName(QString::fromLatin1(nom));
  c->setFont(police);
  c->setEditable(false);
  c->setMinimumContentsLength(caracteres);
  c->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
  return c;
}

// Signals are blocked while the list is emptied and refilled, so the passing selections reach no
// one. When `courante` is not among the values, findText gives -1 and the first entry is selected
// instead; an empty list leaves nothing selected.
void remplir_boite(QComboBox* boite, const std::vector<std::string>& valeurs, const std::string& courante) {
  const QSignalBlocker bloque(boite);
  boite->clear();
  for (const auto& v : valeurs) boite->addItem(qstr(v));
  boite->setCurrentIndex(std::max(0, boite->findText(qstr(courante))));
}

// The first property of the parent that holds a non-empty text wins, "db_config" before
// "db_config_globale". An empty path means that neither gave one, and the constructor then takes
// the default.
fs::path config_du_parent(QWidget* parent) {
  if (!parent) return {};
  for (const char* nom : {"db_config", "db_config_globale"}) {
    const QVariant v = parent->property(nom);
    if (v.isValid() && !v.toString().isEmpty()) return depuis_utf8(utf8(v.toString()));
  }
  return {};
}

// Keeps the order of the categories and reduces each to its name and number of fighters, which is
// what navigation_ starts from.
std::vector<std::pair<std::string, int>> tailles_fournies(const CombattantsParCategorie& categories) {
  std::vector<std::pair<std::string, int>> t;
  for (const auto& c : categories) t.emplace_back(c.categorie, static_cast<int>(c.combattants.size()));
  return t;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Canvas

CanevasTableau::CanevasTableau(QWidget* parent) : QGraphicsView(parent) {
  // The scroll bars stay visible because the drawing depends on the viewport size: bars that came
  // and went would change that size and call for another drawing. Top left alignment without
  // anchors leaves every move of the view to the window's recentring code, and mouse tracking asks
  // for move events without a button held, which the hover cursor needs.
  setObjectName(QStringLiteral("canvas_tableau"));
  setFrameShape(QFrame::NoFrame);
  setBackgroundBrush(Qt::white);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  setAlignment(Qt::AlignLeft | Qt::AlignTop);
  setTransformationAnchor(QGraphicsView::NoAnchor);
  setResizeAnchor(QGraphicsView::NoAnchor);
  setRenderHint(QPainter::Antialiasing);
  setRenderHint(QPainter::TextAntialiasing);
  setMouseTracking(true);
  // Tab and a click give it the focus, so that the arrows and Page Up / Page Down scroll it; no
  // frame is drawn around it.
  setFocusPolicy(Qt::StrongFocus);
}

// A wheel that reports no vertical angle is read on its horizontal one. `pas` counts whole notches
// with their sign, so -2 makes two calls with -CRAN, and 0 makes none while the event is still
// consumed.
void CanevasTableau::wheelEvent(QWheelEvent* event) {
  const QPoint d = event->angleDelta();
  const int pas = molette_.ajouter(d.y() != 0 ? d.y() : d.x());
  const bool ctrl = event->modifiers().testFlag(Qt::ControlModifier);
  const int cran = pas > 0 ? CumulMolette::CRAN : -CumulMolette::CRAN;
  for (int i = 0; i < std::abs(pas) && sur_molette; ++i) sur_molette(cran, ctrl);
  event->accept();  // never passed on to the scroll bars
}

// Passes on the viewport's size, which leaves out the scroll bars, since that is the area the
// bracket is fitted to.
void CanevasTableau::resizeEvent(QResizeEvent* event) {
  QGraphicsView::resizeEvent(event);
  if (sur_taille) sur_taille(viewport()->size());
}

// A right click, or a left click with Ctrl, is reported as a swap; a plain left click is reported
// with both flags false; other buttons are not reported. Positions are converted to scene
// coordinates, the ones plan_ uses, so a scrolled view still finds the right box.
void CanevasTableau::mousePressEvent(QMouseEvent* event) {
  const bool echange = event->button() == Qt::RightButton ||
                       (event->button() == Qt::LeftButton && event->modifiers().testFlag(Qt::ControlModifier));
  if (sur_clic && (echange || event->button() == Qt::LeftButton)) {
    sur_clic(mapToScene(event->position().toPoint()), false, echange);
  }
  QGraphicsView::mousePressEvent(event);
}

// Qt sends the second press of a quick pair here and not to mousePressEvent. The first press has
// already been reported as a single click, so a plain single click on a box must stay without
// effect.
void CanevasTableau::mouseDoubleClickEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton && sur_clic) sur_clic(mapToScene(event->position().toPoint()), true, false);
  QGraphicsView::mouseDoubleClickEvent(event);
}

void CanevasTableau::mouseMoveEvent(QMouseEvent* event) {
  if (sur_survol) sur_survol(mapToScene(event->position().toPoint()));
  QGraphicsView::mouseMoveEvent(event);
}

// ---------------------------------------------------------------------------------------------
// Window

namespace {
// Shared by every board: their order of use, across windows.
std::uint64_t activations = 0;
}  // namespace

// The path parameter is read by navigation_ and then moved into db_path_, so navigation_ has to be
// declared before db_path_ in the class: members are initialised in the order of their
// declaration, whatever the order written here.
VisualisationTableau::VisualisationTableau(QWidget* parent, const CombattantsParCategorie& dictionnaire_categories,
                                           const std::string& cat_initiale, const std::string& nom_competition,
                                           fs::path db_path, std::optional<fs::path> db_config_globale)
    : QWidget(parent, Qt::Window),
      navigation_(tailles_fournies(dictionnaire_categories), cat_initiale, db_path),
      nom_competition_(nom_competition),
      db_path_(std::move(db_path)) {
  // Closing deletes the window, so a board must be created with new, and a pointer to it does not
  // outlive its closing.
  setAttribute(Qt::WA_DeleteOnClose);
  setObjectName(QStringLiteral("visualisation_tableau"));
  setWindowTitle(qstr("Visualisation des Arbres - " + nom_competition_));
  setStyleSheet(QStringLiteral("VisualisationTableau { background: white; }"));
  setAttribute(Qt::WA_StyledBackground);
  // The path given by the caller comes first, then the parent's properties, then the default one.
  // A path given but empty goes straight to the default, without asking the parent.
  db_config_ = db_config_globale ? *db_config_globale : config_du_parent(parent);
  if (db_config_.empty()) db_config_ = get_config_db_path();

  // 1920 by 1080 stands in when no screen is reported. One short side is enough to count as a
  // small screen: 1366 by 768 gets the reduced fonts and margins, 1600 by 900 the normal ones.
  QSize ecran(1920, 1080);
  if (const QScreen* s = QGuiApplication::primaryScreen()) ecran = s->size();
  petit_ecran_ = ecran.width() < 1500 || ecran.height() < 900;
  taille_police_ = petit_ecran_ ? 9 : 10;
  taille_petite_ = petit_ecran_ ? 8 : 9;
  taille_compteur_ = petit_ecran_ ? 14 : 16;

  for (QTimer* t : {&minuterie_resize_, &minuterie_recentrage_h_, &minuterie_recentrage_v_}) t->setSingleShot(true);
  minuterie_resize_.setInterval(DELAI_RESIZE_MS);
  connect(&minuterie_resize_, &QTimer::timeout, this, [this] { _apply_canvas_resize(); });
  connect(&minuterie_recentrage_h_, &QTimer::timeout, this, [this] { recentrer_horizontalement(); });
  connect(&minuterie_recentrage_v_, &QTimer::timeout, this, [this] { recentrer_verticalement(); });

  // The interface comes before the two helpers because QualificationTableau is given the undo
  // button and the status line, which construire_interface creates. The generation is noted before
  // the first list is read, so that a category change made by that reading is noticed.
  lier_raccourcis();
  construire_interface();
  qualification_ = new QualificationTableau(this, db_path_, db_config_, bouton_annuler_, ligne_statut_);
  corrections_ = new CorrectionsTableau(this, db_path_, db_config_, nom_competition_, dictionnaire_categories);
  generation_vue_ = navigation_.generation_categorie();
  refresh_liste_categories_ui();
  // Unseen until the first drawing is made at the real size (show_when_ready).
  setWindowOpacity(0.0);
  afficher_maximisee(this);
  // Runs once the event loop has control again, after the constructor has returned and the window
  // system has had a chance to give the window its size.
  QTimer::singleShot(0, this, [this] { show_when_ready(0); });
}

VisualisationTableau::~VisualisationTableau() = default;

void VisualisationTableau::lier_raccourcis() {
  // Each board has its own keys: a Ctrl+Z (or a redo) in one board never touches a result shown in another.
  raccourci_fenetre(this, QKeySequence(Qt::CTRL | Qt::Key_Z), [this] { annuler_derniere_qualification(); });
  const auto retablir = [this] { retablir_derniere_qualification(); };
  raccourci_fenetre(this, QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z), retablir);
  raccourci_fenetre(this, QKeySequence(Qt::CTRL | Qt::Key_Y), retablir);
  raccourci_fenetre(this, QKeySequence(Qt::Key_F11), [this] { toggle_fullscreen(); });
  raccourci_fenetre(this, QKeySequence(Qt::CTRL | Qt::Key_T), [this] { ouvrir_qualite_du_tirage(); });
  // Escape only leaves full screen: the board is closed by "QUITTER" or its close button.
  raccourci_fenetre(this, QKeySequence(Qt::Key_Escape), [this] {
    if (fullscreen_) toggle_fullscreen(false);
  });
}

void VisualisationTableau::ouvrir_qualite_du_tirage() { ouvrir_qualite_tirage(this, db_path_); }

// Everything dessiner touches is created here: the selectors, the counter, the canvas with its
// scene, then the panel. The panel comes last since its parent is the canvas; until it exists
// placer_panneau returns at once, so an early resize does no harm.
void VisualisationTableau::construire_interface() {
  auto* racine = new QVBoxLayout(this);
  racine->setContentsMargins(0, 0, 0, 0);
  racine->setSpacing(0);
  racine->addWidget(construire_barre_outils());
  racine->addWidget(construire_barre_controle());

  auto* zone = new QWidget(this);
  auto* zone_layout = new QVBoxLayout(zone);
  zone_layout->setContentsMargins(5, 5, 5, 5);
  canvas_ = new CanevasTableau(zone);
  scene_ = new QGraphicsScene(canvas_);
  canvas_->setScene(scene_);
  zone_layout->addWidget(canvas_);
  // The stretch factor gives the canvas all the height that the bars and the status line leave.
  racine->addWidget(zone, 1);
  ligne_statut_ = new QLabel(this);
  ligne_statut_->setObjectName(QStringLiteral("ligne_statut"));
  ligne_statut_->setFont(arial(taille_police_, true));
  ligne_statut_->setStyleSheet(QStringLiteral("#ligne_statut { background: #ecf0f1; color: #2d3436; padding: 3px 10px; }"));
  // Its height stays the same whether it says something or not.
  ligne_statut_->setFixedHeight(QFontMetrics(ligne_statut_->font()).height() + 8);
  // With its width ignored by the layout, a long message cannot push the window wider.
  ligne_statut_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
  racine->addWidget(ligne_statut_);

  canvas_->sur_molette = [this](int delta, bool ctrl) { on_mouse_wheel(delta, ctrl); };
  // The redraw waits for the resize timer, but the panel is moved at once so that it keeps to its
  // corner while the window is being resized.
  canvas_->sur_taille = [this](QSize taille) {
    on_canvas_configure(taille);
    placer_panneau();
  };
  // Off any box, only a plain single click counts, and it goes to the corrections. On a box, a
  // double click opens the result questions and a swap click starts or continues a swap; a plain
  // single click does nothing, as it also comes before each double click.
  canvas_->sur_clic = [this](QPointF p, bool double_clic, bool echange) {
    const auto tag = _get_slot_tag_at_canvas_xy(p.x(), p.y());
    if (!tag) {
      if (!double_clic && !echange) corrections_->on_canvas_click();
      return;
    }
    if (double_clic) on_box_double_click(*tag);
    else if (echange) on_box_swap_click(*tag);
  };
  // The hand appears only over a box that holds a fighter. plan_ knows boxes by their code, so the
  // five characters of "slot_" are dropped first; a code absent from the plan gives a null box and
  // the ordinary arrow.
  canvas_->sur_survol = [this](QPointF p) {
    const auto tag = _get_slot_tag_at_canvas_xy(p.x(), p.y());
    const BoiteDessinee* b = tag ? plan_.boite(tag->substr(5)) : nullptr;
    canvas_->viewport()->setCursor(b && b->combattant ? Qt::PointingHandCursor : Qt::ArrowCursor);
  };
  // Whatever moves the bar, be it a drag, the keyboard or code, the limits are checked again. Code
  // that moves it in several steps raises butees_en_cours_ to hold this back until it has
  // finished.
  connect(canvas_->verticalScrollBar(), &QScrollBar::valueChanged, this, [this] { _apply_vertical_stops(); });
  construire_panneau();
}

QWidget* VisualisationTableau::construire_barre_outils() {
  auto* barre = new QFrame(this);
  barre->setObjectName(QStringLiteral("barre_outils"));
  barre->setStyleSheet(QStringLiteral("#barre_outils { background: #dfe6e9; }"));
  auto* ligne = new QHBoxLayout(barre);
  ligne->setContentsMargins(petit_ecran_ ? 10 : 15, petit_ecran_ ? 8 : 12, petit_ecran_ ? 10 : 15, petit_ecran_ ? 8 : 12);
  ligne->setSpacing(petit_ecran_ ? 8 : 12);

  const QFont police = arial(taille_police_);
  const QFont gras = arial(taille_police_, true);
  auto* filtres = new QGridLayout();
  filtres->setHorizontalSpacing(8);
  filtres->setVerticalSpacing(4);
  const auto libelle = [&](const char* texte) {
    auto* l = new QLabel(qstr(texte), barre);
    l->setFont(gras);
    return l;
  };
  choix_cage_ = boite_choix(barre, "choix_cage", petit_ecran_ ? 14 : 16, police);
  remplir_boite(choix_cage_, navigation_.choix_cages(), TEXTE_TOUTES_AIRES);
  choix_categorie_ = boite_choix(barre, "choix_categorie", petit_ecran_ ? 26 : 34, police);
  choix_mode_ = boite_choix(barre, "choix_mode", petit_ecran_ ? 10 : 12, police);
  choix_pool_ = boite_choix(barre, "choix_pool", petit_ecran_ ? 5 : 6, police);
  filtres->addWidget(libelle("AIRE DE COMBAT"), 0, 0);
  filtres->addWidget(choix_cage_, 0, 1, 1, 3, Qt::AlignLeft);
  filtres->addWidget(libelle("CATEGORIE"), 1, 0);
  filtres->addWidget(choix_categorie_, 1, 1, 1, 3, Qt::AlignLeft);
  filtres->addWidget(libelle("MODE"), 2, 0);
  filtres->addWidget(choix_mode_, 2, 1);
  filtres->addWidget(libelle("POOL"), 2, 2);
  filtres->addWidget(choix_pool_, 2, 3, Qt::AlignLeft);
  ligne->addLayout(filtres);
  // `activated` is sent when the user picks an entry, even the one already shown, and not when
  // code changes the index. Selections restored by remplir_boite therefore do not come back as new
  // choices.
  connect(choix_cage_, &QComboBox::activated, this, [this] { on_cage_selected(); });
  connect(choix_categorie_, &QComboBox::activated, this,
          [this] { charger_categorie(utf8(choix_categorie_->currentText()), true); });
  connect(choix_mode_, &QComboBox::activated, this, [this] { on_bracket_selected(); });
  connect(choix_pool_, &QComboBox::activated, this, [this] { on_pool_selected(); });

  const int largeur = petit_ecran_ ? 11 : 14;
  // An empty command leaves the button without an action of its own, for the buttons that get
  // theirs elsewhere.
  const auto action = [&](const char* nom, const char* texte, std::function<void()> commande) {
    auto* b = make_action_button(barre, texte,
                                 OptionsAction{.command = std::move(commande), .width = largeur, .height = 2,
                                               .font = Police{"Arial", taille_police_, "bold"}, .wrap = true});
    b->setObjectName(QString::fromLatin1(nom));
    return b;
  };
  // All start disabled: the undo button follows its history, the others get their commands from
  // CorrectionsTableau.
  bouton_relancer_ = action("bouton_relancer", "RELANCER LE TIRAGE", {});
  bouton_annuler_ = action("bouton_annuler", "ANNULER (Ctrl+Z)", [this] { annuler_derniere_qualification(); });
  auto* imprimer = action("bouton_imprimer", "IMPRIMER CE TABLEAU", {});
  auto* recueil = action("bouton_recueil", "IMPRIMER TOUT LE RECUEIL", {});
  for (auto* b : {bouton_relancer_, bouton_annuler_, imprimer, recueil}) b->configure(OptionsBouton{.state = "disabled"});
  ligne->addWidget(bouton_relancer_);
  ligne->addWidget(bouton_annuler_);
  ligne->addStretch(1);
  ligne->addWidget(imprimer);
  ligne->addWidget(recueil);
  // Created after the loop that disables the others, so it works from the start.
  ligne->addWidget(action("bouton_quitter", "QUITTER", [this] { on_quitter(); }));
  return barre;
}

QWidget* VisualisationTableau::construire_barre_controle() {
  auto* barre = new QFrame(this);
  barre->setObjectName(QStringLiteral("barre_controle"));
  barre->setStyleSheet(QStringLiteral("#barre_controle { background: #ecf0f1; }"));
  auto* ligne = new QHBoxLayout(barre);
  ligne->setContentsMargins(10, 4, 10, 4);
  ligne->setSpacing(6);
  const QFont gras = arial(taille_police_, true);
  // Widths are counted in average characters of the bold font, for buttons written in the smaller
  // font too, which keeps one scale along the bar.
  const int car = QFontMetrics(gras).averageCharWidth();
  const auto bouton = [&](const char* nom, const char* texte, const QFont& police, int caracteres,
                          void (VisualisationTableau::*action)()) {
    auto* b = new QPushButton(qstr(texte), barre);
    b->setObjectName(QString::fromLatin1(nom));
    b->setFont(police);
    // Return runs it as Space does, as on the action buttons (outside a dialog a push button
    // answers Space alone).
    b->setAutoDefault(true);
    // The zoom buttons get exactly their width: the style's minimum for push buttons would
    // stretch "-" and "+" to the width of a word.
    const int largeur = car * caracteres + 16;
    // With an average character of 7 pixels, 3 characters fix the width at 37, whereas 12 only set
    // a minimum of 100, so a longer word still fits.
    if (caracteres <= 4) b->setFixedWidth(largeur);
    else b->setMinimumWidth(largeur);
    connect(b, &QPushButton::clicked, this, action);
    return b;
  };
  ligne->addWidget(bouton("bouton_zoom_moins", "-", gras, 3, &VisualisationTableau::zoom_out));
  ligne->addWidget(bouton("bouton_zoom_plus", "+", gras, 3, &VisualisationTableau::zoom_in));
  ligne->addWidget(bouton("bouton_zoom_100", "100%", arial(taille_petite_), 4, &VisualisationTableau::reset_zoom));
  auto* aide = new QVBoxLayout();
  aide->setSpacing(0);
  for (const char* texte : {"Qualification : double-clic gauche  -  Annulation : Ctrl + Z  -  Rétablir : Ctrl + Y",
                            "Interversion : clic droit ou Ctrl + clic gauche"}) {
    auto* l = new QLabel(qstr(texte), barre);
    l->setFont(arial(taille_petite_));
    l->setStyleSheet(QStringLiteral("color: #2d3436;"));
    aide->addWidget(l);
  }
  ligne->addSpacing(8);
  ligne->addLayout(aide);
  // Reached from the keyboard by its own key, Ctrl+T: it stays out of the Tab walk of the board's
  // controls.
  auto* qualite = bouton("bouton_qualite_tirage", "Qualité du tirage (Ctrl+T)", arial(taille_petite_), 20,
                         &VisualisationTableau::ouvrir_qualite_du_tirage);
  qualite->setFocusPolicy(Qt::NoFocus);
  ligne->addSpacing(8);
  ligne->addWidget(qualite);
  compteur_ = new QLabel(barre);
  compteur_->setObjectName(QStringLiteral("compteur_categorie"));
  compteur_->setFont(arial(taille_compteur_, true));
  compteur_->setAlignment(Qt::AlignCenter);
  // A long name never widens the window past the screen.
  compteur_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
  // A label whose width the layout ignores could shrink to nothing; 50 pixels keep part of it in
  // view.
  compteur_->setMinimumWidth(50);
  ligne->addWidget(compteur_, 1);
  const int nav = petit_ecran_ ? 10 : 12;
  ligne->addWidget(bouton("bouton_precedent", "Précédent", gras, nav, &VisualisationTableau::prev_category));
  ligne->addWidget(bouton("bouton_suivant", "Suivant", gras, nav, &VisualisationTableau::next_category));
  return barre;
}

// The panel is a child of the canvas widget and not an item of the scene: it stays still while the
// bracket scrolls, and scene_->clear() does not remove it. No layout manages it, so placer_panneau
// has to set its position.
void VisualisationTableau::construire_panneau() {
  panneau_ = new QFrame(canvas_);
  panneau_->setObjectName(QStringLiteral("panneau_infos"));
  panneau_->setStyleSheet(QStringLiteral("#panneau_infos { background: white; border: 1px solid #2d3436; } "
                                         "QLabel { background: transparent; border: none; }"));
  auto* col = new QVBoxLayout(panneau_);
  col->setContentsMargins(10, 6, 10, 6);
  col->setSpacing(1);
  const auto ligne = [&](const char* nom, const QFont& police, Qt::Alignment alignement) {
    auto* l = new QLabel(panneau_);
    l->setObjectName(QString::fromLatin1(nom));
    l->setFont(police);
    l->setAlignment(alignement);
    col->addWidget(l);
    return l;
  };
  const QFont petite = arial(taille_petite_);
  ligne_cage_ = ligne("panneau_cage", arial(taille_police_ + 1, true), Qt::AlignHCenter);
  ligne_discipline_ = ligne("panneau_discipline", petite, Qt::AlignLeft);
  ligne_categorie_ = ligne("panneau_categorie", petite, Qt::AlignLeft);
  ligne_combats_ = ligne("panneau_combats", petite, Qt::AlignLeft);
  ligne_combattants_ = ligne("panneau_combattants", petite, Qt::AlignLeft);
  ligne_duree_ = ligne("panneau_duree", petite, Qt::AlignLeft);
}

// The panel is first fitted to its current texts, as its width decides its left edge.
// QRect::right() is the last pixel inside, hence the + 1: in a viewport starting at 0 and 1000
// wide, a panel of 200 goes to x = 780, which leaves 20 pixels on its right.
void VisualisationTableau::placer_panneau() {
  if (!panneau_ || !canvas_) return;
  panneau_->adjustSize();
  const QRect vue = canvas_->viewport()->geometry();
  panneau_->move(vue.right() + 1 - 20 - panneau_->width(), vue.top() + 30);
  panneau_->raise();
}

// ---------------------------------------------------------------------------------------------
// Selection and navigation

void VisualisationTableau::apres_changement_categorie() {
  // Each category keeps its own history: the buttons now follow the one shown.
  generation_vue_ = navigation_.generation_categorie();
  // The generation has just been noted, so the callers' comparisons stay equal until the
  // navigation moves to another category. The helper is null until the constructor has created it.
  if (qualification_) qualification_->apres_changement_categorie();
}

void VisualisationTableau::remplir_categories(const std::vector<std::string>& liste) {
  remplir_boite(choix_categorie_, liste, navigation_.categorie());
}

// Mode and pool are always refilled together from one state, as the choice in one can change what
// the other offers and whether it can be used.
void VisualisationTableau::appliquer_boites_pool(const EtatBoitesPool& etat) {
  remplir_boite(choix_mode_, etat.modes, etat.mode);
  remplir_boite(choix_pool_, etat.pools, etat.pool);
  choix_mode_->setEnabled(etat.actives);
  choix_pool_->setEnabled(etat.pool_active);
}

// The navigation changes first and the widgets then copy its state, so they cannot disagree with
// it. The history is switched only if the generation moved: loading the same category again need
// not lose the status line. Without `draw` the bracket on screen stays as it was, and the caller
// has to draw.
void VisualisationTableau::charger_categorie(const std::string& nomcat, bool draw) {
  navigation_.charger_categorie(nomcat);
  if (navigation_.generation_categorie() != generation_vue_) apres_changement_categorie();
  {
    const QSignalBlocker bloque(choix_categorie_);
    choix_categorie_->setCurrentIndex(std::max(0, choix_categorie_->findText(qstr(nomcat))));
  }
  update_category_display();
  appliquer_boites_pool(navigation_.etat_boites_pool());
  if (draw) dessiner();
}

// The navigation decides both the new list and whether a drawing is needed. An empty list stops
// after the category box and the counter, since there is no category to fill the pool boxes from
// or to draw.
void VisualisationTableau::refresh_liste_categories_ui(bool reload_if_changed, bool force_reload, bool reset_selection) {
  const auto r = navigation_.refresh_liste_categories_ui(reload_if_changed, force_reload, reset_selection);
  if (navigation_.generation_categorie() != generation_vue_) apres_changement_categorie();
  remplir_categories(r.liste);
  update_category_display();
  if (r.liste.empty()) return;
  appliquer_boites_pool(navigation_.etat_boites_pool());
  if (r.dessiner) dessiner();
}

void VisualisationTableau::refresh_pool_ui_for_category(bool redraw) {
  appliquer_boites_pool(navigation_.refresh_pool_ui_for_category());
  if (redraw) dessiner();
}

// With `redraw` false the boxes follow the new pool but the drawing does not, which lets a caller
// group several changes before a single dessiner.
void VisualisationTableau::_set_affichage_pool(int pool_idx, bool redraw) {
  navigation_._set_affichage_pool(pool_idx);
  appliquer_boites_pool(navigation_.etat_boites_pool());
  if (redraw) dessiner();
}

void VisualisationTableau::_set_affichage_interpool(bool redraw) {
  navigation_._set_affichage_interpool();
  appliquer_boites_pool(navigation_.etat_boites_pool());
  if (redraw) dessiner();
}

// False from the navigation means that it did not move, and nothing is then refilled or drawn.
void VisualisationTableau::next_category() {
  if (navigation_.next_category()) apres_navigation();
}

void VisualisationTableau::prev_category() {
  if (navigation_.prev_category()) apres_navigation();
}

// The counter is not updated here because dessiner does it, after reading the category again.
void VisualisationTableau::apres_navigation() {
  if (navigation_.generation_categorie() != generation_vue_) apres_changement_categorie();
  remplir_categories(navigation_._liste_categories_rencontres());
  appliquer_boites_pool(navigation_.etat_boites_pool());
  dessiner();
}

// When the navigation returns a text, the box is put back to it, with signals blocked, so that it
// shows the area really in force. The category list is then reloaded by force, as it depends on
// the chosen area.
void VisualisationTableau::on_cage_selected() {
  if (const auto remettre = navigation_.on_cage_selected(utf8(choix_cage_->currentText()))) {
    const QSignalBlocker bloque(choix_cage_);
    choix_cage_->setCurrentIndex(std::max(0, choix_cage_->findText(qstr(*remettre))));
  }
  refresh_liste_categories_ui(false, true);
}

// The boxes are refilled from the navigation after the choice, since the mode decides which pools
// can be picked; the drawing comes last, from the settled state.
void VisualisationTableau::on_bracket_selected() {
  navigation_.on_bracket_selected(utf8(choix_mode_->currentText()));
  appliquer_boites_pool(navigation_.etat_boites_pool());
  dessiner();
}

void VisualisationTableau::on_pool_selected() {
  navigation_.on_pool_selected(utf8(choix_pool_->currentText()));
  appliquer_boites_pool(navigation_.etat_boites_pool());
  dessiner();
}

void VisualisationTableau::update_category_display() { compteur_->setText(qstr(navigation_.texte_compteur())); }

void VisualisationTableau::refresh_cage() {
  // The cage comes with the figures the drawing has just read.
  update_panneau_infos();
}

// Relies on what the navigation last read, such as the discipline, so dessiner calls it after
// relire_pour_dessin. The duration is estimated from the number of fighters on display, which for
// a pool is not the whole category's. New texts change the panel's width, so it is placed again at
// the end.
void VisualisationTableau::update_panneau_infos() {
  const std::string& categorie = navigation_.categorie();
  const auto& config = configuration_.lire(db_config_, db_path_, navigation_.lecture().discipline_id, categorie);
  const int n = navigation_._n_affichage();
  const auto lignes = lignes_panneau(navigation_.numero_cage(), config.discipline, categorie,
                                     navigation_.label_pool_ui(), n, calculer_duree_estimee_min(config.regles, n));
  ligne_cage_->setText(qstr(lignes.cage));
  ligne_discipline_->setText(qstr(lignes.discipline));
  ligne_categorie_->setText(qstr(lignes.categorie));
  ligne_combats_->setText(qstr(lignes.combats));
  ligne_combattants_->setText(qstr(lignes.combattants));
  ligne_duree_->setText(qstr(lignes.duree));
  placer_panneau();
}

// ---------------------------------------------------------------------------------------------
// Drawing

void VisualisationTableau::dessiner() {
  // While this is set, on_canvas_configure and _apply_canvas_resize ignore size changes, which
  // keeps a drawing from setting off another one. Exceptions are caught below so that the flag
  // always comes down again.
  dessin_en_cours_ = true;
  ++nombre_dessins_;
  try {
    // Clearing deletes the items, and plan_ is emptied with them: if the reading that follows
    // throws, a click cannot find a box that is no longer on screen.
    scene_->clear();
    plan_ = {};
    lecture_ = navigation_.relire_pour_dessin();
    update_category_display();
    const QSize taille = canvas_->viewport()->size();
    // The zoom goes into the plan and not into a transformation of the view, so scene units stay
    // equal to pixels and the scroll bars can be read as scene positions.
    plan_ = planifier_dessin(navigation_._n_affichage(), lecture_, taille.width(), taille.height(), zoom_.valeur());
    dessiner_plan();
    if (plan_.format_inconnu) {
      setWindowTitle(qstr("Visualisation des Arbres - " + nom_competition_ + " - " + navigation_.categorie() +
                          navigation_.label_pool_ui()));
    }
    // Set from the items just drawn because a scene's own rectangle grows with its content but
    // does not shrink, which would leave blank scrolling room after a large bracket.
    canvas_->setSceneRect(scene_->itemsBoundingRect());
    update_panneau_infos();
    if (corrections_) corrections_->apres_dessin();
  } catch (const std::exception& e) {
    std::cerr << "❌ Dessin du tableau interrompu : " << e.what() << '\n';
  }
  dessin_en_cours_ = false;
  // After a zoom the user's place is restored, otherwise the bracket is centred. Both wait for the
  // event loop, when the new scene rectangle and the layout have taken effect.
  if (conserver_vue_zoom_) {
    QTimer::singleShot(0, this, [this] { _restaurer_vue_canvas(); });
  } else {
    planifier_recentrage_horizontal();
    planifier_recentrage_vertical();
  }
}

void VisualisationTableau::dessiner_plan() {
  if (plan_.message) {
    const auto& m = *plan_.message;
    const QFont police = arial(m.taille);
    const QStringList lignes = qstr(m.texte).split(QLatin1Char('\n'));
    const double hauteur = QFontMetricsF(police).height();
    double y = m.y - hauteur * (lignes.size() - 1) / 2.0;
    for (const QString& l : lignes) {
      texte_centre(scene_, l, police, Qt::black, m.x, y);
      y += hauteur;
    }
    return;
  }
  const Tailles& t = plan_.tailles;
  const QPen connecteur = stylo(COULEUR_CONNECTEUR, t.ligne);
  // Items added later are painted over earlier ones, so the connectors go first and the white
  // boxes cover their ends; the numbered circles come last, over both.
  for (const auto& s : plan_.connecteurs) scene_->addLine(s.x1, s.y1, s.x2, s.y2, connecteur);

  const QFont police_nom = arial(t.police_nom, true);
  const QFont police_club = arial(t.police_club);
  const QFontMetrics mesure_nom(police_nom);
  const QFontMetrics mesure_club(police_club);
  const QColor club = couleur(COULEUR_CLUB);
  for (const auto& b : plan_.boites) {
    const QVariant tag = qstr(b.tag());
    // The outline is drawn inside the box: two boxes 2 pixels apart stay apart at any line width.
    const double demi = t.ligne / 2.0;
    // With a line of 2, the rectangle loses 1 pixel on each side and the outer edge of its stroke
    // falls exactly on the edge of the box.
    auto* rect = scene_->addRect(QRectF(b.x, b.y, b.w, b.h).adjusted(demi, demi, -demi, -demi), stylo(b.couleur, t.ligne),
                                 Qt::white);
    // Tagged before the test for an empty box, since a box without a fighter must answer clicks
    // too, for instance as one end of a swap.
    rect->setData(CLE_TAG, tag);
    if (!b.combattant) continue;
    // A name longer than its box ends in "…" rather than running over the lines; the whole name
    // stays in the tooltip.
    const int place = std::max(10, b.w - 6);
    // A seeded fighter's mark stays whole: the name is what gets cut.
    const QString texte_nom =
        b.tete_de_serie == 0
            ? mesure_nom.elidedText(qstr(b.ligne_nom), Qt::ElideRight, place)
            : qstr(nom_avec_tete_de_serie(b.ligne_nom, b.tete_de_serie, place, [&](std::string_view t) {
                // Measured in the same bold font that draws the name, otherwise the cut would not
                // match the room in the box.
                return mesure_nom.horizontalAdvance(qstr(std::string(t)));
              }));
    auto* nom = texte_centre(scene_, texte_nom, police_nom, Qt::black, b.cx, b.y_nom);
    auto* ligne_club = texte_centre(scene_, mesure_club.elidedText(qstr(b.ligne_club), Qt::ElideRight, place),
                                    police_club, club, b.cx, b.y_club);
    // The texts lie over the rectangle and receive the pointer first, so they carry the same tag
    // and tooltip. The tooltip takes the name without a width limit, then the club on a second
    // line when there is one.
    for (QGraphicsItem* item : {static_cast<QGraphicsItem*>(rect), static_cast<QGraphicsItem*>(nom),
                                static_cast<QGraphicsItem*>(ligne_club)}) {
      item->setData(CLE_TAG, tag);
      item->setToolTip(qstr(nom_avec_tete_de_serie(b.ligne_nom, b.tete_de_serie) +
                            (b.ligne_club.empty() ? "" : "\n" + b.ligne_club)));
    }
  }

  const QPen cercle = stylo(COULEUR_CERCLE, t.ligne);
  const QFont police_numero = arial(t.police_numero, true);
  const QColor numero = couleur(COULEUR_NUMERO);
  for (const auto& c : plan_.cercles) {
    // An ellipse is given by its enclosing rectangle: centre (50, 50) and radius 8 give a corner
    // at (42, 42) and a side of 16.
    scene_->addEllipse(c.cx - c.rayon, c.cy - c.rayon, 2.0 * c.rayon, 2.0 * c.rayon, cercle, Qt::white);
    texte_centre(scene_, qstr(c.texte), police_numero, numero, c.cx, c.cy);
  }
}

// The plan's geometry answers first. Failing that, the items touching a square of side 2 * pad
// around the point are tried from the topmost down, and the first with a box tag wins; connectors
// and circles carry no tag and are passed over.
std::optional<std::string> VisualisationTableau::_get_slot_tag_at_canvas_xy(double cx, double cy, double pad) const {
  if (auto tag = slot_au_point(plan_, cx, cy)) return tag;
  // Near a box but not inside it (on its outline, on a text running past it): the item there.
  for (const QGraphicsItem* item : scene_->items(QRectF(cx - pad, cy - pad, 2 * pad, 2 * pad))) {
    const QString tag = item->data(CLE_TAG).toString();
    if (tag.startsWith(QLatin1String("slot_"))) return utf8(tag);
  }
  return std::nullopt;
}

// ---------------------------------------------------------------------------------------------
// View

void VisualisationTableau::planifier_recentrage_horizontal() { minuterie_recentrage_h_.start(0); }
// Starting a single-shot timer again replaces the pending start, so several requests made in the
// same turn, in either direction's timer, end in one recentring.
void VisualisationTableau::planifier_recentrage_vertical() { minuterie_recentrage_v_.start(0); }

// An empty scene is left alone. A viewport of 5 pixels or less has not been laid out yet, so the
// same timer tries again shortly. Only the horizontal extent of the scene rectangle is replaced;
// top and height belong to the vertical counterpart.
void VisualisationTableau::recentrer_horizontalement() {
  const QRectF boite = scene_->itemsBoundingRect();
  if (boite.isNull()) return;
  const int largeur = canvas_->viewport()->width();
  if (largeur <= 5) {
    minuterie_recentrage_h_.start(DELAI_ESSAI_AFFICHAGE_MS);
    return;
  }
  if (boite.width() <= 1) return;
  QScrollBar* barre = canvas_->horizontalScrollBar();
  const PlageVue v = recentrer(boite.left(), boite.right(), largeur, barre->value());
  const QRectF region = canvas_->sceneRect();
  // The rectangle has to come before the value: it sets the range of the scroll bar, which would
  // clip a position outside the old one.
  canvas_->setSceneRect(v.debut, region.top(), v.fin - v.debut, region.height());
  barre->setValue(static_cast<int>(std::lround(v.haut)));
}

void VisualisationTableau::recentrer_verticalement() {
  const QRectF boite = scene_->itemsBoundingRect();
  if (boite.isNull()) return;
  const int hauteur = canvas_->viewport()->height();
  if (hauteur <= 5) {
    minuterie_recentrage_v_.start(DELAI_ESSAI_AFFICHAGE_MS);
    return;
  }
  if (boite.height() <= 1) return;
  const QRectF region = canvas_->sceneRect();
  // A bracket that fits is centred in a region computed around it, and the view goes to the start
  // of that region. A taller one gets a region that matches its own height, and
  // _apply_vertical_stops then brings the current position within it.
  if (boite.height() <= hauteur) {
    const PlageVue v = recentrer(boite.top(), boite.bottom(), hauteur, canvas_->verticalScrollBar()->value());
    canvas_->setSceneRect(region.left(), v.debut, region.width(), v.fin - v.debut);
    canvas_->verticalScrollBar()->setValue(static_cast<int>(std::lround(v.debut)));
    return;
  }
  canvas_->setSceneRect(region.left(), boite.top(), region.width(), boite.height());
  _apply_vertical_stops();
}

// Both setSceneRect and setValue can make the scroll bar send valueChanged, which is connected to
// this method; without the flag it would enter itself again before its first correction is
// complete. The rectangle and the value are written only when they differ from the computed ones.
void VisualisationTableau::_apply_vertical_stops() {
  if (butees_en_cours_) return;
  const QRectF boite = scene_->itemsBoundingRect();
  if (boite.isNull()) return;
  const int hauteur = canvas_->viewport()->height();
  QScrollBar* barre = canvas_->verticalScrollBar();
  const QRectF region = canvas_->sceneRect();
  const PlageVue v = butees_verticales(boite.top(), boite.bottom(), hauteur, {region.top(), region.bottom(), double(barre->value())});
  butees_en_cours_ = true;
  if (v.debut != region.top() || v.fin != region.bottom()) {
    canvas_->setSceneRect(region.left(), v.debut, region.width(), v.fin - v.debut);
  }
  const int haut = static_cast<int>(std::lround(v.haut));
  if (haut != barre->value()) barre->setValue(haut);
  butees_en_cours_ = false;
}

// `possible` is false when the zoom did not change, and nothing is redrawn. The place is kept as a
// fraction of the scene's height because the height changes with the zoom: value 300 in a region
// starting at 100 and 1000 high gives 0.2, and if the region becomes 1200 high, the view returns
// to 100 + 0.2 * 1200 = 340.
void VisualisationTableau::zoomer(bool possible) {
  if (!possible) return;
  const QRectF region = canvas_->sceneRect();
  vue_avant_zoom_ = region.height() > 0 ? (canvas_->verticalScrollBar()->value() - region.top()) / region.height() : 0.0;
  conserver_vue_zoom_ = true;
  dessiner();
}

void VisualisationTableau::zoom_in() { zoomer(zoom_.zoom_in()); }
void VisualisationTableau::zoom_out() { zoomer(zoom_.zoom_out()); }

// Redraws and keeps the place even when the zoom was already at its starting value.
void VisualisationTableau::reset_zoom() {
  zoom_.reset();
  zoomer(true);
}

// The flag and the fraction are cleared before anything else, so the next drawing recentres as
// usual. Two quick zooms queue two calls: the first uses the fraction and the second finds none
// and returns, leaving the view alone.
void VisualisationTableau::_restaurer_vue_canvas() {
  const auto fraction = vue_avant_zoom_;
  vue_avant_zoom_.reset();
  conserver_vue_zoom_ = false;
  if (!fraction) return;
  recentrer_horizontalement();
  const QRectF region = canvas_->sceneRect();
  const int haut = static_cast<int>(std::lround(region.top() + std::clamp(*fraction, 0.0, 1.0) * region.height()));
  // Held during the move so that valueChanged does not correct it halfway; the limits are then
  // applied once, explicitly.
  butees_en_cours_ = true;
  canvas_->verticalScrollBar()->setValue(haut);
  butees_en_cours_ = false;
  _apply_vertical_stops();
}

void VisualisationTableau::on_mouse_wheel(int delta, bool ctrl) {
  switch (action_molette(delta, ctrl)) {
    case ActionMolette::ZoomAvant: zoom_in(); return;
    case ActionMolette::ZoomArriere: zoom_out(); return;
    case ActionMolette::DefilerHaut:
    case ActionMolette::DefilerBas: {
      // One scroll unit is a tenth of the visible height.
      QScrollBar* barre = canvas_->verticalScrollBar();
      // A viewport 800 pixels high scrolls by 80 per notch; the minimum of 1 keeps the wheel
      // working in a very low one.
      const int unite = std::max(1, canvas_->viewport()->height() / 10);
      const bool bas = action_molette(delta, ctrl) == ActionMolette::DefilerBas;
      butees_en_cours_ = true;
      barre->setValue(barre->value() + (bas ? unite : -unite));
      butees_en_cours_ = false;
      _apply_vertical_stops();
      return;
    }
  }
}

// A size equal to the last one drawn or awaited is dropped, so repeated resize events cost
// nothing. The size is noted before the timer starts, and each new one pushes the redraw back.
void VisualisationTableau::on_canvas_configure(QSize taille) {
  if (dessin_en_cours_ || taille.width() < TAILLE_CANVAS_MIN || taille.height() < TAILLE_CANVAS_MIN) return;
  if (taille == derniere_taille_) return;
  derniere_taille_ = taille;
  minuterie_resize_.start();
}

// dessiner plans the recentring itself except when it has to keep the view of a zoom; asking again
// here makes a new size recentre in both cases, and the timers merge the double request.
void VisualisationTableau::_apply_canvas_resize() {
  if (dessin_en_cours_) return;
  dessiner();
  planifier_recentrage_horizontal();
  planifier_recentrage_vertical();
  placer_panneau();
}

// ---------------------------------------------------------------------------------------------
// Window states

void VisualisationTableau::toggle_fullscreen(std::optional<bool> force) {
  // Without a value the state is reversed; with one it is imposed. Leaving full screen returns to
  // a maximised window, not to a smaller one.
  fullscreen_ = force.value_or(!fullscreen_);
  if (fullscreen_) showFullScreen();
  else showMaximized();
}

// The window is shown fully transparent, then checked until its viewport reaches 400 by 250. Tries
// 0 to 11 may each plan another, and try 12 draws whatever the size, so a small screen still gets
// its board.
void VisualisationTableau::show_when_ready(int tentative) {
  if (tentative == 0) {
    setWindowOpacity(0.0);
    show();
    raise();
  }
  // Lets the pending layout and resize events through so that the size read next is current; user
  // input is held back, as there is no drawing to click on yet.
  QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
  const QSize taille = canvas_->viewport()->size();
  if ((taille.width() < 400 || taille.height() < 250) && tentative < ESSAIS_AFFICHAGE_MAX) {
    QTimer::singleShot(DELAI_ESSAI_AFFICHAGE_MS, this, [this, tentative] { show_when_ready(tentative + 1); });
    return;
  }
  // This drawing is made at the real size: a resize already waiting would only repeat it.
  minuterie_resize_.stop();
  // Noted as already drawn, so that a late resize event with this same size is dropped by
  // on_canvas_configure.
  derniere_taille_ = taille;
  dessiner();
  // dessiner has just started both timers. They are stopped and their work is done at once, so the
  // bracket is already centred when the window becomes visible.
  minuterie_recentrage_h_.stop();
  minuterie_recentrage_v_.stop();
  recentrer_horizontalement();
  recentrer_verticalement();
  setWindowOpacity(1.0);
  raise();
  activateWindow();
  derniere_activation_ = ++activations;
}

void VisualisationTableau::on_quitter() { close(); }

// The event comes when the window gains activation and when it loses it; only the gain counts. As
// the counter is shared by all boards, the highest derniere_activation_ marks the one used last.
void VisualisationTableau::changeEvent(QEvent* event) {
  if (event->type() == QEvent::ActivationChange && isActiveWindow()) derniere_activation_ = ++activations;
  QWidget::changeEvent(event);
}

void VisualisationTableau::apres_bord_cage(bool annulation, int cage, const std::optional<InstantaneQualification>& s,
                                           const std::string& libelle, const std::string& statut, bool empiler) {
  // The history and the status line are updated even when the drawing is not. The pointer refers
  // to the caller's optional, or is null when there is no snapshot.
  qualification_->apres_bord_cage(annulation, s ? &*s : nullptr, libelle, statut, empiler);
  // Without a snapshot the category concerned is unknown, so the board is redrawn to be sure. With
  // one, it is redrawn only if it shows that category or is filtered on that cage.
  if (!s || navigation_.categorie() == s->categorie || navigation_.cage_filter() == cage) dessiner();
}

// Deletion comes after the close event, so the timers are stopped here to keep a pending redraw or
// recentring from running on a closed window.
void VisualisationTableau::closeEvent(QCloseEvent* event) {
  minuterie_resize_.stop();
  minuterie_recentrage_h_.stop();
  minuterie_recentrage_v_.stop();
  event->accept();
}

// The request is counted before it is carried out, so it counts even when there turns out to be
// nothing to undo; the redo below does the same with its own counter.
void VisualisationTableau::annuler_derniere_qualification() {
  ++annulations_demandees_;
  qualification_->annuler_derniere_qualification();
}

void VisualisationTableau::retablir_derniere_qualification() {
  ++retablissements_demandes_;
  qualification_->retablir_derniere_qualification();
}

void VisualisationTableau::on_box_double_click(const std::string& tag) { qualification_->on_box_double_click(tag); }
void VisualisationTableau::on_box_swap_click(const std::string& tag) { corrections_->on_box_swap_click(tag); }

}  // namespace korvalis
