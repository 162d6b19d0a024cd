// Snapshots of a large event once dispatched (1,350 fighters, about 1,200 fights with results):
// one snapshot taken after an action (online backup, temporary name, rename, then the rolling
// window over a folder that holds up to 200), and what the snapshots window reads on opening.
#include <benchmark/benchmark.h>

#include <filesystem>

#include "dispatch/validation_dispatch.h"
#include "evenement_dispatch.h"
#include "sortie_muette.h"
#include "store/instantanes.h"
#include "store/sqlite_outils.h"

namespace {

using korvalis::bench::Evenement;

// Dispatched, with a winner in every fight that has two fighters.
struct EvenementDispatche : Evenement {
  long long combats = 0;
  EvenementDispatche() : Evenement("korvalis-bench-instantanes") {
    korvalis::GenerateurAleatoire gen(1);
    korvalis::bench::SortieMuette muette;
    const auto r = korvalis::valider_dispatch(base, cages, gen);
    combats = r.combats_ecrits;
    auto db = korvalis::ouvrir_base(base);
    db.exec("UPDATE combats SET vainqueur = id_rouge WHERE id_rouge IS NOT NULL AND id_bleu IS NOT NULL");
  }
};

void BM_instantane_1350_combattants(benchmark::State& state) {
  EvenementDispatche e;
  for (auto _ : state) {
    std::string erreur;
    const auto chemin = korvalis::creer_instantane(e.base, korvalis::ActionInstantane::Qualification, &erreur);
    if (!chemin) state.SkipWithError(erreur.c_str());
  }
  state.counters["combats"] = static_cast<double>(e.combats);
  state.counters["octets"] = static_cast<double>(std::filesystem::file_size(e.base));
}
BENCHMARK(BM_instantane_1350_combattants)->Unit(benchmark::kMillisecond)->Iterations(300);

void BM_liste_200_instantanes(benchmark::State& state) {
  EvenementDispatche e;
  for (int i = 0; i < 200; ++i) korvalis::creer_instantane(e.base, korvalis::ActionInstantane::Qualification);
  for (auto _ : state) benchmark::DoNotOptimize(korvalis::lister_instantanes(e.base).size());
}
BENCHMARK(BM_liste_200_instantanes)->Unit(benchmark::kMillisecond);

}  // namespace
