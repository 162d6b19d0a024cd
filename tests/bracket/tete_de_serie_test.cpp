// A seed entry as typed, and the mark after a seeded name, cut to a width without losing the mark.
#include <gtest/gtest.h>

#include "base/texte.h"
#include "bracket/tete_de_serie.h"

namespace korvalis {
namespace {

TEST(TeteDeSerie, SaisieLue) {
  using E = SaisieTeteDeSerie::Etat;
  const std::pair<const char*, SaisieTeteDeSerie> cas[] = {
      {"", {E::Vide, 0}},          {"  ", {E::Vide, 0}},       {"1", {E::Numero, 1}}, {" 4 ", {E::Numero, 4}},
      {"0", {}},                   {"5", {}},                  {"a", {}},             {"1.5", {}},
      {"-1", {}},                  {"12", {}},                 {"01", {}},            {"２", {}},
  };
  for (const auto& [texte, attendu] : cas) EXPECT_EQ(lire_saisie_tete_de_serie(texte), attendu) << texte;
}

TEST(TeteDeSerie, MarqueApresLeNomEtNomCoupeAvantElle) {
  EXPECT_EQ(marque_tete_de_serie(3), "(TdS 3)");
  EXPECT_EQ(marque_tete_de_serie(0), "");
  EXPECT_EQ(marque_tete_de_serie(5), "") << "not a seed: no mark";
  EXPECT_EQ(nom_avec_tete_de_serie("DUPONT Jean", 1), "DUPONT Jean (TdS 1)");
  EXPECT_EQ(nom_avec_tete_de_serie("DUPONT Jean", 0), "DUPONT Jean");
  // One unit per character: the cut is easy to read.
  const auto mesure = [](std::string_view t) {
    double n = 0;
    for (std::size_t i = 0; i < t.size(); ++n) lire_point_de_code(t, i);
    return n;
  };
  struct Cas {
    const char* nom;
    int tds;
    double largeur;
    const char* attendu;
  };
  const Cas cas[] = {
      {"DUPONT Jean", 1, 19, "DUPONT Jean (TdS 1)"},
      {"DUPONT Jean", 1, 18, "DUPONT Je… (TdS 1)"},
      {"DUPONT Jean", 1, 12, "DUP… (TdS 1)"},
      {"DUPONT Jean", 1, 10, "D… (TdS 1)"},
      {"DUPONT Jean", 1, 9, "(TdS 1)"} /* not even one letter: the mark alone */,
      {"DUPONT Jean", 1, 5, "(TdS…"},
      {"ÉLODIE Zoé", 2, 14, "ÉLODI… (TdS 2)"},
      {"DUPONT Jean", 0, 8, "DUPONT…"},
  };
  for (const auto& k : cas) {
    const std::string r = nom_avec_tete_de_serie(k.nom, k.tds, k.largeur, mesure);
    EXPECT_EQ(r, k.attendu) << k.nom << " in " << k.largeur;
    EXPECT_LE(mesure(r), k.largeur);
  }
}

}  // namespace
}  // namespace korvalis
