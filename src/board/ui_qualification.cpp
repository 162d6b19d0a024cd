/*
 * Records the winner of a fight from a double click on a box, and undoes or redoes such results. A
 * click passes a re-entry guard, then the fighter is identified, the next fight is analysed, the
 * operator answers the questions, and only then is one write made through the board. Its snapshot
 * goes on the undo stack, which the cancel and redo methods use for the category on screen. The
 * status line is shared: a result clears it first, and the snapshot notice is appended afterwards.
 */
#include "board/ui_qualification.h"

#include <QGraphicsRectItem>
#include <QGraphicsScene>
#include <QGraphicsView>
#include <QLabel>
#include <QPen>
#include <QTimer>

#include <algorithm>
#include <iostream>

#include "base/texte.h"
#include "board/ui_dialog_methode_victoire.h"
#include "board/ui_tableaux.h"
#include "bracket/slots.h"
#include "widgets/message.h"
#include "widgets/dialogues.h"
#include "widgets/message_sauvegardes.h"
#include "widgets/qt_texte.h"
#include "widgets/ui_buttons.h"
#include "widgets/ui_messages.h"

namespace korvalis {

namespace {

// The re-entry guard outlives the handling by this much, so that the second click of a hurried
// double click lands on nothing.
constexpr int GARDE_QUALIFICATION_MS = 250;
constexpr const char* COULEUR_SURBRILLANCE = "#2ecc71";

// The outer trim removes the space left over when the first name is empty.
std::string nom_affiche(const CombattantAffiche& c) { return trim(majuscules(c.nom) + " " + trim(c.prenom)); }

// The clicked box outlined in green while the questions are open; put back as it was when the
// handling ends without a result. The box is found by its tag each time, in case the scene was
// redrawn meanwhile.
class Surbrillance {
 public:
  // Without a box for the slot, `ancien_` stays empty and `restaurer` does nothing.
  Surbrillance(QGraphicsScene* scene, const std::string& slot) : scene_(scene), tag_(qstr("slot_" + slot)) {
    QGraphicsRectItem* rect = trouver();
    if (!rect) return;
    ancien_ = rect->pen();
    QPen p = *ancien_;
    p.setColor(QColor(QString::fromLatin1(COULEUR_SURBRILLANCE)));
    // Same floor as a minimum: a pen of 1 becomes 4, a pen of 5 stays at 5.
    p.setWidth(std::max(ancien_->width(), 4));
    rect->setPen(p);
    rect->update();
  }
  void restaurer() {
    if (QGraphicsRectItem* rect = ancien_ ? trouver() : nullptr) rect->setPen(*ancien_);
  }

