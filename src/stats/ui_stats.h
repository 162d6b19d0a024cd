#pragma once
// The pre-competition statistics window: a summary of the competition, then per category the
// forecast (every registered fighter) beside the actual state (validated fighters), in three
// tables that scroll together. Modal, read-only; the figures come from stats_pre_competition.h.
#include <QTimer>
#include <QWidget>

#include <array>
#include <filesystem>
#include <string>
#include <vector>

#include "stats/stats_pre_competition.h"

class QGridLayout;
class QLabel;
class QScrollArea;
class QScrollBar;
class QTreeWidget;

namespace korvalis {

class GradientCanvasButton;

class FenetreStats : public QWidget {
  Q_OBJECT

 public:
  // Builds, fills and shows the window maximised and modal, then returns; deleted when closed.
  FenetreStats(QWidget* parent, std::filesystem::path db_path, std::string nom_competition);

  // Reads the figures and fills the tables and the summary; does nothing after its first run. A
  // competition database that cannot be read is reported, and the totals show 0.
  void afficher_stats();
  // Column widths from the width in view of the tables' frame (see disposition_stats.h).
  void _autosize_tables();

  // The row under the pointer, highlighted in the three tables; -1 for none.
  int ligne_survolee() const { return ligne_survolee_; }

 protected:
  // Releases the input grab before the window goes.
  void closeEvent(QCloseEvent* event) override;
  bool eventFilter(QObject* objet, QEvent* event) override;

 private:
  enum Table { Categories, Prevu, Reel };

  // What a row shows besides its zebra colour.
  struct Marques {
    bool plus_de_16 = false;
    bool poules_prevu = false;  // two pools or more on the forecast side
    bool poules_reel = false;
    bool total = false;
  };

  void construire_interface();
  QTreeWidget* creer_table(const char* nom, const QStringList& entetes, const char* fond);
  void remplir_resume();
  void ajouter_ligne(const std::string& id, const QStringList& categorie, const QStringList& prevu,
                     const QStringList& reel, const Marques& marques);
  void ajouter_total(const StatsPreCompetition& stats);
  void afficher_totaux_resume(const StatsPreCompetition& stats);
  void ajuster_hauteur_entetes();
  void peindre_ligne(int ligne);
  void survoler(int ligne);
  void defiler(int unites);

  std::filesystem::path db_path_;
  std::filesystem::path config_db_;
  std::string nom_competition_;
  bool stats_chargees_ = false;
  int ligne_survolee_ = -1;
  int derniere_largeur_ = 0;
  QTimer disposition_en_attente_;
  std::vector<Marques> marques_;  // one per row, the total row last

  QLabel* nom_ = nullptr;
  QLabel* discipline_ = nullptr;
  QLabel* date_ = nullptr;
  QLabel* lieu_ = nullptr;
  QLabel* inscrits_ = nullptr;
  QLabel* clubs_inscrits_ = nullptr;
  QLabel* combats_prevu_ = nullptr;
  QLabel* duree_prevu_ = nullptr;
  QLabel* valides_ = nullptr;
  QLabel* clubs_valides_ = nullptr;
  QLabel* combats_reel_ = nullptr;
  QLabel* duree_reel_ = nullptr;

  std::array<QTreeWidget*, 3> tables_{};
  QScrollBar* barre_ = nullptr;
  QWidget* cadre_tables_ = nullptr;
  QScrollArea* defilement_ = nullptr;  // summary, header band and tables, sideways when too narrow
  std::array<QGridLayout*, 3> grilles_{};  // summary, header band, tables: their columns line up
  GradientCanvasButton* quitter_ = nullptr;
};

}  // namespace korvalis
