// The duration estimate of every category of a large event, as the dispatch window computes it on
// opening: one rules lookup per category in the configuration database.
#include <benchmark/benchmark.h>

#include <filesystem>

#include "store/config_globale.h"
#include "store/duree_categorie.h"
#include "store/sqlite_outils.h"

namespace {

void BM_estimation_150_categories(benchmark::State& state) {
  const auto dossier = std::filesystem::temp_directory_path() / "korvalis-bench-duree";
  std::filesystem::create_directories(dossier);
  const auto config = dossier / "config_globale.db";
  std::filesystem::remove(config);
  korvalis::initialiser_db_globale(config);
  {
    auto db = korvalis::ouvrir_base(config);
    SQLite::Statement ins(db, "INSERT INTO categories_maitres (libelle, rounds, duree_round, repos) VALUES (?, 3, 180, 60)");
    for (int i = 0; i < 150; ++i) {
      ins.bind(1, "Catégorie " + std::to_string(i));
      ins.exec();
      ins.reset();
    }
  }
  for (auto _ : state) {
    long long total = 0;
    for (int i = 0; i < 150; ++i) {
      const auto regles = korvalis::regles_ou_defaut(config, "Catégorie " + std::to_string(i),
                                                      korvalis::REGLES_DEFAUT_DISPATCH);
      total += korvalis::minutes_categorie_arrondies(regles, 2 + i % 15);
    }
    benchmark::DoNotOptimize(total);
  }
  std::filesystem::remove_all(dossier);
}
BENCHMARK(BM_estimation_150_categories)->Unit(benchmark::kMillisecond);

}  // namespace
