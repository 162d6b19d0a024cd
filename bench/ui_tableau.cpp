// The bracket board of a large event: 150 categories dispatched over 10 cages. What one drawing
// of a 16-fighter bracket costs (the refresh's readings, the plan and the scene items), and
// "Suivant" walking the event (navigation, readings and drawing of each bracket). The board must
// redraw within a frame. "Suivant" and one zoom step again on a championship of 5,000 and 20,000
// fighters halfway through its day.
#include <benchmark/benchmark.h>

#include <QApplication>

#include <memory>
#include <string>
#include <vector>

#include "board/navigation_tableau.h"
#include "bracket/geometrie_tableau.h"
#include "championnat.h"
#include "board/ui_tableaux.h"
#include "evenement_dispatch.h"
#include "store/gestion_bdd.h"

namespace {

constexpr const char* CATEGORIE_16 = "Catégorie 13";

using korvalis::bench::Evenement;

// 2 to 14 fighters, then one of 16 and one split into two pools of 12, in every 15.
int taille_tableau(int c, int) { return c % 15 == 14 ? 24 : c % 15 == 13 ? 16 : 2 + c % 15; }

Evenement& evenement() {
  static Evenement e("korvalis-bench-tableau", taille_tableau, false);
  static const bool dispatche = (e.dispatcher(), true);
  (void)dispatche;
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
std::unique_ptr<korvalis::VisualisationTableau> ouvrir_board(const std::filesystem::path& base,
                                                             const std::filesystem::path& config) {
  auto board = std::make_unique<korvalis::VisualisationTableau>(
      nullptr, korvalis::get_combattants_valides_par_categorie(base), "", "Open", base, config);
  board->resize(1366, 720);
  QCoreApplication::processEvents();
  return board;
}

std::unique_ptr<korvalis::VisualisationTableau> ouvrir_board() { return ouvrir_board(evenement().base, evenement().config); }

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

const korvalis::bench::Championnat& championnat_mi_journee(const benchmark::State& state) {
  return korvalis::bench::championnat(static_cast<int>(state.range(0)), korvalis::bench::EtatChampionnat::MiJournee);
}

void BM_suivant_championnat(benchmark::State& state) {
  const auto& c = championnat_mi_journee(state);
  auto board = ouvrir_board(c.base(), c.config());
  for (auto _ : state) {
    board->next_category();
    benchmark::DoNotOptimize(board->nombre_dessins());
  }
  state.counters["combattants"] = static_cast<double>(c.combattants());
}
BENCHMARK(BM_suivant_championnat)->Apply(korvalis::bench::tailles_championnat)->Unit(benchmark::kMillisecond);

// Zooming in then out in turn, on the largest category drawn as one bracket.
void BM_zoom_championnat(benchmark::State& state) {
  const auto& c = championnat_mi_journee(state);
  auto board = ouvrir_board(c.base(), c.config());
  const auto plus_grande = std::ranges::max_element(c.categories(), {}, [](const auto& cat) {
    return cat.taille <= korvalis::TAILLE_MAX_TABLEAU ? cat.taille : 0;
  });
  board->charger_categorie(plus_grande->libelle);
  bool avant = true;
  for (auto _ : state) {
    avant ? board->zoom_in() : board->zoom_out();
    avant = !avant;
    benchmark::DoNotOptimize(board->nombre_dessins());
  }
  state.counters["combattants"] = static_cast<double>(c.combattants());
  state.counters["boites"] = static_cast<double>(board->plan().boites.size());
}
BENCHMARK(BM_zoom_championnat)->Apply(korvalis::bench::tailles_championnat)->Unit(benchmark::kMillisecond);

}  // namespace
