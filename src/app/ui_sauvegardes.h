#pragma once
// "💾 SAUVEGARDES": the loaded competition's automatic snapshots, newest first, with their date and
// time, action and counts; one can be restored (after a confirmation naming its date), and the
// folder opened with the system.
#include <QPointer>
#include <QWidget>

#include <filesystem>
#include <string>
#include <vector>

#include "store/instantanes.h"

class QLabel;
class QTreeWidget;

namespace korvalis {

class MenuPrincipal;

class FenetreSauvegardes : public QWidget {
  Q_OBJECT

 public:
  // Built, placed and shown as a modal popup over the main window (objectName "sauvegardes").
  explicit FenetreSauvegardes(MenuPrincipal& menu);

  QTreeWidget* table() const { return table_; }
  const std::vector<Instantane>& instantanes() const { return instantanes_; }

  // Reads the folder again and selects the newest snapshot.
  void charger();
  // "Restaurer": the selected snapshot replaces the competition's database.
  void restaurer();
  // "Ouvrir le dossier" (created first when missing).
  void ouvrir_dossier();

 private:
  QPointer<MenuPrincipal> menu_;
  std::filesystem::path db_path_;
  std::vector<Instantane> instantanes_;
  QTreeWidget* table_ = nullptr;
  QLabel* vide_ = nullptr;
};

// Before a competition is chosen: finishes the restorations a kill interrupted in the competitions
// folder `racine`, and offers the sound snapshot of a competition left with only its damaged file.
void reprendre_competitions_interrompues(QWidget* parent, const std::filesystem::path& racine);

}  // namespace korvalis
