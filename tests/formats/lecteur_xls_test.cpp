/*
 * Checks the reading of .xls workbooks through a separate reader program: the text format that
 * carries rows or an error back, the reading of sound and damaged workbooks, and the limits put on
 * a reader that misbehaves. Failures are compared by the message of the ErreurTableur that reaches
 * the caller. The path of the reader program is a shared setting, so the fixture installs a fake
 * reader before each of its tests and puts the usual test reader back afterwards.
 */
#include <gtest/gtest.h>

#include <functional>

#include "base/utils_paths.h"
#include "formats/lecteur_xls.h"
#include "formats/lecture_tableur.h"
#include "support/classeurs_test.h"
#include "support/dossier_temp.h"

namespace korvalis {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using test::DossierTemp;

// Returns a marker text when nothing is thrown, so a missing error shows up as a readable
// mismatch. Any other exception type passes through and fails the test.
std::string message_de(const std::function<void()>& lecture) {
  try {
    lecture();
  } catch (const ErreurTableur& e) {
    return e.what();
  }
  return "(aucune erreur)";
}

TEST(SortieLecteurXls, AllerRetourDeCellulesQuelconques) {
  // Some cells imitate the format's own records ("L2\n3:abc", "F\n", "E5:faux\n"), which only
  // works if cells are read by their announced length and not by searching for separators. The
  // explicit size 10 keeps the text after the NUL, where a plain literal would stop. Empty rows
  // and leading empty cells must survive as well.
  const Feuille feuille = {
      {"Nom", "", "a:b", "L2\n3:abc", std::string("nul\0dedans", 10)},
      {},
      {"Étoile d’Or  Lyon", "F\n", "E5:faux\n"},
      {"", "", "x"},
  };
  EXPECT_EQ(decoder_sortie_xls(encoder_sortie_xls(feuille)), feuille);
  EXPECT_EQ(decoder_sortie_xls(encoder_sortie_xls({})), Feuille{});
  EXPECT_EQ(message_de([] { decoder_sortie_xls(encoder_erreur_xls("le classeur .xls est protégé par un mot de passe")); }),
            "le classeur .xls est protégé par un mot de passe");
}

TEST(SortieLecteurXls, SortieTronqueeOuMalFormeeEstIllisible) {
  const std::string valide = encoder_sortie_xls({{"Nom", "Prénom"}, {"Dupont", "Léa"}});
  std::vector<std::string> cas;
  // Takes every proper prefix, from the empty string to one byte short of the whole, so that an
  // output cut off by a dying reader can never pass for a shorter sheet.
  for (std::size_t n = 0; n < valide.size(); ++n) cas.push_back(valide.substr(0, n));  // cut anywhere
  const std::string entete = "KORVALIS-XLS 1\n";
  cas.insert(cas.end(), {
                            valide + "L0\n",                        // rows after the end
                            entete + "L01\n1:aF\n",                 // leading zero
                            entete + "L1\n99999999999999999999:aF\n",  // length beyond the output
                            entete + "L4000000000\nF\n",            // more cells than bytes
                            entete + "X\nF\n",                      // unknown record
                            entete + "L1\n-1:F\n",                  // signed length
                            "KORVALIS-XLS 2\nF\n",                  // another version
                            entete + "E3:abcF\n",                   // error without its line end
                        });
  for (const auto& sortie : cas) {
    // Only ErreurTableur is caught by message_de, so the oversized counts and lengths must be
    // refused as unreadable and not surface as an allocation or range exception.
    EXPECT_EQ(message_de([&] { decoder_sortie_xls(sortie); }), MESSAGE_XLS_ILLISIBLE) << sortie;
  }
}

TEST(LectureXlsIsolee, ClasseurEndommageDonneLeMessageEtLeProgrammeVit) {
  DossierTemp tmp;
  const std::string valide = test::lire_fichier(test::fixtures("formats") / "inscription.xls");
  // FreeXL crashes on the first, refuses the others.
  const std::vector<std::pair<std::string, std::string>> cas = {
      {"endommage.xls", test::classeur_xls_endommage()},
      {"tronque.xls", valide.substr(0, 1500)},
      {"entete_seule.xls", valide.substr(0, 8) + std::string(600, '\x07')},
  };
  for (const auto& [nom, octets] : cas) {
    test::ecrire_fichier(tmp / nom, octets);
    // Reaching the next case is part of the test: a crash while reading must end in an exception
    // here, not in the death of this process.
    EXPECT_EQ(message_de([&] { lire_feuille(tmp / nom, "Inscription"); }), MESSAGE_XLS_ILLISIBLE) << nom;
  }
}

TEST(LectureXlsIsolee, ClasseurValideDansUnDossierAccentue) {
  DossierTemp tmp;
  const fs::path xls = tmp / "Import des athlètes CSV-Excel" / depuis_utf8("liste été.xls");
  fs::create_directories(xls.parent_path());
  fs::copy_file(test::fixtures("formats") / "inscription.xls", xls);
  const Feuille lue = lire_feuille(xls, "Inscription");
  ASSERT_EQ(lue.size(), 4u);
  EXPECT_EQ(lue[1][5], "Étoile d’Or  Lyon");
  EXPECT_EQ(lue[2][1], "léa");
  // An unknown sheet name does not throw: a one-cell sheet comes back instead of the four rows of
  // "Inscription".
  EXPECT_EQ(lire_feuille(xls, "Absente"), (Feuille{{"Remplissez la feuille Inscription"}}));
}

class FauxLecteur : public ::testing::Test {
 protected:
  void SetUp() override { definir_programme_lecteur_xls(test::faux_lecteur_xls()); }
  // gtest runs TearDown even after a failed ASSERT, so neither the fake reader nor a path changed
  // inside a test reaches the tests that follow.
  void TearDown() override { definir_programme_lecteur_xls(test::lecteur_xls_de_test()); }

