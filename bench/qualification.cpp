// Entering a result and taking it back on a large event: 150 categories dispatched over 10 cages,
// one win in a 16-fighter bracket and one pool final won into its interpool final, each written in
// its transaction, and their undo. A result and its redraw must stay well inside 100 ms. The same
// two results on a championship of 5,000 and 20,000 fighters halfway through its day.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>
#include <vector>

#include "board/annulation.h"
#include "board/qualification.h"
#include "championnat.h"
#include "dispatch/validation_dispatch.h"
#include "sortie_muette.h"
#include "store/gestion_bdd.h"
#include "store/sqlite_outils.h"

namespace {

namespace fs = std::filesystem;
using korvalis::CibleBracket;
using korvalis::ContexteTableau;

// Category c holds 2 + c % 15 fighters, 16 for every 15th and 24 (two pools) for the next.
int taille(int c) { return c % 15 == 13 ? 16 : c % 15 == 14 ? 24 : 2 + c % 15; }

// A dispatched event on disk, built by the constructor and deleted with its folder by the
// destructor. The folder is declared before the file because the file's path is initialised from
// it.
struct Competition150 {
  fs::path dossier = fs::temp_directory_path() / "korvalis-bench-qualification";
  fs::path base = dossier / "Open.db";

  Competition150() {
    // Files left by an interrupted run would mix with the new ones, so the folder is emptied
    // before the structure is created.
    fs::remove_all(dossier);
    korvalis::initialiser_structure_competition(base, "Open");
    std::vector<std::vector<std::string>> cages(10);
    {
      // The inner block closes this connection, after the commit, before the dispatch opens the
      // file by its path.
      auto db = korvalis::ouvrir_base(base);
      SQLite::Transaction t(db);
      SQLite::Statement ins(db, "INSERT INTO combattants (nom, prenom, club, categorie, dossier_valide, poids_valide) "
                                "VALUES (?, 'P', ?, ?, 1, 1)");
      // Here c numbers the categories and k numbers the fighters across all of them, which keeps
      // each name distinct while the clubs repeat every 37 fighters.
      for (int c = 0, k = 0; c < 150; ++c) {
        const std::string nom = "Cat " + std::to_string(c);
        for (int i = 0; i < taille(c); ++i, ++k) {
          // SQLite refuses new bindings on a statement that has run and was not reset. On the
          // first pass the reset has nothing to do.
          ins.reset();
          ins.bind(1, "N" + std::to_string(k));
          ins.bind(2, "Club " + std::to_string(k % 37));
          ins.bind(3, nom);
          ins.exec();
        }
        // Each cage receives 15 categories: cage index 3 takes Cat 3, Cat 13, Cat 23 and so on up
        // to Cat 143.
        cages[static_cast<std::size_t>(c % 10)].push_back(nom);
      }
      t.commit();
    }
    // The fixed seed makes the draw repeatable, so timings from two runs concern the same
    // brackets.
    korvalis::GenerateurAleatoire gen(1);
    korvalis::bench::SortieMuette muette;
    korvalis::valider_dispatch(base, cages, gen);
  }
  ~Competition150() { fs::remove_all(dossier); }

