#pragma once
// The victory methods editor: the global list of methods on the left, the methods a discipline
// allows, in the board's order, on the right. A thin modal window over MethodesVictoireBdd: every
// change is written at once and both lists are rebuilt from the database, keeping the selections.
#include <QWidget>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "reference/methodes_victoire_bdd.h"

class QComboBox;
class QGroupBox;
class QHBoxLayout;
class QLineEdit;
class QTreeWidget;
class QTreeWidgetItem;
class QVBoxLayout;

namespace korvalis {

class RoutageMolette;

class GestionMethodesVictoireFusion : public QWidget {
  Q_OBJECT

 public:
  // A modal popup over `parent`; it shows itself and is deleted when closed. It opens on the
  // discipline given (the loaded competition's) when that one is active, else on the first.
  GestionMethodesVictoireFusion(QWidget* parent, const std::filesystem::path& config_db,
                                std::optional<long long> discipline_ouverture = std::nullopt);
  ~GestionMethodesVictoireFusion() override;

  void _refresh_tables();
  void ajouter();
  void modifier_selection();
  void supprimer_selection();
  void _ajouter_a_discipline();
  void _retirer_de_discipline();
  void _monter_selection();
  void _descendre_selection();
  void _on_tree_all_double_click(QTreeWidgetItem* item);
  void _on_tree_disc_double_click(QTreeWidgetItem* item);

  std::optional<long long> discipline_selectionnee() const;
  std::optional<long long> methode_editee() const { return methode_editee_; }

 private:
  void construire_interface();
  QHBoxLayout* construire_entete();
  QGroupBox* construire_cadre_toutes();
  QVBoxLayout* construire_transferts();
  QGroupBox* construire_cadre_autorisees();
  void brancher_listes();  // double clicks, Return on a row, the wheel
  void charger_disciplines(std::optional<long long> discipline_ouverture);
  // The family drop-down follows the typed label (the default rule) until the user picks one.
  void suivre_libelle(const QString& texte);
  void montrer_famille(const std::string& famille);
  std::string famille_choisie() const;
  // Shows the failure of a write, if any; true when it landed.
  bool abouti(const Ecriture& ecriture);
  // The selected discipline; none after warning that one must be chosen.
  std::optional<long long> discipline_ou_avertir();
  // Method ids of the selected rows of a list, in list order.
  std::vector<long long> selection(QTreeWidget* liste) const;
  // The method to modify or delete: first selected on the left, else on the right, else the edited one.
  std::optional<long long> methode_visee() const;
  // Selects the row of this method (alone), makes it the current row and scrolls it into view.
  bool montrer(QTreeWidget* liste, long long methode_id);
  void double_clic(QTreeWidget* liste, QTreeWidgetItem* item);
  void deplacer(Sens sens);
  void vider_saisie();

  MethodesVictoireBdd bdd_;
  std::vector<DisciplineListee> disciplines_;  // the active disciplines, in the choice box's order
  std::optional<long long> methode_editee_;
  bool famille_imposee_ = false;  // picked by the user or loaded with a method: typing keeps it

  QComboBox* choix_discipline_ = nullptr;
  QGroupBox* cadre_autorisees_ = nullptr;
  QTreeWidget* liste_toutes_ = nullptr;
  QTreeWidget* liste_discipline_ = nullptr;
  QLineEdit* saisie_libelle_ = nullptr;
  QComboBox* choix_famille_ = nullptr;
  RoutageMolette* molette_ = nullptr;
};

}  // namespace korvalis
