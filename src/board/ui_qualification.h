#pragma once
// Results on the bracket board: the double click on a winner's box with its questions (the
// replacement, a decided fight to clear, a fighter without opponent, the victory method), the undo
// and redo of results with the undo button's state and the status line that says what they did.
// The board window owns one and hands it its clicks and keys; the writes are the core's
// (qualification.h, annulation.h), and the board redraws from the database.
#include <QObject>

class QLabel;

#include <filesystem>
#include <optional>
#include <string>

#include "board/annulation.h"

namespace korvalis {

class GradientCanvasButton;
class VisualisationTableau;

class QualificationTableau : public QObject {
  Q_OBJECT

 public:
  QualificationTableau(VisualisationTableau* board, std::filesystem::path db_path, std::filesystem::path db_config,
                       GradientCanvasButton* bouton_annuler, QLabel* ligne_statut = nullptr);

  // A double click on the box of `tag` ("slot_" + code).
  void on_box_double_click(const std::string& tag);
  // A result entered beside a cage, `s` its snapshot when there is one: on this board's undo list
  // when `empiler` (one board of the competition takes it, as after a double click); with
  // `annulation`, taken back there, it leaves the undo and redo lists. `statut` in the status line.
  void apres_bord_cage(bool annulation, const InstantaneQualification* s, const std::string& libelle,
                       const std::string& statut, bool empiler);
  void annuler_derniere_qualification();
  void retablir_derniere_qualification();
  // Enables the undo button exactly when the category shown has something to undo.
  void maj_bouton_annuler();
  // Another category is shown: the buttons follow its own history, the status line is cleared.
  void apres_changement_categorie();
  // The category's draw was corrected (swap, new draw): its history no longer fits it.
  void oublier_categorie();
  // The box label the questions name: "NOM Prénom (club)", or "vide".
  std::string _label_for_slot(const std::string& slot) const;

  const HistoriqueQualifications& undo_stack() const { return undo_stack_; }
  bool qualif_in_progress() const { return qualif_in_progress_; }
  bool retablissement_possible() const;

  // Tells once, after a write of the board, that the automatic snapshots stopped or work again.
  void annoncer_sauvegardes();

 private:
  void qualifier_box(const std::string& slot);
  // The id of the fighter a box shows, or none.
  std::optional<long long> fighter_id(const ContexteTableau& ctx, const std::string& slot) const;
  // "Yes" to replacing the fighter already at the destination.
  void apres_operation(const HistoriqueQualifications::Operation& op, bool retablissement);
  void afficher_statut(const std::string& texte);
  bool accepter_remplacement(const std::string& slot, const Destination& dest) const;
  // "Yes" to clearing the result already recorded on the destination fight, won by `vainqueur`.
  bool accepter_effacement_resultat(const std::string& slot, const Destination& dest, long long vainqueur) const;
  // The lone fighter's confirmation, then the victory method: none when the operator stops; an
  // empty method when the winner is to be recorded without one.
  std::optional<std::optional<std::string>> confirmer_et_choisir_methode(const std::string& slot,
                                                                        const Destination& dest) const;

  VisualisationTableau* board_;
  std::filesystem::path db_path_;
  std::filesystem::path db_config_;
  GradientCanvasButton* bouton_annuler_;
  QLabel* ligne_statut_;
  HistoriqueQualifications undo_stack_;
  bool qualif_in_progress_ = false;
};

}  // namespace korvalis
