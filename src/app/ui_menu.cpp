/*
 * Runs the main window: it creates or opens a competition, keeps its path and name as the current
 * one, and launches the other windows on it. Both routes end in charger_env, which updates the
 * labels and recomputes which buttons are enabled from the stored dispatch state. The launchers
 * share db_path_, where an empty path means that nothing is loaded, and several read the dispatch
 * state again before acting. The rest handles the background picture, redrawn after resizes, and a
 * close that goes through a confirmation.
 */
#include "app/ui_menu.h"

#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include <iostream>

#include "app/menu_geometrie.h"
#include "app/qt_demarrage.h"
#include "app/sauvegardes.h"
#include "app/ui_sauvegardes.h"
#include "app/ui_calendrier.h"
#include "base/utils_paths.h"
#include "platform/dossiers_application.h"
#include "fighters/import_liste.h"
#include "base/texte.h"
#include "board/ui_tableaux.h"
#include "direct/qt_serveur_direct.h"
#include "app/ui_bord_cage.h"
#include "direct/ui_diffusion.h"
#include "dispatch/ui_dispatch.h"
#include "documents/export_pdf.h"
#include "documents/ui_feuille_controle.h"
#include "documents/ui_fiche_inscription.h"
#include "fighters/ui_combattants.h"
#include "fighters/ui_import_liste.h"
#include "platform/plateforme.h"
#include "reference/ui_methode_victoire.h"
#include "reference/ui_referentiel.h"
#include "stats/ui_stats.h"
#include "stats/ui_stats_post_competition.h"
#include "store/gestion_bdd.h"
#include "store/instantanes.h"
#include "widgets/message.h"
#include "widgets/dialogues.h"
#include "widgets/qt_texte.h"
#include "widgets/ui_buttons.h"
#include "widgets/ui_messages.h"
#include "widgets/ui_ouverture.h"
#include "widgets/ui_popups.h"

namespace korvalis {

namespace fs = std::filesystem;

namespace {

// Labels of the main buttons: (left, right) by row.
constexpr const char* B_CREER = "✨ CRÉER UNE NOUVELLE COMPÉTITION";
constexpr const char* B_OUVRIR = "📂 ACCÉDER À UNE COMPÉTITION";
constexpr const char* B_GESTION = "🥊 GESTION DES COMBATTANTS";
constexpr const char* B_STATS = "📊 STATISTIQUES PRE-COMPÉTITION";
constexpr const char* B_FEUILLE = "📄 FEUILLE DE CONTRÔLE DES COMBATTANTS";
constexpr const char* B_DISPATCH = "⚖️ RÉPARTITION DES CATÉGORIES (DISPATCH)";
constexpr const char* B_ARBRES = "👁️ ACCÈS AUX ARBRES (BRACKETS)";
constexpr const char* B_EXPORT = "📄 EXPORTER LES ARBRES (PDF)";
constexpr const char* B_STATS_POST = "📈 STATISTIQUES POST-COMPÉTITION";
constexpr const char* B_DISCIPLINES = "⚙️ GESTION DES DISCIPLINES";
constexpr const char* B_METHODES = "🏁 MÉTHODES DE VICTOIRE";
constexpr const char* B_FICHES = "📝 FICHES D'INSCRIPTION";
constexpr const char* B_PDF = "📁 OUVRIR LE DOSSIER DES PDF";
constexpr const char* B_TUTORIEL = "🎓 TUTORIEL";
constexpr const char* B_SAUVEGARDES = "💾 SAUVEGARDES";
constexpr const char* B_DIFFUSION = "📡 DIFFUSION EN DIRECT";

// The selectors match object names given with setObjectName in construire_interface, so renaming
// one side alone drops the style without an error. The name pied serves both the footer frame and
// its buttons; the widget class in the selector keeps their rules apart.
constexpr const char* STYLE_MENU = R"(
QPushButton#menu {
  font-family: Arial; font-size: 10pt; font-weight: bold;
  color: #EAF6FF; background: #101722; border: 1px solid #2A3A48; padding: 5px 12px;
}
QPushButton#menu:hover { color: white; background: #214A63; border-style: outset; }
QPushButton#menu:pressed { color: white; background: #1E5A7A; border-style: inset; }
QPushButton#menu:disabled { color: #7E98A8; background: #24303A; }
QPushButton#pied { font-family: Arial; font-size: 9pt; padding: 2px 8px; }
QLabel#statut { font-family: Arial; font-size: 16pt; font-weight: bold; background: #0D1117; padding: 4px 10px; }
QLabel#date_lieu { font-family: Arial; font-size: 14pt; font-style: italic; color: #9EDCFF; background: #0D1117; padding: 2px 10px; }
QLabel#section { font-family: Arial; font-size: 11pt; font-weight: bold; color: #D7C08A; background: #101010; padding: 4px; }
QLabel#version { font-family: Arial; font-size: 8pt; color: #636e72; }
QFrame#pied { border: 2px inset #9A9384; background: #E8E4DA; }
)";

constexpr const char* COULEUR_ROUGE = "#FF5C5C";
constexpr const char* COULEUR_VERTE = "#3FD07A";

constexpr const char* NOTICE_LEGALE =
    "Logiciel de gestion de compétitions de sports de combat.\n"
    "© 2026 KORVALIS. Tous droits réservés.\n\n"
    "Ce logiciel est fourni « tel quel », sans garantie d'aucune sorte. Les données des compétitions "
    "restent sur cet ordinateur, dans le dossier de l'application ; l'organisateur en est le seul "
    "responsable, notamment au regard de la protection des données personnelles des combattants.";

// Width of a number of characters, counted as zeros in the font the widget has at the time of the
// call: with a zero 8 pixels wide, 46 characters ask for 368 pixels.
int largeur_caracteres(const QWidget* w, int caracteres) {
  return w->fontMetrics().horizontalAdvance(QLatin1Char('0')) * caracteres;
}

QLabel* libelle(QWidget* parent, const char* texte, int taille_points = 10, bool gras = false) {
  auto* l = new QLabel(qstr(texte), parent);
  QFont f(QStringLiteral("Arial"), taille_points);
  f.setBold(gras);
  l->setFont(f);
  return l;
}

}  // namespace

