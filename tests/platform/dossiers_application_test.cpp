/*
 * Checks how the data folder, the configuration database and the resource paths are worked out,
 * mostly on a real disk. The path functions do more than answer: asking for a path may create the
 * folder or copy the seed, so the tests call them first and then look at what appeared.
 * Environment variables and the resource folder belong to the whole process, so the tests that
 * change the home variable or the resource folder put them back.
 */
#include <gtest/gtest.h>

#include "base/utils_paths.h"
#include "platform/dossiers_application.h"
#include "platform/environnement.h"
#include "support/dossier_temp.h"

namespace korvalis {
namespace {

namespace fs = std::filesystem;
using test::DossierTemp;

// Where the system keeps the user's home folder.
#if defined(_WIN32)
constexpr const char* VARIABLE_PERSONNELLE = "USERPROFILE";
#else
constexpr const char* VARIABLE_PERSONNELLE = "HOME";
#endif

TEST(DossierDonnees, LocalAppDataVideOuAbsentRenvoieAuDossierPersonnel) {
  DossierTemp tmp;
  const auto ancien_home = variable_environnement(VARIABLE_PERSONNELLE);
  test::definir_env(VARIABLE_PERSONNELLE, vers_utf8(tmp / "maison"));
  // An empty value and an unset variable are two distinct states of the environment, and both must
  // lead to the fallback under the home folder.
  for (const std::optional<std::string>& valeur : {std::optional<std::string>(""), std::optional<std::string>()}) {
    test::definir_env("LOCALAPPDATA", valeur);
    EXPECT_EQ(get_app_data_dir(), tmp / "maison" / "KORVALIS");
    // Nothing removes the folder between the passes, so the second one also covers a folder that
    // already exists.
    EXPECT_TRUE(fs::is_directory(tmp / "maison" / "KORVALIS"));
  }
  test::definir_env(VARIABLE_PERSONNELLE, ancien_home);
}

TEST(DossierDonnees, RecreeAChaqueAppel) {
  DossierTemp tmp;
  EXPECT_EQ(get_app_data_dir(), tmp.app_data());
  // Deleting the folder between two calls shows that the second one creates it again instead of
  // relying on the first.
  fs::remove_all(tmp.app_data());
  EXPECT_EQ(get_app_data_dir(), tmp.app_data());
  EXPECT_TRUE(fs::is_directory(tmp.app_data()));
}

TEST(DossierDonnees, EchecDeCreationSignale) {
  DossierTemp tmp;
  test::ecrire_fichier(tmp / "fichier", "pas un dossier");
  // The variable names a regular file, under which no folder can be made, so the failure has to
  // come out through ec.
  test::definir_env("LOCALAPPDATA", vers_utf8(tmp / "fichier"));
  std::error_code ec;
  get_app_data_dir(&ec);
  EXPECT_TRUE(ec);
}

TEST(BaseConfiguration, CopieLaGraineUneSeuleFoisSansJamaisEcraser) {
  DossierTemp tmp;
  const fs::path graine = test::ressources_de_test() / "config_globale.db";
  ASSERT_TRUE(fs::exists(graine));
  const fs::path chemin = get_config_db_path();
  EXPECT_EQ(chemin, tmp.app_data() / "config_globale.db");
  EXPECT_EQ(test::lire_fichier(chemin), test::lire_fichier(graine));
  EXPECT_EQ(fs::last_write_time(chemin), fs::last_write_time(graine));

  // These bytes are not a database, yet the next call must keep them: the presence of the file
  // decides, not its content.
  test::ecrire_fichier(chemin, "modifié par l'utilisateur");
  EXPECT_EQ(get_config_db_path(), chemin);
  EXPECT_EQ(test::lire_fichier(chemin), "modifié par l'utilisateur");
}

TEST(BaseConfiguration, ResteDUneCopieInterrompueJamaisPrisPourLaBase) {
  DossierTemp tmp;
  const std::string graine = test::lire_fichier(test::ressources_de_test() / "config_globale.db");
  // What a copy killed half-way leaves: part of the seed under a temporary name, and no database.
  const fs::path reste = tmp.app_data() / "config_globale.db.copie-00000000deadbeef.tmp";
  test::ecrire_fichier(reste, graine.substr(0, graine.size() / 2));
  const fs::path chemin = get_config_db_path();
  EXPECT_EQ(test::lire_fichier(chemin), graine);
  EXPECT_FALSE(fs::exists(reste)) << "cleaned once the database is in place";
  EXPECT_EQ(std::distance(fs::directory_iterator(tmp.app_data()), fs::directory_iterator()), 1);
}

TEST(BaseConfiguration, SansGraineRienNestCopie) {
  DossierTemp tmp;
  definir_repertoire_ressources(tmp / "ressources-vides");
  const fs::path chemin = get_config_db_path();
  // The setting outlives this test; without this line later tests would find no seed.
  definir_repertoire_ressources(test::ressources_de_test());
  EXPECT_EQ(chemin, tmp.app_data() / "config_globale.db");
  // The path is returned even when there is no file behind it.
  EXPECT_FALSE(fs::exists(chemin));
}

TEST(Ressources, CheminJointSansVerifier) {
  EXPECT_EQ(resource_path("assets/absent.png"), repertoire_ressources() / "assets" / "absent.png");
}

}  // namespace
}  // namespace korvalis
