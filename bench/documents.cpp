// What the documents leaving the program cost: the control sheets of 1,350 fighters over 10 posts
// (spreading and PDF), and the registration workbook of a discipline with 500 categories, each
// written to disk through its temporary file.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>
#include <vector>

#include "documents/creer_fiche_inscription.h"
#include "documents/feuille_controle.h"

using namespace korvalis;

namespace {

namespace fs = std::filesystem;

// The labels and the folder are prepared before the loop, so the time covers the workbook alone,
// written to the same path at each iteration.
void classeur_500_categories(benchmark::State& etat) {
  std::vector<std::string> categories;
  // The weight repeats every 60 labels (0 and 60 both end in -50kg); the index keeps the 500
  // labels distinct.
  for (int i = 0; i < 500; ++i) categories.push_back("Catégorie " + std::to_string(i) + " -" + std::to_string(50 + i % 60) + "kg");
  const fs::path dossier = fs::temp_directory_path() / "korvalis-bench-documents";
  fs::create_directories(dossier);
  const std::vector<std::string> colonnes = {"nom", "prenom", "date_naissance", "categorie", "licence", "club"};
  for (auto _ : etat) {
    std::string erreur;
    if (!ecrire_classeur_inscription(dossier / "fiche.xlsx", categories, 30, colonnes, &erreur)) {
      etat.SkipWithError(erreur.c_str());
      // SkipWithError doesn't leave a range-based loop by itself, hence the break; the folder is
      // still removed below.
      break;
    }
  }
  // With an error code, a failed removal doesn't throw and the result stands.
  std::error_code ec;
  fs::remove_all(dossier, ec);
}
BENCHMARK(classeur_500_categories)->Unit(benchmark::kMillisecond);

void feuilles_1350_combattants_10_postes(benchmark::State& etat) {
  std::vector<CombattantControle> combattants;
  for (int i = 0; i < 1350; ++i) {
    CombattantControle c;
    c.nom = "NOM" + std::to_string(i);
    c.prenom = "Prénom";
    // 97 clubs: numbers 0 to 88 get 14 fighters, the others 13.
    c.club = "Club " + std::to_string(i % 97);
    // 40 categories, from -50kg to -89kg, of 34 fighters up to -79kg and 33 above.
    c.categorie = "Senior -" + std::to_string(50 + i % 40) + "kg";
    combattants.push_back(std::move(c));
  }
  const fs::path dossier = fs::temp_directory_path() / "korvalis-bench-feuilles";
  for (auto _ : etat) {
    std::string erreur;
    // Inside the loop, so that each iteration spreads the unchanged list afresh.
    const auto postes = repartircombattantsparposte(combattants, 10);
    if (!genererpdffeuillescontrole(dossier / "feuilles_controle.pdf", "Open", "15/03/2026", "Lyon", postes, &erreur)) {
      etat.SkipWithError(erreur.c_str());
      break;
    }
  }
  std::error_code ec;
  fs::remove_all(dossier, ec);
}
BENCHMARK(feuilles_1350_combattants_10_postes)->Unit(benchmark::kMillisecond);

}  // namespace
