/*
 * Checks the planned length of a category: rules of rounds, round length and rest give the seconds
 * per fight, which are multiplied by one fight fewer than there are fighters and then turned into
 * minutes. The second test stores rules in a SQLite configuration inside a temporary folder and
 * checks when the caller's defaults take their place.
 */
#include <gtest/gtest.h>

#include "store/config_globale.h"
#include "store/duree_categorie.h"
#include "store/sqlite_outils.h"
#include "support/dossier_temp.h"

namespace korvalis {
namespace {

TEST(DureeCategorie, Exemples) {
  // The expected figures fit rounds × (round + rest) + 120 s: here 3 × 360 + 120 = 1200 s. Eight
  // fighters make seven fights, so 8400 s or 140 min.
  const ReglesCombat trois_de_300{3, 300, 60};
  EXPECT_EQ(secondes_par_combat(trois_de_300), 1200);
  EXPECT_EQ(secondes_categorie(trois_de_300, 8), 8400);
  EXPECT_EQ(minutes_categorie_arrondies(trois_de_300, 8), 140);

  const ReglesCombat court{1, 15, 15};
  EXPECT_EQ(secondes_par_combat(court), 150);
  EXPECT_DOUBLE_EQ(minutes_categorie(court, 2), 2.5);
  EXPECT_EQ(minutes_categorie_arrondies(court, 2), 2);
  EXPECT_EQ(minutes_categorie_arrondies(court, 4), 8);   // 7.5 -> 8, the even neighbour
  EXPECT_EQ(minutes_categorie_arrondies({1, 10, 0}, 2), 2);  // 130 s = 2.17 min

  // Fewer than two fighters: nothing to fight.
  EXPECT_EQ(minutes_categorie_arrondies(trois_de_300, 1), 0);
  EXPECT_EQ(minutes_categorie(trois_de_300, 0), 0.0);
}

TEST(DureeCategorie, LibelleAbsentAvecLesReglesDeLAppelant) {
  test::DossierTemp tmp;
  const auto config = tmp / "config_globale.db";
  ASSERT_TRUE(initialiser_db_globale(config));
  {
    auto db = ouvrir_base(config);
    db.exec("INSERT INTO categories_maitres (libelle, rounds, duree_round, repos) VALUES ('Senior -70', 3, 300, 60)");
    db.exec("INSERT INTO categories_maitres (libelle, rounds, duree_round, repos) VALUES ('Vide', NULL, 300, 60)");
  }
  EXPECT_EQ(regles_ou_defaut(config, "Senior -70", REGLES_DEFAUT_DISPATCH), (ReglesCombat{3, 300, 60}));

  // The caller's defaults decide the estimate for an unknown label: seven fights take 600 s apiece
  // with the first set and 480 s with the second, so 70 minutes become 56.
  const auto dispatch = regles_ou_defaut(config, "Inconnue", REGLES_DEFAUT_DISPATCH);
  EXPECT_EQ(secondes_categorie(dispatch, 8), 4200);
  EXPECT_EQ(minutes_categorie_arrondies(dispatch, 8), 70);
  const auto stats = regles_ou_defaut(config, "Inconnue", REGLES_DEFAUT_STATISTIQUES);
  EXPECT_EQ(secondes_categorie(stats, 8), 3360);
  EXPECT_DOUBLE_EQ(minutes_categorie(stats, 8), 56.0);

  // An incomplete row and an unreadable file fall back on the defaults too.
  EXPECT_EQ(regles_ou_defaut(config, "Vide", REGLES_DEFAUT_DISPATCH), REGLES_DEFAUT_DISPATCH);
  EXPECT_EQ(regles_ou_defaut(tmp / "absente.db", "Senior -70", REGLES_DEFAUT_STATISTIQUES), REGLES_DEFAUT_STATISTIQUES);
  EXPECT_FALSE(std::filesystem::exists(tmp / "absente.db"));
}

}  // namespace
}  // namespace korvalis