 private:
  QGraphicsRectItem* trouver() const {
    for (QGraphicsItem* item : scene_->items()) {
      auto* rect = dynamic_cast<QGraphicsRectItem*>(item);
      if (rect && rect->data(0).toString() == tag_) return rect;
    }
    return nullptr;
  }
  QGraphicsScene* scene_;
  QString tag_;
  std::optional<QPen> ancien_;
};

}  // namespace

QualificationTableau::QualificationTableau(VisualisationTableau* board, std::filesystem::path db_path,
                                           std::filesystem::path db_config, GradientCanvasButton* bouton_annuler,
                                           QLabel* ligne_statut)
    : QObject(board),
      board_(board),
      db_path_(std::move(db_path)),
      db_config_(std::move(db_config)),
      bouton_annuler_(bouton_annuler),
      ligne_statut_(ligne_statut) {
  // Reads the board's current category when there is a button, so the board's navigation must be
  // usable before this object is built.
  maj_bouton_annuler();
}

// Used in the texts of the questions, so a missing box and a box without a fighter both give the
// word "vide" instead of failing.
std::string QualificationTableau::_label_for_slot(const std::string& slot) const {
  const BoiteDessinee* b = board_->plan().boite(slot);
  if (!b || !b->combattant) return "vide";
  return trim(nom_affiche(*b->combattant) + " (" + b->combattant->club + ")");
}

// Tags that name no drawn box are dropped before the guard is set, so such a click does not block
// the next one. The guard is needed because the dialogs run an event loop in which further clicks
// can arrive.
void QualificationTableau::on_box_double_click(const std::string& tag) {
  if (tag.rfind("slot_", 0) != 0 || !board_->plan().boite(tag.substr(5))) return;
  if (qualif_in_progress_) return;
  qualif_in_progress_ = true;
  try {
    qualifier_box(tag.substr(5));
  } catch (const std::exception& e) {
    std::cerr << "❌ Qualification interrompue : " << e.what() << '\n';
  }
  // Reached after a caught exception too, otherwise the board would refuse later double clicks.
  // With `this` as context, the timer does nothing if the object is destroyed first.
  QTimer::singleShot(GARDE_QUALIFICATION_MS, this, [this] { qualif_in_progress_ = false; });
}

// Needs a slot that has a box in the plan, which `on_box_double_click` has checked: the lookups
// below dereference that box. Until the write, any refusal simply returns and leaves the file
// untouched.
void QualificationTableau::qualifier_box(const std::string& slot) {
  if (slot.empty()) return;
  if (est_slot_vainqueur(slot)) {
    dialogues().information(board_, "Info", "Déjà  vainqueur.");
    return;
  }
  const NavigationTableau& nav = board_->navigation();
  const ContexteTableau ctx{db_path_, nav.categorie(), nav.cible()};
  const auto id = fighter_id(ctx, slot);
  if (!id) {
    dialogues().avertissement(board_, "Qualification", "Aucun combattant dans cette case.");
    return;
  }
  // Named now: the questions below may let the board redraw.
  const std::string libelle = libelle_resultat(nom_affiche(*board_->plan().boite(slot)->combattant), slot);
  // The analysis tells where the winner goes, who already occupies that place, and which winner
  // the following fight already has.
  const AnalyseClic analyse = analyser_clic(ctx, slot);
  if (!analyse.destination || analyse.occupant == id) return;  // nowhere to go, or already recorded
  // The branch of a replaced fighter is cleared with the result itself, so that a later cancel
  // leaves it whole.
  if (analyse.occupant && !accepter_remplacement(slot, *analyse.destination)) return;
  // A fight decided while one corner waited: the newcomer never met its winner.
  std::optional<long long> resultat_annule;
  // With occupant 12 and result 12, the replacement question has already covered it. With no
  // occupant and result 34, or occupant 12 and result 34, this second question is asked and 34 is
  // passed on as the result to cancel.
  if (analyse.resultat && analyse.resultat != analyse.occupant) {
    if (!accepter_effacement_resultat(slot, *analyse.destination, *analyse.resultat)) return;
    resultat_annule = analyse.resultat;
  }
  // Outlined only now, so the refusals above have nothing to put back.
  Surbrillance surbrillance(board_->scene(), slot);
  const auto methode = confirmer_et_choisir_methode(slot, *analyse.destination);
  if (!methode) {
    surbrillance.restaurer();
    return;
  }
  // The replaced fighter and the cancelled result go in the same call as the new result, so one
  // write carries the whole change.
  const auto r = board_->ecrire([&] { return qualifier(ctx, {*id, slot, *methode, analyse.occupant, resultat_annule}); });
  if (!r.succes) {
    surbrillance.restaurer();
    dialogues().erreur(board_, "Erreur", avec_cause(TEXTE_ECHEC_QUALIFICATION, r.erreur));
    return;
  }
  // The label was built before the write, so the history names the fighter as shown when the click
  // was made.
  if (r.instantane) undo_stack_.empiler(*r.instantane, libelle);
  afficher_statut({});  // it spoke of an undo or redo before this result
  maj_bouton_annuler();
  board_->dessiner();
  // Comes last because it appends to the status line; before the clearing above, its message would
  // be wiped.
  annoncer_sauvegardes();
}

// With a snapshot, a cancel takes it off the stack, while a new result is pushed only if `empiler`
// is set. Without one, the stack is left alone and just the status line and button follow.
void QualificationTableau::apres_bord_cage(bool annulation, const InstantaneQualification* s, const std::string& libelle,
                                           const std::string& statut, bool empiler) {
  if (s && annulation) undo_stack_.retirer(*s);
  else if (s && empiler) undo_stack_.empiler(*s, libelle);
  afficher_statut(statut);
  maj_bouton_annuler();
  // The board that takes the result tells of the automatic snapshots, as after its own write.
  if (empiler) annoncer_sauvegardes();
}

// In the status line rather than a box: the operator entering results is not stopped, and the
// line stays until the next result.
void QualificationTableau::annoncer_sauvegardes() {
  const auto m = message_sauvegardes(db_path_);
  if (!m || !ligne_statut_) return;
  const QString avant = ligne_statut_->text();
  // Keeps the text already there: a status "A" and a notice "B" give "A   B", while an empty line
  // shows "B" alone.
  afficher_statut((avant.isEmpty() ? std::string() : avant.toStdString() + "   ") + m->texte);
}

// The box must exist in the plan, since it is dereferenced unchecked. An empty result means there
// is no fighter in it or the lookup by name gave none.
std::optional<long long> QualificationTableau::fighter_id(const ContexteTableau& ctx, const std::string& slot) const {
  const auto& combattant = board_->plan().boite(slot)->combattant;
  if (!combattant) return std::nullopt;
  // The box carries the id read from the fight's corner; only a fighter known from the draw alone
  // is looked up by name.
  if (combattant->id) return combattant->id;
  return _trouver_id_combattant(db_path_, ctx.categorie, combattant->nom, combattant->prenom, combattant->club);
}

// Only asks; the branch is cleared later, by the write. A destination that is the winner's place
// is named by a word instead of a label.
bool QualificationTableau::accepter_remplacement(const std::string& slot, const Destination& dest) const {
  const std::string nom_dest = dest.vainqueur() ? "vainqueur" : _label_for_slot(dest.slot);
  const std::string texte = "Le combattant sélectionné va remplacer :\n- " + nom_dest + "\n\nSource choisie :\n- " +
                            _label_for_slot(slot) +
                            "\n\nCette modification invalide la suite de la branche.\nVoulez-vous vider "
                            "automatiquement cette branche puis continuer ?";
  return dialogues().question_oui_non(board_, "Qualification avec réinitialisation", texte);
}

bool QualificationTableau::accepter_effacement_resultat(const std::string& slot, const Destination& dest,
                                                       long long vainqueur) const {
  std::string nom_vainqueur = "vide";
  // The winner is looked for in the destination box and in the one facing it. If neither holds
  // that id on the drawing, the text keeps "vide".
  for (const auto& s : {std::optional<std::string>(dest.slot), _slot_adversaire(dest.slot)}) {
    const BoiteDessinee* b = s ? board_->plan().boite(*s) : nullptr;
    if (b && b->combattant && b->combattant->id == vainqueur) nom_vainqueur = _label_for_slot(*s);
  }
  const std::string texte = "Le combat suivant a déjà un résultat :\n- vainqueur : " + nom_vainqueur +
                            "\n\nSource choisie :\n- " + _label_for_slot(slot) +
                            "\n\nCe résultat sera effacé : ce combat reste à disputer.\nVoulez-vous vider "
                            "automatiquement cette branche puis continuer ?";
  return dialogues().question_oui_non_defaut_non(board_, "Qualification avec réinitialisation", texte);
}

// Two levels of optional: an empty outer one means the operator gave up, an empty inner one means
// go on without a method, and a filled one holds the trimmed label. The dialog's "" thus becomes
// an empty inner value.
std::optional<std::optional<std::string>> QualificationTableau::confirmer_et_choisir_methode(const std::string& slot,
                                                                                            const Destination& dest) const {
  const auto adversaire = _slot_adversaire(slot);
  const BoiteDessinee* boite_adverse = adversaire ? board_->plan().boite(*adversaire) : nullptr;
  // No facing slot, no box for it, no fighter in it or an id of 0 are all treated as a missing
  // opponent and need an extra confirmation before the method is asked.
  if (!boite_adverse || !boite_adverse->combattant || boite_adverse->combattant->id == 0) {
    const BoiteDessinee* boite = board_->plan().boite(slot);
    const std::string nom_aff = boite && boite->combattant ? nom_affiche(*boite->combattant) : "ce combattant";
    const std::string texte = "Attention : " + nom_aff + " n'a pas d'adversaire dans ce combat.\n\nCase adverse : " +
                              (adversaire ? _label_for_slot(*adversaire) : std::string("vide")) +
                              "\n\nConfirmer malgré tout la qualification " + _libelle_tour_depuis_slot(dest.slot) + " ?";
    // Letting a fighter through alone is rarely meant: Return says no.
    if (!dialogues().question_oui_non_defaut_non(board_, "Confirmation requise", texte)) return std::nullopt;
  }
  const auto choix = demander_methode_victoire(board_, db_config_, db_path_);
  if (!choix) return std::nullopt;
  return choix->empty() ? std::optional<std::string>() : std::optional<std::string>(trim(*choix));
}

void QualificationTableau::annuler_derniere_qualification() {
  const std::string& categorie = board_->navigation().categorie();
  // The undo runs inside `ecrire`, like a new result, and its outcome goes to `apres_operation`;
  // false there selects the wording for a cancel.
  apres_operation(board_->ecrire([&] { return undo_stack_.annuler_derniere(db_path_, categorie); }), false);
}

void QualificationTableau::retablir_derniere_qualification() {
  const std::string& categorie = board_->navigation().categorie();
  apres_operation(board_->ecrire([&] { return undo_stack_.retablir_derniere(db_path_, categorie); }), true);
}

// The common end of undo and redo. When there was nothing to do, the status text and drawing stay
// as they are and only the button and the notice are refreshed.
void QualificationTableau::apres_operation(const HistoriqueQualifications::Operation& op, bool retablissement) {
  using Issue = HistoriqueQualifications::Issue;
  if (op.issue == Issue::Echec) {
    // Emptied before the error box opens, so an earlier success message is not left showing behind
    // it.
    afficher_statut({});
    dialogues().erreur(board_, "Erreur", retablissement ? texte_echec_retablissement(op.erreur, op.libelle)
                                                        : texte_echec_annulation(op.erreur, op.libelle));
  } else if (op.issue != Issue::Rien) {
    afficher_statut(texte_statut(op));
  }
  // A failure redraws as well as a success.
  if (op.issue != Issue::Rien) board_->dessiner();
  maj_bouton_annuler();
  annoncer_sauvegardes();
}

void QualificationTableau::afficher_statut(const std::string& texte) {
  if (ligne_statut_) ligne_statut_->setText(qstr(texte));
}

void QualificationTableau::maj_bouton_annuler() {
  if (!bouton_annuler_) return;
  // Asked for the category on screen, so the button can be off while another category still has
  // results to cancel.
  const bool possible = undo_stack_.peut_annuler(board_->navigation().categorie());
  bouton_annuler_->configure(OptionsBouton{.state = std::string(possible ? ETAT_NORMAL : "disabled")});
}

bool QualificationTableau::retablissement_possible() const {
  return undo_stack_.peut_retablir(board_->navigation().categorie());
}

// Must be called once the navigation is on the new category, which the button reads. The old
// status spoke of the category just left; the undo stack itself is not touched.
void QualificationTableau::apres_changement_categorie() {
  afficher_statut({});
  maj_bouton_annuler();
}

// Drops the history of the category on screen only. `CorrectionsTableau` calls it after an
// exchange or a new draw, when the stored results no longer fit the fighters in the boxes.
void QualificationTableau::oublier_categorie() {
  undo_stack_.oublier(board_->navigation().categorie());
  maj_bouton_annuler();
}

}  // namespace korvalis
