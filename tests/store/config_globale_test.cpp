/*
 * Checks the global configuration database, both as the initialiser builds it and as the shipped
 * seed file holds it. The first tests create a file from nothing, run the initialiser again over
 * edited or older content, and give it a file that is not a database. They look at the result
 * through separate connections, so what they see is what was stored. The last test only reads the
 * seed and checks its disciplines, categories and victory methods.
 */
#include <gtest/gtest.h>

#include <SQLiteCpp/SQLiteCpp.h>

#include "base/utils_paths.h"
#include "store/config_globale.h"
#include "store/sqlite_outils.h"
#include "support/dossier_temp.h"

namespace korvalis {
namespace {

namespace fs = std::filesystem;
using test::DossierTemp;

std::vector<std::pair<std::string, int>> methodes(const fs::path& chemin) {
  auto db = ouvrir_base(chemin);
  // Ordering by id gives the order of insertion, so a comparison with the expected list checks
  // that as well as the ordre values.
  SQLite::Statement q(db, "SELECT libelle, ordre FROM methode_victoire ORDER BY id");
  std::vector<std::pair<std::string, int>> r;
  while (q.executeStep()) r.emplace_back(q.getColumn(0).getString(), q.getColumn(1).getInt());
  return r;
}

TEST(InitialisationConfiguration, ProfilSansGraine) {
  DossierTemp tmp;
  const fs::path chemin = tmp / "config_globale.db";
  ASSERT_TRUE(initialiser_db_globale(chemin));
  const std::vector<std::pair<std::string, int>> attendu = {
      {"Décision unanime", 10}, {"Décision à la majorité", 20}, {"Décision partagée", 30},
      {"Soumission", 40}, {"Soumission technique", 50}, {"Knock Down (KO)", 60},
      {"TKO / Arrêt arbitre", 70}, {"Disqualification", 90}, {"Abandon", 100}, {"Forfait", 110}};
  EXPECT_EQ(methodes(chemin), attendu);

  auto db = ouvrir_base(chemin);
  EXPECT_EQ(colonnes_table(db, "categories_maitres"),
            (std::set<std::string>{"id", "discipline_id", "libelle", "rounds", "duree_round", "repos"}));
  EXPECT_EQ(colonnes_table(db, "disciplines"),
            (std::set<std::string>{"id", "code", "nom", "actif", "created_at", "updated_at"}));
  EXPECT_EQ(colonnes_table(db, "disciplines_methodes"),
            (std::set<std::string>{"id", "discipline_id", "methode_id", "actif", "ordre"}));

  // Defaults and constraints.
  db.exec("INSERT INTO categories_maitres (libelle) VALUES ('X')");
  // The insert named only libelle, so these three values come from the column defaults.
  SQLite::Statement q(db, "SELECT rounds, duree_round, repos FROM categories_maitres WHERE libelle = 'X'");
  ASSERT_TRUE(q.executeStep());
  EXPECT_EQ(q.getColumn(0).getInt(), 3);
  EXPECT_EQ(q.getColumn(1).getInt(), 300);
  EXPECT_EQ(q.getColumn(2).getInt(), 60);
  // The same libelle a second time breaks its uniqueness.
  EXPECT_THROW(db.exec("INSERT INTO categories_maitres (libelle) VALUES ('X')"), SQLite::Exception);
  db.exec("INSERT INTO disciplines (code, nom) VALUES ('BOX', 'Boxe')");
  EXPECT_EQ(db.execAndGet("SELECT actif FROM disciplines WHERE code = 'BOX'").getInt(), 1);
  EXPECT_FALSE(db.execAndGet("SELECT created_at FROM disciplines WHERE code = 'BOX'").getString().empty());
  // The name is new, so the refusal comes from the repeated code alone.
  EXPECT_THROW(db.exec("INSERT INTO disciplines (code, nom) VALUES ('BOX', 'Autre')"), SQLite::Exception);
  // Code and name are both new here, which leaves actif = 2 as the value refused.
  EXPECT_THROW(db.exec("INSERT INTO disciplines (code, nom, actif) VALUES ('B2', 'Boxe 2', 2)"), SQLite::Exception);
  db.exec("INSERT INTO disciplines_methodes (discipline_id, methode_id, actif, ordre) VALUES (1, 1, 1, 1)");
  // Only ordre differs from the row just stored: a new position does not let the same method be
  // linked twice to a discipline.
  EXPECT_THROW(db.exec("INSERT INTO disciplines_methodes (discipline_id, methode_id, actif, ordre) VALUES (1, 1, 1, 2)"),
               SQLite::Exception);
}

TEST(InitialisationConfiguration, NeRajouteRienAuxMethodesExistantes) {
  DossierTemp tmp;
  const fs::path chemin = tmp / "config_globale.db";
  ASSERT_TRUE(initialiser_db_globale(chemin));
  // A second run over a filled file must succeed and leave ten methods, not twenty.
  ASSERT_TRUE(initialiser_db_globale(chemin));
  EXPECT_EQ(methodes(chemin).size(), 10u);
  {
    auto db = ouvrir_base(chemin);
    // Keeps the methods of ordre 10 and 20. The next run finds the table not empty and must not
    // bring the eight others back, or a user's deletions would be undone at each start.
    db.exec("DELETE FROM methode_victoire WHERE ordre > 20");
  }
  ASSERT_TRUE(initialiser_db_globale(chemin));
  EXPECT_EQ(methodes(chemin).size(), 2u);
}

TEST(InitialisationConfiguration, AncienFichierSansDisciplineDesCategories) {
  DossierTemp tmp;
  const fs::path chemin = tmp / "config_globale.db";
  {
    auto db = ouvrir_base(chemin);
    db.exec("CREATE TABLE categories_maitres (id INTEGER PRIMARY KEY AUTOINCREMENT, libelle TEXT UNIQUE, "
            "rounds INTEGER DEFAULT 3, duree_round INTEGER DEFAULT 300, repos INTEGER DEFAULT 60)");
    // Five rounds differs from the default of 3, so a row lost or rebuilt from defaults while the
    // column is added would show.
    db.exec("INSERT INTO categories_maitres (libelle, rounds) VALUES ('Ancienne', 5)");
  }
  ASSERT_TRUE(initialiser_db_globale(chemin));
  auto db = ouvrir_base(chemin);
  EXPECT_TRUE(colonnes_table(db, "categories_maitres").contains("discipline_id"));
  EXPECT_EQ(db.execAndGet("SELECT rounds FROM categories_maitres WHERE libelle = 'Ancienne'").getInt(), 5);
  EXPECT_TRUE(table_existe(db, "disciplines_methodes"));
}

TEST(InitialisationConfiguration, FichierQuiNestPasUneBase) {
  DossierTemp tmp;
  const fs::path chemin = tmp / "config_globale.db";
  // SQLite checks the header when it first reads the file, not when it opens it, so the failure
  // may come as late as the first statement.
  test::ecrire_fichier(chemin, "ceci n'est pas une base SQLite, mais un texte assez long pour être lu");
  std::string erreur;
  EXPECT_FALSE(initialiser_db_globale(chemin, &erreur));
  EXPECT_FALSE(erreur.empty());
  // Reading the same file gives an empty list instead of throwing.
  EXPECT_TRUE(lire_disciplines_actives(chemin).empty());
}

TEST(GraineConfiguration, DonneesDeReference) {
  const fs::path graine = test::ressources_de_test() / "config_globale.db";
  const auto disciplines = lire_disciplines_actives(graine);
  std::vector<std::string> codes;
  for (const auto& d : disciplines) codes.push_back(d.code);
  EXPECT_EQ(codes, (std::vector<std::string>{"GRAP", "K1", "MMA", "PANC"}));  // ordered by name

  // Opened for reading only, since the seed is a shared resource that a test must not alter.
  auto db = ouvrir_base_existante(graine, Acces::Lecture);
  SQLite::Statement q(db,
                      "SELECT c.libelle, c.rounds, c.duree_round, c.repos FROM categories_maitres c "
                      "JOIN disciplines d ON d.id = c.discipline_id WHERE d.code = 'MMA' ORDER BY c.id");
  std::vector<std::string> libelles;
  while (q.executeStep()) {
    const std::string l = q.getColumn(0).getString();
    libelles.push_back(l);
    // The duration follows the label: 120 for a name starting with "Junior", 180 for the others.
    // The label is added to each check so that a failure names its category.
    const int duree = l.starts_with("Junior") ? 120 : 180;
    EXPECT_EQ(q.getColumn(1).getInt(), 3) << l;
    EXPECT_EQ(q.getColumn(2).getInt(), duree) << l;
    EXPECT_EQ(q.getColumn(3).getInt(), 60) << l;
  }
  EXPECT_EQ(libelles.size(), 16u);
  // Sorted by id, so the first and last labels also pin the order in which the categories were
  // stored.
  EXPECT_EQ(libelles.front(), "Senior H -57 kg");
  EXPECT_EQ(libelles.back(), "Junior H -77 kg");

  SQLite::Statement g(db, "SELECT rounds, duree_round, repos FROM categories_maitres WHERE libelle = 'Grappling Senior H -70 kg'");
  ASSERT_TRUE(g.executeStep());
  // 1, 360 and 0 all differ from the defaults 3, 300 and 60, so a category that had fallen back on
  // them would fail here.
  EXPECT_EQ(g.getColumn(0).getInt(), 1);
  EXPECT_EQ(g.getColumn(1).getInt(), 360);
  EXPECT_EQ(g.getColumn(2).getInt(), 0);

  // Every discipline offers methods, and every category belongs to a discipline.
  EXPECT_EQ(db.execAndGet("SELECT COUNT(DISTINCT discipline_id) FROM disciplines_methodes").getInt(), 4);
  EXPECT_EQ(db.execAndGet("SELECT COUNT(*) FROM categories_maitres WHERE discipline_id IS NULL").getInt(), 0);
  EXPECT_EQ(db.execAndGet("SELECT COUNT(*) FROM methode_victoire").getInt(), 10);
  // The grappling list has no strike.
  EXPECT_EQ(db.execAndGet("SELECT COUNT(*) FROM disciplines_methodes l JOIN disciplines d ON d.id = l.discipline_id "
                          "JOIN methode_victoire m ON m.id = l.methode_id WHERE d.code = 'GRAP' AND m.libelle LIKE '%KO%'")
                .getInt(),
            0);
}

}  // namespace
}  // namespace korvalis
