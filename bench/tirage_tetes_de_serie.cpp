// The draw of the championship of 5,000 fighters (151 categories, most split into pools) as the
// dispatch validation draws it, category by category: without seeds, the same draw as the plain
// composition of before (balanced order, pools, placement) and with the further search that only an
// avoidable first-round meeting starts; with a few seeds per category (one per 10 fighters, at most
// 4); and the first-round club-mate count and its minimum over the whole event. Each on the
// championship's own clubs (about 125, none very large) and on a mix of four strong clubs. The
// counters give the meetings the draw could have avoided over the event: the aim is none.
#include <benchmark/benchmark.h>

#include <map>
#include <random>
#include <string>
#include <vector>

#include "bracket/gestion_tableaux.h"
#include "bracket/gestion_tirage.h"
#include "bracket/qualite_tirage.h"
#include "championnat.h"
#include "dispatch/tirage_categorie.h"
#include "sortie_muette.h"
#include "store/gestion_bdd.h"

namespace {

using korvalis::InscritTirage;
using Categories = std::vector<std::vector<InscritTirage>>;

Categories lire_categories(const korvalis::bench::Championnat& c) {
  auto db = korvalis::ouvrir_base(c.base());
  Categories cats;
  for (const auto& cat : c.categories()) cats.push_back(korvalis::lire_inscrits_categorie(db, cat.libelle));
  return cats;
}

const Categories& sans_tetes() {
  static const Categories cats =
      lire_categories(korvalis::bench::championnat(5000, korvalis::bench::EtatChampionnat::Inscrit));
  return cats;
}

// The same categories, sizes and fighters, with the club mix of bench/tirage_evenement.cpp: four
// big clubs take about half of the fighters, 60 small clubs most of the rest, 5 % have none. Every
// meeting can still be avoided there, but the first search leaves a few now and then.
const Categories& clubs_forts() {
  static const Categories cats = [] {
    Categories v = sans_tetes();
    std::mt19937 alea(150);
    for (auto& cat : v) {
      for (auto& i : cat) {
        const int u = std::uniform_int_distribution<int>(0, 99)(alea);
        i.club = u < 5 ? "" : u < 20 ? "Team Alpha" : u < 32 ? "Dojo Bravo" : u < 42 ? "Fight Club Charlie"
                 : u < 50 ? "Arena Delta" : "Club " + std::to_string(std::uniform_int_distribution<int>(1, 60)(alea));
        i.cle_du_club = korvalis::club_placement(i.club);
      }
    }
    return v;
  }();
  return cats;
}

Categories avec_quelques_tetes(Categories v) {
  std::mt19937 alea(4);
  for (auto& cat : v) {
    const int nb = std::min<int>(4, std::max<int>(1, static_cast<int>(cat.size()) / 10));
    for (int k = 1; k <= nb; ++k) {
      for (;;) {
        auto& i = cat[alea() % cat.size()];
        if (i.tete_de_serie != 0) continue;
        i.tete_de_serie = k;
        break;
      }
    }
  }
  return v;
}

const Categories& clubs_forts_avec_tetes() {
  static const Categories cats = avec_quelques_tetes(clubs_forts());
  return cats;
}

const Categories& avec_tetes() {
  static const Categories cats = avec_quelques_tetes(sans_tetes());
  return cats;
}

// The draw as tirer_brackets composed it before seeds and the further search.
std::vector<korvalis::BracketTire> tirer_comme_avant(const std::vector<InscritTirage>& cat,
                                                     korvalis::GenerateurAleatoire& gen) {
  const auto tailles = korvalis::_tailles_pools(static_cast<int>(cat.size()));
  const auto placer = [&](std::vector<InscritTirage> l) {
    return korvalis::remplir_positionnement_intelligent(std::move(l), korvalis::ESSAIS_PLACEMENT_DEFAUT, gen);
  };
  auto equilibree = korvalis::preparer_liste_equilibree(cat, gen);
  if (tailles.size() == 1) return {{korvalis::CibleBracket::de_pool(1), korvalis::appliquer_ordre_tire(placer(std::move(equilibree)))}};
  std::vector<korvalis::BracketTire> brackets;
  auto pools = korvalis::_distribuer_en_pools(std::move(equilibree), tailles);
  for (std::size_t p = 0; p < pools.size(); ++p) {
    if (pools[p].size() < korvalis::TAILLE_MIN_TABLEAU) continue;
    const auto ordre = placer(korvalis::preparer_liste_equilibree(std::move(pools[p]), gen));
    brackets.push_back({korvalis::CibleBracket::de_pool(static_cast<int>(p) + 1), korvalis::appliquer_ordre_tire(ordre)});
  }
  return brackets;
}

// First-round club-mate fights of a drawn category, read from its fights: the fights with both
// corners filled by the draw.
int rencontres(const std::vector<korvalis::BracketTire>& brackets, const std::vector<InscritTirage>& cat) {
  std::map<std::int64_t, const std::string*> club;
  for (const auto& i : cat) club[i.rowid] = &i.cle_du_club;
  int total = 0;
  for (const auto& b : brackets) {
    for (const auto& c : b.combats) {
      if (!c.id_rouge || !c.id_bleu) continue;
      const std::string& r = *club.at(*c.id_rouge);
      if (!r.empty() && r == *club.at(*c.id_bleu)) ++total;
    }
  }
  return total;
}

void compter(benchmark::State& state, const Categories& cats) {
  korvalis::GenerateurAleatoire gen(1);
  korvalis::bench::SortieMuette muette;
  int total = 0, minimum = 0;
  for (const auto& cat : cats) {
    total += rencontres(korvalis::tirer_brackets(cat, gen), cat);
    minimum += korvalis::minimum_rencontres_premier_tour(cat);
  }
  state.counters["rencontres"] = total;
  state.counters["minimum"] = minimum;
  state.counters["evitables"] = total - minimum;
}

// 0: the championship's clubs; 1: the strong clubs' mix. Seeded: 2 and 3 the same.
const Categories& jeu(std::int64_t k) {
  switch (k) {
    case 0: return sans_tetes();
    case 1: return clubs_forts();
    case 2: return avec_tetes();
    default: return clubs_forts_avec_tetes();
  }
}

void BM_championnat_5000_comme_avant(benchmark::State& state) {
  const auto& cats = jeu(state.range(0));
  korvalis::GenerateurAleatoire gen(1);
  korvalis::bench::SortieMuette muette;
  for (auto _ : state) {
    for (const auto& cat : cats) benchmark::DoNotOptimize(tirer_comme_avant(cat, gen));
  }
}
BENCHMARK(BM_championnat_5000_comme_avant)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_championnat_5000_sans_tetes(benchmark::State& state) {
  const auto& cats = jeu(state.range(0));
  korvalis::GenerateurAleatoire gen(1);
  korvalis::bench::SortieMuette muette;
  for (auto _ : state) {
    for (const auto& cat : cats) benchmark::DoNotOptimize(korvalis::tirer_brackets(cat, gen));
  }
  compter(state, cats);
}
BENCHMARK(BM_championnat_5000_sans_tetes)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_championnat_5000_avec_tetes(benchmark::State& state) {
  const auto& cats = jeu(state.range(0) + 2);
  korvalis::GenerateurAleatoire gen(1);
  korvalis::bench::SortieMuette muette;
  for (auto _ : state) {
    for (const auto& cat : cats) benchmark::DoNotOptimize(korvalis::tirer_brackets(cat, gen));
  }
  compter(state, cats);
}
BENCHMARK(BM_championnat_5000_avec_tetes)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// The count and its minimum for every category, as the draw report reads them.
void BM_championnat_5000_minimums(benchmark::State& state) {
  const auto& cats = jeu(state.range(0));
  for (auto _ : state) {
    int total = 0;
    for (const auto& cat : cats) total += korvalis::minimum_rencontres_premier_tour(cat);
    benchmark::DoNotOptimize(total);
  }
}
BENCHMARK(BM_championnat_5000_minimums)->DenseRange(0, 3)->Unit(benchmark::kMillisecond);

// The same over many generator seeds, to catch the rare draw the further search leaves avoidable.
void BM_championnat_5000_evitables_sur_20_graines(benchmark::State& state) {
  const auto& cats = jeu(state.range(0));
  const bool tetes = state.range(0) >= 2;
  korvalis::bench::SortieMuette muette;
  int evitables = 0, avant = 0;
  for (auto _ : state) {
    evitables = avant = 0;
    for (std::uint64_t graine = 1; graine <= 20; ++graine) {
      korvalis::GenerateurAleatoire gen(graine);
      korvalis::GenerateurAleatoire gen_avant(graine);
      for (const auto& cat : cats) {
        const int minimum = korvalis::minimum_rencontres_premier_tour(cat);
        evitables += rencontres(korvalis::tirer_brackets(cat, gen), cat) - minimum;
        if (tetes) continue;
        avant += rencontres(tirer_comme_avant(cat, gen_avant), cat) - minimum;
      }
    }
  }
  state.counters["evitables"] = evitables;
  if (!tetes) state.counters["evitables_avant"] = avant;
}
BENCHMARK(BM_championnat_5000_evitables_sur_20_graines)->DenseRange(0, 3)->Unit(benchmark::kMillisecond)->Iterations(1);

// The dearest case for the further search: one club holds `part` % of a category of n, seeded or
// not, so that most draws start with an avoidable meeting and the pools must often be shared again.
void BM_categorie_club_dominant(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  const int part = static_cast<int>(state.range(1));
  std::mt19937 alea(static_cast<unsigned>(n * 100 + part));
  std::vector<std::vector<InscritTirage>> mixes;
  for (int k = 0; k < 32; ++k) {
    std::vector<InscritTirage> cat;
    for (int i = 0; i < n; ++i) {
      const bool dominant = static_cast<int>(alea() % 100) < part;
      cat.push_back({"Nom" + std::to_string(i), "Prenom", dominant ? "Team Alpha" : "Club " + std::to_string(alea() % 8),
                     static_cast<std::int64_t>(i + 1)});
    }
    for (int t = 1; t <= static_cast<int>(state.range(2)); ++t) cat[static_cast<std::size_t>(t * 3 % n)].tete_de_serie = t;
    mixes.push_back(std::move(cat));
  }
  korvalis::GenerateurAleatoire gen(3);
  korvalis::bench::SortieMuette muette;
  std::size_t k = 0;
  int evitables = 0;
  for (auto _ : state) {
    const auto& cat = mixes[k++ % mixes.size()];
    const auto brackets = korvalis::tirer_brackets(cat, gen);
    state.PauseTiming();
    evitables += rencontres(brackets, cat) - korvalis::minimum_rencontres_premier_tour(cat);
    state.ResumeTiming();
  }
  state.counters["evitables"] = evitables;
}
BENCHMARK(BM_categorie_club_dominant)
    ->ArgsProduct({{11, 16, 24, 48}, {40, 60}, {0, 4}})
    ->Unit(benchmark::kMicrosecond);

}  // namespace
