#include <gtest/gtest.h>

#include "base/texte.h"

namespace korvalis {
namespace {

struct Cas {
  const char* entree;
  const char* attendu;
};

TEST(Texte, MajusculesAccentsEtExpansions) {
  const Cas cas[] = {
      {"dupont", "DUPONT"},
      {"élodie çà ù", "ÉLODIE ÇÀ Ù"},
      {"straße", "STRASSE"},
      {"ǆokić", "ǄOKIĆ"},
      {"o'neil-2", "O'NEIL-2"},
      {"\xC3", "\xEF\xBF\xBD"},  // a malformed byte becomes U+FFFD, never a crash
  };
  for (const auto& c : cas) EXPECT_EQ(majuscules(c.entree), c.attendu) << c.entree;
}

TEST(Texte, CassePrenom) {
  const Cas cas[] = {
      {"jean-pierre", "Jean-Pierre"},
      {"o'neil", "O'Neil"},
      {"JEAN PIERRE", "Jean Pierre"},
      {"éLODIE", "Élodie"},
      {"marie2claire", "Marie2Claire"},
      {"ǆenan", "ǅenan"},  // title case, not upper case, for the digraph
      {"e\xCC\x81milie", "E\xCC\x81milie"},  // decomposed accent stays with its letter
      {"", ""},
  };
  for (const auto& c : cas) EXPECT_EQ(casse_prenom(c.entree), c.attendu) << c.entree;
}

TEST(Texte, MinusculesEtRepliDeCasse) {
  EXPECT_EQ(minuscules(" NOM Prénom CATÉGORIE "), " nom prénom catégorie ");
  EXPECT_EQ(replier_casse("Straße"), "strasse");
  EXPECT_EQ(replier_casse("STRASSE"), replier_casse("straße"));
  EXPECT_EQ(replier_casse("ÉLODIE"), replier_casse("élodie"));
  EXPECT_EQ(cle_sans_casse("\u00a0 AB12\t"), cle_sans_casse("ab12"));
  EXPECT_NE(cle_sans_casse("Élodie"), cle_sans_casse("Elodie"));  // accents are not case
}

TEST(Texte, NormalizeClub) {
  const Cas cas[] = {
      {"Team\u00a0X", "Team X"},                    // no-break space
      {"Team\u202fX\u2007 Lyon", "Team X Lyon"},   // narrow no-break and figure spaces, then a run
      {"  L\u2019\u00c9toile \u2018d\u2019Or  ", "L'Étoile 'd'Or"},
      {"senior  -70 KG ", "senior -70 KG"},        // case is kept
      {"\uFB01ght club", "fight club"},           // compatibility ligature
      {"", ""},
      {" \t\n ", ""},
  };
  for (const auto& c : cas) EXPECT_EQ(normalize_club(c.entree), c.attendu) << c.entree;
}

TEST(Texte, DateDeNaissance) {
  const Cas cas[] = {
      {"5/3/2001", "2001-03-05"},
      {"05-03-2001", "2001-03-05"},
      {"2001-03-05", "2001-03-05"},
      {"05.03.2001", "2001-03-05"},
      {"2001-3-5", "2001-03-05"},
      {" 15/03/2001 ", "2001-03-15"},
      {"29/02/2000", "2000-02-29"},
      {"2001/03/05", "2001/03/05"},     // year first with slashes is not one of the formats
      {"31/02/2001", "31/02/2001"},     // not a real date
      {"29/02/1900", "29/02/1900"},
      {"5/3/01", "5/3/01"},             // two-digit year
      {"005/3/2001", "005/3/2001"},
      {"5/3/2001x", "5/3/2001x"},
      {"00/03/2001", "00/03/2001"},
      {"1/1/0000", "1/1/0000"},
      {"  mars 2001 ", "mars 2001"},
      {"   ", ""},
      {"", ""},
  };
  for (const auto& c : cas) EXPECT_EQ(_normaliser_date_naissance(c.entree), c.attendu) << c.entree;
}

TEST(Texte, Utf8Valide) {
  EXPECT_TRUE(est_utf8_valide("Prénom \xEF\xBF\xBD ok"));
  EXPECT_FALSE(est_utf8_valide("Pr\xE9nom"));             // Latin-1
  EXPECT_FALSE(est_utf8_valide("\xC0\xAF"));              // overlong
  EXPECT_FALSE(est_utf8_valide("\xED\xA0\x80"));          // surrogate
  EXPECT_EQ(utf8_assaini("a\xE9z"), "a\xEF\xBF\xBDz");
}

}  // namespace
}  // namespace korvalis
