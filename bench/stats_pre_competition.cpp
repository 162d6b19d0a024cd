// The pre-competition figures of a large event as the statistics window reads them on opening:
// 1,350 fighters in 150 categories, one configuration connection for the rules of every category
// (a fifth of them missing from the configuration, so read with the defaults).
#include <benchmark/benchmark.h>

#include <SQLiteCpp/SQLiteCpp.h>

#include <filesystem>
#include <string>

#include "stats/stats_pre_competition.h"
#include "store/config_globale.h"
#include "store/gestion_bdd.h"
#include "store/sqlite_outils.h"

namespace {

constexpr int NB_CATEGORIES = 150;
// Should stay a multiple of NB_CATEGORIES if categories are to be equal in size: 1350 / 150 gives
// exactly 9 fighters each.
constexpr int NB_COMBATTANTS = 1350;

// Both tables are filled through this one function, so a fighter's categorie matches its
// categories_maitres row character for character.
std::string libelle(int i) { return "Catégorie " + std::to_string(i); }

void BM_chiffres_1350_combattants_150_categories(benchmark::State& state) {
  const auto dossier = std::filesystem::temp_directory_path() / "korvalis-bench-stats";
  // Leftovers of an interrupted run would otherwise add their rows to the new ones.
  std::filesystem::remove_all(dossier);
  std::filesystem::create_directories(dossier);
  const auto config = dossier / "config_globale.db";
  const auto competition = dossier / "competition.db";
  korvalis::initialiser_db_globale(config);
  {
    auto db = korvalis::ouvrir_base(config);
    SQLite::Transaction t(db);
    SQLite::Statement ins(db, "INSERT INTO categories_maitres (libelle, rounds, duree_round, repos) VALUES (?, 3, 180, 60)");
    for (int i = 0; i < NB_CATEGORIES; ++i) {
      // Skips 4, 9, 14 and so on, leaving 120 rows; fighters 4, 154, 304 still name "Catégorie 4".
      if (i % 5 == 4) continue;
      ins.bind(1, libelle(i));
      ins.exec();
      ins.reset();
    }
    // Without the commit, the transaction's destructor rolls every insert back.
    t.commit();
  }
  korvalis::initialiser_structure_competition(competition, "Grand Open", "14/03/2027", "Lyon");
  {
    auto db = korvalis::ouvrir_base(competition);
    SQLite::Transaction t(db);
    SQLite::Statement ins(db,
                          "INSERT INTO combattants (nom, prenom, club, categorie, dossier_valide, poids_valide) "
                          "VALUES (?, 'Prénom', ?, ?, ?, ?)");
    for (int i = 0; i < NB_COMBATTANTS; ++i) {
      ins.bind(1, "NOM " + std::to_string(i));
      ins.bind(2, "Club " + std::to_string(i % 60));
      ins.bind(3, libelle(i % NB_CATEGORIES));
      // Fighters 0, 4, 8 and so on get 0: 338 in all, none in an odd-numbered category, since i is
      // odd there.
      ins.bind(4, i % 4 != 0 ? 1 : 0);
      ins.bind(5, i % 7 != 0 ? 1 : 0);
      ins.exec();
      ins.reset();
    }
    t.commit();
  }
  for (auto _ : state) {
    // Built anew in each iteration, so its construction is timed and no rules carry over from the
    // previous pass.
    korvalis::ReglesStatistiques regles(config);
    korvalis::StatsPreCompetition stats;
    const bool lu = korvalis::calculer_stats_pre_competition(competition, regles, stats);
    benchmark::DoNotOptimize(lu);
    benchmark::DoNotOptimize(stats.total_reel.secondes);
  }
  std::filesystem::remove_all(dossier);
}
BENCHMARK(BM_chiffres_1350_combattants_150_categories)->Unit(benchmark::kMillisecond);

}  // namespace