MenuPrincipal::MenuPrincipal(QWidget* parent) : QMainWindow(parent) {
  setWindowTitle(QStringLiteral("KORVALIS - Gestion de rencontres en sports de combat"));
  appliquer_geometrie();
  dossiers_ = preparer_dossiers_menu();
  construire_interface();
  // Single shot and restarted by each resize: while the window is being dragged larger, the smooth
  // rescaling of the picture waits until 60 ms have passed without a change of size.
  minuterie_fond_.setSingleShot(true);
  minuterie_fond_.setInterval(60);
  connect(&minuterie_fond_, &QTimer::timeout, this, [this] { redessiner_fond(); });
  // The picture is drawn once the window has its size.
  QTimer::singleShot(0, this, [this] { redessiner_fond(); });
}

void MenuPrincipal::appliquer_geometrie() {
  const GeometrieFenetre g = geometrie_menu_principal(get_work_area());
  setMinimumSize(g.largeur_min, g.hauteur_min);
  setGeometry(g.x, g.y, g.largeur, g.hauteur);
}

void MenuPrincipal::construire_interface() {
  setStyleSheet(qstr(STYLE_MENU));
  auto* centre = new QWidget(this);
  auto* colonne = new QVBoxLayout(centre);
  colonne->setContentsMargins(0, 0, 0, 0);
  colonne->setSpacing(0);

  contenu_ = new QWidget(centre);
  // The filter reports resizes of the content area rather than of the window: the footer takes its
  // share of the height, and the picture and the top margin depend on what is left.
  contenu_->installEventFilter(this);
  fond_ = new QLabel(contenu_);
  fond_->setObjectName(QStringLiteral("fond"));
  // The picture label belongs to no layout: redessiner_fond sizes it by hand to fill contenu_.
  // Kept at the bottom of the stack and deaf to the mouse, it leaves the labels and buttons of the
  // grid visible and clickable.
  fond_->setAttribute(Qt::WA_TransparentForMouseEvents);
  fond_->lower();
  // Without a picture, or with one that does not decode, image_fond_ stays null and
  // redessiner_fond does nothing; the menu works without a background.
  if (const auto chemin = chemin_image_fond()) {
    image_fond_ = QImage(qstr(*chemin));
    if (image_fond_.isNull()) std::cerr << "⚠️ Image de fond illisible : " << vers_utf8(*chemin) << '\n';
  }

  grille_ = new QGridLayout(contenu_);
  grille_->setHorizontalSpacing(14);
  grille_->setVerticalSpacing(8);
  // Stretch on the outer columns, 0 and 3, shares the spare width between both sides and keeps the
  // two button columns centred, at least 420 pixels wide each.
  grille_->setColumnStretch(0, 1);
  grille_->setColumnStretch(3, 1);
  grille_->setColumnMinimumWidth(1, 420);
  grille_->setColumnMinimumWidth(2, 420);
  // Row 20 lies empty below the last buttons, which end at row 9, and takes the spare height so
  // that the rows above stay packed at the top.
  grille_->setRowStretch(20, 1);

  statut_ = new QLabel(contenu_);
  statut_->setObjectName(QStringLiteral("statut"));
  statut_->setAlignment(Qt::AlignCenter);
  statut_->setText(QStringLiteral("🔴 Aucune compétition chargée"));
  statut_->setStyleSheet(QStringLiteral("color: %1;").arg(COULEUR_ROUGE));
  grille_->addWidget(statut_, 0, 1, 1, 2);

  date_lieu_ = new QLabel(contenu_);
  date_lieu_->setObjectName(QStringLiteral("date_lieu"));
  date_lieu_->setAlignment(Qt::AlignCenter);
  date_lieu_->hide();
  grille_->addWidget(date_lieu_, 1, 1, 1, 2, Qt::AlignTop);
  // The row holds at least 58 pixels even while the label is hidden, which limits how far the
  // buttons move when a date and place appear.
  grille_->setRowMinimumHeight(1, 58);

  const auto section = [&](const char* texte, int col) {
    auto* l = new QLabel(qstr(texte), contenu_);
    l->setObjectName(QStringLiteral("section"));
    l->setAlignment(Qt::AlignCenter);
    l->setMinimumWidth(largeur_caracteres(l, 34));
    grille_->addWidget(l, 2, col);
  };
  section("GESTION DE LA COMPÉTITION", 1);
  section("OUTILS ET PARAMÈTRES", 2);

  // One row of the grid: a label and its action for the left column, then the same for the right.
  struct Ligne {
    const char* gauche;
    std::function<void()> action_gauche;
    const char* droite;
    std::function<void()> action_droite;
  };
  const Ligne lignes[] = {
      {B_CREER, [this] { popup_creation(); }, B_EXPORT, [this] { lancer_export_pdf(); }},
      {B_OUVRIR, [this] { ouvrir_db(); }, B_STATS_POST, [this] { lancer_stats_post(); }},
      {B_GESTION, [this] { lancer_gestion(); }, B_DISCIPLINES, [this] { ouvrir_referentiel(); }},
      {B_STATS, [this] { lancer_stats(); }, B_METHODES, [this] { ouvrir_methodes_victoire(); }},
      {B_FEUILLE, [this] { lancerfeuillecontrole(); }, B_FICHES, [this] { ouvrir_popup_fiche_inscription(); }},
      {B_DISPATCH, [this] { lancer_dispatch(); }, B_PDF, [this] { ouvrir_fichiers_generes(); }},
      {B_ARBRES, [this] { lancer_visualisation(); }, B_TUTORIEL, [this] { tutorial(); }},
  };
  int rang = 3;
  for (const auto& l : lignes) {
    int col = 1;
    // The left pair lands in column 1 and the right one in column 2 through col++; the first row
    // is 3, below the status, date and section titles in rows 0 to 2.
    for (const auto& [texte, action] : {std::pair{l.gauche, l.action_gauche}, std::pair{l.droite, l.action_droite}}) {
      auto* b = new QPushButton(qstr(texte), contenu_);
      b->setObjectName(QStringLiteral("menu"));
      b->setCursor(Qt::PointingHandCursor);
      b->setMinimumWidth(largeur_caracteres(b, 46));
      connect(b, &QPushButton::clicked, this, action);
      // The label text is also the key of the button: bouton and appliquer_etat find it by the
      // same text, so of two buttons with one label the map would keep the last.
      boutons_[texte] = b;
      grille_->addWidget(b, rang, col++);
    }
    ++rang;
  }

  auto* pied = new QFrame(centre);
  pied->setObjectName(QStringLiteral("pied"));
  pied->setFrameShape(QFrame::StyledPanel);
  pied->setFrameShadow(QFrame::Sunken);
  auto* ligne_pied = new QHBoxLayout(pied);
  ligne_pied->setContentsMargins(8, 3, 8, 3);
  auto* version = new QLabel(qstr(TEXTE_PIED), pied);
  version->setObjectName(QStringLiteral("version"));
  ligne_pied->addWidget(version);
  ligne_pied->addStretch(1);
  // The live screens and the snapshots sit in the footer: one more row of the grid would not fit a
  // 1366 x 720 screen.
  for (const auto& [texte, action] : {std::pair<const char*, std::function<void()>>{B_DIFFUSION, [this] { lancer_diffusion(); }},
                                      std::pair<const char*, std::function<void()>>{B_SAUVEGARDES, [this] { ouvrir_sauvegardes(); }},
                                      std::pair<const char*, std::function<void()>>{"À propos", [this] { afficher_a_propos(); }},
                                      std::pair<const char*, std::function<void()>>{"Quitter", [this] { quitter_app(); }}}) {
    auto* b = new QPushButton(qstr(texte), pied);
    b->setObjectName(QStringLiteral("pied"));
    connect(b, &QPushButton::clicked, this, action);
    // Footer buttons go into the same map as those of the grid, which lets appliquer_etat switch
    // the live and snapshot buttons like the rest.
    boutons_[texte] = b;
    ligne_pied->addWidget(b);
  }

  colonne->addWidget(contenu_, 1);
  colonne->addWidget(pied);
  setCentralWidget(centre);
  // Must follow both loops, since appliquer_etat looks its labels up with at(), which throws for a
  // button not yet registered. The menu starts in the state for no competition loaded.
  appliquer_etat(etat_boutons(false, DispatchRealise::Non));
  recalculer_espace_statut();
}

