#include "store/estimation_horaires.h"

#include <gtest/gtest.h>

namespace korvalis {
namespace {

// Four fights of 600 s planned, in number order; `termines` of them decided.
std::vector<CombatAPlanifier> cage(int termines, long long duree = 600) {
  std::vector<CombatAPlanifier> c;
  for (int k = 1; k <= 4; ++k) c.push_back({k, duree, k <= termines});
  return c;
}

TEST(EstimationHoraires, AllureMesureeEntreResultatsVus) {
  struct Cas {
    const char* quoi;
    int termines;
    std::map<long long, long long> heures;
    double facteur;
    int mesures;
  };
  const std::vector<Cas> cas = {
      {"aucun résultat vu", 2, {}, 1.0, 0},
      {"un seul résultat vu", 2, {{1, 1000}}, 1.0, 0},
      {"au rythme prévu", 2, {{1, 1000}, {2, 1600}}, 1.0, 1},
      {"une fois et demie plus lent", 3, {{1, 1000}, {2, 1900}, {3, 2800}}, 1.5, 2},
      {"plus rapide", 2, {{1, 1000}, {2, 1480}}, 0.8, 1},
      {"saisies groupées : borné en bas", 2, {{1, 1000}, {2, 1010}}, ALLURE_MIN, 1},
      {"très lent : borné en haut", 2, {{1, 1000}, {2, 3000}}, ALLURE_MAX, 1},
      {"une pause n'est pas l'allure", 3, {{1, 1000}, {2, 1600}, {3, 1600 + 5 * 600}}, 1.0, 1},
      {"l'heure d'un combat non terminé ne compte pas", 1, {{1, 1000}, {2, 5000}}, 1.0, 0},
  };
  for (const auto& c : cas) {
    const Allure a = mesurer_allure(cage(c.termines), c.heures);
    EXPECT_NEAR(a.facteur, c.facteur, 1e-9) << c.quoi;
    EXPECT_EQ(a.mesures, c.mesures) << c.quoi;
  }
}

TEST(EstimationHoraires, DebutsSelonReglesEtAllure) {
  struct Cas {
    const char* quoi;
    int termines;
    std::map<long long, long long> heures;
    long long maintenant;
    std::map<long long, long long> debuts;
  };
  const std::vector<Cas> cas = {
      {"rien vu : le combat en cours commence maintenant", 0, {}, 5000,
       {{1, 5000}, {2, 5600}, {3, 6200}, {4, 6800}}},
      {"le combat en cours a commencé au dernier résultat", 1, {{1, 4800}}, 5000, {{2, 4800}, {3, 5400}, {4, 6000}}},
      {"à l'allure mesurée (× 1,5)", 2, {{1, 1000}, {2, 1900}}, 2000, {{3, 1900}, {4, 2800}}},
      {"en retard : le suivant jamais avant maintenant", 1, {{1, 1000}}, 9000, {{2, 1000}, {3, 9000}, {4, 9600}}},
      {"tout est terminé", 4, {}, 5000, {}},
  };
  for (const auto& c : cas) EXPECT_EQ(estimer_debuts(cage(c.termines), c.heures, c.maintenant), c.debuts) << c.quoi;
}

}  // namespace
}  // namespace korvalis
