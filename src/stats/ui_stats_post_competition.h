#pragma once
// The post-competition statistics window: the figures of stats_post_competition.h in tabs (summary
// texts, tables, a searchable fighter list with its details, bar and pie charts) and their exports
// as CSV files and a PDF report in the competition's "Stats" folder, and the podiums with the medal
// table ("Palmarès") and their own exports. Not modal; only reads the database. What it shows and
// writes is built in rapport_stats_post.h and rapport_palmares.h.
#include <QTimer>
#include <QWidget>

#include <array>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "stats/palmares.h"
#include "stats/rapport_stats_post.h"
#include "stats/stats_post_competition.h"

class QLineEdit;
class QPlainTextEdit;
class QTabWidget;
class QTreeWidget;

namespace korvalis {

// A white chart area with a thin border that paints a bar or a pie chart of its items at its own
// size whenever it is shown or resized.
class GraphiqueStats : public QWidget {
  Q_OBJECT

 public:
  enum class Genre { Barres, Camembert };
  GraphiqueStats(QWidget* parent, Genre genre);

  void definir(std::string titre, std::vector<ItemGraphique> items);
  const std::string& titre() const { return titre_; }
  const std::vector<ItemGraphique>& items() const { return items_; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  Genre genre_;
  std::string titre_;
  std::vector<ItemGraphique> items_;
};

class FenetreStatsPostCompetition : public QWidget {
  Q_OBJECT

 public:
  // Builds the window, shows it maximised and loads the figures; deleted when closed. A computation
  // that fails at opening is reported in an error box and leaves the tabs empty.
  FenetreStatsPostCompetition(QWidget* parent, std::filesystem::path db_path, std::string nom_competition = "");

  // Computes the record, then fills every tab and the charts. The computation runs first: when it
  // throws, the tabs keep what they showed and the error goes to the caller.
  void _load_all();
  void _export_csv();
  void _export_pdf();
  void _export_palmares_csv();
  void _export_palmares_pdf();

  void _redraw_graphs();
  void _schedule_fighter_filter();
  void _apply_fighter_filter();
  void _on_fighter_select();

 private:
  void _build_ui();
  QWidget* onglet_combattants();
  QWidget* onglet_graphiques();
  QWidget* onglet_palmares();
  void remplir_palmares(const Palmares& p);
  QWidget* paire_graphiques(QWidget* parent, std::size_t premier);
  void remplir_tables(const StatsPostCompetition& s);
  // The last record, computed when there is none yet (throws when it cannot be).
  const StatsPostCompetition& record();
  const Palmares& palmares();

  std::filesystem::path db_path_;
  std::string nom_competition_;
  std::optional<StatsPostCompetition> stats_;
  std::optional<Palmares> palmares_;
  FiltreCombattants filtre_;
  QTimer filtre_en_attente_;

  QTabWidget* onglets_ = nullptr;
  QPlainTextEdit* resume_ = nullptr;
  QPlainTextEdit* tournoi_ = nullptr;
  QTreeWidget* clubs_ = nullptr;
  QTreeWidget* categories_ = nullptr;
  QTreeWidget* methodes_ = nullptr;
  QTreeWidget* combattants_ = nullptr;
  QTreeWidget* vainqueurs_ = nullptr;
  QTreeWidget* uniques_ = nullptr;
  QTreeWidget* podiums_ = nullptr;
  QTreeWidget* medailles_ = nullptr;
  QLineEdit* saisie_filtre_ = nullptr;
  QPlainTextEdit* details_ = nullptr;
  // Categories (bar, pie), clubs by fighters (bar, pie), clubs by wins (bar, pie), methods (bar, pie).
  std::array<GraphiqueStats*, 8> graphiques_{};
};

}  // namespace korvalis