// Looks a button up by its full label, emoji included; an unknown label gives null rather than an
// exception.
QPushButton* MenuPrincipal::bouton(const std::string& libelle) const {
  const auto it = boutons_.find(libelle);
  return it == boutons_.end() ? nullptr : it->second;
}

// Buttons missing from the table, such as creation, opening, disciplines and the tutorial, are
// left alone here and so stay usable with no competition loaded.
void MenuPrincipal::appliquer_etat(const EtatBoutons& e) {
  const std::pair<const char*, bool> regles[] = {
      {B_GESTION, e.gestion_combattants}, {B_STATS, e.stats_pre},      {B_FEUILLE, e.feuille_controle},
      {B_DISPATCH, e.dispatch},           {B_ARBRES, e.visualisation}, {B_EXPORT, e.export_pdf},
      {B_STATS_POST, e.stats_post},       {B_PDF, e.fichiers_generes}, {B_SAUVEGARDES, e.sauvegardes},
      {B_DIFFUSION, e.diffusion},
  };
  for (const auto& [texte, actif] : regles) boutons_.at(texte)->setEnabled(actif);
}

int MenuPrincipal::espace_statut() const { return grille_->contentsMargins().top(); }

// Sets the margins from the height of the content area and the presence of a date: called on its
// resizes and after a change of the date label. The test on grille_ covers a resize that arrives
// before the grid exists, as the filter is installed earlier.
void MenuPrincipal::recalculer_espace_statut() {
  if (!grille_) return;
  // Judged by the text, not by isVisible, which is false for a child as long as the window itself
  // has not been shown.
  const bool avec_date = !date_lieu_->text().isEmpty();
  grille_->setContentsMargins(12, espace_au_dessus_statut(contenu_->height()), 12, 12);
  statut_->setContentsMargins(0, 0, 0, avec_date ? 8 : 12);
  date_lieu_->setContentsMargins(0, 0, 0, 20);
}

bool MenuPrincipal::eventFilter(QObject* objet, QEvent* event) {
  if (objet == contenu_ && event->type() == QEvent::Resize) {
    recalculer_espace_statut();
    minuterie_fond_.start();  // a later resize replaces the pending redraw
  }
  // The event goes on to its usual handling: this filter observes the resize without consuming it.
  return QMainWindow::eventFilter(objet, event);
}

