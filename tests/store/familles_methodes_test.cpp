// The family of a victory method: the default rule on whole words, and the stored families read
// back from real configuration files.
#include <gtest/gtest.h>

#include <SQLiteCpp/SQLiteCpp.h>

#include "store/config_globale.h"
#include "store/familles_methodes.h"
#include "store/sqlite_outils.h"
#include "support/dossier_temp.h"

namespace korvalis {
namespace {

namespace fs = std::filesystem;
using test::DossierTemp;

TEST(FamilleParDefaut, MotsEntiers) {
  const std::pair<const char*, const char*> cas[] = {
      {"Arrêt médecin", "Arrêt médical"},  // "médecin" holds "dec", but not at the start of a word
      {"Arrêt médical", "Arrêt médical"},
      {"Décision unanime", "Décision"},
      {"DÉCISION partagée", "Décision"},
      {"decision des juges", "Décision"},
      {"KO", "KO/TKO"},
      {"TKO", "KO/TKO"},
      {"Knock Down (KO)", "KO/TKO"},
      {"TKO / Arrêt arbitre", "KO/TKO"},  // a knock-out first, whatever follows
      {"K.O. debout", "KO/TKO"},
      {"k-o", "KO/TKO"},
      {"Soumission (clé de bras)", "Soumission"},
      {"Soumission technique", "Soumission"},
      {"Submission", "Soumission"},
      {"Forfait", "Forfait"},
      {"Abandon", "Forfait"},
      {"Disqualification", "Disqualification"},
      {"DQ", "Disqualification"},
      {"Autre", "Autre"},
      {"", "Autre"},
      {"Kombat libre", "Autre"},     // "ko" only as a whole word
      {"Remède miracle", "Autre"},   // "med" only at the start of a word
      {"Indécis", "Autre"},          // "dec" inside a word is no decision
      {"Arrêt–médecin", "Arrêt médical"},  // a dash separates words too
  };
  for (const auto& [libelle, famille] : cas) EXPECT_EQ(famille_par_defaut(libelle), famille) << libelle;
  for (const char* f : FAMILLES_METHODE) EXPECT_TRUE(est_famille_methode(f)) << f;
  EXPECT_FALSE(est_famille_methode("Abandon/Forfait"));
  EXPECT_FALSE(est_famille_methode("décision"));
}

TEST(FamilleParDefaut, CleSansCasseNiBlancs) {
  EXPECT_EQ(cle_methode("  décision   UNANIME "), cle_methode("Décision unanime"));
  EXPECT_NE(cle_methode("Decision unanime"), cle_methode("Décision unanime"));  // accents count
}

std::vector<std::pair<std::string, std::string>> familles(const fs::path& chemin) {
  auto db = ouvrir_base(chemin);
  SQLite::Statement q(db, "SELECT libelle, famille FROM methode_victoire ORDER BY id");
  std::vector<std::pair<std::string, std::string>> r;
  while (q.executeStep()) r.emplace_back(q.getColumn(0).getString(), texte_ou_vide(q.getColumn(1)));
  return r;
}

TEST(FamillesConfiguration, MethodesParDefautAvecLeurFamille) {
  DossierTemp tmp;
  const fs::path chemin = tmp / "config_globale.db";
  ASSERT_TRUE(initialiser_db_globale(chemin));
  for (const auto& [libelle, famille] : familles(chemin)) EXPECT_EQ(famille, famille_par_defaut(libelle)) << libelle;
  EXPECT_EQ(familles(chemin)[8], (std::pair<std::string, std::string>{"Abandon", "Forfait"}));
}

// A configuration file of the time before the families: the start-up adds the column and fills it
// by the rule, keeps every other value, and a second start changes nothing chosen since.
TEST(FamillesConfiguration, AncienFichierMigreALOuverture) {
  DossierTemp tmp;
  const fs::path chemin = tmp / "config_globale.db";
  {
    auto db = ouvrir_base(chemin);
    db.exec("CREATE TABLE methode_victoire (id INTEGER PRIMARY KEY AUTOINCREMENT, libelle TEXT NOT NULL UNIQUE, "
            "actif INTEGER NOT NULL DEFAULT 1, ordre INTEGER NOT NULL DEFAULT 0)");
    db.exec("INSERT INTO methode_victoire (libelle, actif, ordre) VALUES ('Arrêt médecin', 0, 7), "
            "('Décision unanime', 1, 10), ('Soumission (clé de bras)', 1, 20), ('Jeté de l''éponge', 1, 30)");
  }
  ASSERT_TRUE(initialiser_db_globale(chemin));
  using P = std::pair<std::string, std::string>;
  EXPECT_EQ(familles(chemin), (std::vector<P>{{"Arrêt médecin", "Arrêt médical"},
                                              {"Décision unanime", "Décision"},
                                              {"Soumission (clé de bras)", "Soumission"},
                                              {"Jeté de l'éponge", "Autre"}}));
  {
    auto db = ouvrir_base(chemin);
    EXPECT_EQ(db.execAndGet("SELECT actif || '/' || ordre FROM methode_victoire WHERE id = 1").getString(), "0/7");
    db.exec("UPDATE methode_victoire SET famille = 'Forfait' WHERE libelle = 'Jeté de l''éponge'");
  }
  ASSERT_TRUE(initialiser_db_globale(chemin));
  EXPECT_EQ(familles(chemin)[3], (P{"Jeté de l'éponge", "Forfait"}));

  const FamillesMethodes lues = lire_familles_methodes(chemin);
  EXPECT_EQ(lues.famille("  jeté DE l'éponge "), "Forfait");    // by the case- and blank-free key
  EXPECT_EQ(lues.famille("Arrêt médecin"), "Arrêt médical");
  EXPECT_EQ(lues.famille("TKO (coups)"), "KO/TKO");             // not in the file: the rule
}

TEST(FamillesConfiguration, FichierSansFamilleOuIllisible) {
  DossierTemp tmp;
  const fs::path ancien = tmp / "ancien.db";
  {
    auto db = ouvrir_base(ancien);
    db.exec("CREATE TABLE methode_victoire (id INTEGER PRIMARY KEY, libelle TEXT)");
    db.exec("INSERT INTO methode_victoire (libelle) VALUES ('Arrêt médecin')");
  }
  EXPECT_TRUE(lire_familles_methodes(ancien).par_cle.empty());
  EXPECT_EQ(lire_familles_methodes(ancien).famille("Arrêt médecin"), "Arrêt médical");
  EXPECT_TRUE(lire_familles_methodes(tmp / "absent.db").par_cle.empty());
  EXPECT_FALSE(fs::exists(tmp / "absent.db"));
}

TEST(FamillesConfiguration, GraineAvecSesFamilles) {
  const fs::path graine = test::ressources_de_test() / "config_globale.db";
  const FamillesMethodes lues = lire_familles_methodes(graine);
  EXPECT_EQ(lues.par_cle.size(), 10u);
  for (const auto& m : METHODES_PAR_DEFAUT) EXPECT_EQ(lues.famille(m.libelle), m.famille) << m.libelle;
}

}  // namespace
}  // namespace korvalis
