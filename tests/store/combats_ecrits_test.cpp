#include "store/combats_ecrits.h"

#include <gtest/gtest.h>

#include <SQLiteCpp/SQLiteCpp.h>

#include "store/gestion_bdd.h"
#include "store/sqlite_outils.h"
#include "support/dossier_temp.h"

namespace korvalis {
namespace {

namespace fs = std::filesystem;
using test::DossierTemp;

// Each write returns the rows it really changed, in the file's own spelling, with or without pools.
TEST(CombatsEcrits, LignesChangeesSurLesDeuxFormes) {
  struct Cas {
    const char* nom;
    bool pools;
    const char* rouge;
    const char* num;
  };
  for (const Cas& c : {Cas{"moderne", true, "id_rouge", "num_combat"}, Cas{"ancienne", false, "idrouge", "numcombat"}}) {
    DossierTemp tmp;
    auto db = ouvrir_base(tmp / "c.db");
    if (c.pools) {
      db.exec("CREATE TABLE combats (categorie TEXT, niveau TEXT, pool INTEGER NOT NULL DEFAULT 1, bracket TEXT NOT NULL "
              "DEFAULT 'POOL', num_combat INTEGER DEFAULT 0, id_rouge INTEGER, id_bleu INTEGER, vainqueur INTEGER, "
              "methode TEXT, cage INTEGER DEFAULT 0, slot TEXT)");
    } else {
      db.exec("CREATE TABLE combats (categorie TEXT, niveau TEXT, numcombat INTEGER DEFAULT 0, idrouge INTEGER, "
              "idbleu INTEGER, vainqueur INTEGER, methode TEXT, cage INTEGER DEFAULT 0, slot TEXT)");
    }
    InsertionCombats ins(db);
    const std::string cat = "C", d1 = "D1", f = "F", dr1 = "DR1", fr1 = "FR1";
    const auto pool2 = CibleBracket::de_pool(2);
    EXPECT_EQ(ins.pools(), c.pools) << c.nom;
    EXPECT_EQ(ins.inserer({cat, d1, 2, dr1, pool2, 0, std::nullopt, std::nullopt}), 1) << c.nom;
    EXPECT_EQ(ins.inserer({cat, f, 2, fr1, pool2, 4, std::nullopt, 8}), 1) << c.nom;
    // The insert writes the row whole: a corner left empty stays NULL beside the number.
    EXPECT_EQ(db.execAndGet(std::string("SELECT coalesce(") + c.rouge + ", 'vide') || '/' || " + c.num +
                            " FROM combats WHERE rowid = 2")
                  .getString(),
              "vide/4")
        << c.nom;

    EcritureCoins coins(db);
    EXPECT_EQ(coins.pools(), c.pools) << c.nom;
    EXPECT_EQ(coins.ecrire("C", "D1", CibleBracket::de_pool(2), 7, std::nullopt), 1) << c.nom;
    EXPECT_EQ(coins.ecrire("C", "Q1", CibleBracket::de_pool(2), 7, 8), 0) << c.nom;
    // Another pool is another bracket only where the file can hold pools.
    EXPECT_EQ(coins.ecrire("C", "F", CibleBracket::de_pool(1), 5, 6), c.pools ? 0 : 1) << c.nom;

    EXPECT_EQ(db.execAndGet(std::string("SELECT ") + c.rouge + " || '/' || " + c.num + " FROM combats WHERE rowid = 1")
                  .getString(),
              "7/0")
        << c.nom;
    EXPECT_EQ(vider_combats_categorie(db, "C"), 2) << c.nom;
    EXPECT_EQ(vider_combats_categorie(db, "Autre"), 0) << c.nom;
    EXPECT_TRUE(db.execAndGet(std::string("SELECT ") + c.rouge + " FROM combats WHERE rowid = 1").isNull()) << c.nom;
    EXPECT_EQ(supprimer_tous_combats(db), 2) << c.nom;
  }
}

// The fights' indexes leave for the inserts of a dispatch and come back with the file's own
// definitions; rolled back before that, the transaction brings them back as they were. Rows
// inserted together in between are found through them.
TEST(CombatsEcrits, IndexSuspendusPuisRetablisALIdentique) {
  DossierTemp tmp;
  ASSERT_TRUE(initialiser_structure_competition(tmp / "c.db", "C", "01/01/2027", "Lyon"));
  auto db = ouvrir_base(tmp / "c.db");
  const auto index = [&] {
    std::vector<std::string> sql;
    SQLite::Statement q(db, "SELECT sql FROM sqlite_master WHERE type = 'index' AND tbl_name = 'combats' ORDER BY name");
    while (q.executeStep()) sql.push_back(q.getColumn(0).getString());
    return sql;
  };
  const auto avant = index();
  ASSERT_EQ(avant.size(), 2u);
  {
    SQLite::Transaction t(db);
    IndexCombatsSuspendus suspendus(db);
    EXPECT_TRUE(index().empty());
  }
  EXPECT_EQ(index(), avant);
  {
    SQLite::Transaction t(db);
    IndexCombatsSuspendus suspendus(db);
    const std::string cat = "C", f = "F", fr1 = "FR1", d1 = "D1", dr1 = "DR1";
    const auto pool1 = CibleBracket::de_pool(1);
    // Several rows in one statement, each with its own values.
    const std::vector<CombatNouveau> lot{{cat, d1, 1, dr1, pool1, 1, 3, 4}, {cat, f, 1, fr1, pool1, 2, std::nullopt, 5}};
    EXPECT_EQ(InsertionCombats(db).inserer(lot), 2);
    suspendus.retablir();
    t.commit();
  }
  EXPECT_EQ(index(), avant);
  EXPECT_EQ(db.execAndGet("SELECT count(*) FROM combats INDEXED BY idx_combats_cat_pool_bracket_niv WHERE categorie = 'C' "
                          "AND pool = 1 AND bracket = 'POOL' AND niveau = 'F'")
                .getInt(),
            1);
  EXPECT_EQ(db.execAndGet("SELECT group_concat(niveau || ':' || num_combat || ':' || coalesce(id_rouge, '-') || ':' || id_bleu, ' ') "
                          "FROM (SELECT * FROM combats ORDER BY rowid)")
                .getString(),
            "D1:1:3:4 F:2:-:5");
}

}  // namespace
}  // namespace korvalis
