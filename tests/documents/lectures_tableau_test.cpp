#include "documents/lectures_tableau.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "bracket/slots.h"
#include "documents/export_pdf_fixture.h"
#include "platform/dossiers_application.h"
#include "support/dossier_temp.h"

namespace korvalis {
namespace {

namespace fs = std::filesystem;

class LecturesTableau : public test::CompetitionPdf {};

// The winner's box under the bracket is the final's winner only: a decided semi-final leaves it
// empty until the final is decided.
TEST_F(LecturesTableau, VainqueurDeLaFinaleSeulement) {
  comp.inscrire("Cat", 3);
  dispatcher({{"Cat"}});
  const auto lignes = comp.combats();
  const auto d1 = std::find_if(lignes.begin(), lignes.end(), [](const auto& l) { return l.niveau == "D1"; });
  ASSERT_NE(d1, lignes.end());
  ASSERT_TRUE(d1->rouge);
  comp.executer("UPDATE combats SET vainqueur = " + std::to_string(*d1->rouge) + " WHERE niveau = 'D1'");
  EXPECT_FALSE(lire_progression_bdd(comp.db(), "Cat").contains(SLOT_VAINQUEUR));
  EXPECT_FALSE(lire_bracket_pdf(comp.db(), "Cat").progression.contains(SLOT_VAINQUEUR));

  const auto f = std::find_if(lignes.begin(), lignes.end(), [](const auto& l) { return l.niveau == "F"; });
  ASSERT_NE(f, lignes.end());
  ASSERT_TRUE(f->bleu);
  comp.executer("UPDATE combats SET id_rouge = " + std::to_string(*d1->rouge) + ", vainqueur = " +
                std::to_string(*f->bleu) + " WHERE niveau = 'F'");
  const auto progression = lire_progression_bdd(comp.db(), "Cat");
  ASSERT_TRUE(progression.contains(SLOT_VAINQUEUR));
  EXPECT_EQ(progression.at(SLOT_VAINQUEUR).id, f->bleu);
}

// The pools stored for a category: the highest pool number of its pool brackets (the interpool
// final not counted), 3 at most, 1 for a category drawn as one bracket.
TEST_F(LecturesTableau, NombreDePoolsStockes) {
  comp.inscrire("Seize", 16);
  comp.inscrire("Vingt", 20);
  comp.inscrire("Trente-cinq", 35);
  dispatcher({{"Seize"}, {"Vingt"}, {"Trente-cinq"}});
  const std::pair<const char*, int> cas[] = {{"Seize", 1}, {"Vingt", 2}, {"Trente-cinq", 3}, {"Absente", 1}};
  for (const auto& [cat, pools] : cas) EXPECT_EQ(nb_pools_effectif_bdd(comp.db(), cat), pools) << cat;
  // A fourth pool written by hand is read as the third.
  comp.executer("INSERT INTO combats (categorie, niveau, bracket, pool) VALUES ('Trente-cinq', 'F', 'POOL', 4)");
  EXPECT_EQ(nb_pools_effectif_bdd(comp.db(), "Trente-cinq"), 3);
  // A pool's page keeps its pool when the category has several.
  EXPECT_EQ(cible_de_page(comp.db(), "Vingt", CibleBracket::de_pool(1)), CibleBracket::de_pool(1));
  EXPECT_EQ(cible_de_page(comp.db(), "Seize", CibleBracket::de_pool(1)), std::nullopt);
}

// Only fighters whose weigh-in and file are both validated count for the bracket page.
TEST_F(LecturesTableau, ValidesParLaPeseeEtLeDossier) {
  const auto ids = comp.inscrire("Cat", 5);
  comp.executer("UPDATE combattants SET dossier_valide = 0 WHERE rowid = " + std::to_string(ids[0]));
  comp.executer("UPDATE combattants SET poids_valide = 0 WHERE rowid = " + std::to_string(ids[1]));
  comp.executer("UPDATE combattants SET poids_valide = NULL, dossier_valide = NULL WHERE rowid = " + std::to_string(ids[2]));
  EXPECT_EQ(compter_combattants_valides_bdd(comp.db(), "Cat"), 2);
  EXPECT_EQ(compter_combattants_valides_bdd(comp.db(), "Autre"), 0);
  EXPECT_EQ(calculer_duree_estimee_min_bdd(comp.db(), "Cat", comp.config()),
            calculer_duree_estimee_min_bdd(comp.db(), "Cat", comp.config(), 2));
}

// A reader of many pages reads again what failed: a table missing for a moment blanks only the
// pages read meanwhile.
TEST_F(LecturesTableau, LeRecueilRelitCeQuiAEchoue) {
  comp.inscrire("Cat", 2);
  comp.inscrire("Autre", 3);
  dispatcher({{"Cat", "Autre"}});
  LecturesCompetitionPdf lectures(comp.db(), comp.config(), true);
  comp.executer("ALTER TABLE combats RENAME TO combats_ailleurs");
  comp.executer("ALTER TABLE combattants RENAME TO combattants_ailleurs");
  testing::internal::CaptureStderr();
  EXPECT_TRUE(lectures.bracket("Cat", std::nullopt).tirage.empty());
  EXPECT_EQ(lectures.valides("Cat"), 0);
  EXPECT_EQ(lectures.nb_pools("Cat"), 1);
  EXPECT_NE(testing::internal::GetCapturedStderr().find("Erreur lecture tirage: "), std::string::npos);
  comp.executer("ALTER TABLE combats_ailleurs RENAME TO combats");
  comp.executer("ALTER TABLE combattants_ailleurs RENAME TO combattants");
  EXPECT_EQ(lectures.bracket("Cat", std::nullopt).tirage.size(), 2u);
  const std::pair<const char*, int> cas[] = {{"Cat", 2}, {"Autre", 3}, {"Absente", 0}};
  for (const auto& [cat, n] : cas) EXPECT_EQ(lectures.valides(cat), n) << cat;
}

// A register without the validation columns counts every fighter of the category, for one page
// as for the whole collection.
TEST_F(LecturesTableau, SansColonnesDeValidationTousLesCombattants) {
  const auto ids = comp.inscrire("Cat", 4);
  comp.inscrire("Autre", 2);
  comp.executer("UPDATE combattants SET poids_valide = 0 WHERE rowid = " + std::to_string(ids[0]));
  comp.executer("ALTER TABLE combattants DROP COLUMN poids_valide");
  EXPECT_EQ(compter_combattants_valides_bdd(comp.db(), "Cat"), 4);
  LecturesCompetitionPdf recueil(comp.db(), comp.config(), true);
  EXPECT_EQ(recueil.valides("Cat"), 4);
  EXPECT_EQ(recueil.valides("Autre"), 2);
}

// The configuration file given is used only when a file is there; otherwise the user's.
TEST(LecturesTableauConfig, ConfigurationDonneeOuCelleDeLUtilisateur) {
  test::DossierTemp tmp;
  const fs::path donnee = tmp / "ma_config.db";
  test::ecrire_fichier(donnee, "");
  fs::create_directories(tmp / "dossier.db");
  EXPECT_EQ(trouver_dbconfig(donnee), donnee);
  for (const fs::path& absente : {tmp / "absente.db", tmp / "dossier.db", fs::path()}) {
    EXPECT_EQ(trouver_dbconfig(absente), get_config_db_path()) << absente;
  }
}

// The panel's name, date and place: the file's own values when not blank, trimmed; the name given
// and nothing otherwise.
TEST_F(LecturesTableau, IdentiteDuPanneau) {
  auto info = lire_info_competition(comp.db(), "Repli");
  EXPECT_EQ(info.nom, "Open test");
  EXPECT_EQ(info.date, "12/04/2026");
  EXPECT_EQ(info.lieu, "Lyon");
  comp.executer("UPDATE info_competition SET nom = '   ', date = '', lieu = ' Villeurbanne '");
  info = lire_info_competition(comp.db(), "Repli");
  EXPECT_EQ(info.nom, "Repli");
  EXPECT_EQ(info.date, "");
  EXPECT_EQ(info.lieu, "Villeurbanne");
  comp.executer("UPDATE info_competition SET nom = NULL, date = NULL, lieu = NULL");
  info = lire_info_competition(comp.db(), "Repli");
  EXPECT_EQ(info.nom, "Repli");
  EXPECT_EQ(info.lieu, "");
  info = lire_info_competition(comp.dossier() / "absente.db", "Repli");
  EXPECT_EQ(info.nom, "Repli");
  EXPECT_EQ(info.date, "");
}

}  // namespace
}  // namespace korvalis
