/*
 * Checks the start-up steps: interface scale, smallest accepted work area, configuration database,
 * menu folders and main window geometry. The first and last groups are pure arithmetic on literal
 * values. The others work on real files: each case creates a DossierTemp first, runs the
 * preparation, then looks at what lies under its app_data(). The resource folder is a setting
 * shared between tests, so a test that redirects it must put it back.
 */
#include <gtest/gtest.h>

#include <SQLiteCpp/SQLiteCpp.h>

#include "app/demarrage.h"
#include "app/menu_geometrie.h"
#include "base/utils_paths.h"
#include "platform/dossiers_application.h"
#include "support/disque_plein.h"
#include "support/dossier_temp.h"

namespace korvalis {
namespace {

namespace fs = std::filesystem;
using test::DossierTemp;

// The factor is dpi / 72 held between 0.9 and 1.6: 300 dpi would give 4.17 and is cut to 1.6, 60
// dpi would give 0.83 and is raised to 0.9.
TEST(Echelle, BorneeEntre09Et16) {
  EXPECT_NEAR(facteur_echelle(96), 96.0 / 72.0, 1e-12);
  EXPECT_DOUBLE_EQ(facteur_echelle(300), 1.6);
  EXPECT_DOUBLE_EQ(facteur_echelle(60), 0.9);
  EXPECT_DOUBLE_EQ(facteur_echelle(72), 1.0);
}

// The limits are inclusive: exactly 1366×720 passes, and one pixel less in either direction gives
// the message. Only the size counts, not the offset of the area.
TEST(ZoneUtile, LimiteDe1366Sur720) {
  EXPECT_FALSE(message_zone_insuffisante({0, 0, 1366, 720}));
  EXPECT_FALSE(message_zone_insuffisante({0, 40, 1920, 1040}));
  EXPECT_EQ(message_zone_insuffisante({0, 0, 1365, 720}).value_or(""),
            "Korvalis nécessite au minimum une zone utile de 1366×720.\nZone utile détectée : 1365×720.");
  EXPECT_EQ(message_zone_insuffisante({0, 0, 1366, 719}).value_or(""),
            "Korvalis nécessite au minimum une zone utile de 1366×720.\nZone utile détectée : 1366×719.");
}

TEST(ZoneUtile, SelonLeSysteme) {
  EXPECT_EQ(calculer_zone_travail(Systeme::MacOS, 1440, 900), (ZoneTravail{0, 30, 1440, 780}));
  EXPECT_EQ(calculer_zone_travail(Systeme::MacOS, 1440, 250), (ZoneTravail{0, 30, 1440, 200}));
  EXPECT_EQ(calculer_zone_travail(Systeme::Autre, 1920, 1080), (ZoneTravail{0, 0, 1920, 1080}));
  // Windows uses the area it is handed; without one, as below, the whole screen serves.
  EXPECT_EQ(calculer_zone_travail(Systeme::Windows, 1920, 1080, ZoneTravail{0, 0, 1920, 1040}),
            (ZoneTravail{0, 0, 1920, 1040}));
  EXPECT_EQ(calculer_zone_travail(Systeme::Windows, 1920, 1080, std::nullopt), (ZoneTravail{0, 0, 1920, 1080}));
}

TEST(PreparationConfiguration, ProfilNeufAvecLaGraine) {
  DossierTemp tmp;
  const auto r = preparer_configuration();
  // The streamed text is evaluated only when the assertion fails, so the optional is dereferenced
  // only when it holds an error.
  ASSERT_FALSE(r.erreur) << *r.erreur;
  SQLite::Database db(vers_utf8(r.chemin));
  EXPECT_EQ(db.execAndGet("SELECT COUNT(*) FROM methode_victoire").getInt(), 10);
  EXPECT_EQ(db.execAndGet("SELECT COUNT(*) FROM disciplines").getInt(), 4);
  EXPECT_GT(db.execAndGet("SELECT COUNT(*) FROM disciplines_methodes").getInt(), 0);
}

TEST(PreparationConfiguration, EchecsDitsAvecLeChemin) {
  DossierTemp tmp;
  {
    // The data folder cannot be created: a file stands where it should be.
    test::ecrire_fichier(tmp / "KORVALIS", "");
    const auto r = preparer_configuration();
    ASSERT_TRUE(r.erreur);
    EXPECT_NE(r.erreur->find("dossier de données"), std::string::npos);
    EXPECT_NE(r.erreur->find(vers_utf8(tmp / "KORVALIS")), std::string::npos);
    // The blocking file must go before the second case, which writes its own file in the data
    // folder.
    fs::remove(tmp / "KORVALIS");
  }
  {
    // The configuration file is not a database, and there is no seed to put in its place.
    definir_repertoire_ressources(tmp / "sans-graine");
    test::ecrire_fichier(tmp.app_data() / "config_globale.db", std::string(4096, 'x'));
    const auto r = preparer_configuration();
    // Restored before the assertions: a failing ASSERT leaves the test at once, and later tests
    // would then run without their seed.
    definir_repertoire_ressources(test::ressources_de_test());
    ASSERT_TRUE(r.erreur);
    EXPECT_NE(r.erreur->find("base de configuration"), std::string::npos);
    EXPECT_NE(r.erreur->find(vers_utf8(tmp.app_data() / "config_globale.db")), std::string::npos);
    // With nothing to replace it, the unreadable file stays in place byte for byte, and no
    // restoration is announced.
    EXPECT_EQ(test::lire_fichier(tmp.app_data() / "config_globale.db"), std::string(4096, 'x'));
    EXPECT_FALSE(r.information);
  }
}

TEST(PreparationConfiguration, FichierAbimeRemplaceParLaGraineAvecLeMessage) {
  const std::string graine = test::lire_fichier(test::ressources_de_test() / "config_globale.db");
  // A copy killed before its first write, a copy cut short by a full disk.
  for (const std::string& abime : {std::string(), graine.substr(0, graine.size() / 2)}) {
    // A new folder for each round, so the file set aside in the first cannot be mistaken for that
    // of the second.
    DossierTemp tmp;
    const fs::path chemin = tmp.app_data() / "config_globale.db";
    test::ecrire_fichier(chemin, abime);
    const auto r = preparer_configuration();
    ASSERT_FALSE(r.erreur) << *r.erreur;
    ASSERT_TRUE(r.information);
    fs::path mis_de_cote;
    // The name given to the damaged file is not assumed: it is whatever else the folder holds.
    // This relies on there being just one other entry.
    for (const auto& e : fs::directory_iterator(tmp.app_data())) {
      if (e.path() != chemin) mis_de_cote = e.path();
    }
    EXPECT_EQ(test::lire_fichier(mis_de_cote), abime);
    EXPECT_EQ(*r.information, "Le fichier de configuration était endommagé ; il a été mis de côté :\n" +
                                  vers_utf8(mis_de_cote) + "\n\nLa configuration d'origine a été restaurée.");
    SQLite::Database db(vers_utf8(chemin));
    EXPECT_EQ(db.execAndGet("SELECT COUNT(*) FROM disciplines").getInt(), 4);

    // The next start finds a healthy file and says nothing.
    const auto ensuite = preparer_configuration();
    EXPECT_FALSE(ensuite.erreur || ensuite.information);
  }
}

#if !defined(_WIN32)
TEST(PreparationConfiguration, GraineQuiNePeutEtreCopieeArreteLeDemarrage) {
  DossierTemp tmp;
  PreparationConfig r;
  {
    // The disk is full only within this scope; the result is declared outside it so that it can be
    // checked afterwards.
    test::DisquePlein plein(4096);
    r = preparer_configuration();
  }
  ASSERT_TRUE(r.erreur);
  EXPECT_NE(r.erreur->find("configuration d'origine"), std::string::npos) << *r.erreur;
  // No empty database in its place: the next start, with room again, copies the seed.
  EXPECT_FALSE(fs::exists(tmp.app_data() / "config_globale.db"));
  // Stricter than the line above: no partial copy may remain under another name either.
  EXPECT_TRUE(fs::is_empty(tmp.app_data()));
  const auto ensuite = preparer_configuration();
  ASSERT_FALSE(ensuite.erreur) << *ensuite.erreur;
  SQLite::Database db(vers_utf8(ensuite.chemin));
  EXPECT_EQ(db.execAndGet("SELECT COUNT(*) FROM disciplines").getInt(), 4);
}
#endif

TEST(DossiersDuMenu, CreesEtListeExempleJamaisEcrasee) {
  DossierTemp tmp;
  const auto d = preparer_dossiers_menu();
  EXPECT_TRUE(fs::is_directory(tmp.app_data() / depuis_utf8("Compétitions")));
  const fs::path exemple = tmp.app_data() / depuis_utf8("Import des athlètes CSV-Excel") / "import_200_athletes_exemple_MMA.csv";
  EXPECT_EQ(d.dossier_import, exemple.parent_path());
  ASSERT_TRUE(fs::exists(exemple));
  EXPECT_EQ(test::lire_fichier(exemple),
            test::lire_fichier(test::ressources_de_test() / depuis_utf8("Import des athlètes CSV-Excel") /
                               "import_200_athletes_exemple_MMA.csv"));
  // Different content makes a second copy visible: if the next call wrote the example again, this
  // text would be lost.
  test::ecrire_fichier(exemple, "ma liste");
  preparer_dossiers_menu();
  EXPECT_EQ(test::lire_fichier(exemple), "ma liste");
}

TEST(DossiersDuMenu, ExempleAbsentIgnore) {
  DossierTemp tmp;
  // This folder is never created, so the example has no source; the import folder must still be
  // made, and stay empty.
  definir_repertoire_ressources(tmp / "rien");
  preparer_dossiers_menu();
  definir_repertoire_ressources(test::ressources_de_test());
  EXPECT_TRUE(fs::is_directory(tmp.app_data() / depuis_utf8("Import des athlètes CSV-Excel")));
  EXPECT_TRUE(fs::is_empty(tmp.app_data() / depuis_utf8("Import des athlètes CSV-Excel")));
}

// Width is half the area but at least 900: 1920 gives 960 at x = (1920 - 960) / 2 = 480, while
// 1366 would give 683, so 900 at x = 233. The heights match 92 % of the area, cut to whole pixels:
// 1040 gives 956, 720 gives 662. The vertical centring adds the area's own offset: 30 + (720 -
// 662) / 2 = 59.
TEST(GeometrieMenu, MoitieDeLaLargeurCentree) {
  EXPECT_EQ(geometrie_menu_principal({0, 0, 1920, 1040}), (GeometrieFenetre{480, 42, 960, 956, 900, 650}));
  EXPECT_EQ(geometrie_menu_principal({0, 30, 1366, 720}), (GeometrieFenetre{233, 59, 900, 662, 900, 628}));
  // On a very low area the minimum height stops shrinking at 480.
  EXPECT_EQ(geometrie_menu_principal({0, 0, 1366, 500}).hauteur_min, 480);
}

}  // namespace
}  // namespace korvalis
