// The bracket PDFs of a large event (150 categories, 1,350 fighters, 10 cages, about 170 pages):
// the whole collection, and one bracket page. The file size is reported as a counter. The whole
// collection again on a championship of 5,000 and 20,000 fighters halfway through its day, with its
// pages and the time per page.
#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "bracket/gestion_tableaux.h"
#include "championnat.h"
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

// libharu writes one "/Type /Page" dictionary per page, beside the one "/Type /Pages" tree.
long long pages_pdf(const fs::path& chemin) {
  std::ifstream f(chemin, std::ios::binary);
  const std::string octets{std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>()};
  long long pages = 0;
  for (auto i = octets.find("/Type /Page"); i != std::string::npos; i = octets.find("/Type /Page", i + 1)) {
    if (octets.compare(i, 12, "/Type /Pages") != 0) ++pages;
  }
  return pages;
}

void BM_recueil_championnat(benchmark::State& state) {
  const auto& c = bench::championnat(static_cast<int>(state.range(0)), bench::EtatChampionnat::MiJournee);
  const auto valides = get_combattants_valides_par_categorie(c.base());
  bench::SortieMuette muette;
  ResultatPdf r;
  std::chrono::duration<double, std::milli> duree{0};
  for (auto _ : state) {
    const auto debut = std::chrono::steady_clock::now();
    r = generer_pdf_global(c.base(), "Championnat", valides, obtenir_mapping_logique, setup_coords(), {c.config(), std::nullopt});
    duree += std::chrono::steady_clock::now() - debut;
    if (!r.ok) state.SkipWithError("collection not written");
  }
  if (!r.chemin) return;
  std::error_code ec;
  const auto pages = static_cast<double>(pages_pdf(*r.chemin));
  state.counters["combattants"] = static_cast<double>(c.combattants());
  state.counters["pages"] = pages;
  state.counters["octets"] = static_cast<double>(fs::file_size(*r.chemin, ec));
  state.counters["ms_par_page"] = duree.count() / (pages * static_cast<double>(state.iterations()));
}
BENCHMARK(BM_recueil_championnat)->Apply(bench::tailles_championnat)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
