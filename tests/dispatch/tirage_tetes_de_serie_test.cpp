// The draw on a real competition file: a validation, then a category drawn again with seeds as the
// board draws it, each read back from the fights table: first-round club-mate fights at the
// minimum, the seeds in their pools and on their byes.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>

#include "bracket/gestion_tableaux.h"
#include "bracket/qualite_tirage.h"
#include "competition_dispatch.h"
#include "dispatch/tirage_categorie.h"
#include "dispatch/validation_dispatch.h"
#include "store/gestion_bdd.h"
#include "store/tete_de_serie_bdd.h"

namespace korvalis {
namespace {

using test::CompetitionDispatch;
using test::LigneCombat;

// Each drawn bracket of the category read back in draw order (pool → rowids), from its fights.
std::map<int, std::vector<long long>> ordres_lus(const std::vector<LigneCombat>& lignes, const std::string& categorie,
                                                 int n) {
  const auto tailles = _tailles_pools(n);
  std::map<int, std::vector<long long>> ordres;
  for (std::size_t p = 0; p < tailles.size(); ++p) {
    const int pool = static_cast<int>(p) + 1;
    std::map<std::string, long long> par_slot;
    for (const auto& l : lignes) {
      if (l.categorie != categorie || l.bracket != "POOL" || l.pool != pool) continue;
      if (l.rouge) par_slot[slot_rouge_du_niveau(l.niveau)] = *l.rouge;
      if (l.bleu) par_slot[slot_bleu_du_niveau(l.niveau)] = *l.bleu;
    }
    for (const auto& slot : obtenir_mapping_logique(tailles[p])) ordres[pool].push_back(par_slot.at(slot));
  }
  return ordres;
}

std::vector<InscritTirage> entrees(const std::vector<long long>& ids, const std::map<long long, InscritTirage>& par_id) {
  std::vector<InscritTirage> v;
  for (long long id : ids) v.push_back(par_id.at(id));
  return v;
}

// The file's register gains its seed column, as opening it in the program does.
void ajouter_colonne_tete_de_serie_au_fichier(const CompetitionDispatch& c) {
  auto db = ouvrir_base(c.db());
  ajouter_colonne_tete_de_serie(db);
}

// Sizes with byes, one bracket and pools; one club holds two thirds of every category, more than
// any draw keeps apart.
TEST(TirageTetesDeSerie, ValidationPuisNouveauTirageAvecTetes) {
  const int tailles[] = {7, 11, 13, 20, 27, 40};
  CompetitionDispatch c;
  std::vector<std::vector<std::string>> cages(2);
  for (int n : tailles) {
    const std::string categorie = "Cat " + std::to_string(n);
    c.inscrire(categorie, n, {"Team Alpha", "Club " + std::to_string(n), "Team Alpha", "", "Team Alpha", "Team Alpha"});
    cages[static_cast<std::size_t>(n % 2)].push_back(categorie);
  }
  GenerateurAleatoire gen(40);
  const auto r = valider_dispatch(c.db(), cages, gen);
  ASSERT_TRUE(r.succes) << r.erreur;

  auto db = ouvrir_base(c.db());
  for (int n : tailles) {
    const std::string categorie = "Cat " + std::to_string(n);
    SCOPED_TRACE(categorie);
    auto inscrits = lire_inscrits_categorie(db, categorie);
    const auto compter = [&](const std::vector<InscritTirage>& liste) {
      std::map<long long, InscritTirage> par_id;
      for (const auto& i : liste) par_id.emplace(i.rowid, i);
      int total = 0;
      std::map<int, std::vector<InscritTirage>> par_pool;
      for (const auto& [pool, ids] : ordres_lus(c.combats(), categorie, n)) {
        par_pool[pool] = entrees(ids, par_id);
        total += rencontres_premier_tour(par_pool[pool]);
      }
      EXPECT_EQ(total, minimum_rencontres_premier_tour(liste));
      EXPECT_GT(total, 0);
      return par_pool;
    };
    compter(inscrits);

    // Drawn again as the board does, the first, third, fifth and seventh fighters seeded 1 to 4:
    // every fight of the drawn brackets rewritten, one row each.
    for (int k = 0; k < 4; ++k) inscrits[static_cast<std::size_t>(2 * k)].tete_de_serie = k + 1;
    const int nb_pools = static_cast<int>(_tailles_pools(n).size());
    {
      SQLite::Transaction t(db);
      EXPECT_EQ(tirer_categorie(db, categorie, inscrits, gen), n - nb_pools);
      t.commit();
    }
    const auto par_pool = compter(inscrits);
    const std::vector<int> serpentin = nb_pools == 1 ? std::vector<int>{1, 1, 1, 1}
                                       : nb_pools == 2 ? std::vector<int>{1, 2, 2, 1}
                                                       : std::vector<int>{1, 2, 3, 3};
    for (const auto& [pool, ordre] : par_pool) {
      const auto& premier_tour_du_pool = premier_tour(static_cast<int>(ordre.size()));
      int meilleure = 5;
      std::size_t place_meilleure = 0;
      for (std::size_t x = 0; x < ordre.size(); ++x) {
        const int tete = ordre[x].tete_de_serie;
        if (tete == 0) continue;
        EXPECT_EQ(serpentin[static_cast<std::size_t>(tete - 1)], pool) << "tête " << tete;
        if (tete < meilleure) {
          meilleure = tete;
          place_meilleure = x;
        }
      }
      // The pool's best seed on a bye whenever the pool's template has one.
      const bool exempts = std::any_of(premier_tour_du_pool.adversaire.begin(), premier_tour_du_pool.adversaire.end(),
                                       [](const auto& a) { return !a.has_value(); });
      if (exempts) EXPECT_FALSE(premier_tour_du_pool.adversaire[place_meilleure].has_value()) << "pool " << pool;
    }
  }
}

// Seeds typed in the register reach the validation's draw: in a bracket of 8, seeds 1 and 2 meet in
// the final at the earliest and seeds 1 to 4 in the semi-finals; in two pools, seed 1 leads pool 1
// and seed 2 pool 2.
TEST(TirageTetesDeSerie, LesTetesDuRegistreGuidentLaValidation) {
  CompetitionDispatch c;
  const auto huit = c.inscrire("Huit", 8);
  const auto vingt = c.inscrire("Vingt", 20);
  ajouter_colonne_tete_de_serie_au_fichier(c);
  for (int k = 0; k < 4; ++k) {
    c.executer("UPDATE combattants SET tete_de_serie = " + std::to_string(k + 1) + " WHERE rowid IN (" +
               std::to_string(huit[static_cast<std::size_t>(7 - k)]) + ", " +
               std::to_string(vingt[static_cast<std::size_t>(19 - k)]) + ")");
  }
  for (int graine = 1; graine <= 5; ++graine) {
    SCOPED_TRACE(graine);
    GenerateurAleatoire gen(static_cast<std::uint64_t>(graine));
    ASSERT_TRUE(valider_dispatch(c.db(), {{"Huit", "Vingt"}}, gen).succes);
    const auto lignes = c.combats();

    const auto ordre = ordres_lus(lignes, "Huit", 8).at(1);
    const auto slots = obtenir_mapping_logique(8);
    std::map<long long, std::string> slot_de;
    for (std::size_t i = 0; i < ordre.size(); ++i) slot_de[ordre[i]] = slots[i];
    const auto tete = [&](int k) { return slot_de.at(huit[static_cast<std::size_t>(8 - k)]); };
    EXPECT_EQ(rencontre_level(tete(1), tete(2)), 'F');
    for (int a = 1; a <= 4; ++a) {
      for (int b = a + 1; b <= 4; ++b) EXPECT_NE(rencontre_level(tete(a), tete(b)), 'Q') << a << " " << b;
    }

    const auto pools = ordres_lus(lignes, "Vingt", 20);
    const auto dans = [&](int pool, long long id) {
      const auto& v = pools.at(pool);
      return std::find(v.begin(), v.end(), id) != v.end();
    };
    EXPECT_TRUE(dans(1, vingt[19]));  // seed 1
    EXPECT_TRUE(dans(2, vingt[18]));  // seed 2
  }
}

}  // namespace
}  // namespace korvalis
