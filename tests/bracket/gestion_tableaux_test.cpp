/*
 * Checks how a category becomes fights: the bracket templates for 2 to 16 fighters, the slot
 * coordinates, the split of bigger categories into pools, the final bracket between pool winners,
 * and the placing of a drawn order into corners. The templates are compared with a second
 * description typed by hand: decouper cuts its text into fights and corners, and decrire_coin
 * rebuilds the same notation from the draw slots and the fight list, so an error in either one
 * shows as a mismatch. The other tests mix literal values with properties checked over whole
 * ranges of sizes. Sizes just outside the valid ranges are tried too, and mostly give empty
 * results.
 */
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "bracket/gestion_tableaux.h"

namespace korvalis {
namespace {

// The templates written fight by fight, red corner / blue corner: a number is the draw position
// (from 1), "W X" the winner of the fight of level X. Typed independently of the slot lists so that
// the two descriptions are checked against each other.
const std::map<int, std::string> COMBATS_PAR_TAILLE = {
    {2, "F: 1 / 2"},
    {3, "D1: 1 / 2; F: W D1 / 3"},
    {4, "D1: 1 / 2; D2: 3 / 4; F: W D1 / W D2"},
    {5, "Q1: 1 / 2; D1: W Q1 / 3; D2: 4 / 5; F: W D1 / W D2"},
    {6, "Q1: 1 / 2; Q3: 4 / 5; D1: W Q1 / 3; D2: W Q3 / 6; F: W D1 / W D2"},
    {7, "Q1: 1 / 2; Q2: 3 / 4; Q3: 5 / 6; D1: W Q1 / W Q2; D2: W Q3 / 7; F: W D1 / W D2"},
    {8, "Q1: 1 / 2; Q2: 3 / 4; Q3: 5 / 6; Q4: 7 / 8; D1: W Q1 / W Q2; D2: W Q3 / W Q4; F: W D1 / W D2"},
    {9, "H6: 1 / 2; Q1: 3 / 4; Q2: 5 / 6; Q3: 7 / W H6; Q4: 8 / 9; D1: W Q1 / W Q2; D2: W Q3 / W Q4; "
        "F: W D1 / W D2"},
    {10, "H2: 1 / 2; H6: 3 / 4; Q1: 5 / W H2; Q2: 6 / 7; Q3: 8 / W H6; Q4: 9 / 10; D1: W Q1 / W Q2; "
         "D2: W Q3 / W Q4; F: W D1 / W D2"},
    {11, "H1: 1 / 2; H2: 3 / 4; H6: 5 / 6; Q1: W H1 / W H2; Q2: 7 / 8; Q3: 9 / W H6; Q4: 10 / 11; "
         "D1: W Q1 / W Q2; D2: W Q3 / W Q4; F: W D1 / W D2"},
    {12, "H1: 1 / 2; H3: 3 / 4; H5: 5 / 6; H7: 7 / 8; Q1: W H1 / 9; Q2: W H3 / 10; Q3: W H5 / 11; "
         "Q4: W H7 / 12; D1: W Q1 / W Q2; D2: W Q3 / W Q4; F: W D1 / W D2"},
    {13, "H1: 1 / 2; H3: 3 / 4; H5: 5 / 6; H7: 7 / 8; H8: 9 / 10; Q1: W H1 / 11; Q2: W H3 / 12; "
         "Q3: W H5 / 13; Q4: W H7 / W H8; D1: W Q1 / W Q2; D2: W Q3 / W Q4; F: W D1 / W D2"},
    {14, "H1: 1 / 2; H2: 3 / 4; H3: 5 / 6; H5: 7 / 8; H7: 9 / 10; H8: 11 / 12; Q1: W H1 / W H2; "
         "Q2: W H3 / 13; Q3: W H5 / 14; Q4: W H7 / W H8; D1: W Q1 / W Q2; D2: W Q3 / W Q4; F: W D1 / W D2"},
    {15, "H1: 1 / 2; H2: 3 / 4; H3: 5 / 6; H4: 7 / 8; H5: 9 / 10; H6: 11 / 12; H7: 13 / 14; "
         "Q1: W H1 / W H2; Q2: W H3 / W H4; Q3: W H5 / W H6; Q4: W H7 / 15; D1: W Q1 / W Q2; "
         "D2: W Q3 / W Q4; F: W D1 / W D2"},
    {16, "H1: 1 / 2; H2: 3 / 4; H3: 5 / 6; H4: 7 / 8; H5: 9 / 10; H6: 11 / 12; H7: 13 / 14; "
         "H8: 15 / 16; Q1: W H1 / W H2; Q2: W H3 / W H4; Q3: W H5 / W H6; Q4: W H7 / W H8; "
         "D1: W Q1 / W Q2; D2: W Q3 / W Q4; F: W D1 / W D2"},
};

// Removes spaces only, not tabs or line ends, which is enough for the padding around the
// separators in the table above. A string made of spaces ends up empty in the first loop, and the
// empty() test then stops the second.
std::string trim_ascii(std::string s) {
  while (!s.empty() && s.front() == ' ') s.erase(s.begin());
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

// Splits with getline and trims each piece, so "W Q1 / 3" cut at '/' gives "W Q1" and "3". An
// empty piece between two separators is kept, but a separator at the very end adds no empty piece,
// and an empty string gives no pieces.
std::vector<std::string> decouper(const std::string& s, char sep) {
  std::vector<std::string> morceaux;
  std::stringstream flux(s);
  std::string m;
  while (std::getline(flux, m, sep)) morceaux.push_back(trim_ascii(m));
  return morceaux;
}

// What a corner holds in the fight-by-fight notation: "3" or "W Q1".
std::string decrire_coin(const std::string& slot, const std::vector<std::string>& mapping,
                         const std::vector<CombatLogique>& combats) {
  std::string description;
  // Draw positions count from 1 in the notation, hence i + 1. A slot listed twice would keep its
  // last position here; ProprietesPourChaqueTaille is the test that rules out such repeats.
  for (std::size_t i = 0; i < mapping.size(); ++i) {
    if (mapping[i] == slot) description = std::to_string(i + 1);
  }
  for (const auto& c : combats) {
    // destination_vainqueur gives an optional, and an empty one compares unequal to any slot, so a
    // fight that leads nowhere simply does not match.
    if (destination_vainqueur(c.niveau) == slot) {
      // A corner with two sources returns a text that no entry of the table contains, so the
      // comparison fails and its message names both sources.
      if (!description.empty()) return "both " + description + " and W " + c.niveau;
      description = "W " + c.niveau;
    }
  }
  return description.empty() ? "nothing" : description;
}

// For size 5 the draw slots are QR1, QB1, DB1, DR2, DB2. DR1 is not among them but receives the
// winner of Q1, and DB1 is third, so D1 reads "W Q1" and "3", as in the table.
TEST(Gabarits, CombatsEtSlotsDeTirageConcordent) {
  for (const auto& [n, texte] : COMBATS_PAR_TAILLE) {
    SCOPED_TRACE("n = " + std::to_string(n));
    const auto mapping = obtenir_mapping_logique(n);
    const auto combats = obtenir_combats_logiques(n);
    const auto attendus = decouper(texte, ';');
    // Fights are compared index by index, so the table must list them in stored order. The equal
    // sizes are asserted first because attendus[k] is read without a bounds check.
    ASSERT_EQ(combats.size(), attendus.size());
    for (std::size_t k = 0; k < combats.size(); ++k) {
      const auto deux_points = attendus[k].find(':');
      // The piece after the colon still starts with a space; decouper trims it, so the corners
      // compare equal to the text from decrire_coin.
      const auto coins = decouper(attendus[k].substr(deux_points + 1), '/');
      ASSERT_EQ(coins.size(), 2u);
      EXPECT_EQ(combats[k].niveau, attendus[k].substr(0, deux_points));
      EXPECT_EQ(decrire_coin(combats[k].slot_rouge, mapping, combats), coins[0]) << combats[k].niveau;
      EXPECT_EQ(decrire_coin(combats[k].slot_bleu, mapping, combats), coins[1]) << combats[k].niveau;
    }
  }
}

TEST(Gabarits, ProprietesPourChaqueTaille) {
  const auto& coords = setup_coords();
  for (int n = 2; n <= 16; ++n) {
    SCOPED_TRACE("n = " + std::to_string(n));
    const auto mapping = obtenir_mapping_logique(n);
    const auto combats = obtenir_combats_logiques(n);
    ASSERT_EQ(mapping.size(), static_cast<std::size_t>(n));
    // Each fight eliminates one fighter, so n fighters need n - 1 fights to leave a single winner.
    ASSERT_EQ(combats.size(), static_cast<std::size_t>(n - 1));

    std::set<std::string> coins;
    std::set<std::string> niveaux;
    for (const auto& c : combats) {
      EXPECT_TRUE(niveaux.insert(c.niveau).second) << "level twice: " << c.niveau;
      // Level and corners must convert both ways: "Q3" gives QR3 and QB3, and each of them gives
      // "Q3" back. The final is written "F" without a number although its corners are FR1 and FB1.
      EXPECT_EQ(c.slot_rouge, slot_rouge_du_niveau(c.niveau));
      EXPECT_EQ(c.slot_bleu, slot_bleu_du_niveau(c.niveau));
      EXPECT_EQ(niveau_slot(c.slot_rouge), c.niveau);
      EXPECT_EQ(niveau_slot(c.slot_bleu), c.niveau);
      coins.insert(c.slot_rouge);
      coins.insert(c.slot_bleu);
      EXPECT_TRUE(coords.y_slots.count(c.slot_rouge) && coords.y_slots.count(c.slot_bleu));
    }

    // Every draw slot once, each a corner of a fight.
    const std::set<std::string> tirage(mapping.begin(), mapping.end());
    // The set drops duplicates, so equal sizes mean that no slot is drawn twice.
    EXPECT_EQ(tirage.size(), mapping.size());
    for (const auto& s : mapping) EXPECT_TRUE(coins.count(s)) << s;

    // Every corner is a draw slot or the destination of exactly one fight, never both.
    for (const auto& coin : coins) {
      int sources = 0;
      for (const auto& c : combats) sources += destination_vainqueur(c.niveau) == coin ? 1 : 0;
      // The totals agree as well: with 5 fighters, 4 fights have 8 corners, filled by 5 drawn
      // fighters and the 3 winners of the fights before the final.
      EXPECT_EQ(sources + static_cast<int>(tirage.count(coin)), 1) << coin;
    }

    // One final, stored last, leading to the winner's box; every other winner reaches a corner.
    ASSERT_EQ(combats.back().niveau, "F");
    for (const auto& c : combats) {
      const auto dest = destination_vainqueur(c.niveau);
      // An assertion rather than an expectation, because dest is dereferenced just below.
      ASSERT_TRUE(dest.has_value());
      if (c.niveau == "F") EXPECT_EQ(*dest, "VAINQUEUR");
      else EXPECT_TRUE(coins.count(*dest)) << c.niveau << " leads nowhere";
    }

    // Stored order: round by round, numbers ascending within a round.
    for (std::size_t k = 1; k < combats.size(); ++k) {
      const auto& a = combats[k - 1].niveau;
      const auto& b = combats[k].niveau;
      // The helpers for slots also read levels here. The number is compared only between two
      // fights of the same round, so a final that follows a semifinal is ordered by its round
      // alone.
      const bool avant = ordre_niveau(lettre_slot(a)) < ordre_niveau(lettre_slot(b)) ||
                         (lettre_slot(a) == lettre_slot(b) && numero_slot(a) < numero_slot(b));
      EXPECT_TRUE(avant) << a << " before " << b;
    }
  }
}

TEST(Gabarits, VidesHorsDe2A16) {
  // 17 and 48 are valid category sizes, but a single bracket stops at 16; such categories must be
  // split into pools before a template is asked for.
  for (int n : {-1, 0, 1, 17, 48}) {
    EXPECT_TRUE(obtenir_mapping_logique(n).empty()) << n;
    EXPECT_TRUE(obtenir_combats_logiques(n).empty()) << n;
    EXPECT_TRUE(appliquer_positions(n).empty()) << n;
  }
  EXPECT_EQ(obtenir_mapping_logique(5), (std::vector<std::string>{"QR1", "QB1", "DB1", "DR2", "DB2"}));
  EXPECT_EQ(obtenir_combats_logiques(2), (std::vector<CombatLogique>{{"F", "FR1", "FB1"}}));
}

TEST(Coordonnees, TablesEtMilieux) {
  const auto& c = setup_coords();
  EXPECT_EQ(c.col_x, (std::map<std::string, int, std::less<>>{{"H", 30}, {"Q", 260}, {"D", 490}, {"F", 720}, {"V", 950}}));
  EXPECT_EQ(c.descendance,
            (std::map<std::string, std::string, std::less<>>{{"H", "Q"}, {"Q", "D"}, {"D", "F"}, {"F", "V"}}));
  // Two corners for each of the 8, 4, 2 and 1 fights of the rounds H, Q, D and F, plus the
  // winner's box: 31 slots.
  EXPECT_EQ(c.y_slots.size(), 16u + 8u + 4u + 2u + 1u);
  const std::map<std::string, int> releves = {{"HR1", 20}, {"HB1", 60}, {"HR2", 110}, {"HB4", 330},
                                              {"HR5", 380}, {"HB8", 690}, {"QR1", 40},  {"QB4", 670},
                                              {"DR1", 85},  {"DB2", 625}, {"FR1", 175}, {"FB1", 535},
                                              {"VAINQUEUR", 355}};
  for (const auto& [slot, y] : releves) EXPECT_EQ(c.y_slots.at(slot), y) << slot;
  // Looking up a string_view without building a string needs the transparent comparator
  // std::less<> in the map type; with the default comparator this line would not compile.
  const std::string_view vue = "QB2";
  ASSERT_NE(c.y_slots.find(vue), c.y_slots.end());
  EXPECT_EQ(c.y_slots.find(vue)->second, 310);

  // Each slot from Q on lies halfway between the corners of the fight that feeds it.
  for (const auto& [slot, y] : c.y_slots) {
    // H is the first round, so no earlier fight gives these slots a midpoint to compare with.
    if (lettre_slot(slot) == 'H') continue;
    std::string rouge, bleu;
    // The winner's box has no colour or number in its name, so the formula below cannot find the
    // fight that feeds it.
    if (slot == "VAINQUEUR") {
      rouge = "FR1";
      bleu = "FB1";
    } else {
      const char precedente = LETTRES_NIVEAUX[ordre_niveau(lettre_slot(slot)) - 1];
      // Fights 2k - 1 and 2k of a round feed the red and blue corners of fight k in the next. DB2
      // gives 2 * 2 = 4, so it comes from QR4 and QB4; DR2 gives 4 - 1 = 3.
      const int fight = 2 * numero_slot(slot) - (couleur_slot(slot) == 'R' ? 1 : 0);
      rouge = code_slot(precedente, 'R', fight);
      bleu = code_slot(precedente, 'B', fight);
      // Confirms the computed fight against the real routing before its heights are used. A corner
      // code is passed here, where other tests pass a level.
      ASSERT_EQ(destination_vainqueur(rouge), slot);
    }
    // The height is doubled instead of halving the sum, since an integer division would hide an
    // odd sum. For the winner's box, 2 * 355 = 175 + 535.
    EXPECT_EQ(2 * y, c.y_slots.at(rouge) + c.y_slots.at(bleu)) << slot;
  }
}

TEST(Pools, TailleDesBrackets) {
  // Zero fighters give one pool of size 0, not an empty list; the empty list is for negative sizes
  // and those above 48. When the division leaves a remainder the first pools take it: 35 is 3 * 11
  // + 2, hence 12, 12, 11.
  const std::map<int, std::vector<int>> cas = {
      {0, {0}},          {1, {1}},           {2, {2}},           {16, {16}},
      {17, {9, 8}},      {20, {10, 10}},     {31, {16, 15}},     {32, {16, 16}},
      {33, {11, 11, 11}}, {34, {12, 11, 11}}, {35, {12, 12, 11}}, {47, {16, 16, 15}},
      {48, {16, 16, 16}}, {49, {}},           {200, {}},          {-3, {}}};
  for (const auto& [n, tailles] : cas) EXPECT_EQ(_tailles_pools(n), tailles) << n;

  for (int n = 17; n <= 48; ++n) {
    const auto t = _tailles_pools(n);
    int total = 0;
    for (std::size_t p = 0; p < t.size(); ++p) {
      total += t[p];
      EXPECT_LE(t[p], 16);
      EXPECT_GE(t[p], t.back());
      EXPECT_LE(t.front() - t[p], 1);
    }
    // Also catches an empty result, for which the loop above would check nothing and leave the
    // total at 0.
    EXPECT_EQ(total, n);
  }
}

TEST(Pools, ReglesDesAutresUtilisateursAuDelaDe48) {
  for (int n : {2, 16, 17, 33, 48}) EXPECT_EQ(tailles_pools_pdf(n), _tailles_pools(n)) << n;
  // Above 48 this variant keeps everyone in one pool, where _tailles_pools returns an empty list.
  EXPECT_EQ(tailles_pools_pdf(49), std::vector<int>{49});
  EXPECT_EQ(tailles_pools_pdf(120), std::vector<int>{120});

  // The statistics count goes on past 48 with one pool per 16 fighters begun: 48 gives 3, 49 gives
  // 4, 65 gives 5.
  const std::map<int, int> stats = {{0, 0}, {1, 1}, {16, 1}, {17, 2}, {32, 2}, {33, 3},
                                    {48, 3}, {49, 4}, {64, 4}, {65, 5}};
  for (const auto& [n, pools] : stats) EXPECT_EQ(nombre_pools_statistiques(n), pools) << n;
  // Starts at 1 because the two rules differ at 0: the statistics count no pool, while
  // _tailles_pools(0) holds one pool of size 0.
  for (int n = 1; n <= 48; ++n) {
    EXPECT_EQ(nombre_pools_statistiques(n), static_cast<int>(_tailles_pools(n).size())) << n;
  }
}

TEST(Pools, DistributionEnRoundRobin) {
  std::vector<int> f(20);
  for (int i = 0; i < 20; ++i) f[i] = i;
  const auto pools = _distribuer_en_pools(f, _tailles_pools(20));
  ASSERT_EQ(pools.size(), 2u);
  EXPECT_EQ(pools[0], (std::vector<int>{0, 2, 4, 6, 8, 10, 12, 14, 16, 18}));
  EXPECT_EQ(pools[1], (std::vector<int>{1, 3, 5, 7, 9, 11, 13, 15, 17, 19}));

  // With the pool rule's sizes, position k goes to pool k mod p and the pools end at their sizes.
  for (int n = 17; n <= 48; ++n) {
    std::vector<int> liste(n);
    // Each value equals its position, so the content of a pool tells directly which positions it
    // received.
    for (int i = 0; i < n; ++i) liste[i] = i;
    const auto tailles = _tailles_pools(n);
    const auto p = _distribuer_en_pools(liste, tailles);
    ASSERT_EQ(p.size(), tailles.size());
    for (std::size_t q = 0; q < p.size(); ++q) {
      ASSERT_EQ(static_cast<int>(p[q].size()), tailles[q]) << n;
      for (std::size_t r = 0; r < p[q].size(); ++r) {
        // Row r of pool q holds position r * p + q, for p pools. With 17 fighters the last one,
        // position 16, is row 8 of pool 0, which therefore has 9 members against 8. This holds
        // because the larger pools come first; a smaller pool in front would fill early and shift
        // the later positions.
        EXPECT_EQ(p[q][r], static_cast<int>(r * p.size() + q)) << n;
      }
    }
  }
}

TEST(Pools, DistributionQuiSauteLesPoolsPleines) {
  const std::vector<char> f = {'a', 'b', 'c', 'd', 'e'};
  // A full pool is skipped: after a, b the second pool is full and c, d go to the first.
  auto p = _distribuer_en_pools(f, {3, 1});
  // The sizes add up to 4 for five elements, so e is left out.
  EXPECT_EQ(p[0], (std::vector<char>{'a', 'c', 'd'}));
  EXPECT_EQ(p[1], (std::vector<char>{'b'}));
  // Once every pool is full the rest is left out.
  p = _distribuer_en_pools(f, {1, 2});
  EXPECT_EQ(p[0], (std::vector<char>{'a'}));
  EXPECT_EQ(p[1], (std::vector<char>{'b', 'c'}));
  // With no pool to fill, the distribution must still end and return nothing, even though elements
  // remain.
  EXPECT_TRUE(_distribuer_en_pools(f, {}).empty());
  p = _distribuer_en_pools(std::vector<char>{}, {2, 2});
  // An empty list still yields one pool per size, so callers can index the result by pool number.
  EXPECT_EQ(p.size(), 2u);
  EXPECT_TRUE(p[0].empty() && p[1].empty());
}

TEST(Pools, BracketFinalEntreLesVainqueurs) {
  EXPECT_EQ(obtenir_combats_interpool(2), (std::vector<CombatLogique>{{"F", "FR1", "FB1"}}));
  EXPECT_EQ(obtenir_combats_interpool(3),
            (std::vector<CombatLogique>{{"D1", "DR1", "DB1"}, {"F", "FR1", "FB1"}}));
  EXPECT_TRUE(obtenir_combats_interpool(1).empty());
  EXPECT_TRUE(obtenir_combats_interpool(4).empty());

  EXPECT_EQ(slot_entree_interpool(2, 1), "FR1");
  EXPECT_EQ(slot_entree_interpool(2, 2), "FB1");
  EXPECT_EQ(slot_entree_interpool(3, 1), "DR1");
  EXPECT_EQ(slot_entree_interpool(3, 2), "DB1");
  EXPECT_EQ(slot_entree_interpool(3, 3), "FB1");
  // Refused pairs: a pool number outside 1 to the number of pools, or a number of pools, 1 or 4,
  // that has no final bracket.
  for (auto [pools, pool] : {std::pair{2, 3}, {3, 0}, {3, 4}, {1, 1}, {4, 1}}) {
    EXPECT_EQ(slot_entree_interpool(pools, pool), std::nullopt) << pools << " " << pool;
  }
  // With three pools, pools 1 and 2 meet in D1 and its winner meets pool 3 in the final.
  EXPECT_EQ(rencontre_level(*slot_entree_interpool(3, 1), *slot_entree_interpool(3, 2)), 'D');
  EXPECT_EQ(rencontre_level(*slot_entree_interpool(3, 1), *slot_entree_interpool(3, 3)), 'F');
}

TEST(Pools, BracketsDUneCategorie) {
  const auto niveaux = [](const BracketPrevu& b) {
    std::vector<std::string> v;
    for (const auto& c : b.combats) v.push_back(c.niveau);
    return v;
  };
  // Up to 16 fighters there is a single bracket, labelled pool 1, and no final bracket between
  // pools.
  auto b = brackets_de_categorie(5);
  ASSERT_EQ(b.size(), 1u);
  EXPECT_EQ(b[0].cible, CibleBracket::de_pool(1));
  EXPECT_EQ(b[0].taille, 5);
  EXPECT_EQ(b[0].combats, obtenir_combats_logiques(5));

  b = brackets_de_categorie(2);  // the smallest category still has its final
  ASSERT_EQ(b.size(), 1u);
  EXPECT_EQ(b[0].cible, CibleBracket::de_pool(1));
  EXPECT_EQ(b[0].taille, 2);
  EXPECT_EQ(b[0].combats, (std::vector<CombatLogique>{{"F", "FR1", "FB1"}}));

  b = brackets_de_categorie(17);
  // The pools come first in order and the bracket between their winners last. The fights still add
  // up to one less than the fighters: 8 + 7 + 1 = 16 for 17.
  ASSERT_EQ(b.size(), 3u);
  EXPECT_EQ(b[0].cible, CibleBracket::de_pool(1));
  EXPECT_EQ(niveaux(b[0]), (std::vector<std::string>{"H6", "Q1", "Q2", "Q3", "Q4", "D1", "D2", "F"}));
  EXPECT_EQ(b[1].cible, CibleBracket::de_pool(2));
  EXPECT_EQ(niveaux(b[1]), (std::vector<std::string>{"Q1", "Q2", "Q3", "Q4", "D1", "D2", "F"}));
  EXPECT_EQ(b[2].cible, CibleBracket::interpool());
  // Real pools are numbered from 1, which leaves 0 to mark the bracket between pools.
  EXPECT_EQ(b[2].cible.pool, 0);
  EXPECT_EQ(niveaux(b[2]), (std::vector<std::string>{"F"}));

  b = brackets_de_categorie(33);
  ASSERT_EQ(b.size(), 4u);
  for (int p = 0; p < 3; ++p) {
    EXPECT_EQ(b[p].cible, CibleBracket::de_pool(p + 1));
    EXPECT_EQ(b[p].taille, 11);
  }
  EXPECT_EQ(b[3].cible, CibleBracket::interpool());
  EXPECT_EQ(niveaux(b[3]), (std::vector<std::string>{"D1", "F"}));

  // A lone fighter gives no bracket, although _tailles_pools(1) does return a pool of 1.
  for (int n : {0, 1, 49}) EXPECT_TRUE(brackets_de_categorie(n).empty()) << n;
}

TEST(ApplicationDuTirage, ChaqueCoinRecoitSonCombattant) {
  std::vector<InscritTirage> ordre;
  // Ids start at 100, so an id minus 100 is the draw position counted from 0 and cannot be
  // mistaken for the position itself.
  for (int i = 0; i < 5; ++i) ordre.push_back({"Nom" + std::to_string(i), "P", "C", 100 + i});
  const auto combats = appliquer_ordre_tire(ordre);
  // 5: Q1: 1 / 2; D1: W Q1 / 3; D2: 4 / 5; F: W D1 / W D2.
  ASSERT_EQ(combats.size(), 4u);
  // An empty id marks a corner that waits for the winner of an earlier fight.
  const std::optional<std::int64_t> vide;
  const std::vector<std::tuple<std::string, std::optional<std::int64_t>, std::optional<std::int64_t>>> attendus = {
      {"Q1", 100, 101}, {"D1", vide, 102}, {"D2", 103, 104}, {"F", vide, vide}};
  for (std::size_t k = 0; k < combats.size(); ++k) {
    EXPECT_EQ(combats[k].combat.niveau, std::get<0>(attendus[k]));
    EXPECT_EQ(combats[k].id_rouge, std::get<1>(attendus[k])) << combats[k].combat.niveau;
    EXPECT_EQ(combats[k].id_bleu, std::get<2>(attendus[k])) << combats[k].combat.niveau;
  }

  // Every fighter of every size lands in exactly one corner.
  for (int n = 2; n <= 16; ++n) {
    // A multiset keeps repeats, so a position placed in two corners would count twice instead of
    // disappearing.
    std::multiset<std::size_t> places;
    for (const auto& c : appliquer_positions(n)) {
      if (c.position_rouge) places.insert(*c.position_rouge);
      if (c.position_bleu) places.insert(*c.position_bleu);
    }
    ASSERT_EQ(places.size(), static_cast<std::size_t>(n)) << n;
    // Positions count from 0 here, unlike the notation of the table. With n entries in all and
    // each of 0 to n - 1 found once, no position outside that range can be present.
    for (std::size_t i = 0; i < static_cast<std::size_t>(n); ++i) EXPECT_EQ(places.count(i), 1u) << n;
  }

  // One fighter or 17 have no template, so no fights come back, as with appliquer_positions for
  // these sizes.
  EXPECT_TRUE(appliquer_ordre_tire({ordre[0]}).empty());
  EXPECT_TRUE(appliquer_ordre_tire(std::vector<InscritTirage>(17, ordre[0])).empty());
}

}  // namespace
}  // namespace korvalis
