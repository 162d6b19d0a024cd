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
  // Every ASCII byte, the NUL included, before an accented letter: only a to z change.
  for (int octet = 0; octet < 0x80; ++octet) {
    const char c = static_cast<char>(octet);
    const char attendu = c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
    EXPECT_EQ(majuscules(std::string(1, c) + "é"), std::string(1, attendu) + "É") << octet;
  }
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

// Every ASCII byte, at both ends of a text or alone: trimmed and lower-cased as the Unicode rules
// say, malformed bytes beside it included.
TEST(Texte, OctetsAsciiAuxBordsEtEnMinuscules) {
  for (int k = 0; k < 0x80; ++k) {
    const char c = static_cast<char>(k);
    const std::string bord(1, c);
    const bool blanc = est_espace(static_cast<char32_t>(k));
    EXPECT_EQ(trim(bord + "\xC3 x\xC3" + bord), blanc ? "\xC3 x\xC3" : bord + "\xC3 x\xC3" + bord) << k;
    EXPECT_EQ(trim(bord + "é" + bord), blanc ? "é" : bord + "é" + bord) << k;
    const char basse = c >= 'A' && c <= 'Z' ? static_cast<char>(k + 32) : c;
    EXPECT_EQ(minuscules(bord + "É\xC3" + bord), std::string(1, basse) + "é\xEF\xBF\xBD" + basse) << k;
  }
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

// Every blank a pasted list can carry is trimmed and folded, up to both ends of each range of
// Unicode spaces; the characters just outside them (zero-width space, word joiner...) are text.
TEST(Texte, EspacesUnicodeAuxBornesDesPlages) {
  const char32_t espaces[] = {0x09, 0x0A, 0x0B, 0x0C, 0x0D, 0x1C, 0x1D, 0x1E, 0x1F, 0x20, 0x85, 0xA0, 0x1680,
                              0x2000, 0x2005, 0x2009, 0x200A, 0x2028, 0x2029, 0x202F, 0x205F, 0x3000};
  const char32_t autres[] = {0x08, 0x0E, 0x1B, 0x21, 0x84, 0x86, 0x9F, 0xA1, 0x167F, 0x1681, 0x1FFF,
                             0x200B, 0x2027, 0x202A, 0x202E, 0x2030, 0x205E, 0x2060, 0x2FFF, 0x3001, 0xFEFF};
  for (const char32_t c : espaces) {
    std::string blanc;
    ajouter_point_de_code(blanc, c);
    EXPECT_TRUE(est_espace(c)) << std::hex << static_cast<unsigned>(c);
    EXPECT_EQ(trim(blanc + "Club" + blanc + "A" + blanc), "Club" + blanc + "A") << std::hex << static_cast<unsigned>(c);
    EXPECT_EQ(reduire_espaces("Club" + blanc + blanc + "A"), "Club A") << std::hex << static_cast<unsigned>(c);
  }
  for (const char32_t c : autres) {
    std::string signe;
    ajouter_point_de_code(signe, c);
    EXPECT_FALSE(est_espace(c)) << std::hex << static_cast<unsigned>(c);
    EXPECT_EQ(trim(signe + "Club" + signe), signe + "Club" + signe) << std::hex << static_cast<unsigned>(c);
  }
  // A hair space around a name typed in a word processor.
  EXPECT_EQ(trim("\u200aDupont\u200a"), "Dupont");
  EXPECT_EQ(cle_sans_casse("\u200aDUPONT "), "dupont");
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
