// The bracket PDFs of a large event (150 categories, 1,350 fighters, 10 cages, about 170 pages):
// the whole collection, and one bracket page; then the collection of events of 5,000 and 20,000
// fighters (150 and 600 categories of 18 to 48, all in pools), to see that its time grows with its
// pages. The file size, the pages and the time per page are reported as counters.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "bracket/gestion_tableaux.h"
#include "dispatch/validation_dispatch.h"
#include "documents/export_pdf.h"
#include "evenement_dispatch.h"
#include "sortie_muette.h"

namespace {

namespace fs = std::filesystem;
using namespace korvalis;

struct EvenementDispatche : bench::Evenement {
  EvenementDispatche() : Evenement("korvalis-bench-pdf") {
    bench::SortieMuette muette;
    GenerateurAleatoire gen(1);
    valider_dispatch(base, cages, gen);
  }
};

void BM_recueil_150_categories(benchmark::State& state) {
  EvenementDispatche e;
  const auto valides = get_combattants_valides_par_categorie(e.base);
  bench::SortieMuette muette;
  ResultatPdf r;
  for (auto _ : state) {
    r = generer_pdf_global(e.base, "Open", valides, obtenir_mapping_logique, setup_coords(), {e.config, std::nullopt});
    if (!r.ok) state.SkipWithError("collection not written");
  }
  std::error_code ec;
  if (r.chemin) state.counters["octets"] = static_cast<double>(fs::file_size(*r.chemin, ec));
}
BENCHMARK(BM_recueil_150_categories)->Unit(benchmark::kMillisecond);

// 18 to 48 fighters a category: every category is split into two or three pools.
int taille_en_pools(int c, int) { return 18 + (c * 7) % 31; }

struct EvenementVolumineux : bench::Evenement {
  explicit EvenementVolumineux(int nb_categories)
      : Evenement("korvalis-bench-pdf-volumineux", taille_en_pools, true, nb_categories) {
    dispatcher();
  }
};

// Argument: the number of categories (150: about 5,000 fighters; 600: about 20,000).
void BM_recueil_volumineux(benchmark::State& state) {
  EvenementVolumineux e(static_cast<int>(state.range(0)));
  const auto valides = get_combattants_valides_par_categorie(e.base);
  std::size_t inscrits = 0;
  for (const auto& cat : valides) inscrits += cat.combattants.size();
  bench::SortieMuette muette;
  ResultatPdf r;
  for (auto _ : state) {
    r = generer_pdf_global(e.base, "Open", valides, obtenir_mapping_logique, setup_coords(), {e.config, std::nullopt});
    if (!r.ok) state.SkipWithError("collection not written");
  }
  // The pages are counted in the file: libharu writes one "/Type /Page" object per page.
  std::size_t pages = 0;
  if (r.chemin) {
    std::ifstream f(*r.chemin, std::ios::binary);
    const std::string contenu((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    for (std::size_t i = contenu.find("/Type /Page"); i != std::string::npos; i = contenu.find("/Type /Page", i + 1)) {
      if (contenu.compare(i, 12, "/Type /Pages") != 0) ++pages;
    }
  }
  state.counters["combattants"] = static_cast<double>(inscrits);
  state.counters["pages"] = static_cast<double>(pages);
  state.counters["par_page"] = benchmark::Counter(static_cast<double>(pages),
                                                      benchmark::Counter::kIsIterationInvariantRate |
                                                          benchmark::Counter::kInvert);
}
BENCHMARK(BM_recueil_volumineux)->Arg(150)->Arg(600)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_page_tableau_huit(benchmark::State& state) {
  EvenementDispatche e;
  bench::SortieMuette muette;
  // Category 12 holds 2 + (12 × 7) mod 13 = 8 fighters.
  const std::string cat = "Catégorie 12";
  const int n = 2 + (12 * 7) % 13;
  for (auto _ : state) {
    if (!generer_pdf_tableau(e.base, "Open", cat, obtenir_mapping_logique(n), setup_coords(), {e.config, std::nullopt})) {
      state.SkipWithError("page not written");
    }
  }
}
BENCHMARK(BM_page_tableau_huit)->Unit(benchmark::kMillisecond);

}  // namespace