// Fills the content area with the picture: it is scaled to the size given by recadrage_fond, then
// a rectangle of the area's size is cut out from gauche, haut. The work starts again from
// image_fond_ at full size, so repeated resizes do not add up losses of quality.
void MenuPrincipal::redessiner_fond() {
  if (image_fond_.isNull()) return;
  const QSize zone = contenu_->size();
  // Scaled to the screen's own pixels: a picture scaled to the logical size would be stretched
  // again, and blurred, on a high-DPI screen.
  const double ratio = devicePixelRatioF();
  const int largeur = en_pixels_physiques(zone.width(), ratio);
  const int hauteur = en_pixels_physiques(zone.height(), ratio);
  const auto r = recadrage_fond(image_fond_.width(), image_fond_.height(), largeur, hauteur);
  // Without a usable crop, whatever was drawn before stays in place.
  if (!r) return;
  const QImage echelle = image_fond_.scaled(r->largeur_mise_a_echelle, r->hauteur_mise_a_echelle,
                                            Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
  QPixmap image = QPixmap::fromImage(echelle.copy(r->gauche, r->haut, largeur, hauteur));
  // The ratio tells Qt how dense the pixmap is: at 1.5, an image of 1500 × 900 pixels covers 1000
  // × 600 logical ones, the units in which fond_ is placed.
  image.setDevicePixelRatio(ratio);
  fond_->setGeometry(0, 0, zone.width(), zone.height());
  fond_->setPixmap(image);
  fond_->lower();
}

// The text goes in before the margins are worked out, because recalculer_espace_statut reads it to
// know whether a date is shown. An empty text hides the label.
void MenuPrincipal::_update_label_date_lieu(const std::string& date, const std::string& lieu) {
  const std::string texte = texte_date_lieu(date, lieu);
  date_lieu_->setText(qstr(texte));
  date_lieu_->setVisible(!texte.empty());
  recalculer_espace_statut();
}

// Makes a competition current, for creation, opening and reload alike. The live window is compared
// by its own path, not by db_path_, which creation may already have changed; reloading the same
// file therefore keeps that window and its broadcast.
void MenuPrincipal::charger_env(const fs::path& chemin, const std::string& nom, const std::string& date,
                                const std::string& lieu) {
  // The pages of the competition left behind go off the air with it.
  if (diffusion_ && diffusion_->db_path() != chemin) delete diffusion_;
  // The path is set before rafraichir_acces_arbres, which reads the dispatch state of db_path_ to
  // decide the buttons.
  db_path_ = chemin;
  nom_competition_ = nom;
  statut_->setText(qstr("🟢 " + nom));
  statut_->setStyleSheet(QStringLiteral("color: %1;").arg(COULEUR_VERTE));
  _update_label_date_lieu(date, lieu);
  rafraichir_acces_arbres();
}

// The first call builds the window and its services; later ones bring the existing window back, so
// asking again does not create a second one. charger_env deletes it when another competition is
// loaded.
void MenuPrincipal::lancer_diffusion() {
  if (db_path_.empty()) return;
  if (!diffusion_) {
    diffusion_ = new FenetreDiffusion(this, db_path_, get_config_db_path());
    // Each result entered or taken back beside a cage reaches the boards open on this competition.
    diffusion_->definir_services_bord_cage([this, db = db_path_, config = get_config_db_path()] {
      // The path is captured by value: the services stay tied to the competition this window was
      // made for. The list of boards is taken at each event, so a board opened after the broadcast
      // began hears of it too.
      return services_bord_cage(db, config, [this, db](const EvenementBordCage& e) {
        transmettre_bord_cage(tableaux_ouverts(this, db), e);
      });
    });
    finalize_popup(diffusion_, this, {.modal = false});
    return;
  }
  diffusion_->show();
  diffusion_->raise();
  diffusion_->activateWindow();
}

// Recomputes the buttons from the database rather than from memory. Besides charger_env, the
// dispatch window is given it as a callback, and the boards and the export call it when they find
// the dispatch missing.
void MenuPrincipal::rafraichir_acces_arbres() {
  appliquer_etat(etat_boutons(!db_path_.empty(), lire_etat_dispatch()));
}

// Separates a failed read from a dispatch not done: the failure is shown here, so launchers that
// get Illisible return without a message of their own.
DispatchRealise MenuPrincipal::lire_etat_dispatch() {
  std::string erreur;
  const DispatchRealise etat = dispatch_realise(db_path_, &erreur);
  if (etat == DispatchRealise::Illisible) {
    dialogues().erreur(this, "Erreur",
                       "L'état du dispatch de la compétition n'a pas pu être lu :\n" + erreur +
                           "\n\nLa gestion des combattants et les arbres restent verrouillés.");
  }
  return etat;
}

// Repairs come before loading: interrupted competitions first, then, for the chosen file, its
// pending transaction, its unfinished snapshots, its possible damage and its index. Cancelling the
// chooser skips the steps on the file and loads nothing.
void MenuPrincipal::ouvrir_db() {
  // A competition a kill left without its database would be missing from the chooser.
  reprendre_competitions_interrompues(this, dossiers_.dossier_racine);
  const auto choix = dialogues().fichier_a_ouvrir(this, "Ouvrir une compétition", vers_utf8(dossiers_.dossier_racine),
                                                  {{"Base de données SQLite", "*.db"}});
  if (!choix) return;
  const fs::path chemin = depuis_utf8(*choix);
  // A kill during a write (an import, a dispatch) may have left a transaction to roll back; until
  // it is, the read-only readers below and in every window fail. Creation needs no such step: it
  // opens the file read-write before anything reads it.
  annuler_transaction_interrompue(chemin);
  supprimer_instantanes_interrompus(chemin);
  // Loading goes on whatever comes of this offer, including a refusal or a failed restoration.
  proposer_restauration_si_endommagee(chemin);
  // A file made before the register's index on categories (a restored snapshot too) gets it here,
  // once; a file that cannot take it (read-only) opens as before.
  mettre_a_niveau_index_competition(chemin);
  charger_depuis_fichier(chemin);
}

// A file that yields no identity still opens, under a name drawn from its path and with no date or
// place.
void MenuPrincipal::charger_depuis_fichier(const fs::path& chemin) {
  if (const auto id = lire_identite_competition(chemin)) {
    charger_env(chemin, id->nom, id->date, id->lieu);
  } else {
    charger_env(chemin, nom_depuis_fichier(chemin), "", "");
  }
}

// Asks nothing when the file is not found damaged. Otherwise there are four ends: a warning when
// no sound snapshot exists, no change when the organiser declines, an error with the reason, or a
// confirmation naming the snapshot restored.
void MenuPrincipal::proposer_restauration_si_endommagee(const fs::path& chemin) {
  if (!base_competition_endommagee(chemin)) return;
  const auto sain = dernier_instantane_sain(chemin);
  if (!sain) {
    dialogues().avertissement(this, "Compétition endommagée", texte_base_endommagee_sans_sauvegarde(chemin));
    return;
  }
  if (!dialogues().question_oui_non(this, "Compétition endommagée", question_base_endommagee(chemin, *sain))) return;
  const ResultatRestauration r = restaurer_instantane(chemin, *sain);
  if (!r.succes) {
    dialogues().erreur(this, "Erreur", texte_restauration_impossible(r));
    return;
  }
  dialogues().information(this, "Restaurer", texte_restauration_reussie(*sain, r));
}

void MenuPrincipal::ouvrir_sauvegardes() {
  if (db_path_.empty()) return;
  new FenetreSauvegardes(*this);  // shows itself, deleted when closed
}

// Closes the visible top-level windows except the menu and `sauf`, and tells whether they have
// gone. False means that at least one stayed open, in which case the database under it should not
// be replaced.
bool MenuPrincipal::fermer_autres_fenetres(QWidget* sauf) {
  // Each window rereads nothing by itself: left open over a replaced database, it would show, and
  // write back, the state that was replaced.
  std::vector<QPointer<QWidget>> ouvertes;
  // The windows are noted before the first one is closed, because closing can change the list.
  // QPointer turns null when a widget is destroyed, as may happen to a child window that goes with
  // its parent.
  for (QWidget* w : QApplication::topLevelWidgets()) {
    if (w != this && w != sauf && w->isVisible()) ouvertes.emplace_back(w);
  }
  for (const auto& w : ouvertes) {
    if (w) w->close();  // a window with unsaved changes may ask, and stay
  }
  // A separate pass after the closings, since closing one window may take another with it;
  // destroyed and hidden windows both count as closed.
  for (const auto& w : ouvertes) {
    if (w && w->isVisible()) return false;
  }
  return true;
}

// Rereads the identity and the dispatch state from the file already loaded, so that name, date,
// place and buttons follow what it holds now.
void MenuPrincipal::recharger_competition() {
  if (!db_path_.empty()) charger_depuis_fichier(db_path_);
}

// The folder is created first in case it does not exist yet, as before its first use; if that
// fails, the reason is shown and the opening is not tried.
void MenuPrincipal::ouvrir_dossier(QWidget* parent, const fs::path& dossier) {
  std::string erreur;
  if (!creer_dossier(dossier, &erreur)) {
    dialogues().erreur(parent, "Erreur", "Impossible d'ouvrir le dossier :\n" + vers_utf8(dossier) + "\n\n" + erreur);
    return;
  }
  ouvrir_dossier_ou_signaler(parent, dossier);
}

// Returns true once the competition is created and loaded, and false when the name is empty, the
// question declined or the creation failed; the popup closes on true alone. A discipline that
// could not be recorded, or an import that went wrong, is told to the user without turning the
// result to false.
bool MenuPrincipal::executer_creation_base(const std::string& nom_saisi, const std::optional<fs::path>& liste,
                                           const std::string& date_saisie, const std::string& lieu_saisi,
                                           long long discipline_id) {
  const std::string nom = trim(nom_saisi);
  const std::string date = trim(date_saisie);
  const std::string lieu = trim(lieu_saisi);
  // Tested after trimming, so a name made of spaces is refused too.
  if (nom.empty()) {
    dialogues().erreur(this, "Erreur", "Le nom de la compétition est vide.");
    return false;
  }
  // Another name may clean to the same folder: its database would be taken over without a word.
  if (const auto dossier = competition_existante(dossiers_.dossier_racine, nom)) {
    const std::string question = "Une compétition de ce nom existe déjà :\n" + vers_utf8(*dossier) +
                                 "\n\nSes combattants et ses combats seront conservés ; son nom, sa date, son lieu et "
                                 "sa discipline seront remplacés.\n\nContinuer ?";
    if (!dialogues().question_oui_non_defaut_non(this, "Compétition existante", question)) return false;
  }
  const CreationCompetition creation = creer_competition(dossiers_.dossier_racine, nom, date, lieu, discipline_id);
  if (creation.erreur) {
    dialogues().erreur(this, "Erreur", "Impossible de créer la compétition : " + *creation.erreur);
    return false;
  }
  if (creation.erreur_discipline) {
    dialogues().avertissement(this, "Discipline",
                              "La compétition a été créée, mais discipline_id n'a pas pu être enregistré : " +
                                  *creation.erreur_discipline);
  }
  // The list goes in before charger_env, so the button states computed there come from the
  // database after the import. db_path_ is set early because importer_liste_creation takes its
  // target from it.
  if (liste) {
    db_path_ = creation.db_path;  // the import writes into the new competition
    importer_liste_creation(*liste);
  }
  charger_env(creation.db_path, nom, date, lieu);
  dialogues().information(this, "Succès", "La base de données '" + nom + "' est prête.");
  return true;
}

// Shows the messages drawn from the outcome and returns nothing: whatever the import gave,
// creation goes on to load the new competition.
void MenuPrincipal::importer_liste_creation(const fs::path& liste) {
  const IssueImportListe issue = importer_liste_avec_progression(this, RouteImport::Creation, db_path_, liste);
  for (const Message& m : messages_import(RouteImport::Creation, issue)) afficher_message(this, m);
}

// Builds the creation form, shows it and returns it without waiting for an answer. The button
// commands run after this method has ended, so they capture by value the pointers to widgets,
// which the popup owns, and the data they need.
QWidget* MenuPrincipal::popup_creation() {
  auto* popup = new QWidget(this, Qt::Window);
  popup->setObjectName(QStringLiteral("popup_creation"));
  popup->setWindowTitle(QStringLiteral("Nouvelle Compétition"));
  prepare_popup(popup, this);
  auto* col = new QVBoxLayout(popup);
  col->setContentsMargins(24, 18, 24, 18);
  col->setSpacing(6);

  col->addWidget(libelle(popup, "Discipline :"), 0, Qt::AlignHCenter);
  auto* choix = new QComboBox(popup);
  choix->setObjectName(QStringLiteral("discipline"));
  choix->setEditable(false);
  choix->setMinimumWidth(largeur_caracteres(choix, 33));
  // The prompt takes index 0, ahead of the disciplines. The form later passes on the text of the
  // choice, not its index, and verifier_formulaire_creation receives it together with the list.
  choix->addItem(qstr(CHOIX_DISCIPLINE));
  const fs::path config = get_config_db_path();
  std::vector<Discipline> disciplines;
  std::string erreur;
  if (lire_disciplines_actives(config, disciplines, &erreur)) {
    for (const auto& d : disciplines) choix->addItem(qstr(d.nom));
  } else {
    // The popup stays up after a failed read, with the prompt as the sole choice.
    dialogues().erreur(popup, "Erreur", "Chargement disciplines impossible : " + erreur);
  }
  choix->setCurrentIndex(0);
  col->addWidget(choix, 0, Qt::AlignHCenter);

  // Adds the title but leaves placing the field to the caller, because the date shares its line
  // with the calendar button while the name and the place stand alone.
  const auto entree = [&](const char* titre, const char* nom_objet, int caracteres) {
    col->addSpacing(6);
    col->addWidget(libelle(popup, titre, 12), 0, Qt::AlignHCenter);
    auto* e = new QLineEdit(popup);
    e->setObjectName(qstr(nom_objet));
    e->setMinimumWidth(largeur_caracteres(e, caracteres));
    return e;
  };
  QLineEdit* nom = entree("Nom de la compétition :", "nom", 35);
  col->addWidget(nom, 0, Qt::AlignHCenter);
  QLineEdit* date = entree("Date (jj/mm/aaaa) :", "date", 28);
  auto* ligne_date = new QHBoxLayout();
  ligne_date->addStretch(1);
  ligne_date->addWidget(date);
  // The picker shows itself and deletes itself when closed.
  auto* calendrier = make_action_button(popup, "📅", {.command = [popup, date] {
    // The text already in the field is handed to the picker as its starting date, and the day
    // chosen replaces it.
    new CalendarDialog(popup, utf8(date->text()), [date](const std::string& jour) { date->setText(qstr(jour)); });
  }, .width = 3});
  calendrier->setObjectName(QStringLiteral("calendrier"));
  ligne_date->addWidget(calendrier);
  ligne_date->addStretch(1);
  col->addLayout(ligne_date);
  QLineEdit* lieu = entree("Lieu :", "lieu", 35);
  col->addWidget(lieu, 0, Qt::AlignHCenter);

  col->addSpacing(12);
  auto* fichier = new QLabel(QStringLiteral("Fichier : Aucun sélectionné"), popup);
  fichier->setObjectName(QStringLiteral("fichier"));
  fichier->setStyleSheet(QStringLiteral("color: grey;"));
  col->addWidget(fichier, 0, Qt::AlignHCenter);
  // Shared by two commands that outlive this method: the import button writes the chosen path and
  // the creation button reads it. Empty means a competition created without a list.
  auto liste = std::make_shared<std::optional<fs::path>>();
  auto* importer = make_action_button(popup, "IMPORTER LISTE EXCEL/CSV", {.kind = "auto", .width = 250});
  importer->setObjectName(QStringLiteral("importer"));
  importer->configure(OptionsBouton{.command = Commande([this, popup, fichier, liste] {
    const auto f = dialogues().fichier_a_ouvrir(popup, "Choisir une liste de combattants",
                                                vers_utf8(dossiers_.dossier_import), {{"Excel/LibreOffice/CSV", "*.xlsx *.xls *.ods *.csv"}});
    // Cancelling keeps the file chosen earlier, if there was one.
    if (!f) return;
    *liste = depuis_utf8(*f);
    fichier->setText(qstr("Fichier : " + vers_utf8(liste->value().filename())));
    fichier->setStyleSheet(QStringLiteral("color: black;"));
  })});
  col->addWidget(importer, 0, Qt::AlignHCenter);

  col->addSpacing(16);
  QPointer<QWidget> garde(popup);
  auto* creer = make_action_button(popup, "💾 CRÉER LA COMPÉTITION", {.kind = "valid", .width = 250});
  creer->setObjectName(QStringLiteral("creer"));
  // The disciplines are copied in, so the check runs against the list that filled the combo box,
  // even if the configuration database changes while the form is open.
  creer->configure(OptionsBouton{.command = Commande([this, popup, choix, nom, date, lieu, liste, disciplines] {
    const FormulaireCreation f{utf8(nom->text()), utf8(date->text()), utf8(lieu->text()), utf8(choix->currentText())};
    const auto v = verifier_formulaire_creation(f, disciplines);
    // A rejected form stays open with what was typed, ready to be corrected; the creation has not
    // been started at this point.
    if (v.erreur) {
      dialogues().erreur(popup, "Erreur", *v.erreur);
      return;
    }
    // A declined question or a failed creation also leaves the form open for another try.
    if (executer_creation_base(f.nom, *liste, f.date, f.lieu, v.discipline_id)) popup->close();
  })});
  auto* annuler = make_action_button(popup, "❌ ANNULER", {.kind = "quit"});
  annuler->setObjectName(QStringLiteral("annuler"));
  annuler->configure(OptionsBouton{.command = Commande([popup] { popup->close(); })});
  col->addWidget(creer, 0, Qt::AlignHCenter);
  col->addWidget(annuler, 0, Qt::AlignHCenter);
  col->addStretch(1);

  OptionsFinalisation options;
  options.size = OptionsGeometrie{.w_ratio = 0.25, .h_ratio = 0.6, .min_w = 400, .min_h = 500,
                                  .max_w_ratio = 0.6, .max_h_ratio = 0.92};
  finalize_popup(popup, this, options);
  return popup;
}

// The mirror of lancer_visualisation: the fighters can be edited while the dispatch is not done,
// the boards opened once it is. The state is read again at the click, since the button may date
// from before a change.
void MenuPrincipal::lancer_gestion() {
  if (db_path_.empty()) return;
  const DispatchRealise etat = lire_etat_dispatch();
  if (etat == DispatchRealise::Illisible) return;
  if (etat == DispatchRealise::Oui) {
    dialogues().avertissement(this, "Dispatch validé",
                              "Le dispatch est validé : la gestion des combattants est verrouillée.\n"
                              "Annulez le dispatch pour réactiver l'accès.");
    return;
  }
  new GestionCombattants(this, db_path_, nom_competition_);  // shows itself, deleted when closed
}

void MenuPrincipal::lancer_stats() {
  if (db_path_.empty()) return;
  new FenetreStats(this, db_path_, nom_competition_);  // shows itself, deleted when closed
}

void MenuPrincipal::lancerfeuillecontrole() {
  if (db_path_.empty()) return;
  new PopupNombrePostes(this, db_path_, nom_competition_);  // shows itself, deleted when closed
}

// Works from the validated fighters as read at the click; with none there is nothing to divide, so
// a warning takes the place of the window.
void MenuPrincipal::lancer_dispatch() {
  if (db_path_.empty()) return;
  const auto valides = get_combattants_valides_par_categorie(db_path_);
  if (valides.empty()) {
    dialogues().avertissement(this, "Validation", "Aucun athlète n'est validé pour organiser le dispatch.");
    return;
  }
  // Shows itself, deleted when closed; the board access follows the dispatch when it closes.
  new FenetreDispatch(this, valides, db_path_, get_config_db_path(), [this] { rafraichir_acces_arbres(); });
}

void MenuPrincipal::lancer_visualisation() {
  if (db_path_.empty()) return;
  const DispatchRealise etat = lire_etat_dispatch();
  if (etat == DispatchRealise::Illisible) return;
  // Reached when the buttons lag behind the database; after the warning they are recomputed to
  // match it.
  if (etat == DispatchRealise::Non) {
    dialogues().avertissement(this, "Dispatch requis",
                              "Le dispatch n'a pas été réalisé.\n"
                              "Veuillez d'abord faire la répartition des catégories (création des combats) avant "
                              "d'accéder aux arbres.");
    rafraichir_acces_arbres();
    return;
  }
  const auto valides = get_combattants_valides_par_categorie(db_path_);
  // Also protects valides.front() below, which needs at least one category to open the board on.
  if (valides.empty()) {
    dialogues().avertissement(this, "Validation", "Aucun athlète n'est validé pour générer les arbres.");
    return;
  }
  // Shows itself, deleted when closed; several boards may be open at once.
  new VisualisationTableau(this, valides, valides.front().categorie, nom_competition_, db_path_);
}

// Sets the same two conditions as the boards, a dispatch done and at least one validated fighter,
// before generating the PDF from the whole set of categories.
void MenuPrincipal::lancer_export_pdf() {
  if (db_path_.empty()) return;
  const DispatchRealise etat = lire_etat_dispatch();
  if (etat == DispatchRealise::Illisible) return;
  if (etat == DispatchRealise::Non) {
    dialogues().avertissement(this, "Dispatch requis",
                              "Impossible d'exporter : le dispatch n'a pas été réalisé (table combats vide).");
    rafraichir_acces_arbres();
    return;
  }
  const CombattantsParCategorie valides = get_combattants_valides_par_categorie(db_path_);
  if (valides.empty()) {
    dialogues().avertissement(this, "Export", "Aucun athlète validé à exporter.");
    return;
  }
  // Success is the collection's own save: an earlier file left at the path says nothing.
  const ResultatPdf r = generer_pdf_global(db_path_, nom_competition_, valides, obtenir_mapping_logique, setup_coords(),
                                           OptionsPdf{get_config_db_path(), std::nullopt});
  if (r.ok) {
    // The path is optional even on success, so the message names the file when one is given.
    dialogues().information(this, "Export", "PDF généré avec succès !" + (r.chemin ? "\n" + vers_utf8(*r.chemin) : ""));
  } else {
    dialogues().erreur(this, "Erreur", avec_cause("Impossible de générer le PDF.", r.raison));
  }
}

void MenuPrincipal::lancer_stats_post() {
  if (db_path_.empty()) return;
  new FenetreStatsPostCompetition(this, db_path_, nom_competition_);  // shows itself, deleted when closed
}

void MenuPrincipal::ouvrir_referentiel() { new GestionReferentiel(this); }  // shows itself, deleted when closed

void MenuPrincipal::ouvrir_methodes_victoire() {
  // With a competition loaded, the editor opens on its discipline: the one the organiser is setting up.
  std::optional<long long> discipline;
  // With no competition loaded, or with an identity that cannot be read, discipline stays empty
  // and is passed on as such.
  if (!db_path_.empty())
    if (const auto id = lire_identite_competition(db_path_)) discipline = id->discipline_id;
  new GestionMethodesVictoireFusion(this, get_config_db_path(), discipline);  // shows itself, deleted when closed
}

// Offers two ways, making a new form or opening the folder of forms, and returns the popup without
// waiting for the choice.
QWidget* MenuPrincipal::ouvrir_popup_fiche_inscription() {
  auto* popup = new QWidget(this, Qt::Window);
  popup->setObjectName(QStringLiteral("popup_fiches"));
  popup->setWindowTitle(QStringLiteral("Fiche d'inscription"));
  prepare_popup(popup, this);
  auto* col = new QVBoxLayout(popup);
  col->setContentsMargins(24, 18, 24, 18);
  col->addWidget(libelle(popup, "Que souhaitez-vous faire ?", 12, true), 0, Qt::AlignHCenter);
  col->addSpacing(10);
  auto* creer = make_action_button(popup, "📝 CRÉER UNE FICHE D'INSCRIPTION", {.kind = "valid", .width = 280});
  creer->setObjectName(QStringLiteral("creer_fiche"));
  creer->configure(OptionsBouton{.command = Commande([this, popup] {
    // Closed first, because the creation may put its own choice of discipline on the screen. What
    // follows uses `this` and not popup, which may be on its way to being destroyed.
    popup->close();
    creer_fiche_inscription_excel(std::nullopt);
  })});
  auto* dossier = make_action_button(popup, "📂 OUVRIR LE DOSSIER DES FICHES", {.kind = "auto", .width = 280});
  dossier->setObjectName(QStringLiteral("dossier_fiches"));
  dossier->configure(OptionsBouton{.command = Commande([this, popup] {
    ouvrir_dossier(popup, get_app_data_dir() / depuis_utf8(NOM_DOSSIER_FICHES));
  })});
  auto* fermer = make_action_button(popup, "❌ FERMER", {.kind = "quit"});
  fermer->setObjectName(QStringLiteral("fermer"));
  fermer->configure(OptionsBouton{.command = Commande([popup] { popup->close(); })});
  for (auto* b : {creer, dossier, fermer}) col->addWidget(b, 0, Qt::AlignHCenter);
  col->addStretch(1);
  OptionsFinalisation options;
  options.size = OptionsGeometrie{.w_ratio = 0.26, .h_ratio = 0.28, .min_w = 420, .min_h = 230,
                                  .max_w_ratio = 0.5, .max_h_ratio = 0.45};
  finalize_popup(popup, this, options);
  return popup;
}

// The discipline comes from a question when no competition file is at hand; with one, the argument
// goes through unchanged along with the path of the database. Leaving the question without a
// choice ends the creation before the folder is made.
void MenuPrincipal::creer_fiche_inscription_excel(std::optional<long long> discipline_id) {
  std::error_code ec;
  // The error_code form gives false for a missing or unreachable file instead of throwing.
  if (db_path_.empty() || !fs::is_regular_file(db_path_, ec)) {
    discipline_id = _popup_choisir_discipline();
    if (!discipline_id) return;
  }
  const fs::path racine = get_app_data_dir();
  std::string erreur;
  if (!creer_dossier(racine / depuis_utf8(NOM_DOSSIER_FICHES), &erreur)) {
    dialogues().erreur(this, "Erreur", "Erreur lors de la création de la fiche :\n" + erreur);
    return;
  }
  std::optional<fs::path> base;
  if (!db_path_.empty()) base = db_path_;
  const FicheInscription fiche = creer_fiche_inscription("Club", this, racine, base, discipline_id);
  // A failed save is the single outcome reported here; the others end without a message from this
  // method.
  if (fiche.issue == FicheInscription::Issue::EchecSauvegarde) {
    dialogues().erreur(this, "Erreur", "Erreur lors de la création de la fiche :\n" + fiche.message);
  }
}

// Waits for the organiser's answer before returning, unlike the other popups built in this class.
// An empty result stands for a missing configuration file, no active discipline, or a popup
// cancelled or closed without a choice.
std::optional<long long> MenuPrincipal::_popup_choisir_discipline() {
  const fs::path config = get_config_db_path();
  std::error_code ec;
  if (!fs::is_regular_file(config, ec)) {
    dialogues().erreur(this, "Erreur", "config_globale.db introuvable.");
    return std::nullopt;
  }
  std::vector<Discipline> disciplines;
  lire_disciplines_actives(config, disciplines);
  if (disciplines.empty()) {
    dialogues().avertissement(this, "Discipline", "Aucune discipline active.");
    return std::nullopt;
  }
  auto* popup = new QWidget(this, Qt::Window);
  popup->setObjectName(QStringLiteral("popup_discipline"));
  popup->setWindowTitle(QStringLiteral("Choix d'une discipline"));
  prepare_popup(popup, this);
  auto* col = new QVBoxLayout(popup);
  col->setContentsMargins(20, 14, 20, 14);
  col->addWidget(libelle(popup, "Aucune compétition chargée.\n\nChoisissez une discipline :", 10, true));
  auto* choix = new QComboBox(popup);
  choix->setObjectName(QStringLiteral("discipline"));
  choix->addItem(qstr(CHOIX_DISCIPLINE));
  for (const auto& d : disciplines) choix->addItem(qstr(d.nom));
  col->addWidget(choix);
  // Held by shared ownership, not by the popup alone: the value can still be read once the popup
  // and its button commands have been destroyed.
  auto resultat = std::make_shared<std::optional<long long>>();
  auto* ligne = new QHBoxLayout();
  auto* valider = make_action_button(popup, "Valider", {.kind = "valid", .width = 10});
  valider->setObjectName(QStringLiteral("valider"));
  valider->configure(OptionsBouton{.command = Commande([popup, choix, disciplines, resultat] {
    const int i = choix->currentIndex();
    // Index 0 is the prompt, so entry i stands for disciplines[i - 1]: with three disciplines, 1
    // to 3 are accepted and give 0 to 2. No selection at all, -1, is refused as well.
    if (i <= 0 || i > static_cast<int>(disciplines.size())) {
      dialogues().avertissement(popup, "Discipline", "Veuillez choisir une discipline.");
      return;
    }
    *resultat = disciplines[static_cast<std::size_t>(i - 1)].id;
    popup->close();
  })});
  auto* annuler = make_action_button(popup, "Annuler", {.kind = "quit", .width = 10});
  annuler->setObjectName(QStringLiteral("annuler"));
  annuler->configure(OptionsBouton{.command = Commande([popup] { popup->close(); })});
  ligne->addWidget(valider);
  ligne->addStretch(1);
  ligne->addWidget(annuler);
  col->addLayout(ligne);
  OptionsFinalisation options;
  options.size = OptionsGeometrie{.w_ratio = 0.32, .h_ratio = 0.22, .min_w = 320, .min_h = 180,
                                  .max_w_ratio = 0.6, .max_h_ratio = 0.4};
  // Taken while the popup surely exists; it turns null if the popup is deleted on closing, so the
  // wait has no dangling pointer to follow.
  const QPointer<QWidget> garde(popup);
  finalize_popup(popup, this, options);
  attendre_fermeture(garde);
  // Still empty unless the Valider button stored an identifier before closing the popup.
  return *resultat;
}

// Starts the chooser in the folder that holds the current database. The file is looked for again,
// because it may have been moved or deleted since it was loaded.
void MenuPrincipal::ouvrir_fichiers_generes() {
  std::error_code ec;
  if (db_path_.empty() || !fs::is_regular_file(db_path_, ec)) {
    dialogues().avertissement(this, "Aucune compétition", "Veuillez d'abord charger une compétition.");
    return;
  }
  const auto choix = dialogues().fichier_a_ouvrir(this, "Ouvrir un fichier généré", vers_utf8(db_path_.parent_path()),
                                                  {{"Fichiers générés", "*.pdf *.csv"}, {"PDF", "*.pdf"}, {"CSV", "*.csv"}});
  if (!choix) return;
  ouvrir_fichier_ou_proposer_dossier(this, depuis_utf8(*choix));
}

// The manual is looked up among the program's resources; its presence is checked first so that the
// message can give the path expected.
void MenuPrincipal::tutorial() {
  const fs::path manuel = resource_path("Tutoriel/KORVALIS_Manuel_utilisation.pdf");
  std::error_code ec;
  if (!fs::is_regular_file(manuel, ec)) {
    dialogues().erreur(this, "Tutoriel introuvable", "Le fichier PDF est introuvable :\n" + vers_utf8(manuel));
    return;
  }
  ouvrir_fichier_ou_proposer_dossier(this, manuel);
}

void MenuPrincipal::afficher_a_propos() {
  dialogues().information(this, "À propos", std::string(TEXTE_PIED) + "\n\n" + NOTICE_LEGALE);
}

// Asks for confirmation before calling close(), with a question that mentions the spectators
// during a broadcast. It is reached from the footer button and from closeEvent.
void MenuPrincipal::quitter_app() {
  // The live pages are served by this program: quitting takes them off the air, the organiser must
  // know it before saying yes.
  const bool en_direct = diffusion_ && diffusion_->serveur() && diffusion_->serveur()->actif();
  const char* question = en_direct ? "La diffusion en direct est en cours : les pages des spectateurs s'arrêteront.\n"
                                     "Quitter quand même ?"
                                   : "Voulez-vous vraiment quitter KORVALIS ?";
  if (!dialogues().question_oui_non(this, "Quitter", question)) return;
  // Set before close(), because closeEvent turns a close down while the flag is false and would
  // ask the question again.
  quitter_confirme_ = true;
  close();
}

// Turns an unconfirmed close down and hands it to quitter_app, which asks; a confirmed one is
// accepted and followed by the closing of the other windows.
void MenuPrincipal::closeEvent(QCloseEvent* event) {
  if (!quitter_confirme_) {
    event->ignore();
    quitter_app();
    return;
  }
  event->accept();
  // The windows still open get a close event of their own, so their own closing code runs.
  QApplication::closeAllWindows();
}

}  // namespace korvalis
