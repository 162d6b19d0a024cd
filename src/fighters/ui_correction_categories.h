#pragma once
// The category correction dialog of the register: unknown labels grouped on the left, the
// replacement on the right with a suggestion, applied to a whole group at once.
#include <QPointer>
#include <QWidget>

#include <vector>

#include "fighters/correction_categories.h"

class QComboBox;
class QLabel;
class QListWidget;

namespace korvalis {

class GestionCombattants;

class DialogueCorrectionCategories : public QWidget {
  Q_OBJECT

 public:
  // Built, placed and shown as a modal popup over the register (objectName "correction_categories").
  DialogueCorrectionCategories(GestionCombattants& registre, std::vector<GroupeCategorie> groupes,
                               std::vector<std::string> remplacements);

  const std::vector<GroupeCategorie>& groupes() const { return groupes_; }
  QListWidget* liste() const { return liste_; }
  QComboBox* remplacement() const { return remplacement_; }
  QLabel* info() const { return info_; }

  void selectionner_groupe(int index);
  // "✅ Appliquer"; a write error goes up to the button.
  void appliquer();

 private:
  void remplir_liste();
  void selection_changee();

  QPointer<GestionCombattants> registre_;
  std::vector<GroupeCategorie> groupes_;
  std::vector<std::string> remplacements_;
  QListWidget* liste_ = nullptr;
  QComboBox* remplacement_ = nullptr;
  QLabel* info_ = nullptr;
};

}  // namespace korvalis
