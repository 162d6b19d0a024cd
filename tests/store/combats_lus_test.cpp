#include "store/combats_lus.h"

#include <gtest/gtest.h>

#include <SQLiteCpp/SQLiteCpp.h>

#include "store/gestion_bdd.h"
#include "store/sqlite_outils.h"
#include "support/dossier_temp.h"

namespace korvalis {
namespace {

namespace fs = std::filesystem;
using test::DossierTemp;

// The one join reads the file's own spelling of the corners and number, and without pool columns
// the bracket asked for is the whole category.
TEST(CombatsJoints, AncienneBaseSansPools) {
  DossierTemp tmp;
  auto db = ouvrir_base(tmp / "ancienne.db");
  db.exec("CREATE TABLE combattants (rowid INTEGER PRIMARY KEY, nom TEXT, prenom TEXT, club TEXT)");
  db.exec("INSERT INTO combattants VALUES (1, 'Durand', 'Léa', 'Club A'), (2, 'Martin', 'Zoé', NULL)");
  db.exec("CREATE TABLE combats (id_combat INTEGER PRIMARY KEY AUTOINCREMENT, categorie TEXT, niveau TEXT, "
          "numcombat INTEGER DEFAULT 0, idrouge INTEGER, idbleu INTEGER, vainqueur INTEGER, methode TEXT, "
          "cage INTEGER DEFAULT 0, slot TEXT)");
  db.exec("INSERT INTO combats (categorie, niveau, numcombat, idrouge, idbleu, vainqueur, cage, slot) VALUES "
          "('C', 'D1', 1, 2, 99, 2, 3, 'DR1'), ('Autre', 'F', 1, 1, 2, NULL, 1, 'FR1'), "
          "('C', 'F', '4', 1, NULL, 1, ' 3 ', 'FR1')");
  const auto combats = lire_combats_joints(db, "C", CibleBracket::interpool());
  ASSERT_EQ(combats.size(), 2u);
  const CombatJoint& demi = combats[0];
  EXPECT_EQ(demi.slot, "DR1");
  EXPECT_EQ(demi.niveau, "D1");
  EXPECT_EQ(demi.numero, std::optional<long long>(1));
  ASSERT_TRUE(demi.rouge);
  EXPECT_EQ(demi.rouge->id, 2);
  EXPECT_EQ(demi.rouge->nom, "Martin");
  EXPECT_EQ(demi.rouge->club, "");
  EXPECT_FALSE(demi.bleu);  // 99 names no fighter
  ASSERT_TRUE(demi.vainqueur);
  EXPECT_EQ(demi.vainqueur->id, 2);
  const CombatJoint& finale = combats[1];
  EXPECT_EQ(finale.numero, std::optional<long long>(4));
  EXPECT_EQ(finale.numero_lu, std::optional<long long>(4));
  EXPECT_EQ(finale.cage, std::optional<long long>(3));
  ASSERT_TRUE(finale.rouge);
  EXPECT_EQ(finale.rouge->prenom, "Léa");
  EXPECT_FALSE(finale.bleu);
}

// On a file with pools the bracket asked for keeps its own rows; none asked keeps them all, in
// storage order. A number that is no whole number is none for entier_ou_rien, SQLite's 0 otherwise.
TEST(CombatsJoints, UnBracketOuTouteLaCategorie) {
  DossierTemp tmp;
  const fs::path base = tmp / "c.db";
  ASSERT_TRUE(initialiser_structure_competition(base, "C"));
  auto db = ouvrir_base(base);
  db.exec("INSERT INTO combats (categorie, niveau, pool, bracket, num_combat, slot) VALUES "
          "('C', 'Q1', 1, 'POOL', 1, 'QR1'), ('C', 'Q1', 2, 'POOL', 'x', 'QR1'), ('C', 'F', 0, 'INTERPOOL', NULL, 'FR1')");
  const auto pool2 = lire_combats_joints(db, "C", CibleBracket::de_pool(2));
  ASSERT_EQ(pool2.size(), 1u);
  EXPECT_EQ(pool2[0].numero, std::nullopt);
  EXPECT_EQ(pool2[0].numero_lu, std::optional<long long>(0));
  const auto tous = lire_combats_joints(db, "C", std::nullopt);
  ASSERT_EQ(tous.size(), 3u);
  EXPECT_EQ(tous[2].niveau, "F");
  EXPECT_EQ(tous[2].numero_lu, std::nullopt);
  EXPECT_TRUE(lire_combats_joints(db, "Autre", std::nullopt).empty());
}

}  // namespace
}  // namespace korvalis
