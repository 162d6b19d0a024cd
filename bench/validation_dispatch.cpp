// The dispatch of a large event: 150 categories, 1,350 validated fighters, 10 cages. The whole
// validation (old fights deleted, rows written, every category drawn, every cage numbered, one
// transaction) and what the dispatch window reads on opening (validated fighters, every category's
// rules over one connection, the earlier dispatch). The validation again on a championship of 5,000
// and 20,000 fighters (N / 33 categories, most split into pools), and the draw quality report read
// back from it, which the validation also reads before its commit.
#include <benchmark/benchmark.h>

#include "championnat.h"
#include "dispatch/dispatch_bdd.h"
#include "dispatch/validation_dispatch.h"
#include "evenement_dispatch.h"
#include "sortie_muette.h"
#include "store/gestion_bdd.h"
#include "store/rapport_tirage.h"

namespace {

using korvalis::bench::Evenement;

void BM_validation_150_categories_10_aires(benchmark::State& state) {
  Evenement e;
  korvalis::GenerateurAleatoire gen(1);
  korvalis::bench::SortieMuette muette;
  for (auto _ : state) {
    const auto r = korvalis::valider_dispatch(e.base, e.cages, gen);
    if (!r.succes) state.SkipWithError(r.erreur.c_str());
    benchmark::DoNotOptimize(r.combats_ecrits);
  }
}
BENCHMARK(BM_validation_150_categories_10_aires)->Unit(benchmark::kMillisecond);

void BM_ouverture_fenetre_dispatch(benchmark::State& state) {
  Evenement e;
  korvalis::GenerateurAleatoire gen(1);
  {
    korvalis::bench::SortieMuette muette;
    korvalis::valider_dispatch(e.base, e.cages, gen);
  }
  for (auto _ : state) {
    const auto valides = korvalis::get_combattants_valides_par_categorie(e.base);
    korvalis::EtatDispatch etat(korvalis::preparer_donnees(valides, e.config));
    etat.appliquer_dispatch_existant(korvalis::lire_dispatch_existant(e.base).value());
    benchmark::DoNotOptimize(etat.nb_cages());
  }
}
BENCHMARK(BM_ouverture_fenetre_dispatch)->Unit(benchmark::kMillisecond);

void BM_validation_championnat(benchmark::State& state) {
  const auto& c = korvalis::bench::championnat(static_cast<int>(state.range(0)), korvalis::bench::EtatChampionnat::Inscrit);
  korvalis::ResultatValidation r;
  for (auto _ : state) {
    r = c.dispatcher();
    if (!r.succes) state.SkipWithError(r.erreur.c_str());
  }
  state.counters["combattants"] = static_cast<double>(c.combattants());
  state.counters["categories"] = static_cast<double>(c.categories().size());
  state.counters["combats"] = static_cast<double>(r.combats_ecrits);
}
BENCHMARK(BM_validation_championnat)->Apply(korvalis::bench::tailles_championnat)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_lecture_qualite_tirage_championnat(benchmark::State& state) {
  const auto& c = korvalis::bench::championnat(static_cast<int>(state.range(0)), korvalis::bench::EtatChampionnat::Dispatche);
  std::size_t categories = 0;
  for (auto _ : state) {
    const auto rapport = korvalis::lire_qualite_tirage(c.base());
    categories = rapport.size();
    benchmark::DoNotOptimize(rapport.data());
  }
  state.counters["categories"] = static_cast<double>(categories);
}
BENCHMARK(BM_lecture_qualite_tirage_championnat)->Apply(korvalis::bench::tailles_championnat)->Unit(benchmark::kMillisecond);

}  // namespace
