// The live pages of a large event in the middle of its day: 150 categories, 1,350 fighters, 10
// cages, half of the fights decided. What a change of the database costs the interface thread (the
// snapshot, then the home and cage answers written once) and what one answer costs (a cage, a
// bracket page, a search).
#include <benchmark/benchmark.h>

#include "direct/donnees_direct.h"
#include "evenement_dispatch.h"

namespace {

using korvalis::bench::Evenement;

struct EvenementEnCours : Evenement {
  EvenementEnCours() : Evenement("korvalis-bench-direct") {
    dispatcher();
    auto db = korvalis::ouvrir_base(base);
    db.exec("UPDATE combats SET vainqueur = id_rouge, methode = 'Soumission' "
            "WHERE id_rouge IS NOT NULL AND id_bleu IS NOT NULL AND num_combat % 2 = 1");
  }
};

void BM_instantane_et_publication(benchmark::State& state) {
  EvenementEnCours e;
  for (auto _ : state) {
    korvalis::PublicationDirect p(korvalis::lire_instantane_direct(e.base, e.config), {}, 1776000000);
    benchmark::DoNotOptimize(p.accueil().data());
  }
}
BENCHMARK(BM_instantane_et_publication)->Unit(benchmark::kMillisecond);

void BM_reponses(benchmark::State& state) {
  EvenementEnCours e;
  const korvalis::PublicationDirect p(korvalis::lire_instantane_direct(e.base, e.config), {}, 1776000000);
  const int quoi = static_cast<int>(state.range(0));
  for (auto _ : state) {
    std::string r = quoi == 0 ? *p.cage(3) : quoi == 1 ? *p.categorie("Catégorie 14") : p.recherche("nom12");
    benchmark::DoNotOptimize(r.data());
  }
}
BENCHMARK(BM_reponses)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond);

}  // namespace
