/*
 * Runs the column reader, the bracket filter and the pool migration against real SQLite files. One
 * test follows an old file through migration, the other counts rows in a modern one. Column names
 * read from the file shape the filter's SQL text, and the caller then binds the filter's values
 * after its own, so text and bindings must agree on order and number.
 */
#include <gtest/gtest.h>

#include <SQLiteCpp/SQLiteCpp.h>

#include "store/combats_bdd.h"
#include "store/gestion_bdd.h"
#include "store/sqlite_outils.h"
#include "support/dossier_temp.h"

namespace korvalis {
namespace {

namespace fs = std::filesystem;
using test::DossierTemp;

// A file of the old form: columns without underscore and no pools.
fs::path ancienne_base(const DossierTemp& tmp) {
  const fs::path base = tmp / "ancienne.db";
  // The connection closes on return, so the migration later opens the file with no other handle on
  // it.
  auto db = ouvrir_base(base);
  db.exec("CREATE TABLE combats (id_combat INTEGER PRIMARY KEY AUTOINCREMENT, categorie TEXT, niveau TEXT, "
          "numcombat INTEGER DEFAULT 0, idrouge INTEGER, idbleu INTEGER, vainqueur INTEGER, methode TEXT, "
          "cage INTEGER DEFAULT 0, slot TEXT)");
  db.exec("INSERT INTO combats (categorie, niveau, idrouge) VALUES ('C', 'F', 4)");
  return base;
}

TEST(ColonnesCombats, AnciennesVariantesEtPools) {
  DossierTemp tmp;
  const fs::path base = ancienne_base(tmp);
  auto c = lire_colonnes_combats(base);
  ASSERT_TRUE(c);
  EXPECT_EQ(c->id_rouge, "idrouge");
  EXPECT_EQ(c->id_bleu, "idbleu");
  EXPECT_EQ(c->num_combat, "numcombat");
  EXPECT_FALSE(c->pools);
  const auto filtre = filtre_pool_bracket(*c, CibleBracket::interpool());
  EXPECT_EQ(filtre.sql, "");

  // The names read drive real queries, and the filter binds nothing here.
  {
    auto db = ouvrir_base(base);
    SQLite::Statement q(db, "SELECT " + c->id_rouge + " FROM combats WHERE categorie = ?" + filtre.sql);
    // The filter takes the first free parameter index and returns the next free one; with no text
    // to bind, 2 comes back unchanged.
    EXPECT_EQ(filtre.lier(q, 2), 2);
    q.bind(1, "C");
    ASSERT_TRUE(q.executeStep());
    EXPECT_EQ(q.getColumn(0).getInt(), 4);
  }

  ASSERT_TRUE(migrer_structure_pools_si_necessaire(base));
  // The columns are a copy taken at reading time, so they are read again after the migration adds
  // pool and bracket.
  c = lire_colonnes_combats(base);
  EXPECT_TRUE(c->pools);
  EXPECT_EQ(c->id_rouge, "idrouge");
  auto db = ouvrir_base(base);
  EXPECT_EQ(db.execAndGet("SELECT pool || bracket FROM combats").getString(), "1POOL");

  // Neither spelling: the modern name is used.
  EXPECT_EQ(colonnes_combats_depuis({"pool"}).id_rouge, "id_rouge");
  // A pool column alone does not make a file with pools.
  EXPECT_FALSE(colonnes_combats_depuis({"pool"}).pools);
}

TEST(FiltrePoolBracket, ChoisitUnBracket) {
  DossierTemp tmp;
  const fs::path base = tmp / "c.db";
  ASSERT_TRUE(initialiser_structure_competition(base, "C"));
  auto db = ouvrir_base(base);
  db.exec("INSERT INTO combats (categorie, niveau, pool, bracket) VALUES "
          "('C', 'Q1', 1, 'POOL'), ('C', 'Q1', 2, 'POOL'), ('C', 'Q1', 3, 'POOL'), ('C', 'F', 0, 'INTERPOOL')");
  const auto colonnes = lire_colonnes_combats(db);
  const auto compter = [&](const CibleBracket& cible, std::string_view prefixe) {
    const auto f = filtre_pool_bracket(colonnes, cible, prefixe);
    SQLite::Statement q(db, "SELECT COUNT(*) FROM combats c WHERE c.categorie = ?" + f.sql);
    q.bind(1, "C");
    // Bracket goes to index 2 and pool to 3, so the next free index is 4, for the interpool as
    // well.
    EXPECT_EQ(f.lier(q, 2), 4);
    q.executeStep();
    return q.getColumn(0).getInt();
  };
  EXPECT_EQ(compter(CibleBracket::de_pool(2), "c."), 1);
  EXPECT_EQ(compter(CibleBracket::interpool(), ""), 1);
  EXPECT_EQ(compter(CibleBracket::de_pool(4), ""), 0);
  EXPECT_EQ(filtre_pool_bracket(colonnes, CibleBracket::de_pool(1), "c.").sql, " AND c.bracket = ? AND c.pool = ?");
}

}  // namespace
}  // namespace korvalis
