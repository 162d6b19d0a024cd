/*
 * Draws brackets for generated categories and checks them against rules worked out again here, and
 * against fingerprints recorded earlier. Fighters come from test::cas_tirage, tirer_brackets
 * places them with a seeded generator, ordres turns the fights back into draw orders, and
 * verifier_tetes and the club-mate counts read those orders. A fingerprint is compared only where
 * the recorded draw already had the minimum of first-round club-mate fights. One test gives each
 * case its own generator; the other runs the sizes in sequence on one, so the state a draw leaves
 * behind is tested too.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <iostream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "bracket/gestion_tableaux.h"
#include "bracket/qualite_tirage.h"
#include "cas_tirage.h"
#include "dispatch/tirage_categorie.h"
#include "empreintes_tirage.h"

namespace korvalis {
namespace {

// The draw's console lines, kept out of the test's output.
class ConsoleMuette {
 public:
  // tampon_ must stay declared before ancien_: members are built in declaration order, and the
  // initialiser of ancien_ already uses the buffer of tampon_ when it swaps it into std::cout.
  ConsoleMuette() : ancien_(std::cout.rdbuf(tampon_.rdbuf())) {}
  // Puts the old buffer back while tampon_ still exists; std::cout would otherwise keep pointing
  // at a destroyed buffer. This also runs when an ASSERT leaves the test early.
  ~ConsoleMuette() { std::cout.rdbuf(ancien_); }

 private:
  std::ostringstream tampon_;
  std::streambuf* ancien_;
};

// One drawn bracket read back from its fights: the pool and the fighters in draw order.
struct OrdreTire {
  int pool = 0;
  std::vector<InscritTirage> ordre;
};

// Joins two lookups, slot to rowid from the fights and rowid to fighter from the list, then walks
// the template's slots in draw order. A template slot without a fighter, or a rowid not in the
// list, makes at() throw instead of giving a short order.
std::vector<OrdreTire> ordres(const std::vector<BracketTire>& brackets, const std::vector<InscritTirage>& inscrits) {
  std::map<std::int64_t, InscritTirage> par_id;
  for (const auto& i : inscrits) par_id.emplace(i.rowid, i);
  std::vector<OrdreTire> resultat;
  for (const auto& b : brackets) {
    std::map<std::string, std::int64_t> par_slot;
    for (const auto& c : b.combats) {
      // Corners without an id are left out because the size of par_slot is taken below as the
      // number of fighters, which selects the template.
      if (c.id_rouge) par_slot[c.combat.slot_rouge] = *c.id_rouge;
      if (c.id_bleu) par_slot[c.combat.slot_bleu] = *c.id_bleu;
    }
    OrdreTire o{b.cible.pool, {}};
    for (const auto& slot : obtenir_mapping_logique(static_cast<int>(par_slot.size()))) {
      o.ordre.push_back(par_id.at(par_slot.at(slot)));
    }
    resultat.push_back(std::move(o));
  }
  return resultat;
}

// The seed rules, checked from the template's fights and rencontre_level alone.
void verifier_tetes(const std::vector<InscritTirage>& ordre, const std::string& contexte) {
  const int n = static_cast<int>(ordre.size());
  const auto mapping = obtenir_mapping_logique(n);
  const auto combats = obtenir_combats_logiques(n);
  std::vector<std::pair<int, std::size_t>> tetes;  // (seed number, position)
  for (std::size_t i = 0; i < ordre.size(); ++i) {
    if (ordre[i].tete_de_serie > 0) tetes.emplace_back(ordre[i].tete_de_serie, i);
  }
  // Index 0 is now the best seed of this pool. A pool may hold seeds 1 and 4, so the a and b
  // printed on failure are indexes into this list, not seed numbers.
  std::sort(tetes.begin(), tetes.end());
  if (tetes.empty()) return;
  const auto est_tirage = [&](const std::string& s) { return std::find(mapping.begin(), mapping.end(), s) != mapping.end(); };
  // Starts with every draw slot and loses both corners of each fight between two draw slots; the
  // byes are left. For n = 5, with 1/2 and 4/5 in the first round, position 3 remains and
  // premier_tour is 2.
  std::set<std::string> exempts(mapping.begin(), mapping.end());
  int premier_tour = 0;
  bool quart_haut = false, quart_bas = false;
  for (const auto& c : combats) {
    if (est_tirage(c.slot_rouge) && est_tirage(c.slot_bleu)) {
      exempts.erase(c.slot_rouge);
      exempts.erase(c.slot_bleu);
      ++premier_tour;
    }
    quart_haut = quart_haut || c.niveau == "Q1" || c.niveau == "Q2";
    quart_bas = quart_bas || c.niveau == "Q3" || c.niveau == "Q4";
  }
  const auto slot = [&](std::size_t k) { return mapping[tetes[k].second]; };
  // The two best seeds of the pool must sit in opposite halves, so that they can meet in the final
  // at the earliest.
  if (tetes.size() >= 2) EXPECT_EQ(rencontre_level(slot(0), slot(1)), 'F') << contexte;
  for (std::size_t a = 0; a < tetes.size(); ++a) {
    for (std::size_t b = a + 1; b < tetes.size(); ++b) {
      const char niveau = rencontre_level(slot(a), slot(b));
      // Level D or F means the two seeds are in different quarters. It is required only when the
      // template has a quarter-final in each half.
      if (quart_haut && quart_bas) EXPECT_TRUE(niveau == 'D' || niveau == 'F') << contexte << " têtes " << a << b;
      const bool face_a_face = std::any_of(combats.begin(), combats.end(), [&](const CombatLogique& c) {
        return (c.slot_rouge == slot(a) && c.slot_bleu == slot(b)) || (c.slot_rouge == slot(b) && c.slot_bleu == slot(a));
      });
      // A bye or a first-round fight can take one seed without two of them meeting, so this sum is
      // the most seeds that can be kept apart. For n = 5 it is 1 + 2 = 3: with four seeds a pair
      // has to meet, and the check is skipped.
      if (static_cast<int>(tetes.size()) <= static_cast<int>(exempts.size()) + premier_tour) {
        EXPECT_FALSE(face_a_face) << contexte << " têtes " << a << b;
      }
    }
  }
  std::size_t sur_exempt = 0;
  for (std::size_t k = 0; k < tetes.size(); ++k) sur_exempt += exempts.count(slot(k));
  // Byes go to seeds first: with fewer seeds than byes each seed has one, with more each bye is
  // held by a seed.
  EXPECT_EQ(sur_exempt, std::min(tetes.size(), exempts.size())) << contexte;
  if (!exempts.empty()) EXPECT_EQ(exempts.count(slot(0)), 1u) << contexte;
}

// The pool of each seed of a split category, in seed order.
int pool_attendu(int nb_pools, int rang) {
  static const std::map<int, std::vector<int>> serpentin = {{2, {1, 2, 2, 1}}, {3, {1, 2, 3, 3}}};
  return serpentin.at(nb_pools)[static_cast<std::size_t>(rang)];
}

// Feeds the pool number, then the red and blue ids of each fight, with 0 for an empty corner. The
// recorded values match only a value fed the same way, so adding or reordering a field would call
// for new tables.
std::uint64_t empreinte(const std::vector<BracketTire>& brackets) {
  test::Empreinte e;
  for (const auto& b : brackets) {
    e.ajouter(b.cible.pool);
    for (const auto& c : b.combats) {
      e.ajouter(c.id_rouge.value_or(0));
      e.ajouter(c.id_bleu.value_or(0));
    }
  }
  return e.valeur();
}

int rencontres_tirees(const std::vector<BracketTire>& brackets, const std::vector<InscritTirage>& inscrits) {
  int total = 0;
  for (const auto& t : ordres(brackets, inscrits)) total += rencontres_premier_tour(t.ordre);
  return total;
}

class ProprietesTirage : public ::testing::TestWithParam<int> {};

// Every size from 2 to 48, 0 to 4 seeds, one generator seed per case: every fighter placed once,
// the seed rules kept, first-round club-mate fights at the minimum, and a category without seeds
// drawn as before seeds existed whenever that draw was already at the minimum.
TEST_P(ProprietesTirage, ChaqueTailleEtChaqueNombreDeTetes) {
  const int graine = GetParam();
  ConsoleMuette muette;
  for (int n = TAILLE_MIN_TABLEAU; n <= MAX_COMBATTANTS_POOLS; ++n) {
    const int nb_pools = static_cast<int>(_tailles_pools(n).size());
    for (int nb_tetes = 0; nb_tetes <= 4; ++nb_tetes) {
      const std::string contexte =
          "n " + std::to_string(n) + " graine " + std::to_string(graine) + " têtes " + std::to_string(nb_tetes);
      const auto inscrits = test::cas_tirage(n, graine, nb_tetes);
      // A new generator per case keeps it independent of the cases before it, so a failure can be
      // replayed from the values in contexte alone.
      GenerateurAleatoire gen(test::graine_du_tirage(n, graine));
      const auto brackets = tirer_brackets(inscrits, gen);
      const auto tires = ordres(brackets, inscrits);

      // A multiset, so that a fighter placed twice shows up as a difference.
      std::multiset<std::int64_t> places;
      int rencontres = 0;
      for (const auto& t : tires) {
        for (const auto& i : t.ordre) places.insert(i.rowid);
        rencontres += rencontres_premier_tour(t.ordre);
        verifier_tetes(t.ordre, contexte + " pool " + std::to_string(t.pool));
        for (const auto& i : t.ordre) {
          if (i.tete_de_serie > 0 && nb_pools > 1) {
            EXPECT_EQ(t.pool, pool_attendu(nb_pools, i.tete_de_serie - 1)) << contexte;
          }
        }
      }
      std::multiset<std::int64_t> attendus;
      for (const auto& i : inscrits) attendus.insert(i.rowid);
      EXPECT_EQ(places, attendus) << contexte;
      const int minimum = minimum_rencontres_premier_tour(inscrits);
      EXPECT_EQ(rencontres, minimum) << contexte;

      // The fingerprints cover draws without seeds for graine below GRAINES_CAS_TIRAGE; other
      // cases end with the rule checks above.
      if (nb_tetes > 0 || graine >= test::GRAINES_CAS_TIRAGE) continue;
      const auto avant = std::find_if(std::begin(test::EMPREINTES_AVANT_TETES), std::end(test::EMPREINTES_AVANT_TETES),
                                      [&](const auto& e) { return e.n == n && e.graine == graine; });
      ASSERT_NE(avant, std::end(test::EMPREINTES_AVANT_TETES)) << contexte;
      if (avant->rencontres > minimum) continue;  // an avoidable meeting then: the draw had to change
      EXPECT_EQ(empreinte(brackets), avant->empreinte) << contexte;
    }
  }
}

// A dispatch draws its categories one after another on one generator: a category whose draw had to
// be improved must leave the generator as its first draw did, so that the ones after it are drawn as
// before.
TEST(ProprietesTirage, UnGenerateurPourToutesLesTaillesLesUnesApresLesAutres) {
  ConsoleMuette muette;
  for (int graine = 0; graine < test::GRAINES_CAS_TIRAGE; ++graine) {
    // One generator serves the whole run of sizes, so 0 is passed instead of a size. The draw at n
    // depends on the draws before it: the loop below must keep its start and its ascending order.
    GenerateurAleatoire gen(test::graine_du_tirage(0, graine));
    for (int n = TAILLE_MIN_TABLEAU; n <= MAX_COMBATTANTS_POOLS; ++n) {
      const std::string contexte = "n " + std::to_string(n) + " graine " + std::to_string(graine);
      const auto inscrits = test::cas_tirage(n, graine, 0);
      const auto brackets = tirer_brackets(inscrits, gen);
      const int minimum = minimum_rencontres_premier_tour(inscrits);
      EXPECT_EQ(rencontres_tirees(brackets, inscrits), minimum) << contexte;
      const auto avant = std::find_if(std::begin(test::EMPREINTES_SUITE_AVANT_TETES), std::end(test::EMPREINTES_SUITE_AVANT_TETES),
                                      [&](const auto& e) { return e.n == n && e.graine == graine; });
      ASSERT_NE(avant, std::end(test::EMPREINTES_SUITE_AVANT_TETES)) << contexte;
      // Where the recorded draw was above the minimum, only this n is skipped. The next n is still
      // compared, which is what shows that the improved draw left the generator in the expected
      // state.
      if (avant->rencontres == minimum) EXPECT_EQ(empreinte(brackets), avant->empreinte) << contexte;
    }
  }
}

// The end of Range is excluded: graine runs from 0 to 39, each value being a test of its own.
INSTANTIATE_TEST_SUITE_P(Graines, ProprietesTirage, ::testing::Range(0, 40));

}  // namespace
}  // namespace korvalis
