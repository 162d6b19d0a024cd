// The register with 5,000 fighters: one keystroke of the search (the predicate over every row),
// the sort of a column, and the full reload from a real competition file.
#include <benchmark/benchmark.h>

#include <filesystem>

#include "registre_synthetique.h"

namespace {

using namespace korvalis;
namespace fs = std::filesystem;

constexpr int NB = 5000;

std::vector<LigneCombattant> lignes_synthetiques() { return bench::lignes_synthetiques(NB); }
using bench::categories_mma;

// One keystroke: the search text grows by one character and every row is tested.
void BM_FiltreFrappe(benchmark::State& state) {
  const RegistreCombattants r(lignes_synthetiques(), categories_mma());
  const char* recherches[] = {"m", "ma", "mar", "mart", "marti", "martin", "❌", "partiel", "team x", "zzz"};
  std::size_t k = 0;
  for (auto _ : state) {
    Filtres f;
    f.recherche = recherches[k++ % std::size(recherches)];
    auto lignes = r.filtrer(f);
    benchmark::DoNotOptimize(r.compter(lignes));
  }
}
BENCHMARK(BM_FiltreFrappe)->Unit(benchmark::kMicrosecond);

void BM_FiltreClubEtInvalides(benchmark::State& state) {
  const RegistreCombattants r(lignes_synthetiques(), categories_mma());
  Filtres f;
  f.club = "Team X";
  f.invalides_seulement = true;
  for (auto _ : state) benchmark::DoNotOptimize(r.filtrer(f));
}
BENCHMARK(BM_FiltreClubEtInvalides)->Unit(benchmark::kMicrosecond);

void BM_TriColonne(benchmark::State& state) {
  const RegistreCombattants r(lignes_synthetiques(), categories_mma());
  const auto toutes = r.filtrer({});
  const int colonne = static_cast<int>(state.range(0));
  for (auto _ : state) {
    auto v = toutes;
    r.trier(v, colonne, false);
    benchmark::DoNotOptimize(v);
  }
}
BENCHMARK(BM_TriColonne)->Arg(COL_ID)->Arg(COL_NOM)->Unit(benchmark::kMicrosecond);

// Rebuilding the displayed values (normalisation, lower case) of 5,000 rows, without the file.
void BM_ConstructionLignes(benchmark::State& state) {
  const auto lignes = lignes_synthetiques();
  for (auto _ : state) {
    RegistreCombattants r(lignes, categories_mma());
    benchmark::DoNotOptimize(r.lignes().data());
  }
}
BENCHMARK(BM_ConstructionLignes)->Unit(benchmark::kMillisecond);

// The full reload of the window: fighters and categories read from real files, rows rebuilt.
void BM_RechargementComplet(benchmark::State& state) {
  const bench::DossierBench dossier("korvalis-bench-registre-");
  const fs::path db = dossier.chemin() / "bench.db";
  const fs::path config = dossier.chemin() / "config_globale.db";
  bench::creer_competition(db, config, NB);
  RegistreCombattants r;
  if (state.range(0) == 1) {
    // The file read alone.
    for (auto _ : state) benchmark::DoNotOptimize(lire_combattants(db));
    return;
  }
  for (auto _ : state) {
    auto erreur = r.charger(db, config);
    if (erreur) state.SkipWithError(erreur->c_str());
    auto lignes = r.filtrer({});
    benchmark::DoNotOptimize(r.compter(lignes));
    benchmark::DoNotOptimize(r.choix_clubs());
    benchmark::DoNotOptimize(r.choix_categories());
  }
}
BENCHMARK(BM_RechargementComplet)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace
