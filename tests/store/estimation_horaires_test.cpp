#include "store/estimation_horaires.h"

#include <gtest/gtest.h>

#include <ctime>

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
      // A result corrected after the next one came in: the intervals are taken in the order the
      // results were seen, not in fight-number order (1600 then 1000 would count -600 and 1200).
      {"résultats vus dans le désordre", 3, {{1, 1600}, {2, 1000}, {3, 2200}}, 1.0, 2},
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
      // The cage's last result is the latest one seen, whatever its fight's number.
      {"dernier résultat vu : celui du combat 1", 2, {{1, 4400}, {2, 3800}}, 5000, {{3, 4400}, {4, 5000}}},
      // A last result seen later than now (the clock put back): the fight on started now.
      {"dernier résultat dans le futur", 1, {{1, 6000}}, 5000, {{2, 5000}, {3, 5600}, {4, 6200}}},
  };
  for (const auto& c : cas) EXPECT_EQ(estimer_debuts(cage(c.termines), c.heures, c.maintenant), c.debuts) << c.quoi;
}

// The interval that ends with a result is the length of the fight that result ends: a short fight
// after a long one, fought at the planned pace, is the planned pace.
TEST(EstimationHoraires, AllureSelonLaDureeDuCombatQuiSeTermine) {
  struct Cas {
    const char* quoi;
    std::vector<CombatAPlanifier> combats;
    std::map<long long, long long> heures;
    double facteur;
  };
  const std::vector<Cas> cas = {
      {"long puis court", {{1, 900, true}, {2, 300, true}, {3, 600, false}}, {{1, 1000}, {2, 1300}}, 1.0},
      {"court puis long", {{1, 300, true}, {2, 900, true}, {3, 600, false}}, {{1, 1000}, {2, 1900}}, 1.0},
      {"trois durées, une fois et demie plus lent", {{1, 300, true}, {2, 600, true}, {3, 400, true}, {4, 600, false}},
       {{1, 1000}, {2, 1900}, {3, 2500}}, 1.5},
  };
  for (const auto& c : cas) {
    const Allure a = mesurer_allure(c.combats, c.heures);
    EXPECT_NEAR(a.facteur, c.facteur, 1e-9) << c.quoi;
    EXPECT_EQ(a.mesures, static_cast<int>(c.heures.size()) - 1) << c.quoi;
  }
}

// The hour shown for a fight is always "hh:mm", as on a schedule.
TEST(EstimationHoraires, HeureMinutesSurDeuxChiffres) {
  const auto instant = [](int heure, int minute) {
    std::tm tm{};
    tm.tm_year = 2026 - 1900;
    tm.tm_mon = 11;
    tm.tm_mday = 21;
    tm.tm_hour = heure;
    tm.tm_min = minute;
    tm.tm_isdst = -1;
    return static_cast<long long>(std::mktime(&tm));
  };
  struct Cas {
    int heure, minute;
    const char* attendu;
  };
  for (const Cas& c : {Cas{9, 5, "09:05"}, Cas{0, 0, "00:00"}, Cas{14, 35, "14:35"}, Cas{23, 59, "23:59"},
                       Cas{10, 7, "10:07"}}) {
    EXPECT_EQ(heure_minutes_locale(instant(c.heure, c.minute)), c.attendu);
  }
}

}  // namespace
}  // namespace korvalis