  // The fighter the draw put in a slot of a bracket.
  long long occupant(const std::string& categorie, const CibleBracket& cible, const std::string& niveau,
                     const char* colonne) const {
    auto db = korvalis::ouvrir_base(base, korvalis::Acces::Lecture);
    // A column name cannot be a bound parameter, so it is joined into the text; callers pass a
    // literal such as id_rouge. The other four values are bound.
    SQLite::Statement q(db, std::string("SELECT ") + colonne +
                                " FROM combats WHERE categorie = ? AND bracket = ? AND pool = ? AND niveau = ?");
    q.bind(1, categorie);
    q.bind(2, cible.bracket);
    q.bind(3, cible.pool);
    q.bind(4, niveau);
    return q.executeStep() ? q.getColumn(0).getInt64() : 0;
  }
};

// Built on the first call and shared by the four benchmarks on this event, which is why each
// measured result has to be undone before the next one.
Competition150& competition() {
  static Competition150 c;
  return c;
}

// A pool final is made ready by putting two fighters straight into its corners.
void preparer_finale_pool(const ContexteTableau& ctx) {
  auto db = korvalis::ouvrir_base(ctx.db_path);
  db.exec("UPDATE combats SET id_rouge = 1, id_bleu = 2 WHERE categorie = 'Cat 14' AND bracket = 'POOL' AND pool = 1 "
          "AND niveau = 'F'");
}

// Enters the result and takes it back in every iteration, so the next one starts from the same
// bracket. The flag chooses which half is timed: with false the clock covers the entry and stops
// for the undo, with true it stops for the entry and covers the undo.
void mesurer(benchmark::State& state, const ContexteTableau& ctx, const korvalis::DemandeQualification& d, bool annulation) {
  korvalis::bench::SortieMuette muette;
  for (auto _ : state) {
    if (annulation) state.PauseTiming();
    auto r = korvalis::qualifier(ctx, d);
    if (!r.succes) state.SkipWithError(r.erreur.c_str());
    if (annulation) state.ResumeTiming();
    else state.PauseTiming();
    // The undo works from the snapshot that this very entry returned, so the two calls cannot be
    // swapped or separated from their iteration.
    const auto a = korvalis::annuler_qualification(ctx.db_path, *r.instantane);
    if (!a.succes) state.SkipWithError(a.erreur.c_str());
    // The clock must be running again when the iteration ends, as it was when it began.
    if (!annulation) state.ResumeTiming();
  }
}

ContexteTableau seize() { return {competition().base, "Cat 13", CibleBracket::de_pool(1)}; }
// The draw decides who stands in the red corner of H1, so the winner is read from the file; slot
// HR1 names that same corner.
korvalis::DemandeQualification victoire_seize() {
  return {competition().occupant("Cat 13", CibleBracket::de_pool(1), "H1", "id_rouge"), "HR1", std::string("KO"), {}};
}
// The final is prepared before the context is returned, hence before the timed loop starts.
ContexteTableau pool() {
  ContexteTableau ctx{competition().base, "Cat 14", CibleBracket::de_pool(1)};
  preparer_finale_pool(ctx);
  return ctx;
}

// Context and request are arguments, so reading the occupant and building the shared event stay
// outside the measured loop.
void BM_qualification_16(benchmark::State& state) { mesurer(state, seize(), victoire_seize(), false); }
void BM_annulation_16(benchmark::State& state) { mesurer(state, seize(), victoire_seize(), true); }
void BM_qualification_finale_pool(benchmark::State& state) { mesurer(state, pool(), {1, "FR1", std::string("KO"), {}}, false); }
void BM_annulation_finale_pool(benchmark::State& state) { mesurer(state, pool(), {1, "FR1", std::string("KO"), {}}, true); }

// The championship halfway through: the earliest first-round fight still to be fought in a
// category drawn as one bracket, its red corner winning.
struct PremierTour {
  ContexteTableau ctx;
  korvalis::DemandeQualification demande;
};
PremierTour premier_tour(int n) {
  const auto& c = korvalis::bench::championnat(n, korvalis::bench::EtatChampionnat::MiJournee);
  auto db = korvalis::ouvrir_base(c.base(), korvalis::Acces::Lecture);
  // Having 1 as highest pool number keeps the undivided categories. The instr call ranks levels
  // starting with H, Q and D as 1, 2 and 3, so an open H fight comes before any Q fight whatever
  // their numbers. A level starting with another letter would rank 0 and come first.
  SQLite::Statement q(db, "SELECT categorie, niveau, id_rouge FROM combats WHERE vainqueur IS NULL AND id_rouge IS NOT NULL "
                          "AND id_bleu IS NOT NULL AND niveau NOT LIKE 'F%' AND categorie IN (SELECT categorie FROM "
                          "combats GROUP BY categorie HAVING MAX(pool) = 1) ORDER BY instr('HQD', substr(niveau, 1, 1)), "
                          "num_combat LIMIT 1");
  if (!q.executeStep()) return {};
  return {{c.base(), q.getColumn(0).getString(), CibleBracket::de_pool(1)},
          {q.getColumn(2).getInt64(), korvalis::slot_rouge_du_niveau(q.getColumn(1).getString()), std::string("KO"), {}, {}}};
}

// The first pool of a category split in pools, its final made ready with two of the pool's fighters.
PremierTour finale_pool(int n) {
  const auto& c = korvalis::bench::championnat(n, korvalis::bench::EtatChampionnat::MiJournee);
  auto db = korvalis::ouvrir_base(c.base());
  // An undecided final in pool 2 shows that the category is split; the fight prepared below is the
  // final of pool 1. execAndGet throws if no row matches.
  const std::string categorie = db.execAndGet("SELECT categorie FROM combats WHERE bracket = 'POOL' AND pool = 2 AND "
                                              "niveau = 'F' AND vainqueur IS NULL ORDER BY num_combat LIMIT 1")
                                    .getString();
  // Grouping gives each fighter once even after several fights in the red corner. Levels compare
  // as text, so a fighter who appears in a D fight comes before one seen only in H or Q fights.
  SQLite::Statement coins(db, "SELECT id_rouge FROM combats WHERE categorie = ? AND bracket = 'POOL' AND pool = 1 AND "
                              "id_rouge IS NOT NULL GROUP BY id_rouge ORDER BY MIN(niveau) LIMIT 2");
  coins.bind(1, categorie);
  std::vector<std::int64_t> ids;
  while (coins.executeStep()) ids.push_back(coins.getColumn(0).getInt64());
  // A final needs two distinct fighters; with fewer, the empty result makes the benchmark report
  // an error instead of measuring.
  if (ids.size() < 2) return {};
  SQLite::Statement maj(db, "UPDATE combats SET id_rouge = ?, id_bleu = ? WHERE categorie = ? AND bracket = 'POOL' AND "
                            "pool = 1 AND niveau = 'F'");
  maj.bind(1, ids[0]);
  maj.bind(2, ids[1]);
  maj.bind(3, categorie);
  maj.exec();
  // The first fighter found was put in the red corner, so he is the winner named with slot FR1.
  return {{c.base(), categorie, CibleBracket::de_pool(1)}, {ids[0], "FR1", std::string("KO"), {}, {}}};
}

// The lookup is already done when this is called, so only the entry or the undo is timed.
void mesurer_championnat(benchmark::State& state, const PremierTour& p, bool annulation) {
  if (p.ctx.categorie.empty()) return state.SkipWithError("no fight to enter");
  mesurer(state, p.ctx, p.demande, annulation);
  state.counters["combattants"] = static_cast<double>(state.range(0));
}
void BM_qualification_premier_tour_championnat(benchmark::State& state) {
  mesurer_championnat(state, premier_tour(static_cast<int>(state.range(0))), false);
}
void BM_annulation_premier_tour_championnat(benchmark::State& state) {
  mesurer_championnat(state, premier_tour(static_cast<int>(state.range(0))), true);
}
void BM_qualification_finale_pool_championnat(benchmark::State& state) {
  mesurer_championnat(state, finale_pool(static_cast<int>(state.range(0))), false);
}
void BM_annulation_finale_pool_championnat(benchmark::State& state) {
  mesurer_championnat(state, finale_pool(static_cast<int>(state.range(0))), true);
}

BENCHMARK(BM_qualification_16)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_annulation_16)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_qualification_finale_pool)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_annulation_finale_pool)->Unit(benchmark::kMillisecond);

using korvalis::bench::tailles_championnat;
BENCHMARK(BM_qualification_premier_tour_championnat)->Apply(tailles_championnat)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_annulation_premier_tour_championnat)->Apply(tailles_championnat)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_qualification_finale_pool_championnat)->Apply(tailles_championnat)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_annulation_finale_pool_championnat)->Apply(tailles_championnat)->Unit(benchmark::kMillisecond);

}  // namespace
