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

// `n` fights of 600 s planned, the first `termines` decided, and the moments of those results.
struct CageMesuree {
  std::vector<CombatAPlanifier> combats;
  std::map<long long, long long> heures;
};
CageMesuree cage_vue(int n, const std::vector<long long>& moments) {
  CageMesuree c;
  for (int k = 1; k <= n; ++k) c.combats.push_back({k, 600, k <= static_cast<int>(moments.size())});
  for (std::size_t k = 0; k < moments.size(); ++k) c.heures[static_cast<long long>(k) + 1] = moments[k];
  return c;
}

// Six fights at the planned pace, then the next five results typed in one after the other when
// the fifth of them ends.
const std::vector<long long> SIX_PUIS_CINQ_EN_LOT = {600, 1200, 1800, 2400, 3000, 3600, 6600, 6605, 6610, 6615, 6620};

// On the live pages, results typed in together are one step: its real time is that of all its
// fights, and a short interval alone never counts.
TEST(EstimationHoraires, AllureDesResultatsSaisisEnLot) {
  struct Cas {
    const char* quoi;
    int combats;
    std::vector<long long> moments;
    double facteur;
    int mesures;
  };
  const std::vector<Cas> cas = {
      {"six au rythme prévu puis cinq d'un coup", 12, SIX_PUIS_CINQ_EN_LOT, 6020.0 / 6000.0, 6},
      {"deux saisis ensemble, rien avant", 3, {1000, 1010}, 1.0, 0},
      // The second fight ends 100 s after the first: the two take 700 s for 1200 planned.
      {"un combat éclair après un autre", 5, {400, 1000, 1100, 1700}, 1300.0 / 1800.0, 2},
      {"au quart de la durée : deux étapes", 3, {1000, 1150}, ALLURE_MIN, 1},
      {"une pause avant le lot", 4, {1000, 6000, 6005}, 1.0, 0},
      {"dans le désordre, comme vus", 4, {1600, 1000, 2200}, 1.0, 2},
  };
  for (const auto& c : cas) {
    const auto cage = cage_vue(c.combats, c.moments);
    const Allure a = mesurer_allure(cage.combats, cage.heures, ResultatsRapproches::EnLot);
    EXPECT_NEAR(a.facteur, c.facteur, 1e-9) << c.quoi;
    EXPECT_EQ(a.mesures, c.mesures) << c.quoi;
  }
}

// After the batch, the last fight on is announced at the planned pace, from the batch's last
// result: the dispatch window's measure (each interval on its own) would halve every duration.
TEST(EstimationHoraires, ApresUnLotLesHeuresSuivantesNeSontPasAvancees) {
  const auto cage = cage_vue(14, SIX_PUIS_CINQ_EN_LOT);
  const long long maintenant = 6700;
  const EstimationCage e = estimer_cage(cage.combats, cage.heures, maintenant, 0);
  EXPECT_TRUE(e.debut_connu);
  EXPECT_NEAR(e.allure.facteur, 1.0, 0.01);
  ASSERT_EQ(e.debuts.size(), 3u);
  EXPECT_EQ(e.debuts.at(12), 6620);
  EXPECT_NEAR(static_cast<double>(e.debuts.at(13)), 6620 + 600, 6);
  EXPECT_NEAR(static_cast<double>(e.debuts.at(14)), 6620 + 1200, 12);
  ASSERT_TRUE(e.fin);
  EXPECT_NEAR(static_cast<double>(*e.fin), 6620 + 1800, 18);
  EXPECT_LT(estimer_debuts(cage.combats, cage.heures, maintenant).at(14), 6620 + 700);
}

// Without any result seen, nobody knows when the fight on began: the estimate counts from the
// moment the caller gives, so that it does not move with the clock until the cage is late; then
// no fight is announced before now. The end of the cage follows the measured pace.
TEST(EstimationHoraires, EstimationDUneCage) {
  struct Cas {
    const char* quoi;
    int termines;
    std::map<long long, long long> heures;
    long long maintenant;
    bool debut_connu;
    std::map<long long, long long> debuts;
    std::optional<long long> fin;
  };
  const long long depuis = 5000;
  const std::vector<Cas> cas = {
      {"rien vu", 0, {}, 5000, false, {{1, 5000}, {2, 5600}, {3, 6200}, {4, 6800}}, 7400},
      {"rien vu, cinq minutes plus tard : rien n'a bougé", 0, {}, 5300, false,
       {{1, 5000}, {2, 5600}, {3, 6200}, {4, 6800}}, 7400},
      {"rien vu, en retard", 0, {}, 6000, false, {{1, 5000}, {2, 6000}, {3, 6600}, {4, 7200}}, 7800},
      {"un résultat ancien sans heure", 1, {}, 5300, false, {{2, 5000}, {3, 5600}, {4, 6200}}, 6800},
      {"à l'allure mesurée (× 1,5)", 2, {{1, 1000}, {2, 1900}}, 2000, true, {{3, 1900}, {4, 2800}}, 3700},
      {"la dernière en retard finit maintenant au plus tôt", 3, {{3, 1000}}, 9000, true, {{4, 1000}}, 9000},
      {"tout est terminé", 4, {{4, 1000}}, 5000, true, {}, std::nullopt},
  };
  for (const auto& c : cas) {
    const EstimationCage e = estimer_cage(cage(c.termines), c.heures, c.maintenant, depuis);
    EXPECT_EQ(e.debut_connu, c.debut_connu) << c.quoi;
    EXPECT_EQ(e.debuts, c.debuts) << c.quoi;
    EXPECT_EQ(e.fin, c.fin) << c.quoi;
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
