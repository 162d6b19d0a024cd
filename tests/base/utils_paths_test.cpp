#include <gtest/gtest.h>

#include "base/utils_paths.h"

namespace korvalis {
namespace {

namespace fs = std::filesystem;

TEST(NomNettoye, Exemples) {
  const std::pair<std::string, std::string> cas[] = {
      {"Open: Paris/2026 ", "Open- Paris-2026"},
      {"  Gala   MMA  *2026*. ", "Gala MMA -2026-"},
      {"...", "Competition"},
      {"", "Competition"},
      {"   ", "Competition"},
      {"a\\b*c?d:e\"f<g>h|i", "a-b-c-d-e-f-g-h-i"},
      {"Tournoi\u00a0\u00a0d'été\t2026 . .", "Tournoi d'été 2026"},
      {"Coupe Île-de-France", "Coupe Île-de-France"},
      // Control characters: those that are not white space are replaced.
      {"Gala\aMMA\x7f", "Gala-MMA-"},
      {"Gala\u009b2026", "Gala-2026"},
      {"Gala\u0085MMA\x1f" "2026", "Gala MMA 2026"},
      // Never a hidden folder.
      {".Gala", "Gala"},
      {". . .Gala 2026.", "Gala 2026"},
      // Names Windows keeps for devices, in any case, with or without an extension.
      {"CON", "CON_"},
      {"con", "con_"},
      {"Nul.txt", "Nul_.txt"},
      {"AUX .", "AUX_"},
      {"PRN .2026", "PRN_ .2026"},
      {"COM1", "COM1_"},
      {"lpt9.open", "lpt9_.open"},
      {"COM¹", "COM¹_"},
      {"COM0", "COM0"},
      {"CONSOLE", "CONSOLE"},
      {"Gala CON", "Gala CON"},
      // At most 100 bytes, never half a character, no dot or blank left at the end.
      {std::string(150, 'a'), std::string(100, 'a')},
      {std::string(99, 'a') + "été", std::string(99, 'a')},
      {std::string(99, 'a') + " b", std::string(99, 'a')},
      {"CON." + std::string(120, 'x'), "CON_." + std::string(95, 'x')},
  };
  for (const auto& [entree, attendu] : cas) {
    const std::string propre = nettoyer_nom_fichier(entree);
    EXPECT_EQ(propre, attendu) << entree;
    EXPECT_LE(propre.size(), LONGUEUR_MAX_NOM_FICHIER) << entree;
  }
}

TEST(NomNettoye, CoupeALaLongueurDemandee) {
  EXPECT_EQ(nettoyer_nom_fichier("Gala d'été de Lyon", 12), "Gala d'été");  // cut, then trimmed
  EXPECT_EQ(nettoyer_nom_fichier("Open été", 6), "Open");                   // never inside a letter
  EXPECT_EQ(chemin_base_competition("/r", "Gala 2026", 4), fs::path("/r") / "Gala" / "Gala.db");
}

// The name counts twice in the longest path (a snapshot of the competition), the root once.
TEST(NomNettoye, LongueurMaxSelonLaRacineEtLeSysteme) {
  const struct {
    std::size_t racine;
    std::size_t chemin_max;
    std::size_t attendu;
  } cas[] = {
      {57, 259, (259 - 57 - SURCOUT_CHEMINS_COMPETITION) / 2},  // C:\Users\organisateur\AppData\Local\KORVALIS\Compétitions
      {20, 4095, LONGUEUR_MAX_NOM_FICHIER},                        // elsewhere: the cleaner's own cap
      {200, 259, OCTETS_MIN_NOM_COMPETITION},                      // a root too deep: still a name
  };
  for (const auto& c : cas) {
    EXPECT_EQ(octets_max_nom_competition(fs::path(std::string(c.racine, 'r')), c.chemin_max), c.attendu) << c.racine;
  }
  // UTF-16 units, as Windows counts them: "é" is one.
  EXPECT_EQ(octets_max_nom_competition(depuis_utf8(std::string(57 - 1, 'r') + "é"), 259),
            octets_max_nom_competition(fs::path(std::string(57, 'r')), 259));
}

TEST(NomNettoye, CheminDeLaBase) {
  EXPECT_EQ(chemin_base_competition("/r", " Gala: 2026 "), fs::path("/r") / "Gala- 2026" / "Gala- 2026.db");
}

}  // namespace
}  // namespace korvalis
