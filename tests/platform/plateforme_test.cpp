#include <gtest/gtest.h>

#include "base/utils_paths.h"
#include "platform/plateforme.h"
#include "support/dossier_temp.h"

namespace korvalis {
namespace {

namespace fs = std::filesystem;

#if !defined(_WIN32) && !defined(__APPLE__)
// The opener is started without a shell (a path full of shell syntax reaches it as one argument) and
// its exit status is what the caller learns: xdg-open says 2 to 4 when it could not open the file.
TEST(OuvrirAvecSysteme, SansShellEtSelonLeCodeDeSortie) {
  struct Cas {
    int code;
    bool ouvert;
  };
  for (const Cas cas : {Cas{0, true}, Cas{4, false}}) {
    SCOPED_TRACE(cas.code);
    test::DossierTemp tmp;
    const fs::path bin = tmp / "bin";
    const fs::path trace = tmp / "trace.txt";
    test::ecrire_fichier(bin / "xdg-open", "#!/bin/sh\nprintf '%s|%s' \"$#\" \"$1\" > '" + vers_utf8(trace) +
                                               "'\necho bavard\nexit " + std::to_string(cas.code) + "\n");
    fs::permissions(bin / "xdg-open", fs::perms::owner_all);
    const auto ancien_path = variable_environnement("PATH");
    test::definir_env("PATH", vers_utf8(bin) + ":" + ancien_path.value_or(""));

    const fs::path cible = tmp / "Compétitions/Gala $(touch pirate); rm -rf x/Recueil.pdf";
    std::string erreur;
    EXPECT_EQ(PlateformeSysteme().ouvrir_avec_systeme(cible, &erreur), cas.ouvert);
    test::definir_env("PATH", ancien_path);

    EXPECT_EQ(test::lire_fichier(trace), "1|" + vers_utf8(cible));
    EXPECT_FALSE(fs::exists(fs::current_path() / "pirate"));
    if (!cas.ouvert) EXPECT_EQ(erreur, "xdg-open a échoué (code de sortie 4)");
  }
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
