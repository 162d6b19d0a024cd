// The registration workbook written on a French desktop: the toolkit has taken every locale
// category from the environment, and the program's start-up puts the numeric one back to "C".
#include <gtest/gtest.h>

#include <clocale>
#include <regex>
#include <string>

#include "base/locale_numerique.h"
#include "documents/creer_fiche_inscription.h"
#include "support/classeurs_test.h"
#include "support/dossier_temp.h"
#include "support/locale_francaise.h"

namespace korvalis {
namespace {

TEST(ClasseurLocaleFrancaise, LargeursAvecUnPoint) {
  KORVALIS_SOUS_LOCALE_FRANCAISE(locale);
  fixer_locale_numerique();  // what main() does right after the QApplication
  EXPECT_STREQ(std::localeconv()->decimal_point, ".");
  EXPECT_NE(std::string(std::setlocale(LC_CTYPE, nullptr)).find("fr_FR"), std::string::npos)
      << "only the numeric category goes back to C";

  test::DossierTemp tmp;
  const auto classeur = tmp / "fiche.xlsx";
  std::string erreur;
  ASSERT_TRUE(ecrire_classeur_inscription(classeur, {"Senior -70", "Junior -60"}, 30,
                                          {"nom", "prenom", "date_naissance", "categorie", "licence", "club"},
                                          &erreur))
      << erreur;
  std::string feuille;
  for (const auto& [nom, octets] : test::lire_zip(classeur))
    if (nom == "xl/worksheets/sheet1.xml") feuille = octets;
  ASSERT_FALSE(feuille.empty());
  // Every decimal attribute (widths, margins) as an XML reader takes it: digits and a point.
  const std::regex decimal_a_virgule(R"re(="-?[0-9]+,[0-9]+")re");
  EXPECT_FALSE(std::regex_search(feuille, decimal_a_virgule)) << feuille.substr(0, 800);
  EXPECT_NE(feuille.find(R"(width="20.7109375")"), std::string::npos) << feuille.substr(0, 800);
}

}  // namespace
}  // namespace korvalis
