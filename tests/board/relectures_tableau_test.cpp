// The board keeps what it read until the file changes: each drawing must still show what another
// window wrote, and the board's own writes must show without the event being read again.
#include <gtest/gtest.h>

#include <functional>

#include "board/navigation_tableau.h"
#include "bracket/slots.h"
#include "resultats_tableau.h"

namespace korvalis {
namespace {

using test::CompetitionResultats;
using Lectures = NavigationTableau::Lectures;

// Cage 1: Deux and Huit; cage 2: Cinq.
void preparer(CompetitionResultats& c) {
  c.inscrire("Deux", 2);
  c.inscrire("Huit", 8);
  c.inscrire("Cinq", 5);
  c.dispatcher({{"Deux", "Huit"}, {"Cinq"}});
}

// The navigation on `categorie` with its bracket drawn once.
NavigationTableau ouvrir(const CompetitionResultats& c, const std::string& categorie) {
  auto nav = c.navigation();
  nav.charger_categorie(categorie);
  nav.relire_pour_dessin();
  return nav;
}

constexpr const char* RETRAIT_DANS_CINQ =
    "UPDATE combattants SET poids_valide = 0 WHERE rowid = (SELECT MAX(rowid) FROM combattants WHERE categorie = 'Cinq')";

class RelecturesTableauOuvert : public ::testing::Test {
 protected:
  void SetUp() override { preparer(c); }
  CompetitionResultats c;
};

TEST_F(RelecturesTableauOuvert, RienNEstReluTantQueLaBaseNAPasChange) {
  auto nav = ouvrir(c, "Huit");
  const Lectures avant = nav.lectures();
  nav.relire_pour_dessin();  // a zoom step
  nav.refresh_pool_ui_for_category();
  EXPECT_EQ(nav.lectures(), avant);
  // Another category: its bracket alone.
  nav.charger_categorie("Cinq");
  nav.relire_pour_dessin();
  EXPECT_EQ(nav.lectures(), (Lectures{avant.competition, 0, avant.bracket + 1}));
  EXPECT_EQ(nav.texte_compteur(), "Cinq (3/3)");
}

// Each write is made through a connection of its own, as another window makes it.
TEST(RelecturesTableau, UneEcritureDAilleursSeVoitAuDessinSuivant) {
  struct Cas {
    const char* quoi;
    const char* sql;
    std::function<void(const NavigationTableau&, const LectureBracket&)> verifier;
  };
  const std::vector<Cas> cas = {
      {"vainqueur écrit", "UPDATE combats SET vainqueur = id_rouge WHERE categorie = 'Deux'",
       [](const NavigationTableau&, const LectureBracket& b) { EXPECT_TRUE(b.progression.contains(SLOT_VAINQUEUR)); }},
      {"combattant retiré", RETRAIT_DANS_CINQ,
       [](const NavigationTableau& nav, const LectureBracket&) { EXPECT_EQ(nav.compter_combattants_valides("Cinq"), 4); }},
      {"aire changée", "UPDATE combats SET cage = 3 WHERE categorie = 'Deux'",
       [](const NavigationTableau& nav, const LectureBracket&) {
         EXPECT_EQ(nav.numero_cage(), std::optional<int>(3));
         EXPECT_EQ(nav._liste_categories_rencontres().back(), "Deux");
       }},
  };
  for (const auto& k : cas) {
    SCOPED_TRACE(k.quoi);
    CompetitionResultats c;
    preparer(c);
    auto nav = ouvrir(c, "Deux");
    const int lectures = nav.lectures().competition;
    c.executer(k.sql);
    const auto bracket = nav.relire_pour_dessin();
    EXPECT_EQ(nav.lectures().competition, lectures + 1);
    k.verifier(nav, bracket);
  }
}

TEST_F(RelecturesTableauOuvert, UneEcritureDuTableauNeRelitQueSaCategorie) {
  auto nav = ouvrir(c, "Huit");
  const Lectures avant = nav.lectures();
  const auto ctx = c.ctx("Huit");
  ASSERT_TRUE(nav.ecrire([&] { return c.gagner(ctx, "QR1"); }).succes);
  const auto bracket = nav.relire_pour_dessin();
  EXPECT_EQ(nav.lectures(), (Lectures{avant.competition, avant.categorie + 1, avant.bracket + 1}));
  EXPECT_EQ(bracket.fighter_id_slot("DR1"), c.occupant(ctx, "QR1"));

  // Written by another window first: the board's write no longer vouches for the rest.
  c.executer(RETRAIT_DANS_CINQ);
  ASSERT_TRUE(nav.ecrire([&] { return c.gagner(ctx, "QR2"); }).succes);
  nav.relire_pour_dessin();
  EXPECT_EQ(nav.lectures().competition, avant.competition + 1);
  EXPECT_EQ(nav.compter_combattants_valides("Cinq"), 4);
}

// A new draw rewrites the category's fights, their numbers included: the order read again for
// that category alone is the one a whole reading gives.
TEST_F(RelecturesTableauOuvert, LOrdreReluPourUneCategorieEstCeluiDeTouteLaBase) {
  auto nav = ouvrir(c, "Deux");
  const auto liste = nav._liste_categories_rencontres();
  const std::string premiere = liste.front();
  nav.charger_categorie(premiere);
  nav.ecrire([&] {
    c.executer("UPDATE combats SET num_combat = num_combat + 100 WHERE categorie = '" + premiere + "'");
    return true;
  });
  const auto apres = nav._liste_categories_rencontres();
  EXPECT_EQ(apres, (std::vector<std::string>{liste[1], liste[0], liste[2]}));
  nav.relire();
  EXPECT_EQ(nav._liste_categories_rencontres(), apres);
}

}  // namespace
}  // namespace korvalis
