/*
 * Checks the podium worked out from a list of fights, and the medal table by club. One helper
 * plays a category from its brackets, and the first test runs it at sizes covering one, two and
 * three pools, then checks who beat each medallist. The second test feeds hand-written fight
 * lists, mostly undecided or incomplete ones, and compares whole podiums. The last one goes from
 * single medals to sorted rows per club.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <map>

#include "bracket/gestion_tableaux.h"
#include "bracket/podium.h"
#include "bracket/slots.h"

namespace korvalis {
namespace {

// A whole category played out as the board would: fighters 1…n drawn in order into the template's
// slots (pools shared as the dispatch does), every fight won by the smaller id, each winner carried
// into the slot the template gives.
std::vector<CombatPodium> jouer_categorie(int n) {
  std::vector<CombatPodium> combats;
  // Kept outside the bracket loop, so ids run on from one pool to the next and no two fighters of
  // the category share one.
  long long prochain_id = 1;
  std::map<int, long long> vainqueurs_pools;
  const auto brackets = brackets_de_categorie(n);
  const int nb_pools = static_cast<int>(std::count_if(brackets.begin(), brackets.end(), [](const BracketPrevu& b) {
    return b.cible.bracket == BRACKET_POOL;
  }));
  // Pools must come before the interpool bracket in this list: its slots are filled from the pool
  // winners recorded on earlier turns.
  for (const auto& b : brackets) {
    std::map<std::string, long long> slots;
    if (b.cible.bracket == BRACKET_POOL) {
      for (const auto& s : obtenir_mapping_logique(b.taille)) slots[s] = prochain_id++;
    } else {
      for (const auto& [pool, id] : vainqueurs_pools) slots[*slot_entree_interpool(nb_pools, pool)] = id;
    }
    auto logiques = b.combats;
    // Earlier rounds go first, because a fight reads slots that the winners of the previous round
    // fill. Out of order, slots.at below would throw on an empty slot.
    std::stable_sort(logiques.begin(), logiques.end(), [](const CombatLogique& x, const CombatLogique& y) {
      return ordre_niveau(lettre_slot(x.niveau)) < ordre_niveau(lettre_slot(y.niveau));
    });
    for (const auto& l : logiques) {
      CombatPodium c{b.cible, l.niveau, slots.at(l.slot_rouge), slots.at(l.slot_bleu), {}};
      c.vainqueur = std::min(*c.rouge, *c.bleu);
      slots[*destination_vainqueur(l.niveau)] = *c.vainqueur;
      if (b.cible.bracket == BRACKET_POOL && est_niveau_finale(l.niveau)) vainqueurs_pools[b.cible.pool] = *c.vainqueur;
      combats.push_back(c);
    }
  }
  return combats;
}

TEST(Podium, CategoriesJoueesEntierement) {
  struct Cas {
    int n;
    std::size_t troisiemes;
  };
  // 2 to 16 in one bracket, 17 to 32 in two pools, 33 to 48 in three.
  const Cas cas[] = {{2, 0}, {3, 1}, {4, 2}, {5, 2}, {7, 2}, {8, 2}, {9, 2}, {12, 2}, {16, 2}, {17, 2}, {32, 2}, {40, 2}};
  for (const auto& [n, troisiemes] : cas) {
    SCOPED_TRACE(n);
    const auto combats = jouer_categorie(n);
    const Podium p = calculer_podium(combats);
    ASSERT_TRUE(p.decide());
    EXPECT_EQ(*p.premier, 1);  // the smaller id wins every fight
    ASSERT_TRUE(p.deuxieme);
    ASSERT_EQ(p.troisiemes.size(), troisiemes);
    // The 2nd and each 3rd were last beaten by a medallist of a better rank, and no one is twice on it.
    const std::vector<long long> medailles = {*p.premier, *p.deuxieme};
    // Fights are scanned in the order played and a later defeat overwrites an earlier one; the
    // result stays empty for a fighter who never lost.
    auto vainqueur_de_sa_derniere_defaite = [&](long long id) {
      std::optional<long long> v;
      for (const auto& c : combats) {
        if ((c.rouge == id || c.bleu == id) && c.vainqueur != id) v = c.vainqueur;
      }
      return v;
    };
    EXPECT_EQ(vainqueur_de_sa_derniere_defaite(*p.deuxieme), p.premier);
    for (long long t : p.troisiemes) {
      const auto v = vainqueur_de_sa_derniere_defaite(t);
      EXPECT_TRUE(v == p.premier || v == p.deuxieme) << t;
      EXPECT_TRUE(std::find(medailles.begin(), medailles.end(), t) == medailles.end()) << t;
    }
    if (troisiemes == 2) EXPECT_NE(p.troisiemes[0], p.troisiemes[1]);
  }
}

TEST(Podium, FinalesEtDemiFinalesNonDecidees) {
  const auto pool = CibleBracket::de_pool(1);
  const auto inter = CibleBracket::interpool();
  // 14 beats 11 in the final. The expected thirds are 12 then 13, although 13 is the one who lost
  // to the winner.
  const std::vector<CombatPodium> quatre = {
      {pool, "D1", 11, 12, 11}, {pool, "D2", 13, 14, 14}, {pool, "F", 11, 14, 14}};
  struct Cas {
    const char* nom;
    std::vector<CombatPodium> combats;
    Podium attendu;
  };
  // With two pools, the pool finals act as semi-finals, so their losers 2 and 3 are third. With
  // three, 6 enters the final straight from pool 3: the thirds are 4, beaten in D1, and 5, beaten
  // in the final of pool 3, while 2 and 3 get nothing.
  const std::vector<Cas> cas = {
      {"quatre", quatre, {14, 11, {12, 13}}},
      {"finale non decidee", {quatre[0], quatre[1], {pool, "F", 11, 14, {}}}, {}},
      {"finale pas encore remplie", {{pool, "D1", 11, 12, {}}, {pool, "D2", 13, 14, {}}, {pool, "F", {}, {}, {}}}, {}},
      {"finale decidee, une demi non", {quatre[0], {pool, "D2", 13, 14, {}}, {pool, "F", 11, 14, 11}}, {11, 14, {12}}},
      {"deux", {{pool, "F", 1, 2, 2}}, {2, 1, {}}},
      {"pools sans leur finale", {{pool, "F", 1, 2, 1}, {CibleBracket::de_pool(2), "F", 3, 4, 3}}, {}},
      {"deux pools", {{pool, "F", 1, 2, 1}, {CibleBracket::de_pool(2), "F", 3, 4, 4}, {inter, "F", 1, 4, 4}},
       {4, 1, {2, 3}}},
      {"trois pools", {{pool, "F", 1, 2, 1}, {CibleBracket::de_pool(2), "F", 3, 4, 4},
                       {CibleBracket::de_pool(3), "F", 5, 6, 6}, {inter, "D1", 1, 4, 1}, {inter, "F", 1, 6, 1}},
       {1, 6, {4, 5}}},
      {"trois pools, demi non decidee", {{pool, "F", 1, 2, 1}, {CibleBracket::de_pool(2), "F", 3, 4, 4},
                                         {CibleBracket::de_pool(3), "F", 5, 6, 6}, {inter, "D1", 1, 4, {}},
                                         {inter, "F", 1, 6, 6}},
       {6, 1, {5}}},
  };
  for (const auto& c : cas) EXPECT_EQ(calculer_podium(c.combats), c.attendu) << c.nom;
}

TEST(Podium, TableauDesMedaillesParClub) {
  const std::vector<MedailleClub> medailles = {
      {"Zèbre Club", 1}, {"Alpha", 2}, {"alpha ", 1}, {"ALPHA", 3}, {"Alpha", 3}, {"Béta", 1},
      {"Zèbre  club", 3}, {"", 1}, {"  ", 2}, {"Gamma", 2}, {"Delta", 2},
  };
  // Rows go by gold, then silver, then bronze. Alpha gathers places 2, 1, 3 and 3 from three
  // spellings, giving 1, 1, 2; the empty and blank clubs get no row.
  const std::vector<LigneMedailles> attendu = {
      {"Alpha", 1, 1, 2},        // the spelling met most often
      {"Zèbre Club", 1, 0, 1},   // two spellings, one club
      {"Béta", 1, 0, 0},
      {"Delta", 0, 1, 0},        // equal medals: by name
      {"Gamma", 0, 1, 0},
  };
  EXPECT_EQ(tableau_medailles(medailles), attendu);
  EXPECT_TRUE(tableau_medailles({}).empty());
}

}  // namespace
}  // namespace korvalis
