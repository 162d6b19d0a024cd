/*
 * Exchanges two fighters, redoes the draw and prints, all from the bracket board. A click arrives
 * as a box tag and becomes a slot code; the first pick is stored with its category and target, and
 * the second leads to a confirmation and a write through the board. After a successful write the
 * category's undo history is forgotten before the board redraws, and the snapshot notice comes
 * last. The outlines live on scene items while the selection lives here by slot, so `apres_dessin`
 * has to follow a drawing for the two to agree again.
 */
#include "board/ui_corrections.h"

#include <QGraphicsRectItem>
#include <QGraphicsScene>

#include <algorithm>
#include <iostream>

#include "base/utils_paths.h"
#include "board/corrections_tableau.h"
#include "board/ui_qualification.h"
#include "board/ui_tableaux.h"
#include "bracket/gestion_tableaux.h"
#include "bracket/slots.h"
#include "documents/export_pdf.h"
#include "widgets/message.h"
#include "widgets/dialogues.h"
#include "widgets/qt_texte.h"
#include "widgets/ui_buttons.h"
#include "widgets/ui_ouverture.h"

namespace korvalis {

namespace {

// The board keeps a box's tag in the item's data 0; the outline before highlighting goes in 1.
constexpr int CLE_TAG = 0;
constexpr int CLE_CONTOUR = 1;
// A minimum, not a fixed width: a pen of 2 is widened to 4, a pen of 6 stays at 6.
constexpr int LARGEUR_SELECTION = 4;

// Scans the scene for the tag, so no item pointer is kept across redraws. An untagged item reads
// as an empty string and cannot match, since the tag sought starts with "slot_". Callers must
// accept null for a slot that is not drawn.
QGraphicsRectItem* rectangle_boite(QGraphicsScene* scene, const std::string& slot) {
  const QString tag = qstr("slot_" + slot);
  for (QGraphicsItem* item : scene->items()) {
    auto* rect = dynamic_cast<QGraphicsRectItem*>(item);
    if (rect && rect->data(CLE_TAG).toString() == tag) return rect;
  }
  return nullptr;
}

}  // namespace

// The board is the QObject parent and deletes this object with itself. Its buttons must already
// exist, because they are looked up by name here and not again later.
CorrectionsTableau::CorrectionsTableau(VisualisationTableau* board, std::filesystem::path db_path,
                                       std::filesystem::path db_config, std::string nom_competition,
                                       CombattantsParCategorie dictionnaire_categories)
    : QObject(board),
      board_(board),
      db_path_(std::move(db_path)),
      db_config_(std::move(db_config)),
      nom_competition_(std::move(nom_competition)),
      dictionnaire_categories_(std::move(dictionnaire_categories)) {
  // A button that is not found is left without a command and null is returned;
  // `maj_bouton_relancer` checks for that null.
  const auto commande = [this](const char* nom, std::function<void()> action) {
    auto* b = board_->findChild<GradientCanvasButton*>(QString::fromLatin1(nom));
    if (b) b->configure(OptionsBouton{.command = std::move(action), .state = std::string(ETAT_NORMAL)});
    return b;
  };
  bouton_relancer_ = commande("bouton_relancer", [this] { relancer(); });
  commande("bouton_imprimer", [this] { imprimer_un(); });
  commande("bouton_recueil", [this] { imprimer_tous(); });
}

std::optional<std::string> CorrectionsTableau::slot_selectionne() const {
  if (!swap_selection_) return std::nullopt;
  return swap_selection_->slot;
}

// Three cases count as empty: no box drawn for the slot, a box without a fighter, and a fighter
// whose id is 0.
bool CorrectionsTableau::_box_est_vide(const std::string& slot) const {
  const BoiteDessinee* b = board_->plan().boite(slot);
  return !b || !b->combattant || b->combattant->id == 0;
}

// The pen saved on the item also serves as the mark that it is highlighted. Switching off a box
// that has no saved pen therefore leaves its outline alone.
void CorrectionsTableau::surligner(const std::string& slot, bool actif) {
  QGraphicsRectItem* rect = rectangle_boite(board_->scene(), slot);
  if (!rect) return;
  const QVariant avant = rect->data(CLE_CONTOUR);
  if (!actif) {
    if (avant.isValid()) rect->setPen(avant.value<QPen>());
    // An invalid QVariant removes the mark, so the next highlight saves the pen the box has at
    // that time.
    rect->setData(CLE_CONTOUR, QVariant());
    return;
  }
  // Saved only the first time: a second highlight would otherwise store the purple pen as the
  // original, and the outline could not be put back.
  if (!avant.isValid()) rect->setData(CLE_CONTOUR, QVariant::fromValue(rect->pen()));
  QPen p = rect->data(CLE_CONTOUR).value<QPen>();
  p.setColor(QColor(QString::fromLatin1(COULEUR_SELECTION_ECHANGE)));
  p.setWidth(std::max(p.width(), LARGEUR_SELECTION));
  rect->setPen(p);
}

// The outlines are put back before the reset, because the slots to restore are read from the
// selection itself.
void CorrectionsTableau::_clear_swap_selection() {
  if (!swap_selection_) return;
  surligner(swap_selection_->slot, false);
  if (swap_selection_->second) surligner(*swap_selection_->second, false);
  swap_selection_.reset();
}

void CorrectionsTableau::on_canvas_click() { _clear_swap_selection(); }

// With nothing pending, the click picks the first fighter; on the same box again it drops the
// pick; on another occupied box it goes on to the exchange. The lock is tested on each click, so a
// category locked between the two picks still stops here.
void CorrectionsTableau::on_box_swap_click(const std::string& tag) {
  const NavigationTableau& nav = board_->navigation();
  if (categorie_verrouillee(db_path_, nav.categorie())) {
    dialogues().avertissement(board_, TITRE_COMPETITION_COMMENCEE, TEXTE_INTERVERSION_VERROUILLEE);
    return;
  }
  // `rfind` from position 0 is a prefix test. The five characters of "slot_" are then cut off, so
  // "slot_X" gives "X".
  if (tag.rfind("slot_", 0) != 0) return;
  const std::string slot = tag.substr(5);
  if (slot.empty() || est_slot_vainqueur(slot) || !board_->plan().boite(slot)) return;

  if (!swap_selection_) {
    if (_box_est_vide(slot)) {
      dialogues().avertissement(board_, "Intervertir", "Impossible: cette case est vide.");
      return;
    }
    // The category and target are stored with the slot because the same code can name a box in
    // another bracket; `apres_dessin` compares them.
    swap_selection_ = Selection{slot, std::nullopt, nav.categorie(), nav.cible()};
    surligner(slot, true);
    return;
  }
  if (slot == swap_selection_->slot) {
    _clear_swap_selection();
    return;
  }
  // A refused second pick leaves the first one pending, so the operator can go straight to another
  // box.
  if (_box_est_vide(slot)) {
    dialogues().avertissement(board_, "Intervertir", "Impossible: on ne peut pas intervertir avec une case vide.");
    return;
  }
  swap_selection_->second = slot;
  surligner(slot, true);
  // Copied because `echanger` takes references and clears the selection midway; a reference to its
  // slot would dangle before the write.
  const std::string premier = swap_selection_->slot;
  echanger(premier, slot);
}

void CorrectionsTableau::echanger(const std::string& slot_a, const std::string& slot_b) {
  const QualificationTableau* q = board_->qualification();
  // The labels come from the plan as drawn before the write, so they show who sits where at the
  // time of the question.
  const std::string texte = "Confirmer l'interversion des combattants ?\n\n- " + q->_label_for_slot(slot_a) + "\n- " +
                            q->_label_for_slot(slot_b);
  const bool oui = dialogues().question_oui_non(board_, "Intervertir", texte);
  // Cleared only once the question is answered, so both boxes stay outlined while it is open, and
  // cleared for a no as well as a yes.
  _clear_swap_selection();
  if (!oui) return;
  const NavigationTableau& nav = board_->navigation();
  const auto r = board_->ecrire([&] { return _swap_slots_bdd({db_path_, nav.categorie(), nav.cible()}, slot_a, slot_b); });
  // On failure the undo history is kept and the board is not redrawn.
  if (!r.succes) {
    dialogues().erreur(board_, "Erreur", avec_cause(TEXTE_ECHEC_INTERVERSION, r.erreur));
    return;
  }
  std::cout << "✅ Interversion " << slot_a << " / " << slot_b << " : " << r.lignes << " ligne(s) modifiée(s)\n";
  // Undone results waiting for a redo were entered between the fighters as they were.
  board_->qualification()->oublier_categorie();
  board_->dessiner();
  board_->qualification()->annoncer_sauvegardes();
}

// The button is updated first because the returns below, with no selection or another bracket,
// would skip it.
void CorrectionsTableau::apres_dessin() {
  maj_bouton_relancer();
  if (!swap_selection_) return;
  const NavigationTableau& nav = board_->navigation();
  if (swap_selection_->categorie != nav.categorie() || !(swap_selection_->cible == nav.cible())) {
    swap_selection_.reset();  // its boxes went with the old drawing
    return;
  }
  // The selection is held by slot: outlined again on the boxes of the new drawing.
  surligner(swap_selection_->slot, true);
  if (swap_selection_->second) surligner(*swap_selection_->second, true);
}

void CorrectionsTableau::maj_bouton_relancer() {
  if (!bouton_relancer_) return;
  // Read again only when the board read the file again (a write, its own or another window's).
  const NavigationTableau& nav = board_->navigation();
  const int changements = nav.lectures().changements();
  // An answer read for one category at count 7 serves the following redraws; count 8 or another
  // category makes it be asked again.
  if (!commencee_ || commencee_->categorie != nav.categorie() || commencee_->changements != changements) {
    commencee_ = Commencee{nav.categorie(), changements, competition_commencee(db_path_, nav.categorie())};
  }
  bouton_relancer_->configure(OptionsBouton{.state = std::string(commencee_->commencee ? "disabled" : ETAT_NORMAL)});
}

// Tests the lock itself instead of relying on the button, whose state comes from a remembered
// answer.
void CorrectionsTableau::relancer() {
  const std::string categorie = board_->navigation().categorie();
  if (categorie_verrouillee(db_path_, categorie)) {
    dialogues().avertissement(board_, TITRE_COMPETITION_COMMENCEE, TEXTE_RELANCE_VERROUILLEE);
    return;
  }
  if (!dialogues().question_oui_non(board_, "Relancer", TEXTE_QUESTION_RELANCE)) {
    return;
  }
  // Copied before the draw and the refresh, so the bracket to return to does not depend on what
  // they do to the navigation.
  const CibleBracket cible = board_->navigation().cible();
  if (!_tirage_complet_ui()) return;
  board_->qualification()->oublier_categorie();
  _clear_swap_selection();
  // The bracket on screen stays on screen, with the mode and pool boxes read again.
  board_->refresh_pool_ui_for_category(false);
  if (cible.bracket == BRACKET_INTERPOOL) board_->_set_affichage_interpool(true);
  else board_->_set_affichage_pool(cible.pool, true);
  board_->qualification()->annoncer_sauvegardes();
}

// Reports its own failure, so on false `relancer` only has to stop, with the undo history and
// selection still intact.
bool CorrectionsTableau::_tirage_complet_ui() {
  const std::string& categorie = board_->navigation().categorie();
  const auto r = board_->ecrire([&] { return relancer_tirage(db_path_, categorie, generateur_programme()); });
  if (!r.succes) {
    dialogues().erreur(board_, "Erreur", TEXTE_ECHEC_RELANCE + r.erreur);
    return false;
  }
  std::cout << "✅ Tirage relancé : " << r.lignes << " combat(s) réécrit(s)\n";
  return true;
}

void CorrectionsTableau::imprimer_un() {
  const NavigationTableau& nav = board_->navigation();
  const int n = nav._n_affichage();
  if (n < TAILLE_MIN_TABLEAU) {
    dialogues().avertissement(board_, "Impression", "Pas assez de combattants pour imprimer un arbre.");
    return;
  }
  OptionsPdf options{db_config_, std::nullopt};
  // The target stays empty for a category without pools. The same value is used below to find the
  // path, so the file written and the file opened match.
  if (nav.lecture().pools()) options.cible = nav.cible();
  // Written first, opened apart: a viewer that does not start is told as such, the file being there.
  std::string raison;
  const bool ecrit = generer_pdf_tableau(db_path_, nom_competition_, nav.categorie(), obtenir_mapping_logique(n),
                                         setup_coords(), options, std::nullopt, &raison);
  // A failed write and an unavailable path both end as an empty value and share one error message,
  // with the reason added.
  const auto chemin = ecrit ? chemin_pdf_tableau(db_path_, nom_competition_, nav.categorie(), options.cible) : std::nullopt;
  if (!chemin) {
    dialogues().erreur(board_, "Impression", avec_cause("Impossible de générer ou ouvrir le PDF.", raison));
    return;
  }
  if (ouvrir_fichier_ou_proposer_dossier(board_, *chemin)) {
    dialogues().information(board_, "Impression", "PDF généré : " + vers_utf8(*chemin) + "\n\nAppuyez sur Ctrl+P.");
  }
}

// Hands over the mapping function itself, where `imprimer_un` passes its result for a single size:
// the collection covers a whole dictionary of categories.
void CorrectionsTableau::imprimer_tous() {
  const ResultatPdf r = generer_pdf_global(db_path_, nom_competition_, dictionnaire_categories_, obtenir_mapping_logique,
                                           setup_coords(), OptionsPdf{db_config_, {}});
  if (!r.ok || !r.chemin) {
    dialogues().erreur(board_, "Impression", avec_cause("Impossible de générer / ouvrir le recueil.", r.raison));
    return;
  }
  if (ouvrir_fichier_ou_proposer_dossier(board_, *r.chemin)) {
    dialogues().information(board_, "Impression",
                            "Recueil enregistré :\n" + vers_utf8(*r.chemin) + "\n\nImprimez avec Ctrl+P.");
  }
}

}  // namespace korvalis
