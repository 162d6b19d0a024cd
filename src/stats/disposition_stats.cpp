#include "stats/disposition_stats.h"

#include <algorithm>

namespace korvalis {

std::optional<DispositionTables> calculer_disposition_tables(int largeur_cadre, std::optional<int> largeur_barre) {
  if (largeur_cadre <= 1) return std::nullopt;
  const int s = largeur_barre.value_or(LARGEUR_BARRE_DEFAUT);
  const int a = std::max(1, largeur_cadre - s - 6);

  DispositionTables d;
  int c = static_cast<int>(a * 0.3);
  c = std::max(std::min(c, a - 600), MIN_CATEGORIE);
  d.retour_ligne = c - 20;  // taken before the groups may shrink the column

  const int g = std::max(300, (a - c) / 2);
  if (c + 2 * g > a) c = std::max(MIN_CATEGORIE, c - (c + 2 * g - a));
  d.categorie = c;

  const bool etroit = a < 980;
  d.combats = etroit ? 110 : 130;
  d.poules = etroit ? 70 : 100;
  const int reste = std::max(1, g - d.combats - d.poules);
  const int combattants = static_cast<int>(reste * 0.48);
  d.combattants = std::max(MIN_COMBATTANTS, combattants);
  d.duree = std::max(MIN_DUREE, reste - combattants);
  d.groupe = d.combattants + d.combats + d.duree + d.poules;
  // Columns raised to their minimum may widen the groups past what is left: the category column
  // gives way again, down to its own minimum.
  if (d.categorie + 2 * d.groupe > a) d.categorie = std::max(MIN_CATEGORIE, a - 2 * d.groupe);
  return d;
}

}  // namespace korvalis
