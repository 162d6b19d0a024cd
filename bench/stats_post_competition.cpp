// The results in figures of a large finished event, as the post-competition window computes them on
// opening: 1,350 fighters in 60 clubs and 150 categories, 1,200 decided fights; then a finished
// championship of 5,000 and 20,000 fighters. Beside them, the podiums and medal table of the same
// files, which the window reads on opening too.
#include <benchmark/benchmark.h>

#include <filesystem>

#include "championnat.h"
#include "registre_synthetique.h"
#include "resultats_synthetiques.h"
#include "stats/palmares.h"
#include "stats/stats_post_competition.h"

namespace {

// The folder and its file are made before the loop, so their cost is not measured. Each iteration
// computes the figures again from the file and also pays for freeing them.
void BM_resultats_1350_combattants_1200_combats(benchmark::State& state) {
  const korvalis::bench::DossierBench dossier("korvalis-bench-resultats-");
  const auto competition = dossier.chemin() / "competition.db";
  korvalis::bench::creer_evenement_termine(competition);
  for (auto _ : state) {
    const korvalis::StatsPostCompetition s = korvalis::_compute_stats(competition);
    // Handing the pointer to the library keeps the compiler from dropping a result that nothing
    // else reads.
    benchmark::DoNotOptimize(s.fighters_rows.data());
  }
}
BENCHMARK(BM_resultats_1350_combattants_1200_combats)->Unit(benchmark::kMillisecond);

// Same computation on a finished championship, whose size comes from the benchmark's argument. It
// only reads the file, so nothing has to be restored between iterations.
void BM_resultats_championnat_termine(benchmark::State& state) {
  const auto& c = korvalis::bench::championnat(static_cast<int>(state.range(0)), korvalis::bench::EtatChampionnat::Termine);
  // Kept outside the loop because the figures are destroyed with each iteration; the last count is
  // reported beside the number of fighters, which lets a reader check that rows were really
  // produced.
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

// Uses its own folder prefix and builds the event again, so it does not depend on the benchmark
// above having run.
void BM_palmares_1350_combattants_1200_combats(benchmark::State& state) {
  const korvalis::bench::DossierBench dossier("korvalis-bench-palmares-");
  const auto competition = dossier.chemin() / "competition.db";
  korvalis::bench::creer_evenement_termine(competition);
  for (auto _ : state) {
    const korvalis::Palmares p = korvalis::lire_palmares(competition);
    benchmark::DoNotOptimize(p.podiums.data());
  }
}
BENCHMARK(BM_palmares_1350_combattants_1200_combats)->Unit(benchmark::kMillisecond);

void BM_palmares_championnat_termine(benchmark::State& state) {
  const auto& c = korvalis::bench::championnat(static_cast<int>(state.range(0)), korvalis::bench::EtatChampionnat::Termine);
  std::size_t decides = 0;
  for (auto _ : state) {
    const korvalis::Palmares p = korvalis::lire_palmares(c.base());
    // This count is taken inside the timed loop, so its small cost is part of the measure.
    decides = p.nombre_decides();
    benchmark::DoNotOptimize(p.podiums.data());
  }
  state.counters["combattants"] = static_cast<double>(c.combattants());
  // The counter holds the number of decided podiums, which can be lower than the number of entries
  // in the list.
  state.counters["podiums"] = static_cast<double>(decides);
}
BENCHMARK(BM_palmares_championnat_termine)->Apply(korvalis::bench::tailles_championnat)->Unit(benchmark::kMillisecond);

}  // namespace
