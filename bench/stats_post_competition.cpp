// The results in figures of a large finished event, as the post-competition window computes them on
// opening: 1,350 fighters in 60 clubs and 150 categories, 1,200 decided fights; then a finished
// championship of 5,000 and 20,000 fighters.
#include <benchmark/benchmark.h>

#include <filesystem>

#include "championnat.h"
#include "registre_synthetique.h"
#include "resultats_synthetiques.h"
#include "stats/stats_post_competition.h"

namespace {

void BM_resultats_1350_combattants_1200_combats(benchmark::State& state) {
  const korvalis::bench::DossierBench dossier("korvalis-bench-resultats-");
  const auto competition = dossier.chemin() / "competition.db";
  korvalis::bench::creer_evenement_termine(competition);
  for (auto _ : state) {
    const korvalis::StatsPostCompetition s = korvalis::_compute_stats(competition);
    benchmark::DoNotOptimize(s.fighters_rows.data());
  }
}
BENCHMARK(BM_resultats_1350_combattants_1200_combats)->Unit(benchmark::kMillisecond);

void BM_resultats_championnat_termine(benchmark::State& state) {
  const auto& c = korvalis::bench::championnat(static_cast<int>(state.range(0)), korvalis::bench::EtatChampionnat::Termine);
  std::size_t lignes = 0;
  for (auto _ : state) {
    const korvalis::StatsPostCompetition s = korvalis::_compute_stats(c.base());
    lignes = s.fighters_rows.size();
    benchmark::DoNotOptimize(s.fighters_rows.data());
  }
  state.counters["combattants"] = static_cast<double>(c.combattants());
  state.counters["lignes_combattants"] = static_cast<double>(lignes);
}
BENCHMARK(BM_resultats_championnat_termine)->Apply(korvalis::bench::tailles_championnat)->Unit(benchmark::kMillisecond);

}  // namespace
