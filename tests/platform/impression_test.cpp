/*
 * Checks printing in two layers. The first compares the command chosen from the programs present,
 * the printer and the number of copies, without starting anything. The second, outside Windows,
 * really starts a script placed in a PATH reduced to one folder, then reads the arguments it wrote
 * to a trace file. A script must therefore be installed before the print call that is meant to
 * find it.
 */
#include <gtest/gtest.h>

#include "base/utils_paths.h"
#include "platform/impression.h"
#include "platform/plateforme.h"
#include "support/dossier_temp.h"

namespace korvalis {
namespace {

namespace fs = std::filesystem;

TEST(CommandeImpression, LpPuisLprSelonCeQuiExiste) {
  struct Cas {
    // When both programs exist, lp wins.
    bool lp, lpr;
    std::optional<std::string> imprimante;
    // The option appears only above one copy: 3 gives "-n", "3", while 1, 0 and -4 give no option.
    int copies;
    std::optional<CommandeImpression> attendu;
  };
  const fs::path f = "/pdf/Recueil_Complet.pdf";
  const std::string p = vers_utf8(f);
  const std::vector<Cas> cas = {
      {true, true, "Salle-2", 3, CommandeImpression{"lp", {"-d", "Salle-2", "-n", "3", p}}},
      {true, false, std::nullopt, 1, CommandeImpression{"lp", {p}}},
      {true, false, "", 0, CommandeImpression{"lp", {p}}},  // no name, 0 copies counts as 1
      {true, false, std::nullopt, -4, CommandeImpression{"lp", {p}}},
      {false, true, "Salle-2", 3, CommandeImpression{"lpr", {"-P", "Salle-2", p}}},  // lpr is not told copies
      {false, true, std::nullopt, 2, CommandeImpression{"lpr", {p}}},
      {false, false, "Salle-2", 1, std::nullopt},
  };
  for (const auto& c : cas) {
    EXPECT_EQ(commande_impression(c.lp, c.lpr, c.imprimante, c.copies, f), c.attendu)
        << c.lp << c.lpr << c.imprimante.value_or("-") << c.copies;
  }
}

#if !defined(_WIN32)
// A stand-in lp on the search path records its arguments and ends with the status it is told.
class FauxLp : public ::testing::Test {
 protected:
  void installer(const std::string& nom, int statut) {
    // One argument per line, so an argument split at a space would show up as two lines.
    test::ecrire_fichier(bin_ / nom, "#!/bin/sh\nprintf '%s\\n' \"$@\" > '" + vers_utf8(trace_) + "'\nexit " +
                                         std::to_string(statut) + "\n");
    // Without the execute permission the script could not be started.
    fs::permissions(bin_ / nom, fs::perms::owner_all);
  }
  void SetUp() override {
    fs::create_directories(bin_);
    ancien_path_ = variable_environnement("PATH");
    // Replacing PATH instead of extending it hides any real lp or lpr of the machine.
    test::definir_env("PATH", vers_utf8(bin_));
  }
  void TearDown() override { test::definir_env("PATH", ancien_path_); }

  // Must stay declared before bin_ and trace_, which are initialised from it.
  test::DossierTemp tmp_;
  fs::path bin_ = tmp_ / "bin";
  fs::path trace_ = tmp_ / "trace.txt";
  std::optional<std::string> ancien_path_;
};

TEST_F(FauxLp, ArgumentsSansShellEtStatutNonNulEnEchec) {
  installer("lp", 0);
  // In a shell this name would create a file called "pirate"; its absence below shows that none
  // read it.
  const fs::path pdf = tmp_ / "Gala $(touch pirate); x.pdf";
  std::string erreur;
  EXPECT_EQ(PlateformeSysteme().imprimer_fichier(pdf, "Salle 2", 3, &erreur), IssueImpression::Lancee) << erreur;
  EXPECT_EQ(test::lire_fichier(trace_), "-d\nSalle 2\n-n\n3\n" + vers_utf8(pdf) + "\n");
  EXPECT_FALSE(fs::exists(fs::current_path() / "pirate"));

  installer("lp", 2);
  EXPECT_EQ(PlateformeSysteme().imprimer_fichier(pdf, std::nullopt, 1, &erreur), IssueImpression::Echec);
  EXPECT_NE(erreur.find("2"), std::string::npos) << erreur;
}

TEST_F(FauxLp, LprQuandLpManqueEtRienQuandAucunDesDeux) {
  std::string erreur;
  // Nothing is installed yet, so the search path holds neither program.
  EXPECT_EQ(PlateformeSysteme().imprimer_fichier(tmp_ / "a.pdf", std::nullopt, 1, &erreur),
            IssueImpression::CommandeIntrouvable);
  installer("lpr", 0);
  EXPECT_EQ(PlateformeSysteme().imprimer_fichier(tmp_ / "a.pdf", "P1", 5, &erreur), IssueImpression::Lancee);
  EXPECT_EQ(test::lire_fichier(trace_), "-P\nP1\n" + vers_utf8(tmp_ / "a.pdf") + "\n");
}
#endif

}  // namespace
}  // namespace korvalis
