// The bracket board of a championship: 5,000 or 20,000 validated fighters in 150 or 600
// categories (2 to 64 fighters, the big ones split into pools) dispatched over 10 cages. What the
// operator waits for at a change of category (the category box, "Suivant") and at one zoom step;
// each must stay within a frame however large the event.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "board_ouvert.h"

namespace {

using korvalis::bench::Evenement;
using korvalis::bench::ouvrir_board;

korvalis::bench::Evenement& championnat(int combattants) {
  static std::map<int, std::unique_ptr<Evenement>> evenements;
  auto& e = evenements[combattants];
  if (!e) {
    const int nb_categories = combattants * 3 / 100;
    const auto taille = [=](int c, int inscrits) {
      return c == nb_categories - 1 ? std::max(2, combattants - inscrits) : 2 + (c * 37) % 63;
    };
    e = std::make_unique<Evenement>("korvalis-bench-championnat-" + std::to_string(combattants), taille, false,
                                    nb_categories);
    e->dispatcher();
  }
  return *e;
}

// The next category chosen in the category box.
void BM_categorie_suivante(benchmark::State& state) {
  auto board = ouvrir_board(championnat(static_cast<int>(state.range(0))));
  const auto liste = board->navigation()._liste_categories_rencontres();
  std::size_t i = 0;
  for (auto _ : state) {
    i = (i + 1) % liste.size();
    board->charger_categorie(liste[i]);
    benchmark::DoNotOptimize(board->plan().boites.size());
  }
}
BENCHMARK(BM_categorie_suivante)->Arg(5000)->Arg(20000)->Unit(benchmark::kMillisecond);

// "Suivant", one step per iteration (pools and finals included).
void BM_suivant(benchmark::State& state) {
  auto board = ouvrir_board(championnat(static_cast<int>(state.range(0))));
  for (auto _ : state) {
    board->next_category();
    benchmark::DoNotOptimize(board->nombre_dessins());
  }
}
BENCHMARK(BM_suivant)->Arg(5000)->Arg(20000)->Unit(benchmark::kMillisecond);

// One zoom step in or out on the bracket the board opens on.
void BM_pas_de_zoom(benchmark::State& state) {
  auto board = ouvrir_board(championnat(static_cast<int>(state.range(0))));
  bool avant = true;
  for (auto _ : state) {
    if (avant) board->zoom_in();
    else board->zoom_out();
    avant = !avant;
    benchmark::DoNotOptimize(board->plan().boites.size());
  }
}
BENCHMARK(BM_pas_de_zoom)->Arg(5000)->Arg(20000)->Unit(benchmark::kMillisecond);

}  // namespace
