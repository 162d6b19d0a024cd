// The results in figures of a large finished event, as the post-competition window computes them on
// opening: 1,350 fighters in 60 clubs and 150 categories, 1,200 decided fights.
#include <benchmark/benchmark.h>

#include <SQLiteCpp/SQLiteCpp.h>

#include <filesystem>
#include <string>

#include "stats/stats_post_competition.h"
#include "store/gestion_bdd.h"
#include "store/sqlite_outils.h"

namespace {

constexpr int NB_CATEGORIES = 150;
constexpr int NB_COMBATTANTS = 1350;
constexpr int NB_COMBATS = 1200;
constexpr const char* METHODES[] = {"KO", "TKO (coups)", "Soumission", "Décision unanime", "Forfait", ""};

void remplir(const std::filesystem::path& competition) {
  auto db = korvalis::ouvrir_base(competition);
  SQLite::Transaction t(db);
  SQLite::Statement f(db,
                      "INSERT INTO combattants (nom, prenom, club, categorie, dossier_valide, poids_valide) "
                      "VALUES (?, 'Prénom', ?, ?, 1, 1)");
  for (int i = 0; i < NB_COMBATTANTS; ++i) {
    f.bind(1, "NOM " + std::to_string(i));
    f.bind(2, "Club " + std::to_string(i % 60));
    f.bind(3, "Catégorie " + std::to_string(i % NB_CATEGORIES));
    f.exec();
    f.reset();
  }
  // Fighters i and i + 150 share a category; the last fight of each category is its final.
  SQLite::Statement c(db,
                      "INSERT INTO combats (categorie, niveau, num_combat, id_rouge, id_bleu, vainqueur, methode) "
                      "VALUES (?, ?, ?, ?, ?, ?, ?)");
  for (int n = 0; n < NB_COMBATS; ++n) {
    const int rouge = n % NB_COMBATTANTS + 1;
    const int bleu = (n + NB_CATEGORIES) % NB_COMBATTANTS + 1;
    c.bind(1, "Catégorie " + std::to_string(n % NB_CATEGORIES));
    c.bind(2, n >= NB_COMBATS - NB_CATEGORIES ? "F" : "Q" + std::to_string(n / NB_CATEGORIES + 1));
    c.bind(3, n + 1);
    c.bind(4, rouge);
    c.bind(5, bleu);
    c.bind(6, n % 3 == 0 ? bleu : rouge);
    c.bind(7, METHODES[n % 6]);
    c.exec();
    c.reset();
  }
  t.commit();
}

void BM_resultats_1350_combattants_1200_combats(benchmark::State& state) {
  const auto dossier = std::filesystem::temp_directory_path() / "korvalis-bench-resultats";
  std::filesystem::remove_all(dossier);
  std::filesystem::create_directories(dossier);
  const auto competition = dossier / "competition.db";
  korvalis::initialiser_structure_competition(competition, "Grand Open", "14/03/2027", "Lyon");
  remplir(competition);
  for (auto _ : state) {
    const korvalis::StatsPostCompetition s = korvalis::_compute_stats(competition);
    benchmark::DoNotOptimize(s.fighters_rows.data());
  }
  std::filesystem::remove_all(dossier);
}
BENCHMARK(BM_resultats_1350_combattants_1200_combats)->Unit(benchmark::kMillisecond);

}  // namespace
