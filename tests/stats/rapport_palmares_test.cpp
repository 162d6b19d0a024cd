// The podiums' CSV tables and ceremony PDF, written to a temporary folder and read back.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "base/utils_paths.h"
#include "competition_resultats.h"
#include "formats/lecture_csv.h"
#include "stats/rapport_palmares.h"
#include "store/gestion_bdd.h"
#include "support/disque_plein.h"
#include "support/dossier_temp.h"
#include "support/lecture_pdf.h"
#include "support/locale_francaise.h"

namespace korvalis {
namespace {

namespace fs = std::filesystem;

// Each test gets its own fixture object, hence its own temporary folder and database. The tables
// have to exist before evenement(), whose inserts open the file without the right to create it;
// ASSERT_TRUE leaves SetUp at once if that step fails. The tests then read the podiums once from
// `db`, hand them to the CSV or PDF writer and check the files that come out.
struct RapportPalmares : ::testing::Test, test::CompetitionResultats {
  void SetUp() override {
    ASSERT_TRUE(initialiser_structure_competition(db, "Open", "12/04/2026", "Lyon"));
    evenement();
  }
};

TEST_F(RapportPalmares, CsvRelu) {
  // Held to the end of the test, so both the writing and the reading back run under it.
  const test::LocaleFrancaise locale;
  const fs::path dossier = tmp / "Stats";
  fs::create_directories(dossier);
  const auto noms = ecrire_tables_csv(tables_csv_palmares(lire_palmares(db)), dossier, "Open", "20260412_090507");
  ASSERT_EQ(noms, (std::vector<std::string>{"Open_podiums_20260412_090507.csv", "Open_medailles_20260412_090507.csv"}));
  const std::string brut = test::lire_fichier(dossier / noms[1]);
  EXPECT_EQ(brut.substr(0, 3), "\xEF\xBB\xBF");
  // 32 characters of header, two for the line end and two for the start of the first row make the
  // 36 compared here.
  EXPECT_EQ(brut.substr(3, 36), "rang;club;or;argent;bronze;total\r\n1;");

  const auto podiums = _creer_dict_reader_auto(dossier / noms[0]);
  EXPECT_EQ(podiums.cles(), (std::vector<std::string>{"categorie", "rang", "combattant", "club"}));
  // Rows go by category name, then by rank. Senior -70 has two thirds because A2 and G1 each lost
  // a semi-final, and both carry rank 3.
  const std::vector<std::vector<std::string>> attendu = {
      {"Espoir", "1", "Jean E2", "Beta"},          {"Espoir", "2", "Jean E1", "Gamma"},
      {"Junior -60", "1", "Jean G2", "Gamma"},     {"Junior -60", "2", "Jean B2", "Beta"},
      {"Senior -70", "1", "Jean A1", "Alpha"},     {"Senior -70", "2", "Jean B1", "Beta"},
      {"Senior -70", "3", "Jean A2", "Alpha"},     {"Senior -70", "3", "Jean G1", "Gamma"},
      {"Vétéran", "1", "Jean V1", "Beta"},         {"Vétéran", "2", "Jean V2", "Alpha"},
  };
  EXPECT_EQ(podiums.lignes(), attendu);  // the undecided Cadet final gives no line
  const auto medailles = _creer_dict_reader_auto(dossier / noms[1]);
  // Beta has the golds of E2 and V1 and the silvers of B1 and B2. Alpha and Gamma both hold one
  // medal of each kind, so they share rank 2.
  EXPECT_EQ(medailles.lignes(), (std::vector<std::vector<std::string>>{{"1", "Beta", "2", "2", "0", "4"},
                                                                       {"2", "Alpha", "1", "1", "1", "3"},
                                                                       {"2", "Gamma", "1", "1", "1", "3"}}));
}

TEST_F(RapportPalmares, PdfReluUneCategorieParBloc) {
  // Enough categories for several pages: a category is never cut between two.
  for (int i = 0; i < 30; ++i) {
    // Numbers from 100 to 129 keep the same length, so no category name is found inside another,
    // as "Poids 1" would be in "Poids 10".
    const std::string cat = "Poids " + std::to_string(100 + i);
    inscrire("P" + std::to_string(i) + "a", "Delta", cat);
    // The first winner's club is 60 wide letters, to overflow its cell in the medal table.
    inscrire("P" + std::to_string(i) + "b", i == 0 ? std::string(60, 'W') : "=Omega", cat);
    combat(cat, "F", 20 + i, "P" + std::to_string(i) + "a", "P" + std::to_string(i) + "b",
           "P" + std::to_string(i) + "b", "KO");
  }
  // The test does not create the Stats folder here, unlike the CSV test: the PDF writer has to do
  // it.
  const fs::path chemin = tmp / "Stats" / "Open_palmares.pdf";
  std::string erreur;
  ASSERT_TRUE(ecrire_palmares_pdf(lire_palmares(db), {"Open", "12/04/2026 09:05:07"}, chemin, &erreur)) << erreur;
  const auto doc = test::lire_pdf(chemin);
  ASSERT_TRUE(doc);
  ASSERT_GE(doc->pages.size(), 3u);
  for (const auto& page : doc->pages) {
    EXPECT_NEAR(page.largeur, 595.3, 0.5);
    EXPECT_NEAR(page.hauteur, 841.9, 0.5);
    EXPECT_TRUE(page.contient("Palmarès - Open"));
    EXPECT_TRUE(page.contient("Généré le: 12/04/2026 09:05:07"));
  }
  for (int i = 0; i < 30; ++i) {
    int pages = 0;
    for (const auto& page : doc->pages) {
      if (!page.contient("Poids " + std::to_string(100 + i))) continue;
      ++pages;
      EXPECT_TRUE(page.contient("Jean P" + std::to_string(i) + "b")) << i;
      EXPECT_TRUE(page.contient("Jean P" + std::to_string(i) + "a")) << i;
    }
    // Zero would mean a category left out, two a block split or repeated.
    EXPECT_EQ(pages, 1) << i;
  }
  const auto& premiere = doc->pages[0];
  for (const char* extrait : {"Podiums", "Espoir", "1er", "2e", "Jean E2"})
    EXPECT_TRUE(premiere.contient(extrait)) << extrait;
  for (const auto& page : doc->pages) {
    EXPECT_FALSE(page.contient("Cadet"));  // undecided
    if (page.contient("Senior -70"))
      for (const char* extrait : {"Jean A1", "Jean B1", "Jean A2", "Jean G1", "3e"})
        EXPECT_TRUE(page.contient(extrait)) << extrait;
  }
  const auto& derniere = doc->pages.back();
  EXPECT_TRUE(derniere.contient("Tableau des médailles"));
  for (const char* extrait : {"Rang", "Bronze", "=Omega", "Beta"}) EXPECT_TRUE(derniere.contient(extrait)) << extrait;
  // A club too long for its cell is cut before the counts' column.
  int longs = 0;
  // Only words that begin with WWW are measured; their right edge, x plus width, has to stay under
  // 370.
  for (const auto& mot : derniere.mots)
    if (mot.texte.rfind("WWW", 0) == 0) {
      ++longs;
      EXPECT_NE(mot.texte.find("…"), std::string::npos) << mot.texte;
      EXPECT_LT(mot.x + mot.largeur, 45 + 45 + 280);
    }
  // Without this count, the loop above would pass even if the long club were missing.
  EXPECT_EQ(longs, 1);
}

TEST_F(RapportPalmares, EnregistrementRateGardeLAncienFichier) {
  const Palmares p = lire_palmares(db);
  std::string erreur;
  // A plain file stands where the PDF's parent folder should be, so the save cannot succeed on any
  // platform.
  test::ecrire_fichier(tmp / "bloque", "x");
  EXPECT_FALSE(ecrire_palmares_pdf(p, {"Open", "d"}, tmp / "bloque" / "p.pdf", &erreur));
  EXPECT_FALSE(erreur.empty());
#if !defined(_WIN32)
  const fs::path chemin = tmp / "Open_palmares.pdf";
  test::ecrire_fichier(chemin, "ancien");
  // Emptied so that the last check on the message sees only the failure on the full disk.
  erreur.clear();
  {
    test::DisquePlein plein(100);
    EXPECT_FALSE(ecrire_palmares_pdf(p, {"Open", "d"}, chemin, &erreur));
    // The CSV writer reports failure by throwing, where the PDF writer returns false and fills
    // `erreur`.
    EXPECT_THROW(ecrire_tables_csv(tables_csv_palmares(p), tmp.chemin(), "Open", "t"), std::runtime_error);
  }
  EXPECT_FALSE(erreur.empty());
  // A failed save must leave the previous file as it was, not truncated or half written.
  EXPECT_EQ(test::lire_fichier(chemin), "ancien");
  EXPECT_FALSE(fs::exists(tmp / "Open_podiums_t.csv"));
#endif
}

}  // namespace
}  // namespace korvalis
