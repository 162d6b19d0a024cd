// What the documents leaving the program cost: the registration workbook of a discipline with 500
// categories, written to disk through its temporary file.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>
#include <vector>

#include "documents/creer_fiche_inscription.h"

using namespace korvalis;

namespace {

namespace fs = std::filesystem;

void classeur_500_categories(benchmark::State& etat) {
  std::vector<std::string> categories;
  for (int i = 0; i < 500; ++i) categories.push_back("Catégorie " + std::to_string(i) + " -" + std::to_string(50 + i % 60) + "kg");
  const fs::path dossier = fs::temp_directory_path() / "korvalis-bench-documents";
  fs::create_directories(dossier);
  const std::vector<std::string> colonnes = {"nom", "prenom", "date_naissance", "categorie", "licence", "club"};
  for (auto _ : etat) {
    std::string erreur;
    if (!ecrire_classeur_inscription(dossier / "fiche.xlsx", categories, 30, colonnes, &erreur)) {
      etat.SkipWithError(erreur.c_str());
      break;
    }
  }
  std::error_code ec;
  fs::remove_all(dossier, ec);
}
BENCHMARK(classeur_500_categories)->Unit(benchmark::kMillisecond);

}  // namespace
