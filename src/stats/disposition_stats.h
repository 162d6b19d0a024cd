#pragma once
// Column widths of the statistics tables from the width of their frame: the category column takes
// about 30 % of it, the forecast and actual groups share the rest; on a narrow screen the fights
// and pools columns get narrower first.
#include <optional>

namespace korvalis {

struct DispositionTables {
  int categorie = 0;       // the category column, and the first column of the header and summary
  int retour_ligne = 0;    // where the summary's name and place wrap
  int groupe = 0;          // each of the forecast and actual groups (sum of its four columns)
  int combattants = 0;
  int combats = 0;
  int duree = 0;
  int poules = 0;
};

inline constexpr int LARGEUR_BARRE_DEFAUT = 18;  // the scrollbar before it has a width of its own
inline constexpr int MIN_CATEGORIE = 200;
inline constexpr int MIN_COMBATTANTS = 90;
inline constexpr int MIN_DUREE = 90;
inline constexpr int MIN_POULES = 70;

// None while the frame has no width yet (1 pixel or less).
std::optional<DispositionTables> calculer_disposition_tables(int largeur_cadre,
                                                             std::optional<int> largeur_barre = std::nullopt);

}  // namespace korvalis
