#include <gtest/gtest.h>

#include "base/clubs_distincts.h"

namespace korvalis {
namespace {

TEST(ClubsDistincts, UneOrthographeParClub) {
  ClubsDistincts clubs;
  for (const char* c : {"Dojo  des Lilas", " Dojo des Lilas", "DOJO DES LILAS", "Dojo des Lilas", "", "   ",
                        "Ring Nord", "ring nord", "Team\u00a0Sud"})
    clubs.ajouter(c);
  EXPECT_EQ(clubs.nombre(), 3u);  // blanks are no club
  EXPECT_EQ(clubs.affichage("dojo des lilas"), "Dojo des Lilas");  // stored twice, the others once
  EXPECT_EQ(clubs.affichage(" RING  NORD "), "Ring Nord");         // a tie: the first met
  EXPECT_EQ(clubs.affichage("Team Sud"), "Team\u00a0Sud");          // as stored, not as normalised
  EXPECT_EQ(clubs.affichage("  "), "");
  EXPECT_EQ(clubs.affichage("Inconnu"), "");
}

}  // namespace
}  // namespace korvalis
