#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "base/utils_paths.h"
#include "platform/plateforme.h"
#include "support/dossier_temp.h"

namespace korvalis {
namespace {

namespace fs = std::filesystem;

#if !defined(_WIN32) && !defined(__APPLE__)
// The viewer is started without a shell: a path full of shell syntax reaches it as one argument.
TEST(OuvrirAvecSysteme, SansShellEtSansAttendre) {
  test::DossierTemp tmp;
  const fs::path bin = tmp / "bin";
  const fs::path trace = tmp / "trace.txt";
  const fs::path feu_vert = tmp / "go";
  // The fake viewer waits until the test goes on: had the program waited for it, it would see no
  // green light and say so.
  test::ecrire_fichier(bin / "xdg-open",
                       "#!/bin/sh\ni=0\nwhile [ ! -e '" + vers_utf8(feu_vert) + "' ] && [ $i -lt 100 ]; do sleep 0.1; i=$((i+1)); done\n"
                       "[ -e '" + vers_utf8(feu_vert) + "' ] && etat=libre || etat=attendu\n"
                       "printf '%s|%s|%s' \"$etat\" \"$#\" \"$1\" > '" + vers_utf8(trace) + "'\n");
  fs::permissions(bin / "xdg-open", fs::perms::owner_all);
  const auto ancien_path = variable_environnement("PATH");
  test::definir_env("PATH", vers_utf8(bin) + ":" + ancien_path.value_or(""));

  const fs::path cible = tmp / "Compétitions/Gala $(touch pirate); rm -rf x/Recueil.pdf";
  EXPECT_TRUE(PlateformeSysteme().ouvrir_avec_systeme(cible));
  test::ecrire_fichier(feu_vert, "");
  test::definir_env("PATH", ancien_path);

  for (int i = 0; i < 200 && test::lire_fichier(trace).empty(); ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  EXPECT_EQ(test::lire_fichier(trace), "libre|1|" + vers_utf8(cible));
  EXPECT_FALSE(fs::exists(fs::current_path() / "pirate"));
}

TEST(OuvrirAvecSysteme, ProgrammeIntrouvable) {
  test::DossierTemp tmp;
  const auto ancien_path = variable_environnement("PATH");
  test::definir_env("PATH", vers_utf8(tmp / "vide"));
  std::string erreur;
  EXPECT_FALSE(PlateformeSysteme().ouvrir_avec_systeme(tmp / "x.pdf", &erreur));
  EXPECT_NE(erreur.find("xdg-open"), std::string::npos);
  test::definir_env("PATH", ancien_path);
}
#endif

TEST(Executable, DossierConnu) {
  EXPECT_TRUE(fs::is_directory(dossier_executable()));
}

}  // namespace
}  // namespace korvalis
