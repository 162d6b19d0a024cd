/*
 * Lets the user replace unknown category labels with an official one, a whole group of fighters at
 * a time. List row i always stands for groupes_[i]: remplir_liste() fills the list in that order,
 * and the selection and apply steps index the groups by row. A selection leads to a suggested
 * replacement and an info text; appliquer() then checks the choice, asks for confirmation, has the
 * register window write it, and takes fresh groups from the register. The dialog writes nothing
 * itself, and it closes once no group is left.
 */
#include "fighters/ui_correction_categories.h"

#include <QComboBox>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QVBoxLayout>

#include "fighters/ui_combattants.h"
#include "widgets/dialogues.h"
#include "widgets/qt_texte.h"
#include "widgets/ui_buttons.h"
#include "widgets/ui_popups.h"

namespace korvalis {

// The register is the parent, so it owns the dialog, while Qt::Window still gives it a window of
// its own. The widgets are built between prepare_popup() and finalize_popup(), which needs the
// finished content.
DialogueCorrectionCategories::DialogueCorrectionCategories(GestionCombattants& registre,
                                                           std::vector<GroupeCategorie> groupes,
                                                           std::vector<std::string> remplacements)
    : QWidget(&registre, Qt::Window),
      registre_(&registre),
      groupes_(std::move(groupes)),
      remplacements_(std::move(remplacements)) {
  setObjectName(QStringLiteral("correction_categories"));
  setWindowTitle(QStringLiteral("Correction en masse — Catégories invalides"));
  prepare_popup(this, &registre);
  setMinimumSize(800, 600);

  auto* racine = new QHBoxLayout(this);
  racine->setContentsMargins(14, 12, 14, 12);
  racine->setSpacing(16);

  auto* gauche = new QVBoxLayout;
  auto* titre_liste = new QLabel(QStringLiteral("Catégories invalides (groupées) :"), this);
  titre_liste->setFont(QFont(QStringLiteral("Arial"), 10, QFont::Bold));
  gauche->addWidget(titre_liste);
  liste_ = new QListWidget(this);
  liste_->setObjectName(QStringLiteral("liste_groupes"));
  liste_->setSelectionMode(QAbstractItemView::SingleSelection);
  // Room for 18 lines of text plus 8 pixels: with a line spacing of 16 that makes 296 pixels.
  liste_->setMinimumHeight(liste_->fontMetrics().lineSpacing() * 18 + 8);
  gauche->addWidget(liste_, 1);
  racine->addLayout(gauche, 1);

  auto* droite = new QVBoxLayout;
  auto* titre_remplacement = new QLabel(QStringLiteral("Remplacer par :"), this);
  titre_remplacement->setFont(QFont(QStringLiteral("Arial"), 10, QFont::Bold));
  droite->addWidget(titre_remplacement);
  remplacement_ = new QComboBox(this);
  remplacement_->setObjectName(QStringLiteral("choix_remplacement"));
  remplacement_->setEditable(false);
  // The width follows the 34 characters set below instead of the longest label, so a long category
  // name cannot widen the right column.
  remplacement_->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
  remplacement_->setMinimumContentsLength(34);
  for (const auto& r : remplacements_) remplacement_->addItem(qstr(r));
  // Qt selects the first entry added to an empty combo box. Undoing that keeps a category nobody
  // chose from being applied.
  remplacement_->setCurrentIndex(-1);
  droite->addWidget(remplacement_);
  info_ = new QLabel(QString::fromUtf8(INFO_CORRECTION_INITIALE), this);
  info_->setObjectName(QStringLiteral("info_correction"));
  info_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  info_->setWordWrap(true);
  droite->addSpacing(8);
  droite->addWidget(info_);
  droite->addSpacing(8);
  auto* appliquer_b =
      make_action_button(this, "✅ Appliquer", {.command = [this] { appliquer(); }, .kind = "valid", .width = 16});
  appliquer_b->setObjectName(QStringLiteral("bouton_appliquer"));
  droite->addWidget(appliquer_b);
  auto* fermer = make_action_button(this, "❌ Fermer", {.command = [this] { close(); }, .kind = "quit", .width = 16});
  fermer->setObjectName(QStringLiteral("bouton_fermer"));
  droite->addWidget(fermer);
  droite->addStretch(1);
  racine->addLayout(droite);

  remplir_liste();
  connect(liste_, &QListWidget::itemSelectionChanged, this, &DialogueCorrectionCategories::selection_changee);

  finalize_popup(this, &registre);
}

void DialogueCorrectionCategories::remplir_liste() {
  // Clearing the list would otherwise emit itemSelectionChanged and run selection_changee() on a
  // half-filled list. As the signal is held back, a caller must refresh the combo box and the info
  // text itself.
  const QSignalBlocker bloque(liste_);
  liste_->clear();
  for (const auto& g : groupes_) liste_->addItem(qstr(texte_groupe(g)));
}

// An index outside the list, such as -1, clears the selection.
void DialogueCorrectionCategories::selectionner_groupe(int index) {
  if (index < 0 || index >= liste_->count()) {
    liste_->clearSelection();
  } else {
    liste_->setCurrentRow(index, QItemSelectionModel::ClearAndSelect);
  }
  // Called by hand because Qt sends no signal when the selection does not change, for instance
  // when the row was already selected. When the signal did come, this second run just sets the
  // same values again.
  selection_changee();
}

void DialogueCorrectionCategories::selection_changee() {
  const auto items = liste_->selectedItems();
  const int index = items.isEmpty() ? -1 : liste_->row(items.front());
  if (index < 0 || static_cast<std::size_t>(index) >= groupes_.size()) {
    info_->setText(QString::fromUtf8(INFO_CORRECTION_INITIALE));
    remplacement_->setCurrentIndex(-1);
    return;
  }
  const GroupeCategorie& g = groupes_[static_cast<std::size_t>(index)];
  const auto suggestion = _meilleure_suggestion(g.libelle, remplacements_);
  // Without a suggestion the box goes back to no choice, so the replacement proposed for the
  // previous group cannot linger. findText() also answers -1 for a label that is not an entry.
  remplacement_->setCurrentIndex(suggestion ? remplacement_->findText(qstr(suggestion->libelle)) : -1);
  info_->setText(qstr(info_selection(g, suggestion)));
}

void DialogueCorrectionCategories::appliquer() {
  const auto items = liste_->selectedItems();
  const int index = items.isEmpty() ? -1 : liste_->row(items.front());
  if (index < 0 || static_cast<std::size_t>(index) >= groupes_.size()) {
    dialogues().avertissement(this, "Sélection", "Choisissez d'abord une catégorie invalide dans la liste.");
    return;
  }
  if (remplacement_->currentIndex() < 0 || remplacement_->currentText().isEmpty()) {
    dialogues().avertissement(this, "Choix requis", "Choisissez la catégorie officielle de remplacement.");
    return;
  }
  // A copy, so the question and the write concern the group chosen here; groupes_ is replaced
  // further down.
  const GroupeCategorie groupe = groupes_[static_cast<std::size_t>(index)];
  const std::string nouveau = utf8(remplacement_->currentText());
  if (!dialogues().question_oui_non(this, "Confirmation", question_correction(groupe, nouveau))) return;
  if (!registre_) return;
  // Not caught: a write error reaches the button, which shows it; nothing was changed.
  registre_->_appliquer_correction_categorie(groupe.rowids, nouveau);

  // The order matters: the register reloads what was just written, then shows the invalid rows
  // only, and its groups are asked for last so that they reflect the correction.
  registre_->charger_donnees();
  registre_->afficher_seulement_invalides(true);
  groupes_ = registre_->_get_categories_invalides_groupes();
  remplir_liste();
  // Reset by hand, since remplir_liste() sends no selection signal.
  remplacement_->setCurrentIndex(-1);
  info_->setText(QString::fromUtf8(INFO_CORRECTION_APPLIQUEE));
  if (groupes_.empty()) {
    dialogues().information(this, "Terminé", "Toutes les catégories invalides ont été corrigées.");
    close();
    return;
  }
  // The next group moves up: with three groups and the first corrected, the former second is now
  // row 0. Selecting it brings its own suggestion and info text.
  selectionner_groupe(0);
}

}  // namespace korvalis
