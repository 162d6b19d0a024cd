// The bracket PDFs of a large event (150 categories, 1,350 fighters, 10 cages, about 170 pages):
// the whole collection, and one bracket page. The file size is reported as a counter.
#include <benchmark/benchmark.h>

#include <filesystem>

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
