#pragma once
// Results on the bracket board: the double click on a winner's box with its questions (the
// replacement, a fighter without opponent, the victory method), the undo of the last results and
// the state of the undo button. The board window owns one and hands it its clicks and Ctrl+Z; the
// writes are the core's (qualification.h, annulation.h), and the board redraws from the database.
#include <QObject>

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
                       GradientCanvasButton* bouton_annuler);

  // A double click on the box of `tag` ("slot_" + code).
  void on_box_double_click(const std::string& tag);
  void annuler_derniere_qualification();
  // Enables the undo button exactly when there is something to undo.
  void maj_bouton_annuler();
  // The category changed: its history goes.
  void vider();
  // The box label the questions name: "NOM Prénom (club)", or "vide".
  std::string _label_for_slot(const std::string& slot) const;

  const HistoriqueQualifications& undo_stack() const { return undo_stack_; }
  bool qualif_in_progress() const { return qualif_in_progress_; }

 private:
  void qualifier_box(const std::string& slot);
  // The id of the fighter a box shows, or none.
  std::optional<long long> fighter_id(const ContexteTableau& ctx, const std::string& slot) const;
  // "Yes" to replacing the fighter already at the destination.
  bool accepter_remplacement(const std::string& slot, const Destination& dest) const;
  // The lone fighter's confirmation, then the victory method: none when the operator stops; an
  // empty method when the winner is to be recorded without one.
  std::optional<std::optional<std::string>> confirmer_et_choisir_methode(const std::string& slot,
                                                                        const Destination& dest) const;
  // After a write: that the automatic snapshots stopped, or work again, once.
  void annoncer_sauvegardes() const;

  VisualisationTableau* board_;
  std::filesystem::path db_path_;
  std::filesystem::path db_config_;
  GradientCanvasButton* bouton_annuler_;
  HistoriqueQualifications undo_stack_;
  bool qualif_in_progress_ = false;
};

}  // namespace korvalis
