/*
 * Runs the window that shares the categories out among the cages. The lists live in etat_: each
 * action changes them there and then calls rafraichir_affichage, which refills the tables from
 * them, so the widgets hold no data of their own. The database is written only by validating and
 * by cancelling the dispatch. signature_sauvee_ records the lists as they last matched it, and
 * comparing against it decides both where the estimated starts come from and whether closing asks
 * for confirmation. A timer renews the starts between actions.
 */
#include "dispatch/ui_dispatch.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCloseEvent>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QSpinBox>
#include <QSplitter>
#include <QTimer>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <ctime>
#include <iostream>

#include "bracket/aleatoire.h"
#include "dispatch/dispatch_bdd.h"
#include "dispatch/horaires_dispatch.h"
#include "dispatch/ui_qualite_tirage.h"
#include "dispatch/validation_dispatch.h"
#include "widgets/dialogues.h"
#include "widgets/message_sauvegardes.h"
#include "widgets/qt_texte.h"
#include "widgets/ui_buttons.h"
#include "widgets/ui_messages.h"
#include "widgets/ui_popups.h"

namespace korvalis {

namespace fs = std::filesystem;

namespace {

// The estimated start column follows the clock and the results entered on the board meanwhile;
// a result counts as entered at the first reading that shows it, so the pace is measured to
// within this interval.
constexpr int INTERVALLE_HORAIRES_MS = 10000;

// Second half of the closing question: "elles" stands for the modifications named by whichever
// opening sentence closeEvent puts before it, so both openings must keep a feminine plural.
constexpr const char* TEXTE_QUITTER_FIN =
    "Si vous quittez maintenant, elles ne seront pas enregistrées.\n\nQuitter quand même ?";

QFont police_arial(int points) {
  QFont f(QStringLiteral("Arial"));
  f.setPointSize(points);
  f.setBold(true);
  return f;
}

// The name and the label are converted or handed over during the call, so a caller may pass a name
// built on the spot, as construire_cages does with qPrintable. Without `largeur` the width option
// stays unset.
GradientCanvasButton* bouton(QWidget* parent, const char* nom, const std::string& texte, const char* kind,
                             std::function<void()> commande, std::optional<int> largeur = std::nullopt) {
  auto* b = make_action_button(parent, texte, OptionsAction{.command = std::move(commande), .kind = kind, .width = largeur});
  b->setObjectName(QString::fromLatin1(nom));
  return b;
}

// The positions of the selected rows, in list order.
std::vector<std::size_t> positions_choisies(const QTreeWidget* table) {
  // The selection is read as row numbers, not labels, which holds only because remplir puts item k
  // of a list on row k. Qt does not promise selectedItems in row order, hence the sort.
  std::vector<std::size_t> positions;
  for (const QTreeWidgetItem* item : table->selectedItems()) {
    // indexOfTopLevelItem takes a non-const pointer although it only looks the item up, hence the
    // cast.
    positions.push_back(static_cast<std::size_t>(table->indexOfTopLevelItem(const_cast<QTreeWidgetItem*>(item))));
  }
  std::sort(positions.begin(), positions.end());
  return positions;
}

// Row k must stay item k of the list: positions_choisies hands row numbers back to the state, and
// rafraichir_horaires writes each start by row. Refilling drops the selection, since the old rows
// are destroyed.
void remplir(QTreeWidget* table, const std::vector<ItemCategorie>& items) {
  table->clear();
  QList<QTreeWidgetItem*> lignes;
  for (const auto& item : items) {
    // Only the label and the duration are given here. In a cage's table the third column stays
    // blank until rafraichir_horaires fills it, so a refill has to be followed by that call.
    auto* ligne = new QTreeWidgetItem({qstr(item.nom), qstr(format_duree_hm(static_cast<double>(item.duree)))});
    for (int col = 1; col < table->columnCount(); ++col) ligne->setTextAlignment(col, Qt::AlignCenter);
    lignes.append(ligne);
  }
  table->addTopLevelItems(lignes);
}

// A category whose fights are all fought has no start left.
QString texte_debut(const std::map<std::string, long long>& debuts, const std::string& categorie) {
  const auto it = debuts.find(categorie);
  return it == debuts.end() ? qstr("Terminé") : qstr(heure_minutes_locale(it->second));
}

// Cages side by side: one column up to 3 cages, two up to 8, three beyond.
int colonnes_grille(int nb_cages) { return nb_cages <= 3 ? 1 : nb_cages <= 8 ? 2 : 3; }

}  // namespace

// secondes_par_combat_ is computed from etat_, and members are initialised in the order the class
// declares them, so etat_ must stay declared before it. Both read config_db, which is therefore
// not moved away.
FenetreDispatch::FenetreDispatch(QWidget* parent, const CombattantsParCategorie& valides, fs::path db_path,
                                 fs::path config_db, std::function<void()> on_close)
    : QWidget(parent, Qt::Window),
      etat_(preparer_donnees(valides, config_db)),
      secondes_par_combat_(secondes_par_combat_des(config_db, etat_.toutes_les_cats())),
      db_path_(std::move(db_path)),
      on_close_(std::move(on_close)) {
  // Closing destroys the window, so nothing may keep a pointer to it past an accepted close. The
  // timer below is its child and goes with it.
  setAttribute(Qt::WA_DeleteOnClose);
  setObjectName(QStringLiteral("fenetre_dispatch"));
  setWindowTitle(qstr("Répartition des catégories par aire de rencontre (Dispatch)"));
  setStyleSheet(QStringLiteral("FenetreDispatch { background: #f0f0f0; }"));
  setAttribute(Qt::WA_StyledBackground);
  const ZoneTravail zone = _get_work_area(this);
  largeur_ecran_ = zone.largeur;
  hauteur_ecran_ = zone.hauteur;
  // A 1080-pixel-high work area gives 10 points, a 768-pixel one 9. Set before the interface is
  // built, because the labels and tables read it while being created.
  taille_police_ = hauteur_ecran_ >= 900 ? 10 : 9;
  // Comes before the interface so that the spin box and the panels are built from the state with
  // the stored placements already applied.
  charger_dispatch_existant();
  construire_interface();
  // Has to precede the first refresh: rafraichir_horaires compares the lists with this signature,
  // and without it the lists just loaded would count as not validated and be planned instead of
  // read back.
  prendre_signature();
  rafraichir_affichage();
  auto* minuteur = new QTimer(this);
  connect(minuteur, &QTimer::timeout, this, [this] { rafraichir_horaires(); });
  minuteur->start(INTERVALLE_HORAIRES_MS);
  afficher_maximisee(this);
}

// A failed reading is reported on the error stream only; the window still opens, with the lists as
// preparer_donnees made them.
void FenetreDispatch::charger_dispatch_existant() {
  std::string erreur;
  const auto placements = lire_dispatch_existant(db_path_, &erreur);
  if (!placements) {
    std::cerr << "Erreur chargement dispatch existant : " << erreur << '\n';
    return;
  }
  etat_.appliquer_dispatch_existant(*placements);
  const auto nombre = compter_combats(db_path_, &erreur);
  // A count that cannot be read is treated as no stored dispatch, which leaves the draw quality
  // button disabled.
  dispatch_enregistre_ = nombre && *nombre > 0;
}

void FenetreDispatch::construire_interface() {
  auto* racine = new QVBoxLayout(this);
  racine->setContentsMargins(10, 8, 10, 8);
  racine->setSpacing(8);

  // 1. Top bar.
  auto* barre = new QHBoxLayout();
  auto* libelle_cages = new QLabel(qstr("Aire(s) disponible(s):"), this);
  libelle_cages->setFont(police_arial(taille_police_));
  barre->addWidget(libelle_cages);
  choix_cages_ = new QSpinBox(this);
  choix_cages_->setObjectName(QStringLiteral("choix_cages"));
  choix_cages_->setRange(NB_CAGES_MIN, NB_CAGES_MAX);
  // The value is set after the range, which would clamp it, and before the signal is connected:
  // update_cages would otherwise run while the cage grid does not exist yet.
  choix_cages_->setValue(etat_.nb_cages());
  choix_cages_->setAlignment(Qt::AlignCenter);
  choix_cages_->setFont(police_arial(hauteur_ecran_ >= 900 ? 16 : 14));
  choix_cages_->setMinimumWidth(choix_cages_->fontMetrics().averageCharWidth() * 5 + 40);
  // A typed number counts once it is complete (Return or leaving the box), not digit by digit.
  choix_cages_->setKeyboardTracking(false);
  connect(choix_cages_, &QSpinBox::valueChanged, this, [this](int n) { update_cages(n); });
  barre->addWidget(choix_cages_);
  barre->addSpacing(12);
  barre->addWidget(bouton(this, "bouton_auto", "⚡ DISPATCH AUTO", "auto", [this] { dispatch_automatique(); }));
  barre->addWidget(bouton(this, "bouton_reinitialiser", "🔄 REINITIALISER", "reset", [this] { reset_dispatch(); }));
  bouton_valider_ = bouton(this, "bouton_valider", "💾 VALIDER LE DISPATCH", "valid", [this] { valider_et_sauvegarder(); });
  barre->addWidget(bouton_valider_);
  barre->addWidget(bouton(this, "bouton_supprimer", "❌ SUPPRIMER LE DISPATCH", "reset", [this] { annulerdispatchbdd(); }, 210));
  barre->addStretch(1);
  barre->addWidget(bouton(this, "bouton_quitter", "🔜 QUITTER", "quit", [this] { close(); }));
  racine->addLayout(barre);

  // 2. Waiting list and its buttons on the left, the cages on the right.
  auto* partage = new QSplitter(Qt::Horizontal, this);
  partage->setChildrenCollapsible(false);
  auto* gauche = new QWidget(partage);
  auto* col = new QVBoxLayout(gauche);
  col->setContentsMargins(0, 0, 0, 0);
  auto* groupe = new QGroupBox(qstr("Pool d'attente"), gauche);
  auto* lg = new QVBoxLayout(groupe);
  // Six per cent of the screen width, held between 70 and 110 pixels: 1366 gives 81, while 1920
  // gives 115 and is cut to 110.
  table_attente_ = nouvelle_table(groupe, {{"Temps Estimé", std::clamp(largeur_ecran_ * 6 / 100, 70, 110)}}, 140);
  table_attente_->setObjectName(QStringLiteral("table_attente"));
  lg->addWidget(table_attente_);
  col->addWidget(groupe, 1);
  // Under the list it empties: once every category is dispatched and validated, the draw is there to judge.
  bouton_qualite_ = bouton(gauche, "bouton_qualite_tirage", "📊 QUALITÉ DU TIRAGE", "auto",
                           [this] { ouvrir_qualite_tirage(this, db_path_); });
  col->addWidget(bouton_qualite_);

  auto* defilement = new QScrollArea(gauche);
  defilement->setObjectName(QStringLiteral("zone_assigner"));
  defilement->setWidgetResizable(true);
  defilement->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  // The height is fixed so that many cages make the button list scroll instead of squeezing the
  // waiting list: 1080 gives 237 pixels, and 600 gives 132, raised to 140.
  defilement->setFixedHeight(std::clamp(hauteur_ecran_ * 22 / 100, 140, 260));
  zone_assigner_ = new QWidget(defilement);
  boutons_assigner_ = new QVBoxLayout(zone_assigner_);
  boutons_assigner_->setAlignment(Qt::AlignTop | Qt::AlignLeft);
  auto* assigner_libelle = new QLabel(qstr("Assigner →"), zone_assigner_);
  assigner_libelle->setFont(police_arial(taille_police_));
  boutons_assigner_->addWidget(assigner_libelle);
  defilement->setWidget(zone_assigner_);
  col->addWidget(defilement);

  zone_cages_ = new QWidget(partage);
  grille_cages_ = new QGridLayout(zone_cages_);
  grille_cages_->setContentsMargins(0, 0, 0, 0);
  grille_cages_->setSpacing(6);
  partage->addWidget(gauche);
  partage->addWidget(zone_cages_);
  partage->setStretchFactor(0, 1);
  partage->setStretchFactor(1, 3);
  racine->addWidget(partage, 1);

  // Last, because it fills grille_cages_ and boutons_assigner_ and reads the spin box, all created
  // above.
  construire_cages();
}

// Shared by the waiting list and the cages: column 0 is the category and takes the space left, and
// `colonnes` describes the fixed columns after it.
QTreeWidget* FenetreDispatch::nouvelle_table(QWidget* parent, const std::vector<ColonneFixe>& colonnes,
                                             int largeur_min_categorie) {
  auto* table = new QTreeWidget(parent);
  QStringList entetes{qstr("Catégorie")};
  for (const auto& c : colonnes) entetes << qstr(c.entete);
  table->setColumnCount(static_cast<int>(entetes.size()));
  table->setHeaderLabels(entetes);
  table->setRootIsDecorated(false);
  table->setUniformRowHeights(true);
  table->setAllColumnsShowFocus(true);
  table->setSelectionMode(QAbstractItemView::ExtendedSelection);
  table->setSelectionBehavior(QAbstractItemView::SelectRows);
  table->setEditTriggers(QAbstractItemView::NoEditTriggers);
  // With the bar shown at all times, its width is a constant part of the minimum computed below,
  // and the columns do not shift when a list grows long.
  table->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  table->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  QFont police = table->font();
  police.setPointSize(taille_police_);
  table->setFont(police);
  table->header()->setFont(police_arial(taille_police_));
  // Qt stretches the last section by default, which would widen a time column; here the category
  // column is the one that stretches.
  table->header()->setStretchLastSection(false);
  table->header()->setSectionsMovable(false);
  table->header()->setSectionResizeMode(0, QHeaderView::Stretch);
  table->headerItem()->setTextAlignment(0, Qt::AlignLeft | Qt::AlignVCenter);
  // The minimum adds the category's share, the scroll bar, 4 pixels of margin and then each fixed
  // column, since the horizontal bar is off and a cut column could not be scrolled to.
  int largeur_min = largeur_min_categorie + table->verticalScrollBar()->sizeHint().width() + 4;
  for (int k = 0; k < static_cast<int>(colonnes.size()); ++k) {
    const auto& c = colonnes[static_cast<std::size_t>(k)];
    // Never narrower than its heading, which the bold font would otherwise cut on a small screen.
    const int largeur = std::max(c.largeur, table->header()->fontMetrics().horizontalAdvance(qstr(c.entete)) + 14);
    table->header()->setSectionResizeMode(k + 1, QHeaderView::Fixed);
    table->header()->resizeSection(k + 1, largeur);
    table->headerItem()->setTextAlignment(k + 1, Qt::AlignCenter);
    largeur_min += largeur;
  }
  table->setMinimumWidth(largeur_min);
  return table;
}

// Rebuilds every panel and its assign button for the state's number of cages, leaving the tables
// empty for the caller to refill. The old widgets are deleted at once, so this must not be called
// from a click on one of their own buttons; assigner and retirer only refresh.
void FenetreDispatch::construire_cages() {
  // Deleting the frame takes its table, labels and button with it, as they are its children, and
  // removes it from the grid.
  for (auto& p : panneaux_) delete p.cadre;
  panneaux_.clear();
  for (QWidget* b : boutons_aire_) delete b;
  boutons_aire_.clear();
  // A grid layout keeps the stretch of rows and columns it no longer uses. Going from 8 cages (4
  // rows, 2 columns) to 3 (3 rows, 1 column) would leave the fourth row and second column taking
  // up space.
  for (int r = 0; r < grille_cages_->rowCount(); ++r) grille_cages_->setRowStretch(r, 0);
  for (int c = 0; c < grille_cages_->columnCount(); ++c) grille_cages_->setColumnStretch(c, 0);

  const int nb = etat_.nb_cages();
  const int colonnes = colonnes_grille(nb);
  const int largeur_temps = std::clamp(largeur_ecran_ * 5 / 100, 60, 100);
  for (int i = 1; i <= nb; ++i) {
    auto* cadre = new QFrame(zone_cages_);
    cadre->setObjectName(QStringLiteral("cage_%1").arg(i));
    cadre->setFrameShape(QFrame::StyledPanel);
    auto* col = new QVBoxLayout(cadre);
    col->setContentsMargins(6, 4, 6, 6);
    col->setSpacing(4);
    auto* entete = new QHBoxLayout();
    auto* titre = new QLabel(QStringLiteral("AIRE %1").arg(i), cadre);
    titre->setFont(police_arial(taille_police_ + 1));
    auto* total = new QLabel(qstr("Total: 00h00"), cadre);
    total->setObjectName(QStringLiteral("total_%1").arg(i));
    total->setFont(police_arial(taille_police_));
    total->setStyleSheet(QStringLiteral("color: blue;"));
    entete->addWidget(titre);
    entete->addSpacing(8);
    entete->addWidget(total);
    entete->addStretch(1);
    entete->addWidget(bouton(cadre, qPrintable(QStringLiteral("retirer_%1").arg(i)), "↩ Retirer", "reset",
                             [this, i] { retirer(i); }, 120));
    col->addLayout(entete);
    auto* table = nouvelle_table(cadre, {{"Temps", largeur_temps}, {"Début", largeur_temps}}, 120);
    table->setObjectName(QStringLiteral("table_cage_%1").arg(i));
    col->addWidget(table, 1);
    // Cages fill the grid row by row: with 5 cages on 2 columns, cage 4 goes to row 3 / 2 = 1,
    // column 3 % 2 = 1.
    grille_cages_->addWidget(cadre, (i - 1) / colonnes, (i - 1) % colonnes);
    // Pushed in cage order, so cage i is at index i - 1; retirer and both refreshes count on it.
    panneaux_.push_back({cadre, table, total});

    auto* b = bouton(zone_assigner_, qPrintable(QStringLiteral("assigner_%1").arg(i)), "→ AIRE " + std::to_string(i),
                     "auto", [this, i] { assigner(i); });
    boutons_assigner_->addWidget(b);
    boutons_aire_.push_back(b);
  }
  // Division rounded up: 5 cages on 2 columns give (5 + 1) / 2 = 3 rows, the last one half empty.
  const int rangees = (nb + colonnes - 1) / colonnes;
  for (int r = 0; r < rangees; ++r) grille_cages_->setRowStretch(r, 1);
  for (int c = 0; c < colonnes; ++c) grille_cages_->setColumnStretch(c, 1);
  // The state has the last word on the number of cages. The signal is blocked while the box is
  // brought into line, or valueChanged would call update_cages and rebuild the panels from inside
  // this rebuild.
  if (choix_cages_->value() != nb) {
    const QSignalBlocker bloque(choix_cages_);
    choix_cages_->setValue(nb);
  }
}

// The panels are rebuilt between the change of state and the refresh, which writes into one table
// per panel.
void FenetreDispatch::update_cages(int nb) {
  etat_.update_cages(nb);
  construire_cages();
  rafraichir_affichage();
}

// The selected rows are positions in the waiting list as last displayed, so the refresh must
// follow the move: the old positions no longer fit the new list.
void FenetreDispatch::assigner(int cage) {
  etat_.assigner(cage, positions_choisies(table_attente_));
  rafraichir_affichage();
}

void FenetreDispatch::retirer(int cage) {
  // Cages count from 1 and panels from 0; a number without a panel is ignored.
  if (cage < 1 || cage > static_cast<int>(panneaux_.size())) return;
  etat_.retirer(cage, positions_choisies(panneaux_[static_cast<std::size_t>(cage - 1)].table));
  rafraichir_affichage();
}

// Empties the assignment without touching the saved signature. When the stored fights go too,
// annulerdispatchbdd takes the signature itself after this call.
void FenetreDispatch::reset_dispatch() {
  etat_.reset_dispatch();
  rafraichir_affichage();
}

void FenetreDispatch::dispatch_automatique() {
  etat_.dispatch_automatique();
  rafraichir_affichage();
}

// Call it after any change of the lists. It ends with the starts because refilling the tables has
// just blanked that column.
void FenetreDispatch::rafraichir_affichage() {
  remplir(table_attente_, etat_.pool_attente());
  for (std::size_t c = 0; c < panneaux_.size(); ++c) {
    const int cage = static_cast<int>(c) + 1;
    remplir(panneaux_[c].table, etat_.cage(cage));
    panneaux_[c].total->setText(qstr("Total: " + format_duree_hm(static_cast<double>(etat_.total_cage(cage)))));
  }
  bouton_valider_->configure(OptionsBouton{.state = etat_._dispatch_est_complet() ? "normal" : "disabled"});
  bouton_qualite_->configure(OptionsBouton{.state = dispatch_enregistre_ ? "normal" : "disabled"});
  rafraichir_horaires();
}

// The lists as validated are read back with their results and the pace measured since the window
// watches them; lists not validated yet are planned from now at the rules' pace, as if their first
// fights started at once.
void FenetreDispatch::rafraichir_horaires() {
  // One clock reading serves the whole pass, so that the results observed and the starts estimated
  // refer to the same instant.
  const long long maintenant = static_cast<long long>(std::time(nullptr));
  std::optional<PlanCages> plan;
  // Matching lists are not enough to have a stored plan: a window opened without any dispatch
  // matches its own signature too. A failed reading or an empty plan therefore falls through to
  // the planned fights below.
  if (!modifications_non_validees()) {
    plan = plan_enregistre(db_path_, secondes_par_combat_);
    if (plan && plan->empty()) plan.reset();  // nothing validated: the lists are only planned
  }
  if (plan) {
    suivi_resultats_.observer(vainqueurs_du_plan(*plan), maintenant);
  } else {
    // Not watching: results entered meanwhile must not be timed at the next reading.
    suivi_resultats_ = {};
    plan = plan_prevu(etat_.cages(), secondes_par_combat_);
  }
  // After a reset of the tracker there are no result times to pass on, and planned fights have no
  // winner either.
  const auto debuts = debuts_categories(*plan, suivi_resultats_.heures(), maintenant);
  for (std::size_t c = 0; c < panneaux_.size(); ++c) {
    const auto& items = etat_.cage(static_cast<int>(c) + 1);
    QTreeWidget* table = panneaux_[c].table;
    // Bounded by the table and the list alike, so neither is read past its end. Only the text of
    // existing rows changes, which keeps the operator's selection and scroll position when the
    // timer fires, as a refill would not.
    for (int k = 0; k < table->topLevelItemCount() && k < static_cast<int>(items.size()); ++k) {
      table->topLevelItem(k)->setText(COLONNE_DEBUT, texte_debut(debuts, items[static_cast<std::size_t>(k)].nom));
    }
  }
}

// No flag marks a change: the lists are compared with the last signature, so any code that brings
// the lists and the database back into step must call prendre_signature, or closing will still
// ask.
bool FenetreDispatch::modifications_non_validees() const {
  return etat_._compute_dispatch_signature() != signature_sauvee_;
}

void FenetreDispatch::prendre_signature() { signature_sauvee_ = etat_._compute_dispatch_signature(); }

void FenetreDispatch::valider_et_sauvegarder() {
  // Checked here as well as through the button's state, so the rule does not depend on the button
  // having been refreshed.
  if (!etat_._dispatch_est_complet()) {
    dialogues().avertissement(this, "Dispatch",
                              "Dispatch incomplet : des catégories sont encore dans le pool d'attente.\n"
                              "Assignez toutes les catégories dans les cages avant de valider.");
    return;
  }
  if (resultats_saisis(db_path_) &&
      !dialogues().question_oui_non_defaut_non(this, "Dispatch",
                                               "Des résultats ont déjà été saisis sur les arbres.\n"
                                               "Valider le dispatch les efface tous.\n\nContinuer ?")) {
    return;
  }
  // Override cursors stack up, so each one set needs its restore; it comes right after the write,
  // before any box can appear under a waiting cursor.
  QApplication::setOverrideCursor(Qt::WaitCursor);
  const ResultatValidation r = valider_dispatch(db_path_, etat_.categories_par_cage(), generateur_programme());
  QApplication::restoreOverrideCursor();
  // Every box comes once the write is over: none is shown while the database is held.
  for (const Message& a : r.avertissements) afficher_message(this, a);
  // The signature is not taken on failure: the lists still count as not validated, and closing the
  // window will ask. The warnings above are shown in either case.
  if (!r.succes) {
    dialogues().erreur(this, r.titre_erreur, r.erreur);
    return;
  }
  // Precedes rafraichir_horaires, which then finds the lists unmodified and reads the fights just
  // written instead of planning them.
  prendre_signature();
  dispatch_enregistre_ = true;
  // The lists have not changed, so the button and the starts are updated on their own, without
  // refilling the tables.
  bouton_qualite_->configure(OptionsBouton{.state = "normal"});
  rafraichir_horaires();
  dialogues().information(this, "Succès", texte_succes_validation(r));
}

// Deletes the stored fights, then empties the lists to match. An absent count or deletion result
// means failure, and zero means there was nothing to cancel; the two are reported differently.
void FenetreDispatch::annulerdispatchbdd() {
  const auto echec = [this](const std::string& erreur) {
    dialogues().erreur(this, "Erreur", "Impossible d'annuler le dispatch : " + erreur);
  };
  std::string erreur;
  // Counted before the question, so that the operator is not asked to confirm a deletion with
  // nothing to delete.
  const auto nombre = compter_combats(db_path_, &erreur);
  if (!nombre) return echec(erreur);
  if (*nombre == 0) {
    dialogues().information(this, "Dispatch", "Aucun dispatch à annuler.");
    return;
  }
  if (!dialogues().question_oui_non(this, "Annuler le dispatch",
                                    "Cette action va supprimer tous les combats générés.\n"
                                    "La gestion des combattants sera de nouveau active.\n\nContinuer ?")) {
    return;
  }
  const auto supprimes = supprimer_combats(db_path_, &erreur);
  if (!supprimes) return echec(erreur);
  // The count dates from before the question, and the fights may have gone while it was open.
  if (*supprimes == 0) {
    dialogues().information(this, "Dispatch", "Aucun dispatch à annuler.");
    return;
  }
  // Cleared before the reset, whose refresh sets the quality button from this flag.
  dispatch_enregistre_ = false;
  reset_dispatch();
  // Taken once the lists are emptied: they now agree with a database without fights, and closing
  // will not ask about them.
  prendre_signature();
  dialogues().information(this, "Dispatch", "Dispatch annulé.");
  if (const auto m = message_sauvegardes(db_path_)) afficher_message(this, *m);
  // The window stays open here, so the callback runs now and again at closing: it has to bear
  // being called more than once.
  appeler_on_close();
}

// The callback belongs to the caller and may be empty. An exception from it is logged and stopped
// here, so that a failed update of the main window neither prevents the closing nor passes through
// Qt's event handling.
void FenetreDispatch::appeler_on_close() {
  if (!on_close_) return;
  try {
    on_close_();
  } catch (const std::exception& e) {
    std::cerr << "⚠️ Mise à jour de la fenêtre principale impossible : " << e.what() << '\n';
  }
}

// The quit button goes through close() and so arrives here as well. Refusing leaves the window and
// its lists as they are, without calling the callback.
void FenetreDispatch::closeEvent(QCloseEvent* event) {
  if (modifications_non_validees()) {
    const std::string debut = etat_._dispatch_est_complet()
                                  ? "Vous avez des modifications non validées.\n"
                                  : "Le dispatch n'est pas complet et/ou des modifications ne sont pas validées.\n";
    if (!dialogues().question_oui_non(this, "Quitter", debut + TEXTE_QUITTER_FIN)) {
      event->ignore();
      return;
    }
  }
  // Runs before the event is accepted, while the window and its state still exist; the accepted
  // close then leads to its deletion.
  appeler_on_close();
  event->accept();
}

}  // namespace korvalis