  // The behaviour wanted from the fake reader is written both as the file's name and as its
  // content. The isolated call is used directly because it accepts limits.
  Feuille lire(const std::string& conduite, const LimitesProcessus& limites) {
    const fs::path f = tmp_ / (conduite + ".xls");
    test::ecrire_fichier(f, conduite + "\n");
    return lire_feuille_xls_isolee(f, "Inscription", limites);
  }

  DossierTemp tmp_;
};

TEST_F(FauxLecteur, LecteurQuiPlanteTarderOuDeborde) {
  LimitesProcessus limites;
  // Half a second keeps the sleeping case short. The other two limits are 512 MiB of memory and 1
  // MiB of output.
  limites.delai = 500ms;
  limites.memoire_octets = std::size_t{512} << 20;
  limites.sortie_max = std::size_t{1} << 20;
  std::vector<std::string> conduites = {"dormir", "planter", "bavard", "charabia", "code"};
  // This case only makes sense where the memory limit is really enforced.
  if (limite_memoire_appliquee()) conduites.push_back("memoire");
  for (const auto& conduite : conduites) {
    EXPECT_EQ(message_de([&] { lire(conduite, limites); }), MESSAGE_XLS_ILLISIBLE) << conduite;
  }
}

TEST_F(FauxLecteur, GrandeSortieLueSansBlocage) {
  // An output this large exceeds what a system pipe usually buffers, so a parent that waited for
  // the reader to exit before reading could block forever.
  const Feuille lue = lire("grand", {});
  ASSERT_EQ(lue.size(), 200'000u);
  EXPECT_EQ(lue.back(), std::vector<std::string>{"ligne de test"});
}

TEST_F(FauxLecteur, ProgrammeAbsentCommeUneDependanceManquante) {
  DossierTemp tmp;
  // Points into a fresh temporary folder where no such program exists. The workbook copied below
  // is the valid one, so the exception comes from the absent reader and not from the data.
  definir_programme_lecteur_xls(tmp / "korvalis_lecteur_xls");
  EXPECT_FALSE(lecteur_xls_disponible());
  const fs::path xls = tmp / "liste.xls";
  fs::copy_file(test::fixtures("formats") / "inscription.xls", xls);
  EXPECT_THROW(lire_feuille(xls, "Inscription"), ErreurTableur);
}

}  // namespace
}  // namespace korvalis
