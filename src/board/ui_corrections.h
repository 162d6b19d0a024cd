#pragma once
// Corrections and printing on the bracket board: the exchange of two fighters picked by right click
// or Ctrl + left click (boxes outlined in purple, the selection held by slot code across redraws),
// the new draw of "RELANCER LE TIRAGE" and the state of that button, and the two print buttons. The
// board window owns one and hands it its clicks and each drawing; the writes are the core's
// (corrections_tableau.h) and the documents those of export_pdf.h.
#include <QObject>
#include <QPen>

#include <filesystem>
#include <optional>
#include <string>

#include "bracket/cible_bracket.h"
#include "store/gestion_bdd.h"

namespace korvalis {

class GradientCanvasButton;
class VisualisationTableau;

inline constexpr const char* COULEUR_SELECTION_ECHANGE = "#8e44ad";

class CorrectionsTableau : public QObject {
  Q_OBJECT

 public:
  // Takes the board's "RELANCER LE TIRAGE", "IMPRIMER CE TABLEAU" and "IMPRIMER TOUT LE RECUEIL"
  // buttons by their object names and gives them their commands.
  CorrectionsTableau(VisualisationTableau* board, std::filesystem::path db_path, std::filesystem::path db_config,
                     std::string nom_competition, CombattantsParCategorie dictionnaire_categories);

  // A right click or Ctrl + left click on the box of `tag` ("slot_" + code).
  void on_box_swap_click(const std::string& tag);
  // A left click on the canvas away from every box: the pending selection is dropped.
  void on_canvas_click();
  void _clear_swap_selection();
  // After every drawing: the selection outlined again on the new boxes (dropped when the category,
  // the mode or the pool changed), and the new draw's button following the lock.
  void apres_dessin();
  void maj_bouton_relancer();

  void relancer();
  void imprimer_un();
  void imprimer_tous();

  // The selected slots, first then second; empty when none.
  std::optional<std::string> slot_selectionne() const;

 private:
  struct Selection {
    std::string slot;
    std::optional<std::string> second;
    std::string categorie;  // where it was made: a selection never crosses to another bracket
    CibleBracket cible;
  };

  bool _box_est_vide(const std::string& slot) const;
  bool _tirage_complet_ui();
  void echanger(const std::string& slot_a, const std::string& slot_b);
  // Outlines the box of a slot in purple (its width at least 4), or puts its outline back.
  void surligner(const std::string& slot, bool actif);

  VisualisationTableau* board_;
  std::filesystem::path db_path_;
  std::filesystem::path db_config_;
  std::string nom_competition_;
  CombattantsParCategorie dictionnaire_categories_;
  GradientCanvasButton* bouton_relancer_ = nullptr;
  std::optional<Selection> swap_selection_;
  // Whether the category has a result, and for which category and reading of the board.
  struct Commencee {
    std::string categorie;
    int changements = 0;
    bool commencee = false;
  };
  std::optional<Commencee> commencee_;
};

}  // namespace korvalis
