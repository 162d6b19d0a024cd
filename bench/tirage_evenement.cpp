// The draw of a large event: 150 categories of 2 to 16 fighters with a realistic club mix (a few big
// clubs, many small ones, some fighters without a club), each put in balanced order and then placed
// with the default 3000 attempts, as the dispatch validation does on the interface thread.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "bracket/gestion_tableaux.h"
#include "bracket/gestion_tirage.h"
#include "sortie_muette.h"

namespace {

using korvalis::InscritTirage;

using korvalis::bench::SortieMuette;

std::string club_tire(std::mt19937& alea) {
  // 4 big clubs take about half of the fighters, 60 small clubs most of the rest, 5 % have none.
  const int u = std::uniform_int_distribution<int>(0, 99)(alea);
  if (u < 5) return "";
  if (u < 20) return "Team Alpha";
  if (u < 32) return "Dojo Bravo";
  if (u < 42) return "Fight Club Charlie";
  if (u < 50) return "Arena Delta";
  return "Club " + std::to_string(std::uniform_int_distribution<int>(1, 60)(alea));
}

std::vector<InscritTirage> categorie(int n, std::mt19937& alea) {
  std::vector<InscritTirage> v;
  for (int i = 0; i < n; ++i) {
    v.push_back({"Nom" + std::to_string(i), "Prenom", club_tire(alea), static_cast<std::int64_t>(i + 1)});
  }
  return v;
}

std::vector<std::vector<InscritTirage>> evenement() {
  std::mt19937 alea(150);
  std::vector<std::vector<InscritTirage>> cats;
  for (int c = 0; c < 150; ++c) cats.push_back(categorie(2 + c % 15, alea));
  return cats;
}

// The search written the plain way, recounting the whole score of every candidate, to show what
// the incremental count saves.
std::vector<InscritTirage> placement_recompte(const std::vector<InscritTirage>& inscrits, int essais,
                                              korvalis::GenerateurAleatoire& gen) {
  if (inscrits.empty()) return {};
  if (korvalis::obtenir_mapping_logique(static_cast<int>(inscrits.size())).empty()) return inscrits;
  auto meilleur = inscrits;
  std::shuffle(meilleur.begin(), meilleur.end(), gen);
  long long meilleur_score = korvalis::score(meilleur);
  for (int t = 0; t < std::max(200, essais); ++t) {
    auto copie = meilleur;
    std::swap(copie[korvalis::tirer_indice(gen, copie.size())], copie[korvalis::tirer_indice(gen, copie.size())]);
    const long long s = korvalis::score(copie);
    if (s < meilleur_score) {
      meilleur = std::move(copie);
      meilleur_score = s;
      if (meilleur_score == 0) break;
    }
  }
  return meilleur;
}

void BM_tirage_evenement_150_categories(benchmark::State& state) {
  const auto cats = evenement();
  const int essais = static_cast<int>(state.range(0));
  korvalis::GenerateurAleatoire gen(1);
  SortieMuette muette;
  for (auto _ : state) {
    for (const auto& c : cats) {
      auto ordre = korvalis::remplir_positionnement_intelligent(korvalis::preparer_liste_equilibree(c, gen), essais, gen);
      benchmark::DoNotOptimize(ordre.data());
    }
  }
  state.counters["par_categorie_us"] =
      benchmark::Counter(150.0 * static_cast<double>(state.iterations()),
                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert, benchmark::Counter::kIs1000);
}
BENCHMARK(BM_tirage_evenement_150_categories)->Arg(3000)->Arg(30000)->Unit(benchmark::kMillisecond);

void BM_tirage_evenement_recompte_complet(benchmark::State& state) {
  const auto cats = evenement();
  korvalis::GenerateurAleatoire gen(1);
  SortieMuette muette;
  for (auto _ : state) {
    for (const auto& c : cats) {
      auto ordre = placement_recompte(korvalis::preparer_liste_equilibree(c, gen), 3000, gen);
      benchmark::DoNotOptimize(ordre.data());
    }
  }
}
BENCHMARK(BM_tirage_evenement_recompte_complet)->Unit(benchmark::kMillisecond);

// One category of n fighters, balanced order and placement, on many club mixes.
void BM_tirage_categorie(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  std::mt19937 alea(n);
  std::vector<std::vector<InscritTirage>> mixes;
  for (int k = 0; k < 64; ++k) mixes.push_back(categorie(n, alea));
  korvalis::GenerateurAleatoire gen(2);
  SortieMuette muette;
  std::size_t k = 0;
  for (auto _ : state) {
    auto ordre = korvalis::remplir_positionnement_intelligent(
        korvalis::preparer_liste_equilibree(mixes[k++ % mixes.size()], gen), 3000, gen);
    benchmark::DoNotOptimize(ordre.data());
  }
}
BENCHMARK(BM_tirage_categorie)->DenseRange(2, 16, 1)->Unit(benchmark::kMicrosecond);

}  // namespace
