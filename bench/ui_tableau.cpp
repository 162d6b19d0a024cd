// The bracket board of a large event: 150 categories dispatched over 10 cages. What one drawing
// of a 16-fighter bracket costs (the refresh's readings, the plan and the scene items), and
// "Suivant" walking the event (navigation, readings and drawing of each bracket). The board must
// redraw within a frame.
#include <benchmark/benchmark.h>

#include <QApplication>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "board/geometrie_tableau.h"
#include "board/navigation_tableau.h"
#include "board/ui_tableaux.h"
#include "dispatch/validation_dispatch.h"
#include "sortie_muette.h"
#include "store/config_globale.h"
#include "store/gestion_bdd.h"
#include "store/sqlite_outils.h"

namespace {

namespace fs = std::filesystem;

constexpr const char* CATEGORIE_16 = "Catégorie 13";

struct Evenement {
  fs::path dossier;
  fs::path base;
  fs::path config;

  Evenement() {
    dossier = fs::temp_directory_path() / "korvalis-bench-tableau";
    fs::remove_all(dossier);
    fs::create_directories(dossier);
    base = dossier / "Open.db";
    config = dossier / "config_globale.db";
    korvalis::initialiser_structure_competition(base, "Open");
    korvalis::initialiser_db_globale(config);
    std::mt19937 alea(150);
    std::vector<std::vector<std::string>> cages(10);
    {
      auto db = korvalis::ouvrir_base(base);
      SQLite::Transaction t(db);
      SQLite::Statement ins(db, "INSERT INTO combattants (nom, prenom, club, categorie, dossier_valide, poids_valide) "
                                "VALUES (?, 'Prénom', ?, ?, 1, 1)");
      int inscrits = 0;
      for (int c = 0; c < 150; ++c) {
        // 2 to 14 fighters, then one of 16 and one split into two pools of 12, in every 15.
        const int n = c % 15 == 14 ? 24 : c % 15 == 13 ? 16 : 2 + c % 15;
        const std::string nom = "Catégorie " + std::to_string(c);
        for (int k = 0; k < n; ++k, ++inscrits) {
          ins.reset();
          ins.bind(1, "Nom" + std::to_string(inscrits));
          ins.bind(2, "Club " + std::to_string(std::uniform_int_distribution<int>(1, 40)(alea)));
          ins.bind(3, nom);
          ins.exec();
        }
        cages[static_cast<std::size_t>(c % 10)].push_back(nom);
      }
      t.commit();
    }
    korvalis::GenerateurAleatoire gen(1);
    korvalis::bench::SortieMuette muette;
    korvalis::valider_dispatch(base, cages, gen);
  }
  ~Evenement() { fs::remove_all(dossier); }
};

Evenement& evenement() {
  static Evenement e;
  return e;
}

// The Qt-free part of a drawing: one refresh's readings and the plan.
void BM_lectures_et_plan_16(benchmark::State& state) {
  auto& e = evenement();
  const auto valides = korvalis::get_combattants_valides_par_categorie(e.base);
  std::vector<std::pair<std::string, int>> tailles;
  for (const auto& c : valides) tailles.emplace_back(c.categorie, static_cast<int>(c.combattants.size()));
  korvalis::NavigationTableau nav(tailles, CATEGORIE_16, e.base);
  nav.charger_categorie(CATEGORIE_16);
  for (auto _ : state) {
    const auto lecture = nav.relire_pour_dessin();
    const auto plan = korvalis::planifier_dessin(nav._n_affichage(), lecture, 1200, 700, 1.0);
    benchmark::DoNotOptimize(plan.boites.size());
  }
}
BENCHMARK(BM_lectures_et_plan_16)->Unit(benchmark::kMillisecond);

// The whole drawing in the window: readings, plan, scene items, counter and panel.
// A board on the smallest screen, opened and laid out.
std::unique_ptr<korvalis::VisualisationTableau> ouvrir_board() {
  auto& e = evenement();
  auto board = std::make_unique<korvalis::VisualisationTableau>(
      nullptr, korvalis::get_combattants_valides_par_categorie(e.base), "", "Open", e.base, e.config);
  board->resize(1366, 720);
  QCoreApplication::processEvents();
  return board;
}

void BM_dessin_tableau_16(benchmark::State& state) {
  auto board_ouvert = ouvrir_board();
  auto& board = *board_ouvert;
  board.charger_categorie(CATEGORIE_16);
  for (auto _ : state) {
    board.dessiner();
    benchmark::DoNotOptimize(board.plan().boites.size());
  }
  state.counters["boites"] = static_cast<double>(board.plan().boites.size());
}
BENCHMARK(BM_dessin_tableau_16)->Unit(benchmark::kMillisecond);

// "Suivant" through the event, one step per iteration (pools and finals included).
void BM_suivant(benchmark::State& state) {
  auto board = ouvrir_board();
  for (auto _ : state) {
    board->next_category();
    benchmark::DoNotOptimize(board->nombre_dessins());
  }
}
BENCHMARK(BM_suivant)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
