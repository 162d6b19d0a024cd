#pragma once
// "Qualité du tirage": per category, the first-round fights between club-mates of the stored draw,
// the fewest any draw could have had, and whether the difference was avoidable; the fights of the
// category chosen below. The dispatch window and the board open it.
#include <QDialog>
#include <QPointer>

#include <filesystem>
#include <vector>

#include "store/rapport_tirage.h"

class QLabel;
class QTreeWidget;

namespace korvalis {

class FenetreQualiteTirage : public QDialog {
  Q_OBJECT

 public:
  FenetreQualiteTirage(QWidget* parent, std::vector<QualiteTirageCategorie> rapport);

  // The categories' columns, then the total row (last).
  static constexpr int COLONNE_RENCONTRES = 1;
  static constexpr int COLONNE_MINIMUM = 2;
  static constexpr int COLONNE_VERDICT = 3;

 private:
  void montrer_rencontres(int categorie);

  std::vector<QualiteTirageCategorie> rapport_;
  QTreeWidget* categories_ = nullptr;
  QTreeWidget* rencontres_ = nullptr;
  QLabel* titre_rencontres_ = nullptr;
};

// Reads the file's report and shows the window over `parent` (modal, not waited for); an unreadable
// file is an error box instead, and nothing is returned.
QPointer<FenetreQualiteTirage> ouvrir_qualite_tirage(QWidget* parent, const std::filesystem::path& db_path);

}  // namespace korvalis
