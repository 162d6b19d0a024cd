/*
 * Lists the snapshots of one competition in a table and puts a chosen one back in place of its
 * database. The constructor builds the widgets, then calls charger, which fills instantanes_ and
 * the table in the same order, so that a row number is also an index into the vector. restaurer
 * relies on that match: it asks, has the main window close the others, restores, then has the menu
 * and the list read again. The free function at the end needs no such window: it works on a whole
 * competitions folder and settles what interrupted restorations left there.
 */
#include "app/ui_sauvegardes.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "app/sauvegardes.h"
#include "app/ui_menu.h"
#include "base/utils_paths.h"
#include "widgets/dialogues.h"
#include "widgets/qt_texte.h"
#include "widgets/ui_buttons.h"
#include "widgets/ui_popups.h"

namespace korvalis {

namespace {

// Column numbers, in the order of the header labels and of the texts given to each row in charger.
// NombreColonnes stands last, so its value, 5, is the number of columns.
enum Colonne { Moment, Action, Combattants, Combats, Resultats, NombreColonnes };

}  // namespace

// The path is copied from the menu, so this window keeps to the competition that was loaded when
// it opened. menu_ is a QPointer, which becomes null if the menu is destroyed; that is why the
// methods test it before use.
FenetreSauvegardes::FenetreSauvegardes(MenuPrincipal& menu)
    : QWidget(&menu, Qt::Window), menu_(&menu), db_path_(menu.db_path()) {
  setObjectName(QStringLiteral("sauvegardes"));
  setWindowTitle(QStringLiteral("💾 SAUVEGARDES"));
  prepare_popup(this, &menu);

  auto* col = new QVBoxLayout(this);
  col->setContentsMargins(16, 12, 16, 12);
  col->setSpacing(8);
  auto* titre = new QLabel(qstr("Sauvegardes automatiques de « " + menu.nom_competition() + " »"), this);
  titre->setFont(QFont(QStringLiteral("Arial"), 12, QFont::Bold));
  col->addWidget(titre);
  auto* explication = new QLabel(
      QStringLiteral("Une sauvegarde est prise après chaque action qui modifie les combats. Les 200 dernières sont "
                     "gardées, ainsi que la première de chaque heure."),
      this);
  explication->setWordWrap(true);
  col->addWidget(explication);

  table_ = new QTreeWidget(this);
  table_->setObjectName(QStringLiteral("liste_sauvegardes"));
  table_->setColumnCount(NombreColonnes);
  table_->setHeaderLabels({QStringLiteral("Date et heure"), QStringLiteral("Action"), QStringLiteral("Combattants"),
                           QStringLiteral("Combats"), QStringLiteral("Résultats")});
  table_->setRootIsDecorated(false);
  table_->setUniformRowHeights(true);
  table_->setAllColumnsShowFocus(true);
  table_->setSelectionMode(QAbstractItemView::SingleSelection);
  // Qt would give the spare width to the last section; here Action takes it and the four others
  // fit their contents.
  table_->header()->setStretchLastSection(false);
  table_->header()->setSectionResizeMode(Action, QHeaderView::Stretch);
  for (const int c : {Moment, Combattants, Combats, Resultats}) {
    table_->header()->setSectionResizeMode(c, QHeaderView::ResizeToContents);
  }
  // Return on a row, or a double click, asks to restore it: the question defaults to no.
  connect(table_, &QTreeWidget::itemActivated, this, [this] { restaurer(); });
  col->addWidget(table_, 1);
  vide_ = new QLabel(QStringLiteral("Aucune sauvegarde pour cette compétition."), this);
  vide_->setObjectName(QStringLiteral("aucune_sauvegarde"));
  vide_->setStyleSheet(QStringLiteral("color: grey;"));
  col->addWidget(vide_);

  auto* ligne = new QHBoxLayout;
  auto* restaurer_b = make_action_button(this, "Restaurer", {.command = [this] { restaurer(); }, .kind = "valid", .width = 18});
  restaurer_b->setObjectName(QStringLiteral("bouton_restaurer"));
  auto* dossier_b =
      make_action_button(this, "Ouvrir le dossier", {.command = [this] { ouvrir_dossier(); }, .kind = "auto", .width = 18});
  dossier_b->setObjectName(QStringLiteral("bouton_dossier"));
  auto* fermer_b = make_action_button(this, "❌ Fermer", {.command = [this] { close(); }, .kind = "quit", .width = 14});
  fermer_b->setObjectName(QStringLiteral("bouton_fermer"));
  ligne->addWidget(restaurer_b);
  ligne->addWidget(dossier_b);
  ligne->addStretch(1);
  ligne->addWidget(fermer_b);
  col->addLayout(ligne);

  // The table gets its rows and its current row before the popup is finalised.
  charger();
  OptionsFinalisation options;
  options.size = OptionsGeometrie{.w_ratio = 0.5, .h_ratio = 0.7, .min_w = 720, .min_h = 440,
                                  .max_w_ratio = 0.95, .max_h_ratio = 0.92};
  finalize_popup(this, &menu, options);
  // With the focus on the table, Return acts at once on the row charger selected.
  table_->setFocus();
}

// Row i must show instantanes_[i], because restaurer turns the current row into an index. Sorting
// the table or skipping an entry here would make it restore another snapshot than the one the user
// sees.
void FenetreSauvegardes::charger() {
  instantanes_ = lister_instantanes(db_path_);
  table_->clear();
  for (const Instantane& i : instantanes_) {
    const LigneSauvegarde l = ligne_sauvegarde(i);
    // Given the table as parent, the item is appended to it and owned by it; clear() deletes it on
    // the next load.
    auto* item = new QTreeWidgetItem(table_, {qstr(l.moment), qstr(l.action), qstr(l.combattants), qstr(l.combats),
                                              qstr(l.resultats)});
    for (const int c : {Combattants, Combats, Resultats}) item->setTextAlignment(c, Qt::AlignRight | Qt::AlignVCenter);
    // An unreadable snapshot keeps its row, in red, so that the numbering still follows the
    // vector.
    if (!l.lisible) {
      for (int c = 0; c < NombreColonnes; ++c) item->setForeground(c, QColor(QStringLiteral("#B03030")));
    }
  }
  vide_->setVisible(instantanes_.empty());
  // clear() dropped the former current row; a new one is set so that Restaurer has a target after
  // each reload.
  if (!instantanes_.empty()) table_->setCurrentItem(table_->topLevelItem(0));
}

void FenetreSauvegardes::restaurer() {
  // No current item gives -1. With 3 snapshots the accepted indexes are 0 to 2.
  const int index = table_->currentItem() ? table_->indexOfTopLevelItem(table_->currentItem()) : -1;
  if (index < 0 || static_cast<std::size_t>(index) >= instantanes_.size()) {
    dialogues().avertissement(this, "Sauvegardes", "Choisissez d'abord une sauvegarde dans la liste.");
    return;
  }
  // A copy, not a reference: charger replaces instantanes_ below, and the last message still needs
  // this snapshot.
  const Instantane choisi = instantanes_[static_cast<std::size_t>(index)];
  if (!dialogues().question_oui_non_defaut_non(this, "Restaurer", question_restauration(choisi))) return;
  // The other windows are closed before the database is replaced under them; this one is spared so
  // that it can report the result. If one stays open, the method stops before restoring anything.
  if (!menu_ || !menu_->fermer_autres_fenetres(this)) {
    dialogues().information(this, "Restaurer", "Restauration abandonnée : une fenêtre est restée ouverte.");
    return;
  }
  const ResultatRestauration r = restaurer_instantane(db_path_, choisi);
  if (!r.succes) {
    dialogues().erreur(this, "Erreur", texte_restauration_impossible(r));
    return;
  }
  // The database has changed, so the menu rereads it first; charger then refreshes the list and
  // moves the selection back to the first row.
  menu_->recharger_competition();
  charger();
  dialogues().information(this, "Restaurer", texte_restauration_reussie(choisi, r));
}

void FenetreSauvegardes::ouvrir_dossier() {
  if (menu_) menu_->ouvrir_dossier(this, dossier_instantanes(db_path_));
}

// The repair runs once over the whole folder, and its results are then told in turn: restorations
// finished, failures, and competitions that need an answer. A refusal or a failure on one
// competition goes on to the next.
void reprendre_competitions_interrompues(QWidget* parent, const std::filesystem::path& racine) {
  const RepriseCompetitions r = reprendre_competitions_sans_base(racine);
  for (const auto& base : r.reparees) dialogues().information(parent, "Restaurer", texte_restauration_terminee(base));
  for (const auto& e : r.erreurs) dialogues().erreur(parent, "Erreur", texte_restauration_non_terminee(e));
  for (const auto& c : r.a_proposer) {
    // This test must come before any use of *c.sain: without a sound snapshot there is nothing to
    // offer, and the optional is empty.
    if (!c.sain) {
      dialogues().avertissement(parent, "Compétition endommagée", texte_base_absente_sans_sauvegarde(c));
      continue;
    }
    if (!dialogues().question_oui_non(parent, "Compétition endommagée", question_base_absente(c))) continue;
    const ResultatRestauration restauration = restaurer_instantane(c.db_path, *c.sain);
    if (!restauration.succes) dialogues().erreur(parent, "Erreur", texte_restauration_impossible(restauration));
    else dialogues().information(parent, "Restaurer", texte_restauration_reussie(*c.sain, restauration));
  }
}

}  // namespace korvalis
