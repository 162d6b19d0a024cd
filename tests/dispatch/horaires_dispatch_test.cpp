// The estimated start of each category in the dispatch window, on real competition files: the
// lists planned before validation are fought in the order the validation numbers them, and once
// validated the fights already fought are skipped.
#include <gtest/gtest.h>

#include "competition_dispatch.h"
#include "dispatch/horaires_dispatch.h"
#include "dispatch/validation_dispatch.h"
#include "store/duree_categorie.h"

namespace korvalis {
namespace {

using test::CompetitionDispatch;

constexpr long long T0 = 1'800'000'000;
const long long DUREE = secondes_par_combat(REGLES_DEFAUT_DISPATCH);  // 600 s: no rule for these labels

std::vector<std::vector<ItemCategorie>> items_de(const std::vector<std::vector<std::pair<std::string, int>>>& cages) {
  std::vector<std::vector<ItemCategorie>> r;
  for (const auto& cage : cages) {
    auto& liste = r.emplace_back();
    for (const auto& [nom, nb] : cage) liste.push_back({nom, 0, nb});
  }
  return r;
}

std::vector<std::vector<std::string>> noms_de(const std::vector<std::vector<ItemCategorie>>& cages) {
  std::vector<std::vector<std::string>> r;
  for (const auto& cage : cages) {
    auto& liste = r.emplace_back();
    for (const auto& item : cage) liste.push_back(item.nom);
  }
  return r;
}

// Each cage's categories, fight after fight.
std::map<int, std::vector<std::string>> suite(const PlanCages& plan) {
  std::map<int, std::vector<std::string>> r;
  for (const auto& [cage, combats] : plan) {
    for (const auto& c : combats) r[cage].push_back(c.categorie);
  }
  return r;
}

// Planned before validation, the fights come in the very order the validation numbers them.
TEST(HorairesDispatch, LePlanPrevuSuitLaNumerotationDeLaValidation) {
  const std::vector<std::vector<std::vector<std::pair<std::string, int>>>> cas = {
      {{{"A", 5}, {"B", 3}}},                      // A Q1, A D1, A D2, B D1, A F, B F
      {{{"Pools", 20}}, {{"C", 2}, {"D", 16}}},    // pools then their final; two cages
      {{{"Trop", 49}, {"E", 4}}, {}, {{"F", 9}}},  // over 48 gets no fight; an empty cage
  };
  for (const auto& composition : cas) {
    CompetitionDispatch c;
    const auto cages = items_de(composition);
    for (const auto& cage : cages) {
      for (const auto& item : cage) c.inscrire(item.nom, item.nb);
    }
    GenerateurAleatoire gen(3);
    ASSERT_TRUE(valider_dispatch(c.db(), noms_de(cages), gen).succes);
    const auto enregistre = plan_enregistre(c.db(), {});
    ASSERT_TRUE(enregistre);
    auto prevu = suite(plan_prevu(cages, {}));
    std::erase_if(prevu, [](const auto& p) { return p.second.empty(); });
    EXPECT_EQ(prevu, suite(*enregistre)) << composition.front().front().first;
  }
}

// A cage of A (5 fighters) then B (3): A Q1, A D1, A D2, B D1, A F, B F; cage 2 holds C (2).
struct Decides {
  int decides;  // the first fights of cage 1 given a winner
  std::map<std::string, long long> debuts;
};

class DebutsCategories : public ::testing::TestWithParam<Decides> {};

TEST_P(DebutsCategories, PremierCombatRestantDeChaqueCategorie) {
  CompetitionDispatch c;
  c.inscrire("A", 5);
  c.inscrire("B", 3);
  c.inscrire("C", 2);
  const auto cages = items_de({{{"A", 5}, {"B", 3}}, {{"C", 2}}});
  GenerateurAleatoire gen(5);
  ASSERT_TRUE(valider_dispatch(c.db(), noms_de(cages), gen).succes);
  // Only whether a fight has a winner counts here, not who it is.
  c.executer("UPDATE combats SET vainqueur = 1 WHERE cage = 1 AND num_combat <= " +
             std::to_string(GetParam().decides));
  const std::map<std::string, long long> secondes{{"A", DUREE}, {"B", DUREE}, {"C", 900}};
  const auto plan = plan_enregistre(c.db(), secondes);
  ASSERT_TRUE(plan);
  EXPECT_EQ(debuts_categories(*plan, {}, T0), GetParam().debuts);
}

INSTANTIATE_TEST_SUITE_P(
    HorairesDispatch, DebutsCategories,
    ::testing::Values(Decides{0, {{"A", T0}, {"B", T0 + 3 * DUREE}, {"C", T0}}},
                      // A's semi-finals fought: B's semi-final is on now, A's final comes after it.
                      Decides{3, {{"A", T0 + DUREE}, {"B", T0}, {"C", T0}}},
                      // A done: it has no start left.
                      Decides{5, {{"B", T0}, {"C", T0}}},
                      Decides{6, {{"C", T0}}}));

// Before validation: the same estimate from the planned fights, the rules' durations per category.
TEST(HorairesDispatch, AvantValidationDepuisLHeureDonnee) {
  const auto cages = items_de({{{"A", 5}, {"B", 3}}, {{"C", 2}}});
  const auto plan = plan_prevu(cages, {{"A", 300}, {"B", 1000}});
  EXPECT_EQ(debuts_categories(plan, {}, T0),
            (std::map<std::string, long long>{{"A", T0}, {"B", T0 + 3 * 300}, {"C", T0}}));
}

// A category missing from the durations lasts what the default rules give, before and after the
// validation: the categories after it in its cage start that much later.
TEST(HorairesDispatch, CategorieSansDureeAuxReglesParDefaut) {
  const auto cages = items_de({{{"Sans durée", 3}, {"B", 2}}});
  const std::map<std::string, long long> secondes{{"B", 300}};
  const std::map<std::string, long long> attendus{{"Sans durée", T0}, {"B", T0 + 2 * DUREE}};
  EXPECT_EQ(debuts_categories(plan_prevu(cages, secondes), {}, T0), attendus);

  CompetitionDispatch c;
  c.inscrire("Sans durée", 3);
  c.inscrire("B", 2);
  GenerateurAleatoire gen(6);
  ASSERT_TRUE(valider_dispatch(c.db(), noms_de(cages), gen).succes);
  const auto plan = plan_enregistre(c.db(), secondes);
  ASSERT_TRUE(plan);
  EXPECT_EQ(debuts_categories(*plan, {}, T0), attendus);
}

TEST(HorairesDispatch, FichierIlliblePasDePlan) {
  CompetitionDispatch c;
  std::string erreur;
  EXPECT_FALSE(plan_enregistre(c.dossier() / "absent.db", {}, &erreur));
  EXPECT_FALSE(erreur.empty());
}

// The rules of the configuration give the seconds per fight; a label without a row, the default.
TEST(HorairesDispatch, SecondesParCombatDesRegles) {
  CompetitionDispatch c;
  const auto secondes = secondes_par_combat_des(c.config(), {{"Senior H -57 kg", 0, 2}, {"Sans règle", 0, 2}});
  // 3 rounds of 180 s, each with 60 s of rest, and the change-over.
  EXPECT_EQ(secondes, (std::map<std::string, long long>{{"Senior H -57 kg", 3 * 240 + 120}, {"Sans règle", DUREE}}));
}

}  // namespace
}  // namespace korvalis
