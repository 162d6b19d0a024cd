#pragma once
// The disciplines and categories editor: the reference list of disciplines and, for each, its
// standard categories with their fight rules. A thin window over ReferentielBdd: it gathers input,
// calls the core and shows the result; every change is written at once and the table reloaded.
#include <QWidget>

#include <optional>
#include <vector>

#include "reference/referentiel_bdd.h"

class QComboBox;
class QLineEdit;
class QTreeWidget;
class QTreeWidgetItem;

namespace korvalis {

class GestionReferentiel : public QWidget {
  Q_OBJECT

 public:
  // A top-level window of its own (not modal) over the configuration database of the user; it shows
  // itself maximised and is deleted when closed.
  explicit GestionReferentiel(QWidget* parent);

  void charger_disciplines();
  void charger_categories();
  void creer_discipline();
  void _reset_filtres();
  void ajouter();
  void dupliquer_categorie();
  void modif_groupee(Champ champ);
  void modifier_valeur_unique(QTreeWidgetItem* item, int colonne);
  void supprimer();

  // The discipline the choice box designates, if any.
  std::optional<long long> discipline_selectionnee() const;

 protected:
  bool eventFilter(QObject* cible, QEvent* evenement) override;

 private:
  void construire_interface();
  void afficher(const Message& message, QWidget* parent = nullptr);
  // The categories of the selected rows, in display order.
  std::vector<const CategorieType*> selection() const;
  // A whole-number prompt that asks again while the answer is below `minimum`.
  std::optional<long long> demander_entier(const std::string& titre, const std::string& question,
                                           std::optional<long long> initiale, long long minimum);
  void remplir_disciplines(std::optional<long long> a_selectionner);

  ReferentielBdd bdd_;
  std::vector<DisciplineListee> disciplines_;
  std::vector<CategorieType> lignes_;  // one per table row, in display order

  QComboBox* choix_discipline_ = nullptr;
  QLineEdit* recherche_ = nullptr;
  QLineEdit* saisie_libelle_ = nullptr;
  QTreeWidget* table_ = nullptr;
};

}  // namespace korvalis
